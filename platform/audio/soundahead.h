#pragma once
// Input that may lead to speech or a sound (a key going down or up, a mouse button, a
// Braille display's key) wakes the shared sound output at once, not when the answer's
// first audio arrives: resuming a paused output and the sound server's switch to short
// blocks take tens of milliseconds, which the time a key is held then hides. The output
// runs on for its idle time and pauses again when nothing sounded.
#include <QObject>
#include <functional>

namespace orvela {

// Resumes the open output when it is paused; opens none.
void soundahead();
// Tests put a recorder in its place; an empty one puts the output back. Returns the one
// it replaces.
std::function<void()> setsoundahead(std::function<void()> wake);

// Calls soundahead at every key and mouse button of the application, before any window's
// own filters and handlers see it. Installed for its own lifetime.
class InputWakesSound : public QObject {
public:
    explicit InputWakesSound(QObject* parent = nullptr);
    ~InputWakesSound() override;
    bool eventFilter(QObject* receiver, QEvent* event) override;
};

}  // namespace orvela
