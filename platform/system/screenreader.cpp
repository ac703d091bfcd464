#include "platform/system/screenreader.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

namespace orvela {
namespace {

const QString kService = QStringLiteral("org.a11y.Bus");
const QString kPath = QStringLiteral("/org/a11y/bus");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kStatus = QStringLiteral("org.a11y.Status");
const QString kProperty = QStringLiteral("ScreenReaderEnabled");

class NoScreenReader final : public ScreenReaderStatus {
public:
    bool running() const override { return false; }
};

class DesktopScreenReader final : public QObject, public ScreenReaderStatus {
    Q_OBJECT
public:
    explicit DesktopScreenReader(QObject* parent) : QObject(parent) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) return;
        bus.connect(kService, kPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                    SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
        QDBusMessage ask = QDBusMessage::createMethodCall(kService, kPath, kProperties, QStringLiteral("Get"));
        ask << kStatus << kProperty;
        auto* answer = new QDBusPendingCallWatcher(bus.asyncCall(ask), this);
        connect(answer, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
            const QDBusPendingReply<QDBusVariant> reply = *call;
            if (!reply.isError() && !changed_) running_ = reply.value().variant().toBool();
            call->deleteLater();
        });
    }
    bool running() const override { return running_; }

private slots:
    void propertiesChanged(const QString& interface, const QVariantMap& values, const QStringList&) {
        if (interface != kStatus || !values.contains(kProperty)) return;
        running_ = values.value(kProperty).toBool();
        changed_ = true;  // newer than any answer still on its way
    }

private:
    bool running_ = false;
    bool changed_ = false;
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
    if (!desktop) desktop = new DesktopScreenReader(QCoreApplication::instance());
}

}  // namespace orvela

#include "screenreader.moc"
