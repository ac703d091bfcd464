#pragma once
// The main window's printmemo as a view of the text screen, for the eye and for the
// desktop's accessibility layer (a screen reader, a Braille display): each line without
// the blanks that pad it to 80 columns, only the lines a print changed replaced (a scroll
// takes the top line away and adds one at the foot), and the caret at the print position.
// The screen's own lines keep their padding; the review window copies those.
class QPlainTextEdit;

namespace orvela {

class Screen;
class tscrcursor;

void mirrorscreen(QPlainTextEdit& memo, const Screen& screen, const tscrcursor& cursor);

}  // namespace orvela
