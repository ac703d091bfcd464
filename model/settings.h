#pragma once
// The settings file beside the executable (orvela.ini): the only code that reads or
// writes it, and the one place that spells its sections and keys.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/files/inifile.h"

namespace orvela {

extern bool voiceallowed;       // speech through the direct engine is allowed
extern bool orvelasounds;       // the device sounds play
extern std::int32_t sndvolume;  // device sound volume, hundredths of a decibel, -10000..0
extern bool braillekeys;        // the keys act as a six-key Braille keyboard

// The executable's path with the extension replaced by ".ini". Tests read the file
// through it; the program goes through the functions below.
IniFile settingsfile();
// Tests point the settings at a file of their own.
void setsettingspath(const std::string& path);

// Reads the four flags at start. On a first start (no file) asks canspeak whether the
// voice is allowed and writes only that, which creates the file; returns false then.
bool readsettings(const std::function<bool()>& canspeak);
// Writes voiceallowed, orvelasounds, sndvolume and braillekeys, in that order.
void writesettings();

bool storedvoiceallowed();
// Whether the desktop speech service speaks instead of the direct engine.
bool storedusesapi5();
void storeusesapi5(bool on);

// The interface language's resource base (1000, 2000, ...).
std::int32_t storedlanguage();
void storelanguage(std::int32_t base);

bool storedbrailledisplay();
void storebrailledisplay(bool on);

// The Braille table's file name; fallback when none is stored.
std::string storedbrailletable(const std::string& fallback);
void storebrailletable(const std::string& name);

// The path of the user's program loaded last ("" for the built-in game), as the file
// system spells it.
std::string storedlastprogram();
void storelastprogram(const std::string& path);

// The direct engine's chosen voice (Windows-1250 name, "" for none) and its bar positions.
struct StoredVoice {
    std::string person;
    std::int32_t pitch = 0;
    std::int32_t speed = 0;
    std::int32_t volume = 255;
};
StoredVoice storedvoice();
// Writes person, pitch, speed and volume, in that order.
void storevoice(const StoredVoice& voice);

}  // namespace orvela
