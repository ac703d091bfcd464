/*
 * Keeps four settings in globals and stores them, along with single stored values, in an INI file
 * beside the executable. Each read or write helper opens a fresh IniFile from settingsfile, so a
 * path set by setsettingspath applies to every later call. readsettings fills the globals at start
 * and writesettings stores them back; each store and stored pair handles one key, and each read
 * passes its own default.
 */
#include "model/settings.h"

#include <QFileInfo>

#include "model/executablepath.h"

namespace orvela {

// Defaults used until readsettings runs; on a first start only voiceallowed changes.
bool voiceallowed = false;
bool orvelasounds = true;
std::int32_t sndvolume = 0;
bool braillekeys = false;

namespace {

// A key of the file: section and key as they are written. Reading finds them in any case.
struct SettingKey {
    const char* section;
    const char* key;
};

namespace settingkeys {
constexpr SettingKey voiceallowed{"voice", "voiceallowed"};
constexpr SettingKey orvelasounds{"sounds", "orvelasounds"};
constexpr SettingKey sndvolume{"sounds", "sndvolume"};
constexpr SettingKey braillekeys{"keyboard", "braillekeys"};
constexpr SettingKey brailletable{"keyboard", "brailletable"};
constexpr SettingKey brailledisplay{"braille", "display"};
constexpr SettingKey language{"environment", "language"};
// The desktop speech service is in use; written in capitals, as files already hold it.
constexpr SettingKey usesapi5{"Voice", "SAPI5"};
constexpr SettingKey voiceperson{"Voice", "person"};
constexpr SettingKey voicepitch{"Voice", "pitch"};
constexpr SettingKey voicespeed{"Voice", "speed"};
constexpr SettingKey voicevolume{"Voice", "volume"};
// The user's program loaded last: a file name as the file system spells it.
constexpr SettingKey lastprogram{"program", "last"};
}  // namespace settingkeys

// A function-local static, so the path exists before any other static code calls settingsfile;
// empty means the executable's path is used.
std::string& overridePath() {
    static std::string path;
    return path;
}

bool readBool(SettingKey at, bool fallback) { return settingsfile().readBool(at.section, at.key, fallback); }
std::int32_t readInteger(SettingKey at, std::int32_t fallback) {
    return settingsfile().readInteger(at.section, at.key, fallback);
}
std::string readString(SettingKey at, const std::string& fallback) {
    return settingsfile().readString(at.section, at.key, fallback);
}
void writeBool(SettingKey at, bool value) { settingsfile().writeBool(at.section, at.key, value); }
void writeInteger(SettingKey at, std::int32_t value) { settingsfile().writeInteger(at.section, at.key, value); }
void writeString(SettingKey at, const std::string& value) { settingsfile().writeString(at.section, at.key, value); }

}  // namespace

void setsettingspath(const std::string& path) { overridePath() = path; }

IniFile settingsfile() {
    if (!overridePath().empty()) return IniFile(overridePath());
    const QFileInfo exe(executablepath());
    // Only the complete suffix is cut: "/opt/orvela.bin" gives "/opt/orvela" and so
    // "/opt/orvela.ini"; a name with no dot keeps its full path, "/opt/orvela" becoming
    // "/opt/orvela.ini".
    const QString base = exe.completeSuffix().isEmpty() ? exe.filePath()
                                                        : exe.path() + "/" + exe.completeBaseName();
    return IniFile((base + ".ini").toStdString());
}

bool readsettings(const std::function<bool()>& canspeak) {
    // No file means a first start: canspeak is asked only then, and writing its answer creates the
    // file.
    if (!settingsfile().exists()) {
        voiceallowed = canspeak();
        writeBool(settingkeys::voiceallowed, voiceallowed);
        return false;
    }
    // Once a file exists, a missing key reads as the default given here, which for voiceallowed is
    // true rather than canspeak's answer.
    voiceallowed = readBool(settingkeys::voiceallowed, true);
    orvelasounds = readBool(settingkeys::orvelasounds, true);
    sndvolume = readInteger(settingkeys::sndvolume, 0);
    braillekeys = readBool(settingkeys::braillekeys, false);
    return true;
}

void writesettings() {
    writeBool(settingkeys::voiceallowed, voiceallowed);
    writeBool(settingkeys::orvelasounds, orvelasounds);
    writeInteger(settingkeys::sndvolume, sndvolume);
    writeBool(settingkeys::braillekeys, braillekeys);
}

// Reads the file anew rather than the global, so it shows what is stored even after voiceallowed
// changes in memory.
bool storedvoiceallowed() { return readBool(settingkeys::voiceallowed, true); }

bool storedusesapi5() { return readBool(settingkeys::usesapi5, false); }
void storeusesapi5(bool on) { writeBool(settingkeys::usesapi5, on); }

// 1000 is the first language block's base, used when no language is stored.
std::int32_t storedlanguage() { return readInteger(settingkeys::language, 1000); }
void storelanguage(std::int32_t base) { writeInteger(settingkeys::language, base); }

bool storedbrailledisplay() { return readBool(settingkeys::brailledisplay, true); }
void storebrailledisplay(bool on) { writeBool(settingkeys::brailledisplay, on); }

std::string storedbrailletable(const std::string& fallback) {
    return readString(settingkeys::brailletable, fallback);
}
void storebrailletable(const std::string& name) { writeString(settingkeys::brailletable, name); }

std::string storedlastprogram() { return readString(settingkeys::lastprogram, ""); }
void storelastprogram(const std::string& path) { writeString(settingkeys::lastprogram, path); }

// Absent keys give no voice, pitch and speed 0 and volume 255, the same values as StoredVoice's
// defaults.
StoredVoice storedvoice() {
    return {readString(settingkeys::voiceperson, ""), readInteger(settingkeys::voicepitch, 0),
            readInteger(settingkeys::voicespeed, 0), readInteger(settingkeys::voicevolume, 255)};
}

void storevoice(const StoredVoice& voice) {
    writeString(settingkeys::voiceperson, voice.person);
    writeInteger(settingkeys::voicepitch, voice.pitch);
    writeInteger(settingkeys::voicespeed, voice.speed);
    writeInteger(settingkeys::voicevolume, voice.volume);
}

}  // namespace orvela
