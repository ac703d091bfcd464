/*
 * Builds the ordered list of texts the logic game is expected to speak, and checks a recorded list
 * against it as a subsequence. Expected literals go through the same folding as the recorder, so
 * doubled spaces in them do not matter.
 */
#include "support/gametranscript.h"

namespace orvela::testing {
namespace {

// The recorder keeps texts as UTF-8 with runs of spaces folded.
QString u(const char* text) { return QString::fromUtf8(text).simplified(); }

}  // namespace

QStringList gameTranscript(bool won, const QStringList& afterLoss) {
    QStringList expected = {u("hra logik."),
                            u("hladaňie správnej kombinácie čísiel 1 až ďeveť."),
                            u("keď chceš kódy napíš ,a, inak napíš hociktoré iné písmeno."),
                            u("keď chceš pravidlá napíš ,a,"),
                            u("napíš s kolkými číslami chceš hrať:"),
                            u("zadaj  tri  čísla."),
                            u("vlož prvé číslo"),
                            u("vlož druhé číslo"),
                            u("vlož treťie číslo")};
    // A win lists the verdict, three literal lines and an attempt count of 1. A loss lists three
    // labels followed by afterLoss as given, without folding.
    if (won) {
        expected << u("výborňe! kombinácia je správna. sú to čísla") << "jedna," << "dva," << "tri,"
                 << u("počet pokusov") << "1" << u("čas,");
    } else {
        expected << u("počet presných zásahov") << u("počet zásahov vedla") << u("počet ňepresných zásahov")
                 << afterLoss;
    }
    // The summary part is shared by both outcomes; only the three-number line differs, "1" on a
    // win.
    expected << u("počet hier") << "1" << u("prehlad o použitých pokusoch:") << u("hra s troma číslami")
             << (won ? "1" : u("sa ňehrala.")) << u("hra so štyrmi číslami") << u("sa ňehrala.")
             << u("hra s piatimi číslami") << u("sa ňehrala.") << "hotovo";
    return expected;
}

::testing::AssertionResult spokenInOrder(const QStringList& spoken, const QStringList& expected) {
    // Each match moves the search start past it, so a text expected twice must be spoken twice.
    // For example, expected a, b against spoken b, a, b matches a at 1, then b at 2.
    qsizetype from = 0;
    for (const QString& text : expected) {
        const qsizetype at = spoken.indexOf(text, from);
        if (at < 0)
            return ::testing::AssertionFailure()
                   << "\"" << text.toStdString() << "\" not spoken in order: " << spoken.join(" | ").toStdString();
        from = at + 1;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace orvela::testing
