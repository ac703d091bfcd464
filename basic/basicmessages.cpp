// The BASIC errors' texts in Czech, English and Slovak, beside the string table. Kept in
// UTF-8 here; a message leaves as Windows-1250.
#include <array>
#include <string>

#include "basic/basicerror.h"
#include "basic/keyboardinput.h"
#include "model/resourcelocalizer.h"
#include "platform/files/codecbytes.h"

namespace orvela::basic {

namespace {

// One row per message: the kind it answers and its text in each of the three languages, all UTF-8.
// errormessage finds the row by kind.
struct Texts {
    ErrorKind kind;
    const char* czech;
    const char* english;
    const char* slovak;
};

// %s stands for the detail.
constexpr std::array kTexts = {
    Texts{ErrorKind::nolinenumber, "Řádek bez čísla (řádek souboru %s)", "Line without a number (line %s of the file)",
          "Riadok bez čísla (riadok súboru %s)"},
    Texts{ErrorKind::badlinenumber, "Číslo řádku mimo rozsah 0 až 65529 (řádek souboru %s)",
          "Line number outside 0 to 65529 (line %s of the file)", "Číslo riadku mimo rozsah 0 až 65529 (riadok súboru %s)"},
    Texts{ErrorKind::badcharacter, "Znak, který program nemůže obsahovat, ve sloupci %s",
          "A character the program cannot hold, in column %s", "Znak, ktorý program nemôže obsahovať, v stĺpci %s"},
    Texts{ErrorKind::programtoolarge, "Program je příliš velký", "The program is too large",
          "Program je príliš veľký"},
    Texts{ErrorKind::syntax, "Chyba syntaxe", "Syntax error", "Chyba syntaxe"},
    Texts{ErrorKind::typemismatch, "Nesouhlasí typ hodnoty", "Type mismatch", "Nesúhlasí typ hodnoty"},
    Texts{ErrorKind::toocomplex, "Výraz je příliš složitý", "Expression too complex", "Výraz je príliš zložitý"},
    Texts{ErrorKind::divisionbyzero, "Dělení nulou", "Division by zero", "Delenie nulou"},
    Texts{ErrorKind::overflow, "Přetečení čísla", "Number overflow", "Pretečenie čísla"},
    Texts{ErrorKind::returnwithoutgosub, "RETURN bez GOSUB", "RETURN without GOSUB", "RETURN bez GOSUB"},
    Texts{ErrorKind::nextwithoutfor, "NEXT bez FOR", "NEXT without FOR", "NEXT bez FOR"},
    Texts{ErrorKind::undefinedline, "Řádek %s neexistuje", "Line %s does not exist", "Riadok %s neexistuje"},
    Texts{ErrorKind::subscript, "Index mimo rozsah pole", "Subscript out of range", "Index mimo rozsahu poľa"},
    Texts{ErrorKind::outofdata, "Došla data (DATA)", "Out of DATA", "Došli údaje (DATA)"},
    Texts{ErrorKind::illegalargument, "Nepřípustný argument", "Illegal argument", "Neprípustný argument"},
    Texts{ErrorKind::undefinedfunction, "Funkce FN%s není definována", "Function FN%s is not defined",
          "Funkcia FN%s nie je definovaná"},
    Texts{ErrorKind::redimensioned, "Pole %s už má rozměry", "Array %s is already dimensioned",
          "Pole %s už má rozmery"},
    Texts{ErrorKind::texttoolong, "Text je delší než 65535 znaků", "Text longer than 65535 characters",
          "Text je dlhší ako 65535 znakov"},
    Texts{ErrorKind::outofmemory, "Nedostatek paměti pro pole a texty", "Out of memory for arrays and texts",
          "Nedostatok pamäte pre polia a texty"},
    Texts{ErrorKind::gosubnesting, "Příliš mnoho vnořených GOSUB", "Too many nested GOSUBs",
          "Príliš veľa vnorených GOSUB"},
    Texts{ErrorKind::fornesting, "Příliš mnoho vnořených FOR", "Too many nested FOR loops",
          "Príliš veľa vnorených FOR"},
    Texts{ErrorKind::functionnesting, "Příliš mnoho vnořených volání FN", "Too many nested FN calls",
          "Príliš veľa vnorených volaní FN"},
    Texts{ErrorKind::nodatafile, "Datový soubor data.dta není otevřen", "The data file data.dta is not open",
          "Dátový súbor data.dta nie je otvorený"},
    Texts{ErrorKind::endofdatafile, "Konec datového souboru", "End of the data file", "Koniec dátového súboru"},
    Texts{ErrorKind::steplimit, "Překročen počet kroků", "Step limit reached", "Prekročený počet krokov"},
    Texts{ErrorKind::runtime, "%s", "%s", "%s"},
};

// " in line %s" after the error's own text.
constexpr Texts kInLine{ErrorKind::runtime, "na řádku %s", "in line %s", "v riadku %s"};

// languagebase picks the column: 2000 gives English, 3000 Slovak, and any other value gives Czech.
const char* forlanguage(const Texts& texts) {
    switch (languagebase) {
    case 2000: return texts.english;
    case 3000: return texts.slovak;
    default: return texts.czech;
    }
}

std::string fill(const char* pattern, const std::string& value) {
    std::string text(pattern);
    const auto at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, value);
    return text;
}

}  // namespace

// The text has no placeholder, so it is only converted to Windows-1250.
std::string inputagainmessage() {
    static constexpr Texts kAgain{ErrorKind::runtime, "Znovu od začátku", "Redo from start", "Znova od začiatku"};
    return codec::utf8ToCp1250(forlanguage(kAgain));
}

std::string stoppedmessage(int line) {
    static constexpr Texts kStopped{ErrorKind::runtime, "Zastaveno na řádku %s", "Stopped in line %s",
                                    "Zastavené v riadku %s"};
    return codec::utf8ToCp1250(fill(forlanguage(kStopped), std::to_string(line)));
}

// The row's pattern is converted before the detail is filled in, so the Windows-1250 detail is
// never converted twice. Each ErrorKind has a row in kTexts, and the loop stops at the first
// match.
std::string errormessage(ErrorKind kind, int line, const std::string& detail) {
    std::string text;
    for (const Texts& t : kTexts) {
        if (t.kind == kind) {
            // The detail (a runtime message) is Windows-1250 already; the patterns are UTF-8.
            const std::string pattern = codec::utf8ToCp1250(forlanguage(t));
            text = fill(pattern.c_str(), detail);
            break;
        }
    }
    if (line >= 0) text += " " + codec::utf8ToCp1250(fill(forlanguage(kInLine), std::to_string(line)));
    return text;
}

// The base class is built first, so errormessage reads the detail before it is moved into detail_.
BasicError::BasicError(ErrorKind kind, int line, std::string detail)
    : OrvelaError(errormessage(kind, line, detail)), kind_(kind), line_(line), detail_(std::move(detail)) {}

}  // namespace orvela::basic
