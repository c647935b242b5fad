#pragma once
// Texts of the board's state label and of Write Changes.

namespace tarvex::imagemsg {

inline constexpr const char* kBoardUnknown = "Board: unknown";
inline constexpr const char* kBoardInSync = "Board: in sync";
inline constexpr const char* kBoardOneChange = "Board: 1 change not written";
inline constexpr const char* kBoardPrefix = "Board: ";
inline constexpr const char* kChangesNotWritten = " changes not written";
inline constexpr const char* kOneChangeNotWritten = "1 change not written";
// "Board: 3 items unknown (partly written), 5 changes not written"
inline constexpr const char* kItemUnknown = " item unknown";
inline constexpr const char* kItemsUnknown = " items unknown";
inline constexpr const char* kPartlyWritten = " (partly written)";
inline constexpr const char* kNotConfirmed = " (not confirmed)";
inline constexpr const char* kAnd = ", ";
inline constexpr const char* kWriteChangesNeedsImage =
    "What the board holds is not known: read it with Read All, or write it whole with Write All, first.";

}  // namespace tarvex::imagemsg
