#pragma once
// What the display needs of Orvela's windows without knowing them: the main window, which
// shows the screen, and the screen review, whose text and caret it shows. The windows'
// own layer gives it when the windows are made.
#include <cstdint>
#include <functional>
#include <string>

class QObject;
class QWidget;

namespace orvela {

// A place in the review's text: the line and the column in it.
struct ReviewPlace {
    int line = 0;
    int column = 0;
};

class BrailleViews {
public:
    virtual ~BrailleViews() = default;

    // The windows whose activation the display follows; either may be missing (nullptr).
    virtual QWidget* screenwindow() const = 0;
    virtual QWidget* reviewwindow() const = 0;

    // The review's line (Windows-1250) and its caret.
    virtual std::string reviewline(int line) const = 0;
    virtual ReviewPlace reviewcaret() const = 0;
    // A routing key: the caret moves there as the arrow keys move it, with what they say.
    virtual void routereview(ReviewPlace place) = 0;
    // Calls moved after each move of the review's caret, as long as context lives.
    virtual void watchreviewcaret(QObject* context, std::function<void()> moved) = 0;
};

}  // namespace orvela
