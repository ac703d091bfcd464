#pragma once
// The console's keys: the bytes of standard input turned into the key texts the window's
// key handlers give (a Windows-1250 character, Enter "\r", Backspace "\b", Escape).
// A terminal sends single keys; a pipe or a file sends lines, each one's characters
// followed by Enter.
#include <deque>
#include <string>
#include <string_view>

namespace orvela {

class ConsoleKeys {
public:
    enum class Source { terminal, lines };
    explicit ConsoleKeys(Source source) : source_(source) {}

    // Bytes as read; a sequence cut between two reads is completed by the next.
    void feed(std::string_view bytes);
    // Standard input ended: a last line without its line end still counts.
    void finish();

    // No more keys will come: the input ended (on a terminal, also by Ctrl+D).
    bool ended() const { return ended_; }
    Source source() const { return source_; }
    bool empty() const { return keys_.empty(); }
    // The oldest key not yet taken; "" when there is none.
    std::string take();

private:
    void terminalbytes();
    void line(std::string_view bytes);
    void key(char32_t character);

    Source source_;
    std::string pending_;
    std::deque<std::string> keys_;
    bool ended_ = false;
};

}  // namespace orvela
