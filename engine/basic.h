#pragma once
// Small text and number helpers shared by every window. They are plain C++ so
// the engine and its tests need no GUI library.

#include <cstdint>
#include <string>
#include <string_view>

namespace orvane {

// The nearest whole number, halves away from zero.
double Round(double x);

// Formats x by a number mask: '0' is a digit always shown, '#' one shown only
// when significant, '.' starts exactly as many decimals as the mask has.
// Integer digits beyond the mask all appear; a negative number gets a '-'.
std::string Format(double x, std::string_view mask);

// Plain decimal text: at most 7 significant digits, no exponent, no trailing
// zeros; a whole number gives all its digits.
std::string Str(double x);

// The number at the start of the text (after leading blanks), 0 when none.
// Like Format and Str, it uses '.' as the decimal mark whatever the locale.
double CDbl(std::string_view text);

// The k-th piece (from 1) between separators; empty when there is none.
std::string NthField(std::string_view text, std::string_view separator, int64_t k);

// One-character UTF-8 text of a character code, and the code of a text's
// first character (0 for the empty text).
std::string Chr(int64_t code);
int64_t Asc(std::string_view text);

// Display name of a key code: ENTER, TAB, SPACE, DELETE, the arrows, or the
// character itself.
std::string keyname(int64_t code);

}  // namespace orvane
