/*
 * A gtest listener snapshots a fixed set of program-wide variables when it is built, and at the
 * start of every test writes each snapshot back and then resets the screen, the random sequence
 * and speech, in that order. Because the snapshots are taken in the constructor, their values are
 * whatever those variables held when the listener was made.
 */
#include "support/freshstate.h"

#include <functional>
#include <memory>
#include <vector>

#include "app/mainwindowkeys.h"
#include "dialogs/reviewwindow.h"
#include "keyboard/braillekeyboard.h"
#include "keyboard/brailletable.h"
#include "keyboard/echokeys.h"
#include "model/datafiles.h"
#include "model/resourcelocalizer.h"
#include "model/settings.h"
#include "runtime/functions.h"
#include "runtime/input.h"
#include "runtime/screen.h"
#include "runtime/soundcommands.h"
#include "speech/speechoutput.h"

namespace orvela::testing {
namespace {

class FreshState final : public ::testing::EmptyTestEventListener {
public:
    FreshState() {
        keep(voiceallowed);
        keep(orvelasounds);
        keep(sndvolume);
        keep(braillekeys);
        keep(languagebase);
        keep(ramimage);
        keep(inputline);
        keep(typedkey);
        keep(handedatrelease);
        keep(lastoctave);
        keep(lastduration);
        keep(soundplaying);
        keep(echokeys);
        keep(brlchord);
        keep(brlprefixes);
        keep(brlprefixcount);
        keep(brlchars);
        keep(brlcharcount);
        keep(brlprefix);
        keep(reviewedge);
    }

    void OnTestStart(const ::testing::TestInfo&) override {
        for (const auto& restore : restores_) restore();
        resetscreen();
        resetrnd();
        speech::freshspeech();
    }

private:
    // Copies the variable's value now and puts it back before each test.
    template <class T>
    void keep(T& variable) {
        // The lambda holds a reference to the variable, which must outlive the listener, and a
        // shared copy of its value at construction. std::function may copy the closure, and every
        // copy restores that same start value.
        restores_.push_back([&variable, start = std::make_shared<const T>(variable)] { variable = *start; });
    }

    std::vector<std::function<void()>> restores_;
};

}  // namespace

// gtest takes ownership of the appended listener and deletes it.
void installfreshstate(::testing::TestEventListeners& listeners) { listeners.Append(new FreshState); }

}  // namespace orvela::testing
