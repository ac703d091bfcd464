#pragma once
// Work the user need not wait for before seeing the window runs once the window is on
// the screen, so that it does not compete with showing it.
#include <QWidget>
#include <functional>

namespace orvela {

// Runs task once, when the window is first exposed (at once if it already is or has
// no native window).
void atfirstexposure(QWidget& window, std::function<void()> task);

}  // namespace orvela
