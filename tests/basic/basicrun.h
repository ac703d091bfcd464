#pragma once
// Runs a BASIC program on the runtime with recording speech and sound, on virtual time,
// with keys typed from a script whenever the program looks at the key slot.
#include <deque>
#include <string>
#include <vector>

#include "basic/interpreter.h"
#include "platform/files/codecbytes.h"
#include "platform/testing/recordingsound.h"
#include "platform/testing/virtualtime.h"
#include "runtime/input.h"
#include "runtime/screen.h"
#include "support/speechrecorder.h"

namespace orvela::testing {

class BasicRun {
public:
    explicit BasicRun(std::vector<std::string> keys = {}) {
        for (auto& k : keys) keys_.push_back(codec::utf8ToCp1250(k));
        inputline.clear();
        resetscreen();
        resetrun();
        // Each look at the empty slot finds the next key typed.
        time.onPass = [this] {
            if (inputline.empty() && !keys_.empty()) {
                inputline = keys_.front();
                keys_.pop_front();
            }
        };
    }
    ~BasicRun() {
        time.onPass = nullptr;
        inputline.clear();
    }

    // Loads and runs UTF-8 program text; load errors throw the first of them.
    basic::RunOutcome run(const std::string& program, basic::RunLimits limits = {}) {
        basic::Loaded loaded = basic::loadprogram(program);
        if (!loaded.program) throw loaded.errors.front();
        return basic::runprogram(*loaded.program, limits);
    }

    // The screen's lines that hold text, without the blanks that pad them (UTF-8).
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const auto& line : screen().lines()) {
            std::string text = codec::cp1250ToUtf8(line);
            while (!text.empty() && text.back() == ' ') text.pop_back();
            out.push_back(text);
        }
        while (!out.empty() && out.back().empty()) out.pop_back();
        return out;
    }
    std::vector<std::string> spoken() const {
        std::vector<std::string> out;
        for (const auto& text : speech.spoken()) out.push_back(codec::cp1250ToUtf8(text));
        return out;
    }

    VirtualTime time;
    RecordingSound sounds;
    SpeechRecorder speech;

private:
    std::deque<std::string> keys_;
};

}  // namespace orvela::testing
