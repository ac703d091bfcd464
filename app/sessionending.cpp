#include "app/sessionending.h"

#include <cstdio>
#include <cstring>
#include <exception>

#include "model/datafiles.h"
#include "model/soundobjects.h"
#include "app/mainwindow.h"
#include "platform/system/errors.h"
#include "platform/system/messagebox.h"
#include "platform/system/process.h"

namespace orvela {

namespace {

constexpr int kImageNotSaved = 1;

// The session will not wait for an answer to a box: the cause goes where the session
// keeps a program's output, and the failure code tells it the image was not saved.
[[noreturn]] void endWithUnsavedImage(const std::exception& error) {
    const auto* io = dynamic_cast<const InOutError*>(&error);
    std::fprintf(stderr, "orvela: ram.dat was not saved: %s%s%s%s\n", error.what(), io ? " (" : "",
                 io ? std::strerror(io->code()) : "", io ? ")" : "");
    releasesoundobjects();
    endProcessNow(kImageNotSaved);
}

}  // namespace

SessionEndings sessionendings() {
    SessionEndings endings;
    endings.orderly = [] {
        if (!Form1) return;
        Form1->closeUnattended(endWithUnsavedImage);
        // A run, a modal dialog or a close's error box below would keep the loop going
        // without the window.
        endProcessNow();
    };
    endings.commit = [] { guarded([] { saveram(); }); };
    endings.displayLost = [] {
        try {
            saveram();
        } catch (const std::exception& error) {
            // No display is left to show it on.
            std::fprintf(stderr, "orvela: %s\n", error.what());
        }
        releasesoundobjects();
    };
    return endings;
}

}  // namespace orvela
