#pragma once
// Long operations are not run inside the click that asks for them: the click
// shows the busy label and records the operation's name, and the next tick of
// the window's 200 ms timer takes the name and runs the operation, so the label
// is on screen before the board traffic starts. Only one name can wait; a
// second request before the tick replaces the first.

#include "BusyLabel.h"
#include "Link.h"
#include "Outcome.h"

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string_view>

namespace tarvex {

// In the order the tick compares them.
enum class OperationName {
    ReadAll, WriteAll, VerifyAll, ReadPin, WritePin, ReadDevice, WriteDevice, ReadAllPins,
    WriteAllPins, PAspReadPin, PAspWritePin, VerifyAllPins, ECWriteAll, ECReadAll, ECVerify,
    WriteChanges,  // Write All of only what the board does not hold yet
};
inline constexpr int kOperationCount = 16;
inline constexpr std::array<std::string_view, kOperationCount> kOperationNames = {
    "ReadAll", "WriteAll", "VerifyAll", "ReadPin", "WritePin", "ReadDevice", "WriteDevice",
    "ReadAllPins", "WriteAllPins", "PAspReadPin", "PAspWritePin", "VerifyAllPins",
    "ECWriteAll", "ECReadAll", "ECVerify", "WriteChanges",
};
inline constexpr std::string_view operationNameText(OperationName op) {
    return kOperationNames[static_cast<std::size_t>(op)];
}
// The verifications end by showing the report window.
constexpr bool showsVerificationReport(OperationName op) {
    return op == OperationName::VerifyAll || op == OperationName::VerifyAllPins || op == OperationName::ECVerify;
}
// Exact, case-sensitive; the first match in tick order.
std::optional<OperationName> matchOperationName(std::string_view name);

class OperationScheduler {
public:
    using Routine = std::function<Outcome()>;
    static constexpr std::chrono::milliseconds kTickInterval{200};

    // The store (PendingOperation, device pointers), the port state and the
    // prompts come from the link.
    OperationScheduler(Link& link, BusyLabel& busyLabel);

    void setRoutine(OperationName op, Routine routine);

    // A button: the operation's guard ("Select communications port" for the
    // verifications, "Referral is not a device" for Write Device), then the
    // busy label and the name. False when the guard refused.
    bool request(OperationName op);

    // First step of a tick: take PendingOperation and clear it.
    std::optional<OperationName> takePending();
    // Runs the routine of op; nullopt when none is set.
    std::optional<Outcome> run(OperationName op);
    // One tick: takePending, then run the match; an empty or unknown name
    // does nothing (nullopt).
    std::optional<Outcome> tick();

    BusyLabel& busyLabel() { return m_busyLabel; }

private:
    bool guardAllows(OperationName op);

    Link& m_link;
    BusyLabel& m_busyLabel;
    std::array<Routine, kOperationCount> m_routines{};
};

}  // namespace tarvex
