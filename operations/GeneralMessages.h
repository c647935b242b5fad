#pragma once
// Every text of the general settings transactions, the whole-board
// operations, the verification report, live output control and the feedback
// monitor, in one place; texts they share with the pin and event-control
// transactions ("No valid response", ...) are taken from PinEventMessages.h.
// "\r\n" is the line break the message boxes and the report window have
// always used.

namespace tarvex::genmsg {

inline constexpr const char* kCrLf = "\r\n";

// General settings transactions.
inline constexpr const char* kUnknownVersion = "Unknown";
inline constexpr const char* kVersionSize = "GetVersion: No valid response, size <> 6";
inline constexpr const char* kVersionEcho = "GetVersion: No valid response";
inline constexpr const char* kDccOptionsSize = "Received Address, cannot read DCC options";
inline constexpr const char* kDccOptionsEcho = "Received Address: No valid response";
inline constexpr const char* kDccAddressSize = "Get DCC Address: No valid response, size <> 4";
inline constexpr const char* kDccAddressEcho = "Get DCC Address: No valid response";
// "No valid response, size = " n " expected = " count
inline constexpr const char* kSizeIs = "No valid response, size = ";
inline constexpr const char* kExpectedIs = " expected = ";
// "No valid response, msg = " E0 "," E1 " expected = 112," item
inline constexpr const char* kMsgIs = "No valid response, msg = ";
inline constexpr const char* kComma = ",";
inline constexpr const char* kExpected112 = " expected = 112,";
inline constexpr const char* kHardwareByte = "No valid response byte";

inline constexpr const char* kEraseFirstQuestion =
    "WARNING !!\r\n"
    "This operation will erase the Tarvex Configuration Memory\r\n"
    "Continue?";
inline constexpr const char* kEraseSecondQuestion =
    "WARNING !!\r\n"
    "This operation will erase the Tarvex Configuration Memory\r\n"
    "The green LED on the Tarvex will be ON during this process\r\n"
    "The erase process may take up to 45 seconds, please be patient\r\n"
    "\r\n"
    "Do you want to cancel this operation?";

// The board takes 7-bit characters only; refused before anything is sent.
// Followed by the 1-based position of the first such character.
inline constexpr const char* kIdStringNot7Bit =
    "The ID String cannot be written: only plain ASCII characters can be sent to the Tarvex.\r\n"
    "Please replace the character at position ";

// A verification stopped by the user says so in the report too.
inline constexpr const char* kVerificationCancelled = "Verification cancelled";

// Progress captions.
inline constexpr const char* kProgressGeneral = "General settings";
inline constexpr const char* kProgressEvents = "Event control";
inline constexpr const char* kProgressEventOn = "Event-On, pin ";
inline constexpr const char* kProgressEventOff = "Event-Off, pin ";

// Verification report.
inline constexpr const char* kVerifyOk = "Verify OK";
inline constexpr const char* kVerificationStopped = "Verification Stopped";
inline constexpr const char* kNumberingNote = "Note: Numbering starts at 1";

inline constexpr const char* kStartGeneral = "Start General Settings Verification";
inline constexpr const char* kVerifyIdNoResponse = "ReadIDString: No valid response";
inline constexpr const char* kIdCompareStart = "ID does not compare: TarvexConfig = <";
inline constexpr const char* kIdCompareMiddle = "> Tarvex = <";
inline constexpr const char* kIdCompareEnd = ">";
inline constexpr const char* kHwcSize = "HWCRead: No valid response size";
inline constexpr const char* kHwcType = "HWCRead: No valid response type";
inline constexpr const char* kHwcCompare = "Hardware configuration does not compare";
inline constexpr const char* kDccNoResponse = "DCC Address: No valid response";
inline constexpr const char* kDccCompare = "DCC address does not compare";
inline constexpr const char* kXdccNoResponse = "eXtended DCC Address: No valid response";
inline constexpr const char* kXdccCompare = "eXtended DCC address does not compare";
inline constexpr const char* kDccOptionsNoResponse = "DCC Options: No valid response";
inline constexpr const char* kDccOptionsCompare = "DCC Options do not compare";
inline constexpr const char* kSerialAddressPrefix = "Serial Address Settings: ";
inline constexpr const char* kSerialAddressCompare = "Serial Address Settings do not compare";
inline constexpr const char* kXaddrPrefix = "eXtended Address: ";
inline constexpr const char* kXaddrCompare = "eXtended Address does not compare";
inline constexpr const char* kGroupMaskPrefix = "eXtended Group Mask: ";
inline constexpr const char* kGroupMaskCompare = "eXtended Group Mask does not compare";
inline constexpr const char* kLedNoResponse = "ReadLEDConfig: No valid response";
inline constexpr const char* kGreenCompare = "Green LED configuration does not compare";
inline constexpr const char* kOrangeCompare = "Orange LED configuration does not compare";
inline constexpr const char* kSerialPortPrefix = "Serial Port Config: ";
inline constexpr const char* kSerialPortCompare = "Serial Port Configuration does not compare";

inline constexpr const char* kStartEc = "Start EC Verification";
inline constexpr const char* kEventOnOpen = "Event-On(";
inline constexpr const char* kEventOffOpen = "Event-Off(";
// The pin number follows with one leading space of its own, so the line reads
// with two spaces after "for pin".
inline constexpr const char* kForPin = ") for pin ";
inline constexpr const char* kEventCompare = " does not compare: ";
inline constexpr const char* kConfiguredAction = "Configured Action = ";
inline constexpr const char* kActionSeparator = ", ";
inline constexpr const char* kTarvexReply = "Tarvex Reply = ";
inline constexpr const char* kEcInitSize = "ECInit: No valid response size";
inline constexpr const char* kEcInitType = "ECInit: No valid response type";
inline constexpr const char* kEcInitOnCompare = "ECInit: ON-mask does not compare";
inline constexpr const char* kEcInitOffCompare = "ECInit: OFF-mask does not compare";

inline constexpr const char* kStartPins = "Start Pin Verification";
inline constexpr const char* kPinLabel = "Pin ";
inline constexpr const char* kPinconfigCompare = ": Pinconfig does not compare";
inline constexpr const char* kAspectconfigCompare = ": Aspectconfig does not compare";
inline constexpr const char* kAspectOpen = ": Aspect ";
inline constexpr const char* kDoesNotCompare = " does not compare";
inline constexpr const char* kInitCompare = ": Init does not compare";
inline constexpr const char* kAddressConfigInvalid = "Pin Address Configuration: Invalid Response, expected 5,118,";
inline constexpr const char* kAddressConfigReceived = ", received ";
inline constexpr const char* kDccAddressConfigCompare = ": DCC Address Configuration does not compare";
inline constexpr const char* kSerialAddressConfigCompare = ": Serial Address Configuration does not compare";
inline constexpr const char* kDevicePointerCompare = ": Device Pointer does not compare";
inline constexpr const char* kAddressByteInvalid = "Pin Address Configuration: Invalid Response ";

// Live output control.
inline constexpr const char* kNoPellamAddress = "You have no Pellam-address(es) assigned to Pin ";
inline constexpr const char* kTestHelp =
    "Test = Send Tarvex Set Aspect\r\n"
    "Shift + Test = Send Legacy Pellam Set Aspect\r\n"
    "Control + Test = Send Tarvex Set Aspect, use Address Map\r\n"
    "Shift + Control + Test = Send Legacy Pellam Set Aspect, use Address Map\r\n"
    "Alt + Test = Show this message";
// An output number that does not fit a 7-bit payload byte; followed by it.
inline constexpr const char* kOutputOutOfRange =
    "Only outputs 0 to 127 can be addressed; nothing was sent for output ";

// A write refused before its first byte: "<setting> = <value>", then the range.
inline constexpr const char* kNothingSent = "Nothing was sent to the board: ";
inline constexpr const char* kCannotBeSentTakes = " cannot be sent (the board takes ";
inline constexpr const char* kTo = " to ";

// Feedback monitor.
inline constexpr const char* kSelectCommPort = "Select Comm-port";
inline constexpr const char* kStartMonitoring = "Start Monitoring";
inline constexpr const char* kMonitoringStopped = "Monitoring Stopped";

}  // namespace tarvex::genmsg
