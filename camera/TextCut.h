#pragma once

#include <string>

// The head of a routine or register text up to its first ',' or its first ')': the whole text
// when it has none. Texts are taken to be at most kTextCutLimit characters long; anything
// beyond is not looked at. A null text gives an empty string.
constexpr size_t kTextCutLimit = 1024;
std::string cutAtComma(const char* text);
std::string cutAtCloseParen(const char* text);
