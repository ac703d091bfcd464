#pragma once
// Runs a BASIC program on the runtime with recording speech and sound, on virtual time,
// with keys typed from a script whenever the program looks at the key slot.
#include <deque>
#include <functional>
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
            if (inputline.empty() && keys_.empty() && player && prompting()) {
                for (char c : codec::utf8ToCp1250(player(lines()))) keys_.push_back(std::string(1, c));
                keys_.push_back("\r");
            }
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

    // Loads and runs UTF-8 program text; load errors throw the first of them. A program
    // that a wrong script keeps going ends at a step limit instead of hanging the test.
    basic::RunOutcome run(const std::string& program, basic::RunLimits limits = {50'000'000}) {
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
    // Types a whole line when the program asks with "? " and no key is left (UTF-8).
    std::function<std::string(const std::vector<std::string>& screen)> player;

private:
    bool prompting() const {
        const std::string& line = screen().lines()[scrcursor.getrow()];
        const std::size_t col = scrcursor.getcol();
        return col >= 2 && col <= line.size() && line.compare(col - 2, 2, "? ") == 0;
    }

    std::deque<std::string> keys_;
};

}  // namespace orvela::testing
