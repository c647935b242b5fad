#pragma once
// Texts a long operation shows when it stops before its end. Each is one
// pattern whose {names} are filled in by fillMessage().

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace tarvex::opmsg {

// {operation}: "Read All"; {where}: the item in progress, "Pin 7 (Aspect 2)";
// {reason}: why the exchange failed, "No response received".
inline constexpr const char* kReadStopped = "{operation} stopped at {where}: {reason}. Nothing was changed.";

// {done} of {total} items, {where}: the item in progress.
inline constexpr const char* kPartlyWritten =
    "The board now holds a partly written configuration ({done} of {total} items written, stopped at {where}). "
    "Write it again to make it whole.";

// The operations as their buttons name them.
inline constexpr const char* kReadAllCaption = "Read All";
inline constexpr const char* kReadPinCaption = "Read Pin";
inline constexpr const char* kReadDeviceCaption = "Read Device";
inline constexpr const char* kReadAllDevicesCaption = "Read All Devices";
inline constexpr const char* kReadAllEventsCaption = "Read All Events";
// The part of a pin being read: "Aspect 2".
inline constexpr const char* kAspectDetail = "Aspect ";

// The reason when the link did not fail but a reply was not what was asked for.
inline constexpr const char* kReplyNotAsExpected = "No valid response";
// {where} before any item had started.
inline constexpr const char* kTheStart = "the start";

}  // namespace tarvex::opmsg

namespace tarvex {

// The pattern with every {name} replaced by its value; unknown names stay.
inline std::string fillMessage(std::string_view pattern,
                               std::initializer_list<std::pair<std::string_view, std::string>> values) {
    std::string out(pattern);
    for (const auto& [name, value] : values) {
        const std::string key = "{" + std::string(name) + "}";
        for (std::size_t at = out.find(key); at != std::string::npos; at = out.find(key, at + value.size()))
            out.replace(at, key.size(), value);
    }
    return out;
}

}  // namespace tarvex
