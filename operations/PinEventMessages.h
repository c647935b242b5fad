#pragma once
// The texts the scheduler, the pin transactions and the event-control
// transactions show, byte for byte, in one place.

namespace tarvex::msg {

inline constexpr const char* kSelectCommunicationsPort = "Select communications port";
inline constexpr const char* kReferralIsNotADevice = "Referral is not a device";

inline constexpr const char* kNoValidResponse = "No valid response";
inline constexpr const char* kPinAddressConfigInvalid = "Read Pin Address Configuration: Invalid Response";
inline constexpr const char* kCannotReadDevicePointer = "Cannot read DevicePointer from Pin ";  // + pin number

inline constexpr const char* kReadEventOnNotSupported = "Read Event-On: Function not supported by Device";
inline constexpr const char* kReadEventOffNotSupported = "Read Event-Off: Function not supported by Device";
inline constexpr const char* kFunctionNotSupported = "Function not supported by Device";
inline constexpr const char* kNoValidResponseSize = "No valid response size";
inline constexpr const char* kNoValidResponseType = "No valid response type";

inline constexpr const char* kNothingToPaste = "Nothing to Paste";

}  // namespace tarvex::msg
