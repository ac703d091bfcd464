/*
 * Runs a task once, on the first Expose event that finds the window exposed. If the window has no
 * native handle or is already exposed, the task runs at once. Otherwise a helper object, parented
 * to the QWindow, filters that window's events, removes itself and schedules its own deletion,
 * then calls the task.
 */
#include "app/firstexposure.h"

#include <QEvent>
#include <QWindow>

namespace orvela {
namespace {

class FirstExposure final : public QObject {
public:
    FirstExposure(QWindow* window, std::function<void()> task) : QObject(window), task_(std::move(task)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            // Deletion is deferred, so this filter object stays alive while the task runs inside
            // this call.
            deleteLater();
            task_();
        }
        return false;
    }

private:
    std::function<void()> task_;
};

}  // namespace

void atfirstexposure(QWidget& window, std::function<void()> task) {
    QWindow* handle = window.windowHandle();
    if (!handle || handle->isExposed()) {
        task();
        return;
    }
    new FirstExposure(handle, std::move(task));
}

}  // namespace orvela
