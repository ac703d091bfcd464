#pragma once
// The main window's printmemo as a view of the text screen, for the eye and for the
// desktop's accessibility layer (a screen reader, a Braille display): each line without
// the blanks that pad it to 80 columns, only the lines a print changed replaced (a scroll
// takes the top line away and adds one at the foot), and the caret where the most recent
// text is: at the print position while its line holds text, otherwise at the start of the
// nearest line above with text, so that a screen reader's say-all and where-am-I read
// what was printed last rather than the empty line the print moved on to. The screen's
// own lines keep their padding and its print position; the review window copies those.
class QPlainTextEdit;

namespace orvela {

class Screen;
class tscrcursor;

void mirrorscreen(QPlainTextEdit& memo, const Screen& screen, const tscrcursor& cursor);

}  // namespace orvela
