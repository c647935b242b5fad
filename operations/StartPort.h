#pragma once
// The port and bit rate named on the command line, found in the link's
// lists: a port by its path, its list label or its stable by-id name.

#include "PortSource.h"

#include <string>
#include <vector>

namespace tarvex {

// The index of the last entry the name matches, or -1 (then the name is
// opened as a typed path).
int portEntryNamed(const std::vector<PortEntry>& ports, const std::string& name);
// The index in kBitRates of the rate with this baud, or -1.
int bitRateIndexOf(int baud);

}  // namespace tarvex
