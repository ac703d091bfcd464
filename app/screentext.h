#pragma once
// A read-only text control (the screen, the review's copy) as the desktop's accessibility
// layer sees it: Qt's own form of QPlainTextEdit reports every character of every line at
// the height of the first line, so a screen reader's flat review took the whole text for
// one line and a magnifier could not follow the caret. This form reports each character
// where it is drawn and otherwise answers as Qt's does, but for the editing that Qt's
// offers a screen reader: the program's plain text controls are all read-only.
namespace orvela {

// Installs it for every QPlainTextEdit (once; needs the application object, and comes
// before anything asks after such a control).
void installscreentext();

}  // namespace orvela
