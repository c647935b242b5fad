/*
 * Reads typed text as numbers in two ways. The lenient path scans an optional sign and plain
 * digits, converts them to a double and, for whole numbers, passes that through the half-even
 * rounding, so text that is no number ends as 0. The strict path goes straight to an integer
 * conversion and returns nothing unless the whole text was used. No state is kept between calls.
 */
#include "NumericValue.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <string>

namespace tarvex {

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

double numericValue(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Collect "digits[.digits]" and let from_chars do the conversion: it is
    // locale independent, unlike strtod under a desktop locale with ','.
    std::string number;
    while (i < text.size() && isDigit(text[i])) number += text[i++];
    if (i < text.size() && text[i] == '.') {
        std::string fraction;
        ++i;
        while (i < text.size() && isDigit(text[i])) fraction += text[i++];
        // ".5" is completed to "0.5", "12." stays "12", and a lone "." leaves the number empty and
        // so reads as 0.
        if (!fraction.empty()) number += (number.empty() ? "0." : ".") + fraction;
    }
    if (number.empty()) return 0.0;
    double value = 0.0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)end;
    if (ec == std::errc::result_out_of_range) value = HUGE_VAL;  // hundreds of digits
    else if (ec != std::errc{}) return 0.0;
    return negative ? -value : value;
}

int roundHalfEven(double value) {
    if (std::isnan(value)) return 0;
    // Both limits are tested before the cast below, because converting a double outside the int
    // range is undefined.
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    // Explicit rule rather than nearbyint, so that nobody's fesetround changes it.
    double lower = std::floor(value);
    // The floor makes this 0 or more for negative values too: -2.5 gives lower -3 and diff 0.5,
    // and as -3 is odd the result is -2.
    double diff = value - lower;
    double result = lower;
    if (diff > 0.5) result = lower + 1.0;
    else if (diff == 0.5) result = std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
    return static_cast<int>(result);
}

int integerValue(std::string_view text) { return roundHalfEven(numericValue(text)); }

std::optional<int> strictInteger(std::string_view text) {
    int v = 0;
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // A stop before the end refuses "5x" and "5.0", where the conversion itself succeeds with 5.
    if (text.empty() || ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
    return v;
}

}  // namespace tarvex
