#pragma once
// INPUT: a prompt, a line typed key by key, and the values in it.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "basic/code.h"

namespace orvela::basic {

// Prints the form's prompt and reads lines until one holds a value of the right kind for
// each variable (asking again with a message otherwise). afterkey runs after every look
// at the key slot; it may end the input by raising. A whole line is one text value.
std::vector<std::string> readinput(const InputForm& form, const std::vector<std::string>& texts, bool wholeline,
                                   const std::function<void()>& afterkey);

// The values of a line: separated by ",", blanks around them dropped, "..." quoting one.
void splitvalues(std::string_view line, std::vector<std::string>& values);

// A whole number text (blanks around it, a sign, digits, ".", an exponent) and nothing else.
bool readnumber(std::string_view text, double& number);

// Told each character typed into an INPUT line (erased: false) and each one Backspace
// takes away (erased: true), after the screen shows it; a chord's text comes whole. The
// window says them; an empty function says nothing.
void setinputecho(std::function<void(const std::string& text, bool erased)> echo);

// The message that asks for a line again, in the selected language.
std::string inputagainmessage();

}  // namespace orvela::basic
