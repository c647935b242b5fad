/*
 * Separates a click from the work it starts, with the name in the store as the only thing handed
 * over. The guard is checked in request and not again in tick, so it reflects the state at the
 * click. Routines must be set beforehand, or the tick takes the name and runs nothing.
 */
#include "OperationScheduler.h"

#include "PinEventMessages.h"
#include "PinTransactions.h"

#include <string>
#include <utility>

namespace tarvex {

std::optional<OperationName> matchOperationName(std::string_view name) {
    // The index of the name is cast to the enum, so the name table and OperationName must keep the
    // same order.
    for (int i = 0; i < kOperationCount; ++i) {
        if (kOperationNames[static_cast<std::size_t>(i)] == name) return static_cast<OperationName>(i);
    }
    return std::nullopt;
}

OperationScheduler::OperationScheduler(Link& link, BusyLabel& busyLabel) : m_link(link), m_busyLabel(busyLabel) {}

void OperationScheduler::setRoutine(OperationName op, Routine routine) {
    m_routines[static_cast<std::size_t>(op)] = std::move(routine);
}

bool OperationScheduler::guardAllows(OperationName op) {
    switch (op) {
    case OperationName::VerifyAll:
    case OperationName::VerifyAllPins:
    case OperationName::ECVerify:
        if (!m_link.portOpen()) {
            m_link.prompts().inform(msg::kSelectCommunicationsPort, PromptIcon::None);
            return false;
        }
        return true;
    case OperationName::WriteDevice:
        if (!deviceHeadIsReal(m_link.store(), m_link.store().currentPin)) {
            m_link.prompts().inform(msg::kReferralIsNotADevice, PromptIcon::Exclamation);
            return false;
        }
        return true;
    default:
        return true;
    }
}

bool OperationScheduler::request(OperationName op) {
    // A refusal leaves the label and any name already waiting untouched.
    if (!guardAllows(op)) return false;
    m_busyLabel.show();
    m_link.store().pendingOperation = std::string(operationNameText(op));
    return true;
}

std::optional<OperationName> OperationScheduler::takePending() {
    std::string name = std::move(m_link.store().pendingOperation);
    // Cleared before the routine runs, so a later tick does not repeat it; a moved-from string is
    // not guaranteed to be empty.
    m_link.store().pendingOperation.clear();
    return matchOperationName(name);
}

std::optional<Outcome> OperationScheduler::run(OperationName op) {
    const Routine& routine = m_routines[static_cast<std::size_t>(op)];
    if (!routine) return std::nullopt;
    return routine();
}

std::optional<Outcome> OperationScheduler::tick() {
    if (std::optional<OperationName> op = takePending()) return run(*op);
    return std::nullopt;
}

}  // namespace tarvex
