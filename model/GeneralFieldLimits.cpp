/*
 * Keeps the decoder addresses, held as text, within their limits. A text already in range stays
 * exactly as typed.
 */
#include "GeneralFieldLimits.h"

#include "NumericValue.h"

#include <string>

namespace tarvex {

namespace {
void limit(std::string& field, int min, int max) {
    double v = numericValue(field);
    if (v < min) field = std::to_string(min);
    else if (v > max) field = std::to_string(max);
}
}  // namespace

// Serves both address kinds: without dccAllowAddress0, "0" becomes "1" in either field.
int decoderAddressMin(const GeneralSettings& g) { return g.dccAllowAddress0 ? 0 : 1; }

void limitDccAddress(GeneralSettings& g) { limit(g.dccAddress, decoderAddressMin(g), kDccAddressMax); }

void limitXdccAddress(GeneralSettings& g) { limit(g.xdccAddress, decoderAddressMin(g), kXdccAddressMax); }

}  // namespace tarvex
