#include "platform/system/screenreader.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QVariantMap>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>

namespace orvela {
namespace {

const QString kBusService = QStringLiteral("org.a11y.Bus");
const QString kBusPath = QStringLiteral("/org/a11y/bus");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kStatus = QStringLiteral("org.a11y.Status");
const QString kEnabled = QStringLiteral("ScreenReaderEnabled");
const QString kRegistryService = QStringLiteral("org.a11y.atspi.Registry");
const QString kRegistryPath = QStringLiteral("/org/a11y/atspi/registry");
const QString kDBus = QStringLiteral("org.freedesktop.DBus");
const QString kDBusPath = QStringLiteral("/org/freedesktop/DBus");

// The events a screen reader follows the focus and the text by. The registry keeps the
// names as each client wrote them: "object:state-changed:focused" or
// "Object:StateChanged:Focused".
const char* const kReaderEvents[] = {"focus:", "object:state-changed:focused", "object:text-caret-moved",
                                     "object:text-changed"};

QStringList eventparts(const QString& event) {
    QString plain = event.toLower();
    plain.remove(QLatin1Char('-'));
    plain.remove(QLatin1Char('_'));
    return plain.split(QLatin1Char(':'));
}

// A registration asks for a reader's event when their parts agree as far as both name
// one: "object:" asks for every object event, "object:text-changed:insert" for a text change.
bool readerevent(const QString& event) {
    const QStringList asked = eventparts(event);
    return std::any_of(std::begin(kReaderEvents), std::end(kReaderEvents), [&](const char* name) {
        const QStringList reader = eventparts(QString::fromLatin1(name));
        for (qsizetype i = 0; i < std::min(asked.size(), reader.size()); ++i)
            if (!asked[i].isEmpty() && !reader[i].isEmpty() && asked[i] != reader[i]) return false;
        return true;
    });
}

class DesktopScreenReader;

// What the connecting thread hands over: the follower may be gone by the time it is done.
struct Handoff {
    std::mutex lock;
    DesktopScreenReader* follower = nullptr;
};

std::atomic<int> followers{0};

class DesktopScreenReader final : public QObject, public ScreenReaderStatus {
    Q_OBJECT
public:
    DesktopScreenReader(const QString& sessionbus, QObject* parent)
        : QObject(parent),
          handoff_(std::make_shared<Handoff>()),
          name_(QStringLiteral("orvela-screenreader-%1").arg(++followers)),
          ownsession_(!sessionbus.isEmpty()) {
        handoff_->follower = this;
        QThreadPool::globalInstance()->start([handoff = handoff_, sessionbus, name = name_] {
            connectbuses(handoff, sessionbus, name);
        });
    }

    ~DesktopScreenReader() override {
        {
            const std::lock_guard hold(handoff_->lock);
            handoff_->follower = nullptr;
        }
        // Made by now, or never: the connecting thread closes what it makes for nobody.
        QDBusConnection::disconnectFromBus(a11yname());
        if (ownsession_) QDBusConnection::disconnectFromBus(sessionname());
    }

    bool running() const override {
        return enabled_ && std::any_of(readers_.begin(), readers_.end(),
                                       [this](const QString& bus) { return alive_.count(bus) > 0; });
    }

private slots:
    void propertiesChanged(const QString& interface, const QVariantMap& values, const QStringList&) {
        if (interface != kStatus || !values.contains(kEnabled)) return;
        enabled_ = values.value(kEnabled).toBool();
        enabledchanged_ = true;  // newer than any answer still on its way
    }

    void listenersChanged(const QDBusMessage&) { asklisteners(); }

    void nameOwnerChanged(const QString& name, const QString&, const QString& owner) {
        if (!owner.isEmpty()) return;
        alive_.erase(name);
        if (readers_.count(name) || asking_.count(name)) dead_.insert(name);
    }

private:
    QString sessionname() const {
        return ownsession_ ? name_ + QStringLiteral("-session") : QDBusConnection::sessionBus().name();
    }
    QString a11yname() const { return name_ + QStringLiteral("-a11y"); }

    // Runs on a thread of the pool: connecting to a bus waits for it.
    static void connectbuses(const std::shared_ptr<Handoff>& handoff, const QString& sessionbus, const QString& name) {
        QDBusConnection session = sessionbus.isEmpty() ? QDBusConnection::sessionBus()
                                                       : QDBusConnection::connectToBus(sessionbus, name + "-session");
        QString address;
        if (session.isConnected()) {
            const QDBusMessage answer = session.call(
                QDBusMessage::createMethodCall(kBusService, kBusPath, kBusService, QStringLiteral("GetAddress")),
                QDBus::Block, 10000);
            if (answer.type() == QDBusMessage::ReplyMessage) address = answer.arguments().value(0).toString();
        }
        const bool a11y = !address.isEmpty() && QDBusConnection::connectToBus(address, name + "-a11y").isConnected();
        const std::lock_guard hold(handoff->lock);
        if (DesktopScreenReader* follower = handoff->follower) {
            QMetaObject::invokeMethod(follower, [follower, connected = session.isConnected(), a11y] {
                follower->attach(connected, a11y);
            }, Qt::QueuedConnection);
            return;
        }
        QDBusConnection::disconnectFromBus(name + "-a11y");
        if (!sessionbus.isEmpty()) QDBusConnection::disconnectFromBus(name + "-session");
    }

    // Signals first, then the questions, so that no change falls between the two. No
    // sender is named: naming one would make Qt ask the bus for its owner and wait.
    void attach(bool session, bool a11y) {
        if (!session) return;
        QDBusConnection desktop(sessionname());
        desktop.connect(QString(), kBusPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                        SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
        QDBusMessage ask = QDBusMessage::createMethodCall(kBusService, kBusPath, kProperties, QStringLiteral("Get"));
        ask << kStatus << kEnabled;
        whenanswered(desktop.asyncCall(ask), [this](const QDBusMessage& reply) {
            if (!enabledchanged_) enabled_ = reply.arguments().value(0).value<QDBusVariant>().variant().toBool();
        });
        if (!a11y) return;
        QDBusConnection bus(a11yname());
        for (const char* change : {"EventListenerRegistered", "EventListenerDeregistered"})
            bus.connect(QString(), kRegistryPath, kRegistryService, QString::fromLatin1(change), this,
                        SLOT(listenersChanged(QDBusMessage)));
        bus.connect(kDBus, kDBusPath, kDBus, QStringLiteral("NameOwnerChanged"), this,
                    SLOT(nameOwnerChanged(QString, QString, QString)));
        asklisteners();
    }

    // The registry's whole list, asked anew at each change it reports; an answer
    // overtaken by a newer question is dropped.
    void asklisteners() {
        const quint64 question = ++asked_;
        const QDBusMessage ask = QDBusMessage::createMethodCall(kRegistryService, kRegistryPath, kRegistryService,
                                                                QStringLiteral("GetRegisteredEvents"));
        whenanswered(QDBusConnection(a11yname()).asyncCall(ask), [this, question](const QDBusMessage& reply) {
            if (question != asked_) return;
            std::set<QString> readers;
            const QDBusArgument list = reply.arguments().value(0).value<QDBusArgument>();
            list.beginArray();
            while (!list.atEnd()) {
                QString bus;
                QString event;
                list.beginStructure();
                list >> bus >> event;
                list.endStructure();
                if (readerevent(event)) readers.insert(bus);
            }
            list.endArray();
            readers_ = std::move(readers);
            std::erase_if(dead_, [this](const QString& bus) { return !readers_.count(bus) && !asking_.count(bus); });
            for (const QString& bus : readers_)
                if (!alive_.count(bus) && !dead_.count(bus) && !asking_.count(bus)) askalive(bus);
        });
    }

    // The registry may still list a reader that has died.
    void askalive(const QString& bus) {
        asking_.insert(bus);
        QDBusMessage ask = QDBusMessage::createMethodCall(kDBus, kDBusPath, kDBus, QStringLiteral("NameHasOwner"));
        ask << bus;
        whenanswered(QDBusConnection(a11yname()).asyncCall(ask), [this, bus](const QDBusMessage& reply) {
            asking_.erase(bus);
            if (reply.arguments().value(0).toBool() && !dead_.count(bus))
                alive_.insert(bus);
            else
                dead_.insert(bus);
        });
    }

    template <typename Answer>
    void whenanswered(const QDBusPendingCall& call, Answer answer) {
        auto* watcher = new QDBusPendingCallWatcher(call, this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [answer](QDBusPendingCallWatcher* done) {
            const QDBusMessage reply = done->reply();
            if (reply.type() == QDBusMessage::ReplyMessage) answer(reply);
            done->deleteLater();
        });
    }

    std::shared_ptr<Handoff> handoff_;
    const QString name_;  // of this follower's own connections
    const bool ownsession_;
    bool enabled_ = false;
    bool enabledchanged_ = false;
    quint64 asked_ = 0;
    std::set<QString> readers_;  // clients registered for a reader's events
    std::set<QString> alive_;    // of those, the ones known to be alive
    std::set<QString> dead_;
    std::set<QString> asking_;
};

class NoScreenReader final : public ScreenReaderStatus {
public:
    bool running() const override { return false; }
};

ScreenReaderStatus* installed = nullptr;
// Lives as long as the application object, which owns it.
QPointer<DesktopScreenReader> desktop;

}  // namespace

ScreenReaderStatus& screenreader() {
    static NoScreenReader none;
    if (installed) return *installed;
    if (desktop) return *desktop.data();
    return none;
}

void setScreenReader(ScreenReaderStatus* status) { installed = status; }

void followscreenreader() {
    if (!desktop) desktop = new DesktopScreenReader(QString(), QCoreApplication::instance());
}

std::unique_ptr<ScreenReaderStatus> followscreenreaderon(const QString& sessionbus) {
    return std::make_unique<DesktopScreenReader>(sessionbus, nullptr);
}

}  // namespace orvela

#include "screenreader.moc"
