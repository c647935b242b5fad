#pragma once
// Typed entries are never refused: a text that does not start with a number
// counts as 0. Every layer reads entry fields through these helpers so that the
// page, the files and the command line agree on what a text means.

#include <optional>
#include <string_view>

namespace tarvex {

// The leading decimal number of text: spaces and tabs skipped, an optional
// sign, digits, an optional fraction. Whatever follows is ignored ("12abc" is
// 12); a text without digits at the start is 0. No exponents, no hex.
double numericValue(std::string_view text);

// A whole number, rounded half to the even neighbour (2.5 -> 2, 3.5 -> 4), as
// assigning a fraction to an integer field does; limited to the int range so
// that an absurd entry cannot overflow.
int roundHalfEven(double value);

// roundHalfEven(numericValue(text)).
int integerValue(std::string_view text);

// For command-line arguments, which are refused rather than read leniently:
// the whole text a decimal integer ("-5" yes; "", "+5", " 5", "5x", "5.0"
// and anything outside the int range no).
std::optional<int> strictInteger(std::string_view text);

}  // namespace tarvex
