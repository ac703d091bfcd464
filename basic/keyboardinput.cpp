/*
 * Reads a BASIC INPUT reply key by key, echoing each accepted key to the screen and to an optional
 * listener. readinput prints the prompt and calls readline. It then takes the whole line or
 * splitvalues, and checks each numeric slot with readnumber, asking again until a line fits. The
 * listener sits in one function-local static that setinputecho replaces.
 */
#include "basic/keyboardinput.h"

#include "basic/limits.h"
#include "basic/scanner.h"
#include "runtime/input.h"
#include "runtime/print.h"
#include "runtime/screen.h"

namespace orvela::basic {

namespace {

constexpr char kEnter = '\r';
constexpr char kBackspace = '\x08';

// The typed character goes on the screen; nothing is spoken here.
void show(const std::string& text) {
    printend = 1;
    printtext(text);
}

// A function-local static, so the listener exists and stays empty, saying nothing, until
// setinputecho is first called.
std::function<void(const std::string&, bool)>& inputecho() {
    static std::function<void(const std::string&, bool)> echo;
    return echo;
}

void echo(const std::string& text, bool erased) {
    if (inputecho()) inputecho()(text, erased);
}

// Printing the blank advances the cursor, so the column is set back a second time to leave the
// cursor on the erased place. At column 0 the screen is left as it is, though the caller has
// already dropped the character.
void eraselast() {
    const int col = scrcursor.getcol();
    if (col == 0) return;
    scrcursor.setcol(static_cast<std::uint8_t>(col - 1));
    show(" ");
    scrcursor.setcol(static_cast<std::uint8_t>(col - 1));
}

// afterkey runs after every poll, even one with no key, so a stop or step limit raised there ends
// the wait while nobody types.
std::string readline(const std::function<void()>& afterkey) {
    std::string line;
    for (;;) {
        const std::string key = getinput();
        afterkey();
        if (key.empty()) continue;
        if (key.size() == 1 && key[0] == kEnter) break;
        if (key.size() == 1 && key[0] == kBackspace) {
            if (!line.empty()) {
                const std::string erased(1, line.back());
                line.pop_back();
                eraselast();
                echo(erased, true);
            }
            continue;
        }
        // The other control keys (Escape, the arrows, F7) type nothing.
        if (key.size() == 1 && static_cast<unsigned char>(key[0]) < 32) continue;
        // A key whose text would pass kMaxTextLength is dropped whole, so a chord is never split.
        if (line.size() + key.size() > kMaxTextLength) continue;
        line += key;
        show(key);
        echo(key, false);
    }
    printend = 0;
    printtext({});
    return line;
}

}  // namespace

void setinputecho(std::function<void(const std::string& text, bool erased)> echo) { inputecho() = std::move(echo); }

// Appends and never clears, so several lines can fill one vector. For ` 12 ,"a,b" x,z` it gives
// "12", then "a,b" with the stray x skipped, then "z". An empty line gives one empty value, and a
// trailing comma adds an empty last one.
void splitvalues(std::string_view line, std::vector<std::string>& values) {
    std::size_t at = 0;
    for (;;) {
        while (at < line.size() && line[at] == ' ') ++at;
        std::string value;
        if (at < line.size() && line[at] == '"') {
            ++at;
            while (at < line.size() && line[at] != '"') value += line[at++];
            if (at < line.size()) ++at;
            while (at < line.size() && line[at] != ',') ++at;
        } else {
            while (at < line.size() && line[at] != ',') value += line[at++];
            while (!value.empty() && value.back() == ' ') value.pop_back();
        }
        values.push_back(std::move(value));
        if (at >= line.size()) return;
        ++at;  // the ","
    }
}

// Wants an optional sign, one number token, then the end token. "-3.5" gives -3.5, while "3 4" and
// "--3" fail and leave number as it was.
bool readnumber(std::string_view text, double& number) {
    Scanner scanner(text);
    bool negative = false;
    Token token = scanner.next();
    if (scanner.issymbol("-") || scanner.issymbol("+")) {
        negative = scanner.issymbol("-");
        token = scanner.next();
    }
    if (token != Token::number) return false;
    const double value = scanner.number();
    if (scanner.next() != Token::end) return false;
    number = negative ? -value : value;
    return true;
}

std::vector<std::string> readinput(const InputForm& form, const std::vector<std::string>& texts, bool wholeline,
                                   const std::function<void()>& afterkey) {
    for (;;) {
        std::string prompt = form.prompt >= 0 ? texts[static_cast<std::size_t>(form.prompt)] : std::string();
        if (form.question) prompt += "? ";
        if (!prompt.empty()) printandspeak(prompt, 1);
        const std::string line = readline(afterkey);
        std::vector<std::string> values;
        // A form whose only variable is a text one takes the line whole, commas included.
        if (wholeline || (form.text.size() == 1 && form.text[0]))
            values.push_back(line);
        else
            splitvalues(line, values);
        // Extra values are accepted. Too few, or a numeric slot readnumber rejects, repeats the
        // prompt.
        bool fits = values.size() >= form.text.size();
        for (std::size_t i = 0; fits && i < form.text.size(); ++i) {
            double number = 0;
            if (!form.text[i]) fits = readnumber(values[i], number);
        }
        if (fits) return values;
        printandspeak(inputagainmessage(), 0);
    }
}

}  // namespace orvela::basic
