// The settings file's keys as the program writes and reads them: the spelling existing
// files hold, the order of the lines, and the values when a key is missing.
#include "model/settings.h"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace orvela {
namespace {

// Each test gets its own temporary folder and points the settings code at an orvela.ini there.
// Every test therefore starts with no settings file at all.
class SettingsTest : public ::testing::Test {
protected:
    SettingsTest() { setsettingspath(file()); }
    // Clears the settings path again, so the redirection lasts only as long as this fixture.
    ~SettingsTest() override { setsettingspath(""); }

    std::string file() const { return dir_.filePath("orvela.ini").toStdString(); }
    // Reads the whole file in binary mode, so the tests compare the exact bytes and line endings
    // that were written.
    std::string read() const {
        std::ifstream in(file(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    // The temporary stream truncates the file, so a test can plant a file exactly as a user or an
    // older version would have left it.
    void write(const std::string& bytes) const { std::ofstream(file(), std::ios::binary) << bytes; }

private:
    QTemporaryDir dir_;
};

// Each setting lands under the section and key existing files hold, and is read back.
TEST_F(SettingsTest, EachSettingIsWrittenAsExistingFilesHoldItAndReadBack) {
    // One row per setting: how to store it, the exact bytes the file must then hold, and a check
    // that reading it back gives the stored value.
    struct Case {
        const char* name;
        void (*store)();
        const char* bytes;
        bool (*readBack)();
    };
    const Case cases[] = {
        {"engine switch", [] { storeusesapi5(true); }, "[Voice]\nSAPI5=1\n", [] { return storedusesapi5(); }},
        {"language", [] { storelanguage(3000); }, "[environment]\nlanguage=3000\n",
         [] { return storedlanguage() == 3000; }},
        {"Braille display", [] { storebrailledisplay(false); }, "[braille]\ndisplay=0\n",
         [] { return !storedbrailledisplay(); }},
        {"Braille table", [] { storebrailletable("slovak.obt"); }, "[keyboard]\nbrailletable=slovak.obt\n",
         [] { return storedbrailletable("x") == "slovak.obt"; }},
        {"voice", [] { storevoice({"Slovak", 60, -5, 200}); },
         "[Voice]\nperson=Slovak\npitch=60\nspeed=-5\nvolume=200\n",
         [] {
             const StoredVoice voice = storedvoice();
             return voice.person == "Slovak" && voice.pitch == 60 && voice.speed == -5 && voice.volume == 200;
         }},
    };
    for (const Case& c : cases) {
        // The file is removed before each row, so the row's expected bytes hold only its own
        // section. For example, the voice row expects exactly four [Voice] lines.
        std::remove(file().c_str());
        c.store();
        EXPECT_EQ(read(), c.bytes) << c.name;
        EXPECT_TRUE(c.readBack()) << c.name;
    }
}

TEST_F(SettingsTest, TheFlagsAreWrittenInTheirOrderAndReadBackWithoutAskingTheEngine) {
    voiceallowed = false;
    orvelasounds = true;
    sndvolume = -3000;
    braillekeys = true;
    // The expected string fixes the order of the sections: voice, then sounds, then keyboard.
    writesettings();
    EXPECT_EQ(read(), "[voice]\nvoiceallowed=0\n[sounds]\norvelasounds=1\nsndvolume=-3000\n[keyboard]\nbraillekeys=1\n");
    // The globals are first set to other values, which proves that readsettings really loads them
    // from the file.
    voiceallowed = true;
    orvelasounds = false;
    sndvolume = 0;
    braillekeys = false;
    bool asked = false;
    // When the file exists, readsettings returns true and never calls the callback that asks the
    // engine.
    EXPECT_TRUE(readsettings([&] { return asked = true; }));
    EXPECT_FALSE(asked);
    EXPECT_FALSE(voiceallowed);
    EXPECT_TRUE(orvelasounds);
    EXPECT_EQ(sndvolume, -3000);
    EXPECT_TRUE(braillekeys);
}

// A first start asks the engine and writes only its answer.
TEST_F(SettingsTest, AFirstStartWritesOnlyWhetherTheEngineCanSpeak) {
    for (const bool canspeak : {false, true}) {
        std::remove(file().c_str());
        // With no file, readsettings returns false, takes voiceallowed from the callback, and
        // writes that single key.
        EXPECT_FALSE(readsettings([&] { return canspeak; }));
        EXPECT_EQ(voiceallowed, canspeak);
        EXPECT_EQ(read(), canspeak ? "[voice]\nvoiceallowed=1\n" : "[voice]\nvoiceallowed=0\n");
    }
}

// Files written by hand or by older versions spell sections and keys otherwise.
TEST_F(SettingsTest, KeysAreFoundWhateverTheirCase) {
    write("[voice]\nsapi5=1\nPERSON=Czech\n[ENVIRONMENT]\nLanguage=2000\n");
    EXPECT_TRUE(storedusesapi5());
    EXPECT_EQ(storedvoice().person, "Czech");
    EXPECT_EQ(storedlanguage(), 2000);
}

// Only voiceallowed is present, so each other reader falls back to its default: language 1000,
// display on, the table passed in, and volume 255.
TEST_F(SettingsTest, MissingKeysGiveTheDefaults) {
    write("[voice]\nvoiceallowed=0\n");
    EXPECT_FALSE(storedusesapi5());
    EXPECT_EQ(storedlanguage(), 1000);
    EXPECT_TRUE(storedbrailledisplay());
    EXPECT_EQ(storedbrailletable("czech.obt"), "czech.obt");
    const StoredVoice voice = storedvoice();
    EXPECT_EQ(voice.person, "");
    EXPECT_EQ(voice.pitch, 0);
    EXPECT_EQ(voice.speed, 0);
    EXPECT_EQ(voice.volume, 255);
    // An empty file lacks voiceallowed as well, and the default then allows speech.
    write("");
    EXPECT_TRUE(storedvoiceallowed());
}

}  // namespace
}  // namespace orvela
