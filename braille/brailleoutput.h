#pragma once
// The screen on a refreshable Braille display, beside speech. While the main window is
// active the display shows the line the program last printed on, and follows each print;
// while the screen review is open, the review's line and caret. The display's keys pan
// over the text of the screen, move the review's caret, and type Braille chords for the
// program.
// Without a Braille server it tries again every few seconds, silently.
#include <QObject>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "braille/brailleviews.h"
#include "braille/braillewindow.h"
#include "platform/brailledisplay/brailledisplay.h"
#include "platform/system/eventpump.h"
#include "runtime/screen.h"

namespace orvela {

class BrailleOutput {
public:
    explicit BrailleOutput(std::unique_ptr<BrailleViews> views);
    ~BrailleOutput();

    // Off: the display is let go and no connection is kept or tried.
    void setenabled(bool enabled);
    bool enabled() const { return enabled_; }
    bool connected() const { return display_ != nullptr; }
    // Takes or lets go of the display as Orvela's windows become active or not, and
    // shows what it should.
    void refresh();
    // The program printed: the display goes back to the line printed on.
    void followprint();
    const BrailleWindow& window() const { return window_; }

private:
    enum class View { none, screen, review };
    View view() const;
    void connect();
    void connected(std::unique_ptr<braille::Display> display);
    void lost();
    void retrylater();
    void key(braille::Key key);
    void show();
    // The lines of the screen or of the review, whichever is shown.
    const std::array<std::string, kScreenRows>& shownlines();

    // First made, last gone: the connections to the windows end before it.
    std::unique_ptr<BrailleViews> views_;
    std::shared_ptr<braille::DisplayEvents> events_;
    // Ends the signal connections to the windows with the output.
    QObject context_;
    std::unique_ptr<QObject> activation_;
    std::unique_ptr<braille::Display> display_;
    std::unique_ptr<Timer> retry_;
    BrailleWindow window_;
    std::array<std::string, kScreenRows> reviewlines_;
    View shown_ = View::none;
    std::uint64_t claimedfor_ = 0;  // the window the display is claimed for
    bool enabled_ = false;
    bool connecting_ = false;
};

// The one output, made with the windows; nullptr before and after.
extern BrailleOutput* brailleoutput;

// Switches the output and keeps the choice in the settings.
void choosebrailledisplay(bool on);
// The setting as stored: on unless turned off.
bool brailledisplaysetting();

}  // namespace orvela
