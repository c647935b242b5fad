#pragma once
// The limits of the decoder address fields of the general settings page. A
// value that arrives from the board goes through the same check as a typed
// one, so the field never holds an address the page would not accept.

#include "GeneralSettings.h"

namespace tarvex {

inline constexpr int kDccAddressMax = 510;
inline constexpr int kXdccAddressMax = 2046;

// Lower bound 0 while "Allow Address 0" is ticked, else 1. A value outside
// the range is replaced by the nearest bound; one inside is left as typed.
int decoderAddressMin(const GeneralSettings& g);
void limitDccAddress(GeneralSettings& g);
void limitXdccAddress(GeneralSettings& g);

}  // namespace tarvex
