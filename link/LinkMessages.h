#pragma once
// Every text the link layer shows, in one place. "\r\n" is the line break the
// message boxes have always used.

namespace tarvex::linkmsg {

inline constexpr const char* kSelectPort = "Select communications port";
inline constexpr const char* kSizeOverrun = "SendTarvexMessage: Message Size Overrun, size = ";
inline constexpr const char* kNoResponse = "No response received, resetting bidirectional communication";
inline constexpr const char* kInvalidResponse = "Invalid response received, ";
inline constexpr const char* kReceivedAddr = "Received: Addr = ";
inline constexpr const char* kHeader = " Header = ";
inline constexpr const char* kExpectedAddr = "Expected: Addr = ";
inline constexpr const char* kHeaderAbove95 = " Header > 95 ";
inline constexpr const char* kUnexpectedXaddr = "Unexpected eXtended Address Byte ";
inline constexpr const char* kIncorrectXaddr = "Incorrect eXtended Address byte ";
inline constexpr const char* kReceived = "Received ";
inline constexpr const char* kExpected = " Expected ";
inline constexpr const char* kNoAnswerCorvan = "No answer from Corvan";
inline constexpr const char* kChecksumError = "Checksum Error";
inline constexpr const char* kSizeIs = "Size = ";

// Why an exchange failed, in a sentence about a whole operation.
inline constexpr const char* kNoResponseReason = "No response received";
inline constexpr const char* kInvalidResponseReason = "Invalid response received";

// Traffic log line of a request sent again: "Request sent again, attempt 2 of 3".
inline constexpr const char* kRepeatPrefix = "Request sent again, attempt ";
inline constexpr const char* kRepeatOf = " of ";

// Values the wire cannot carry. The board's fields keep addresses in range,
// but a character of the identification string can be above 127.
inline constexpr const char* kValueOutOfRange = "SendTarvexMessage: Value Out Of Range, value = ";
inline constexpr const char* kFrameValueOutOfRange = "SendInterfaceFrame: Value Out Of Range, value = ";
inline constexpr const char* kFrameTooLong = "SendInterfaceFrame: Frame Size Overrun, size = ";
inline constexpr const char* kPellamValueOutOfRange = "SendPellamMessage: Value Out Of Range, value = ";
inline constexpr const char* kAtPosition = ", position = ";
inline constexpr const char* kModuleAddressOutOfRange = "Module Address out of range, address = ";
inline constexpr const char* kExtendedAddressOutOfRange = "eXtended Address out of range, address = ";
inline constexpr const char* kAnswerTooLong = "Answer from Corvan too long, size = ";

// The port went away during an exchange (USB adapter unplugged).
inline constexpr const char* kPortLost = "The communications port is no longer available";
inline constexpr const char* kPortOnAnotherThread =
    "The communications port was opened on another thread and cannot be used on this one";

// Link setup.
inline constexpr const char* kXaddrWarning = "eXtended Addressing is intended for\r\nexperienced users only!";
inline constexpr const char* kNotSupported = "Your system does not support this function";
inline constexpr const char* kProtocolIs = "Protocol = ";
inline constexpr const char* kTunnellingSupported =
    "Your Corvan system supports Tarvex Tunneling\r\n"
    "We recommend to use the Corvan Tunneling option instead\r\n"
    "Do you still want to activate Transparant Mode?";
inline constexpr const char* kKv1Done = "Your KV-1 has been put in Transparent Mode";
inline constexpr const char* kKv1TooOld = "Your KV-1 does not support this function";
inline constexpr const char* kKv2Done = "Your KV-2 has been put in Transparent Mode";
inline constexpr const char* kBrennDone = "Your Brenn has been put in Transparent Mode";
inline constexpr const char* kBrennTooOld = "Your Brenn does not support this function";
inline constexpr const char* kCannotOpenPort = "Cannot open the communications port ";
// Said after kCannotOpenPort when the system refuses the user the port.
inline constexpr const char* kSerialPermissionDenied =
    "Permission denied: your user may not use serial ports. Add it to the dialout group "
    "(sudo adduser $USER dialout), then log out and in again (a new terminal is not enough).";

// Captions of the top strip that change with the state.
inline constexpr const char* kModuleAddressCaption = "Module Address";
inline constexpr const char* kChannelNumberCaption = "Channel Number";

}  // namespace tarvex::linkmsg
