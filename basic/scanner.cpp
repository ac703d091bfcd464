/*
 * Tokenises one program line on demand. Each next() call skips blanks, records where the token
 * starts and classifies it as a number, quoted text, name, keyword, symbol, end or bad character,
 * keeping its value in the scanner's fields until the following call. Keywords are whole words
 * found by a linear search of a fixed table, so letters and digits run together form one name
 * unless they spell a keyword exactly. DATA items use a separate raw reader that shares the same
 * position, so a parser can switch between next() and dataitem() within a line.
 */
#include "basic/scanner.h"

#include <charconv>
#include <utility>

namespace orvela::basic {

namespace {

// Names ending in $ are stored with it, so LEFT$ matches here but LEFT alone scans as a plain
// name.
constexpr std::pair<std::string_view, Keyword> kKeywords[] = {
    {"PRINT", Keyword::Print},     {"LET", Keyword::Let},       {"INPUT", Keyword::Input},
    {"IF", Keyword::If},           {"THEN", Keyword::Then},     {"ELSE", Keyword::Else},
    {"GOTO", Keyword::Goto},       {"GOSUB", Keyword::Gosub},   {"RETURN", Keyword::Return},
    {"ON", Keyword::On},           {"FOR", Keyword::For},       {"TO", Keyword::To},
    {"STEP", Keyword::Step},       {"NEXT", Keyword::Next},     {"DIM", Keyword::Dim},
    {"DEF", Keyword::Def},         {"READ", Keyword::Read},     {"DATA", Keyword::Data},
    {"RESTORE", Keyword::Restore}, {"END", Keyword::End},       {"STOP", Keyword::Stop},
    {"REM", Keyword::Rem},         {"RANDOMIZE", Keyword::Randomize}, {"SOUND", Keyword::Sound},
    {"BEEP", Keyword::Beep},       {"CLICK", Keyword::Click},   {"PAUSE", Keyword::Pause},
    {"POKE", Keyword::Poke},       {"CLS", Keyword::Cls},       {"LINE", Keyword::Line},
    {"AND", Keyword::And},         {"OR", Keyword::Or},         {"NOT", Keyword::Not},
    {"INT", Keyword::Int},         {"ABS", Keyword::Abs},       {"SGN", Keyword::Sgn},
    {"SQR", Keyword::Sqr},         {"SIN", Keyword::Sin},       {"COS", Keyword::Cos},
    {"TAN", Keyword::Tan},         {"ATN", Keyword::Atn},       {"EXP", Keyword::Exp},
    {"LOG", Keyword::Log},         {"RND", Keyword::Rnd},       {"LEFT$", Keyword::Left},
    {"RIGHT$", Keyword::Right},    {"MID$", Keyword::Mid},      {"LEN", Keyword::Len},
    {"CHR$", Keyword::Chr},        {"STR$", Keyword::Str},      {"VAL", Keyword::Val},
    {"ASC", Keyword::Asc},         {"PEEK", Keyword::Peek},     {"TIME$", Keyword::Time},
    {"INKEY$", Keyword::Inkey},    {"EOF", Keyword::Eof},       {"TAB", Keyword::Tab},
    {"SPC", Keyword::Spc},
};

// ASCII letters only, so accented Windows-1250 letters begin no name and scan as bad characters.
bool isletter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isdigit(char c) { return c >= '0' && c <= '9'; }
// Only ASCII letters are folded; every other byte passes unchanged.
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Compares the whole uppercased word, so PRINTX is a name, not PRINT followed by X.
Keyword keywordof(std::string_view name) {
    for (const auto& [word, keyword] : kKeywords)
        if (word == name) return keyword;
    return Keyword::none;
}

}  // namespace

void Scanner::skipblanks() {
    while (at_ < line_.size() && (line_[at_] == ' ' || line_[at_] == '\t')) ++at_;
}

bool Scanner::atend() const {
    // Works on a copy of the position, so checking does not consume anything.
    std::size_t at = at_;
    while (at < line_.size() && (line_[at] == ' ' || line_[at] == '\t')) ++at;
    return at == line_.size();
}

Token Scanner::next() {
    skipblanks();
    // start_ is set before the end checks, so for an end at the line's end column() points just
    // past the last character.
    start_ = at_;
    text_.clear();
    keyword_ = Keyword::none;
    if (at_ >= line_.size()) return kind_ = Token::end;
    const char c = line_[at_];
    // "'" starts a remark that runs to the line's end.
    if (c == '\'') {
        at_ = line_.size();
        return kind_ = Token::end;
    }

    // A leading point counts only with a digit after it, so ".5" is a number but a lone "." falls
    // through to the bad-character case.
    if (isdigit(c) || (c == '.' && at_ + 1 < line_.size() && isdigit(line_[at_ + 1]))) {
        std::string digits;
        while (at_ < line_.size() && isdigit(line_[at_])) digits += line_[at_++];
        if (at_ < line_.size() && line_[at_] == '.') {
            digits += line_[at_++];
            while (at_ < line_.size() && isdigit(line_[at_])) digits += line_[at_++];
        }
        // An exponent only where digits follow the E, so "1 ELSE" stays what it is.
        if (at_ < line_.size() && (line_[at_] == 'E' || line_[at_] == 'e')) {
            std::size_t e = at_ + 1;
            if (e < line_.size() && (line_[e] == '+' || line_[e] == '-')) ++e;
            if (e < line_.size() && isdigit(line_[e])) {
                digits += 'e';
                digits.append(line_.substr(at_ + 1, e - at_ - 1));
                at_ = e;
                while (at_ < line_.size() && isdigit(line_[at_])) digits += line_[at_++];
            }
        }
        // Points at either end are normalised before from_chars: ".5" becomes "0.5" and "5."
        // becomes "5".
        if (digits.front() == '.') digits.insert(digits.begin(), '0');
        if (digits.back() == '.') digits.pop_back();
        number_ = 0;
        const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), number_);
        // Too large for a number: the scanner marks it, the parser calls it an overflow.
        if (result.ec != std::errc{}) return kind_ = Token::bad;
        return kind_ = Token::number;
    }
    if (isletter(c)) {
        while (at_ < line_.size() && (isletter(line_[at_]) || isdigit(line_[at_]))) text_ += upper(line_[at_++]);
        if (at_ < line_.size() && line_[at_] == '$') {
            text_ += '$';
            ++at_;
        }
        keyword_ = keywordof(text_);
        return kind_ = keyword_ == Keyword::none ? Token::name : Token::keyword;
    }
    if (c == '"') {
        ++at_;
        // A text not closed before the line's end ends there, as old listings rely on.
        while (at_ < line_.size() && line_[at_] != '"') text_ += line_[at_++];
        // The closing quote is consumed but not kept in text_.
        if (at_ < line_.size()) ++at_;
        return kind_ = Token::text;
    }
    if (c == '<' || c == '>') {
        text_ += c;
        ++at_;
        // Only <>, <= and >= pair up; "=<" or "><" scan as two symbols.
        if (at_ < line_.size() && (line_[at_] == '=' || (c == '<' && line_[at_] == '>'))) text_ += line_[at_++];
        return kind_ = Token::symbol;
    }
    if (std::string_view("+-*/^=(),;:#?").find(c) != std::string_view::npos) {
        text_ += c;
        ++at_;
        return kind_ = Token::symbol;
    }
    // An unknown character is consumed on its own, so repeated calls always make progress, and its
    // text is kept for the error.
    ++at_;
    text_ += c;
    return kind_ = Token::bad;
}

// For example, with the rest of the line being 1,,"a b" the calls give "1", then an empty item,
// then a b marked quoted, then false.
bool Scanner::dataitem(std::string& item, bool& quoted) {
    skipblanks();
    item.clear();
    quoted = false;
    // Stopping at ":" leaves the position on it, so a following next() returns the ":" symbol.
    if (at_ >= line_.size() || line_[at_] == ':') {
        // A "," before the end leaves one more, empty item.
        const bool trailing = aftercomma_;
        aftercomma_ = false;
        // Clearing the flag yields the empty trailing item only once: "1," gives "1", then "",
        // then false.
        return trailing;
    }
    if (line_[at_] == '"') {
        quoted = true;
        ++at_;
        while (at_ < line_.size() && line_[at_] != '"') item += line_[at_++];
        if (at_ < line_.size()) ++at_;
        // Blanks after the closing quote are skipped so that a following comma is still seen.
        skipblanks();
    } else {
        while (at_ < line_.size() && line_[at_] != ',' && line_[at_] != ':') item += line_[at_++];
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.pop_back();
    }
    aftercomma_ = at_ < line_.size() && line_[at_] == ',';
    if (aftercomma_) ++at_;
    return true;
}

}  // namespace orvela::basic
