#include "platform/system/waylandconnection.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMetaObject>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

namespace orvela {
namespace {

// Both warnings the plugin gives before its _exit: "The Wayland connection broke. Did the
// Wayland compositor die?" and "The Wayland connection experienced a fatal error: ...".
constexpr QLatin1StringView kConnectionBroke("The Wayland connection ");
// How long another thread holds the plugin's exit back for the main thread to begin; a main
// thread that does not come within it is stuck, and the plugin's exit goes ahead.
constexpr auto kHandOver = std::chrono::seconds(10);

std::function<void()> onLost;
std::thread::id mainThread;
QtMessageHandler previousHandler = nullptr;
QLoggingCategory::CategoryFilter previousFilter = nullptr;
// Whether the logging rules want the warnings that are kept on here for the watch.
std::atomic<bool> warningsWanted{true};

std::mutex handOverMutex;
std::condition_variable mainThreadBegan;
bool handedOver = false;
bool ending = false;

bool isDefaultCategory(const char* category) { return !category || std::strcmp(category, "default") == 0; }

[[noreturn]] void endOnMainThread() {
    {
        const std::lock_guard lock(handOverMutex);
        ending = true;
    }
    mainThreadBegan.notify_all();
    if (onLost) onLost();
    std::_Exit(0);
}

// The plugin's warning must reach the handler whatever the logging rules say.
void keepWarnings(QLoggingCategory* category) {
    if (previousFilter) previousFilter(category);
    if (!isDefaultCategory(category->categoryName())) return;
    warningsWanted = category->isWarningEnabled();
    category->setEnabled(QtWarningMsg, true);
}

void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const bool warning = type == QtWarningMsg && isDefaultCategory(context.category);
    if (previousHandler && (!warning || warningsWanted)) previousHandler(type, context, message);
    if (!warning || !message.startsWith(kConnectionBroke)) return;
    // The plugin exits as soon as this returns: on the main thread the ending happens here.
    if (std::this_thread::get_id() == mainThread) endOnMainThread();
    // On another thread, saving would run beside the main thread: it is handed over there,
    // and this thread never returns to the plugin's exit once the main thread has begun.
    std::unique_lock lock(handOverMutex);
    if (!std::exchange(handedOver, true))
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { endOnMainThread(); }, Qt::QueuedConnection);
    if (!mainThreadBegan.wait_for(lock, kHandOver, [] { return ending; })) return;
    for (;;) mainThreadBegan.wait(lock);
}

}  // namespace

void catchWaylandConnectionLoss(std::function<void()> lost) {
    onLost = std::move(lost);
    mainThread = std::this_thread::get_id();
    previousHandler = qInstallMessageHandler(onMessage);
    previousFilter = QLoggingCategory::installFilter(keepWarnings);
}

void watchWaylandConnection(std::function<void()> lost) {
    if (QGuiApplication::platformName().startsWith(QLatin1StringView("wayland")))
        catchWaylandConnectionLoss(std::move(lost));
}

void unwatchWaylandConnection() {
    if (!previousHandler) return;
    QLoggingCategory::installFilter(std::exchange(previousFilter, nullptr));
    qInstallMessageHandler(std::exchange(previousHandler, nullptr));
}

}  // namespace orvela
