/*
 * Wording for a failed safety copy, with fixed pieces for copy names.
 */
#pragma once

namespace tarvex::safemsg {

inline constexpr const char* kNotSaved = "The safety copy of the board's configuration could not be saved: ";
// The leading blank line sets the question apart from the reason.
inline constexpr const char* kWriteAnyway = "\r\n\r\nWrite to the board anyway?";
inline constexpr const char* kEraseAnyway = "\r\n\r\nErase the board anyway?";
inline constexpr const char* kNoIdString = "no-ID";
inline constexpr const char* kSuffix = ".dat";

}  // namespace tarvex::safemsg
