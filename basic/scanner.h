#pragma once
// Reads one program line's tokens on demand; DATA items are read raw, since an unquoted
// item may hold any character.
#include <cstdint>
#include <string>
#include <string_view>

namespace orvela::basic {

enum class Keyword : std::uint8_t {
    none,
    // statements
    Print, Let, Input, If, Then, Else, Goto, Gosub, Return, On, For, To, Step, Next, Dim, Def, Read, Data,
    Restore, End, Stop, Rem, Randomize, Sound, Beep, Click, Pause, Poke, Cls, Line,
    // operators
    And, Or, Not,
    // functions
    Int, Abs, Sgn, Sqr, Sin, Cos, Tan, Atn, Exp, Log, Rnd, Left, Right, Mid, Len, Chr, Str, Val, Asc, Peek,
    Time, Inkey, Eof, Tab, Spc,
};

enum class Token : std::uint8_t {
    end,       // end of the line
    number,
    text,      // a quoted string
    name,      // a variable, array or FN name; `$` at the end for a text
    keyword,
    symbol,    // one of + - * / ^ = < > ( ) , ; : # ? and the pairs <> <= >=
    bad,       // a character that begins no token
};

class Scanner {
public:
    explicit Scanner(std::string_view line) : line_(line) {}

    Token next();
    Token kind() const { return kind_; }
    Keyword keyword() const { return keyword_; }
    double number() const { return number_; }
    // The text of a string or name (names in capitals), or the symbol ("<>", "<=", ...).
    const std::string& text() const { return text_; }
    // Column (1-based) where the current token starts.
    int column() const { return static_cast<int>(start_) + 1; }

    bool issymbol(std::string_view symbol) const { return kind_ == Token::symbol && text_ == symbol; }
    bool iskeyword(Keyword k) const { return kind_ == Token::keyword && keyword_ == k; }

    // One raw DATA item from the current position: a quoted text or the characters up to
    // the next "," or ":" with the blanks around them dropped. Sets quoted. Returns false
    // at the end of the line or before ":".
    bool dataitem(std::string& item, bool& quoted);
    // Moves past what is left of the line (REM).
    void skiprest() { at_ = line_.size(); }
    // The rest of the line from the current position (DATA statement end check).
    bool atend() const;

private:
    void skipblanks();
    std::string_view line_;
    std::size_t at_ = 0;
    std::size_t start_ = 0;
    Token kind_ = Token::end;
    Keyword keyword_ = Keyword::none;
    double number_ = 0;
    std::string text_;
    bool aftercomma_ = false;
};

}  // namespace orvela::basic
