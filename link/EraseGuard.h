#pragma once
// The board erases its configuration memory only when the write of general
// item 0 carries these eight bytes after the item number, so that a stray or
// corrupted write can never wipe a board. The erase transaction sends them and
// the simulated board checks them; both take them from here.

#include <array>
#include <cstdint>

namespace tarvex {

inline constexpr std::array<uint8_t, 8> kEraseGuardBytes = {'E', 'R', 'A', 'S', 'E', 'A', 'L', 'L'};

}  // namespace tarvex
