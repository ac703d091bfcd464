// A screen reader counts while the desktop's status says one runs and a live client of
// the accessibility bus has asked the registry for a reader's events, on a desktop bus of
// the test's own with the real accessibility bus launcher and registry. The clients are
// connections of the test that register events as a reader does and then close, as a
// reader does when it dies.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

#include "platform/system/screenreader.h"
#include "support/desktopbus.h"

namespace orvela {
namespace {

// Runs the event loop until the test holds; generous, as a loaded machine needs it.
bool waitUntil(const std::function<bool()>& test, int timeoutMs = 20000) {
    QElapsedTimer waited;
    waited.start();
    while (!test()) {
        if (waited.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

class ScreenReaderTest : public ::testing::Test {
protected:
    ~ScreenReaderTest() override {
        for (const QString& name : clients) QDBusConnection::disconnectFromBus(name);
    }

    // A client of the accessibility bus that asks the registry for these events.
    QString listen(const QStringList& events) {
        const QString name = QStringLiteral("reader-%1").arg(clients.size());
        QDBusConnection bus = QDBusConnection::connectToBus(desktop.accessibilityAddress(), name);
        clients << name;
        for (const QString& event : events) {
            QDBusMessage ask = QDBusMessage::createMethodCall("org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                                                              "org.a11y.atspi.Registry", "RegisterEvent");
            ask << event << QStringList() << QString();
            EXPECT_EQ(bus.call(ask, QDBus::Block, 10000).type(), QDBusMessage::ReplyMessage) << event.toStdString();
        }
        return name;
    }
    // The client's connection closes: its name dies on the bus.
    void die(const QString& name) {
        QDBusConnection::disconnectFromBus(name);
        clients.removeAll(name);
    }
    // The registry's list, as the test itself reads it: that a registration has arrived.
    qsizetype registrations() const {
        QDBusConnection bus = QDBusConnection::connectToBus(desktop.accessibilityAddress(), "registry-reader");
        const QDBusMessage answer = bus.call(QDBusMessage::createMethodCall(
            "org.a11y.atspi.Registry", "/org/a11y/atspi/registry", "org.a11y.atspi.Registry", "GetRegisteredEvents"));
        QDBusConnection::disconnectFromBus("registry-reader");
        const QDBusArgument list = answer.arguments().value(0).value<QDBusArgument>();
        qsizetype count = 0;
        list.beginArray();
        while (!list.atEnd()) {
            QString bus;
            QString event;
            list.beginStructure();
            list >> bus >> event;
            list.endStructure();
            ++count;
        }
        list.endArray();
        return count;
    }

    testing::DesktopBus desktop;
    QStringList clients;
};

TEST_F(ScreenReaderTest, CountsOnlyWhileTheStatusIsOnAndAReaderListens) {
    ASSERT_TRUE(desktop.ready());
    ASSERT_TRUE(desktop.setScreenReaderEnabled(true));
    const auto reader = followscreenreaderon(desktop.sessionAddress());

    // The status left on, nobody listening: no reader. A listener for the window's
    // events only is no reader either.
    const QString windows = listen({"Window:Activate:", "Mouse:Button:"});
    ASSERT_TRUE(waitUntil([&] { return registrations() >= 2; }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(waitUntil([&] { return reader->running(); }, 1500));

    // A reader starts, asking for the focus as Orca does: it counts until it dies.
    const QString orca = listen({"Object:StateChanged:Focused", "Object:TextCaretMoved:"});
    EXPECT_TRUE(waitUntil([&] { return reader->running(); }));
    die(orca);
    EXPECT_TRUE(waitUntil([&] { return !reader->running(); }));

    // Another one comes; the desktop's status then goes off, and on again.
    const QString next = listen({"object:"});
    EXPECT_TRUE(waitUntil([&] { return reader->running(); }));
    ASSERT_TRUE(desktop.setScreenReaderEnabled(false));
    EXPECT_TRUE(waitUntil([&] { return !reader->running(); }));
    ASSERT_TRUE(desktop.setScreenReaderEnabled(true));
    EXPECT_TRUE(waitUntil([&] { return reader->running(); }));
    die(windows);
    QCoreApplication::processEvents();
    EXPECT_TRUE(reader->running());
}

// Each way a client names a reader's event counts; other events do not.
TEST_F(ScreenReaderTest, AReaderIsAClientOfTheFocusOrTheText) {
    ASSERT_TRUE(desktop.ready());
    ASSERT_TRUE(desktop.setScreenReaderEnabled(true));
    const auto reader = followscreenreaderon(desktop.sessionAddress());
    const struct {
        const char* event;
        bool reader;
    } cases[] = {
        {"focus:", true},
        {"object:state-changed:focused", true},
        {"Object:TextChanged:Insert", true},
        {"object:text-caret-moved", true},
        {"object:state-changed:", true},
        {"Object:StateChanged:Showing", false},
        {"window:", false},
        {"Document:LoadComplete:", false},
    };
    for (const auto& c : cases) {
        const QString client = listen({QString::fromLatin1(c.event)});
        if (c.reader) {
            EXPECT_TRUE(waitUntil([&] { return reader->running(); })) << c.event;
        } else {
            ASSERT_TRUE(waitUntil([&] { return registrations() >= 1; })) << c.event;
            EXPECT_FALSE(waitUntil([&] { return reader->running(); }, 1500)) << c.event;
        }
        die(client);
        ASSERT_TRUE(waitUntil([&] { return !reader->running() && registrations() == 0; })) << c.event;
    }
}

// Without a desktop bus there is nobody to ask: no reader, and nothing waits for one.
TEST(ScreenReaderWithoutBusTest, NoSessionBusIsNoReader) {
    const auto reader = followscreenreaderon(QStringLiteral("unix:path=/nonexistent/bus"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(reader->running());
}

}  // namespace
}  // namespace orvela
