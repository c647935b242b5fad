#pragma once
// The licence lines every program prints after its version, and the About
// box shows.

namespace tarvex {

inline constexpr const char* kCopyrightLine = "Copyright (C) 2026 The TarvexConfig developers.";
inline constexpr const char* kLicenceSpdx = "GPL-3.0-or-later";
inline constexpr const char* kLicenceText =
    "Copyright (C) 2026 The TarvexConfig developers.\n"
    "Licence GPL-3.0-or-later: the GNU General Public License, version 3 or\n"
    "(at your option) any later version <https://www.gnu.org/licenses/gpl-3.0.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

}  // namespace tarvex
