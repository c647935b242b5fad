/*
 * Holds fixed wording as compile-time constants, plus one function that turns an operation into
 * the name of its undo step. Everything is inline, so several source files can include it without
 * clashing definitions. Some strings are whole sentences or captions, while others end in a space
 * and leave room for text joined on behind them.
 */
#pragma once
// The texts and names of the window itself; the pages' own texts come from
// the layers below.

#include "OperationScheduler.h"

#include <string>

namespace tarvex::ui::msg {

// The undo step an operation makes, as its button says.
inline std::string operationStepName(OperationName op) {
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // here when an operation is added. The names are not unique, so an operation cannot be found
    // back from its text.
    switch (op) {
    case OperationName::ReadAll: return "Read All";
    case OperationName::WriteAll: return "Write All";
    case OperationName::VerifyAll: return "Verify All";
    case OperationName::ReadPin: return "Read Pin";
    case OperationName::WritePin: return "Write Pin";
    case OperationName::ReadDevice: return "Read Device";
    case OperationName::WriteDevice: return "Write Device";
    case OperationName::ReadAllPins: return "Read All Pins";
    case OperationName::WriteAllPins: return "Write All Pins";
    // Same words as ReadPin; the write pair below is alike in this.
    case OperationName::PAspReadPin: return "Read Pin";
    case OperationName::PAspWritePin: return "Write Pin";
    case OperationName::VerifyAllPins: return "Verify All Pins";
    case OperationName::ECWriteAll: return "Write All Events";
    case OperationName::ECReadAll: return "Read All Events";
    case OperationName::ECVerify: return "Verify Events";
    case OperationName::WriteChanges: return "Write Changes";
    }
    // Reached only by a value without a case above, which gets an empty name. Without it the
    // function would run off its end for such a value.
    return {};
}

// Written with a space here, while the report and overview captions below have TarvexConfig as one
// word; a search for one spelling misses the other.
inline constexpr const char* kWindowCaption = "Tarvex Config";
inline constexpr const char* kRelease = "Release 3.20";
inline constexpr const char* kExpertModeQuestion = "Expert Mode?";
inline constexpr const char* kTabDisabled = "Sorry, This tab is disabled";
// Spells out the mouse action and the shortcut in words, so it has to change together with them.
inline constexpr const char* kTabDisabledHow = "Right-click Release (Ctrl+Shift+E) to switch expert mode on.";
inline constexpr const char* kBoardHoldsEverything = "The board already holds every setting";
// The adjacent literals join into one string, so each piece except the last carries its own line
// break.
inline constexpr const char* kPellamFlexWarning =
    "Pellam Flexible Addressing is a complex concept !!\r\n"
    "It should only be activated by experienced users\r\n"
    "that understand the details very well !";
inline constexpr const char* kVerificationCaption = "TarvexConfig - Verification Report";
inline constexpr const char* kTrafficLogCaption = "Corvan Communication";
inline constexpr const char* kTransparentModeTip = "Switch KV-1 or Brenn in Transparant Mode for Tarvex Configuration";
inline constexpr const char* kSaveTip = "Shift+Save File to save compact";
inline constexpr const char* kLoadTip = "Read from file";
inline constexpr const char* kPortTip = "Choose a port, or type a device path and press Enter";

// The trailing space is part of the mark; code that strips the mark again must take off both
// characters.
inline constexpr const char* kModifiedMark = "* ";
inline constexpr const char* kUnsavedQuestion =
    "The configuration has changes that are not saved to a file.\r\nSave them first?";
// Ends in a space, as the redo text does, so a step name can follow directly, as in "Undo: Read
// All".
inline constexpr const char* kUndoTip = "Undo: ";
inline constexpr const char* kRedoTip = "Redo: ";
inline constexpr const char* kNothingToUndo = "Nothing to undo";
inline constexpr const char* kNothingToRedo = "Nothing to redo";
// Short, so that the top strip keeps its width; the path is in the tooltip.
inline constexpr const char* kPortWentAway = "Port went away";
inline constexpr const char* kPortOpenedAgain = "Port opened again";
inline constexpr const char* kOverviewTip = "Every pin at a glance";
inline constexpr const char* kPinOverviewCaption = "TarvexConfig - Pin Overview";

// The four pages of SSTab_Main, by index.
inline constexpr const char* kTabCaptions[] = {"General", "Tarvex Event Control", "Tarvex Device Configuration",
                                               "Test"};

}  // namespace tarvex::ui::msg
