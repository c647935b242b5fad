/*
 * Parses a comma-separated fault spec into a FaultPlan and answers questions about such a plan.
 * The queries scan the list by kind, so a plan may hold several faults of one kind. Parsing gives
 * either the whole plan or nullopt with a message; a bad part discards the good ones before it.
 */
#include "FaultPlan.h"

#include <charconv>

namespace tarvex::sim {

bool FaultPlan::has(FaultKind kind, int reply) const {
    for (const Fault& f : faults)
        if (f.kind == kind && f.n == reply) return true;
    return false;
}

// The first entry in the list decides, not the smallest: "disconnect:9,disconnect:4" gives 9.
std::optional<int> FaultPlan::disconnectAfter() const {
    for (const Fault& f : faults)
        if (f.kind == FaultKind::DisconnectAfter) return f.n;
    return std::nullopt;
}

// Several slow entries add up: "slow:100,slow:50" gives 150 ms, and no entry gives zero.
std::chrono::milliseconds FaultPlan::turnaround() const {
    std::chrono::milliseconds d{0};
    for (const Fault& f : faults)
        if (f.kind == FaultKind::SlowTurnaround) d += f.delay;
    return d;
}

bool FaultPlan::silentFrom(int reply) const {
    for (const Fault& f : faults)
        if (f.kind == FaultKind::Silent && reply >= f.n) return true;
    return false;
}

const char* faultSpecHelp() {
    return "drop:N | corrupt:N | seq:N | noise:N | stale:N | silent[:N] | disconnect:N | slow:MS"
           " (N counts replies from 1; disconnect counts exchanges; several separated by commas)";
}

namespace {

struct Name {
    const char* text;
    FaultKind kind;
    bool optionalNumber;
};
constexpr Name kNames[] = {
    {"drop", FaultKind::DropReply, false},       {"corrupt", FaultKind::CorruptCheck, false},
    {"seq", FaultKind::WrongSequence, false},    {"noise", FaultKind::NoiseBefore, false},
    {"stale", FaultKind::StaleReply, false},     {"silent", FaultKind::Silent, true},
    {"disconnect", FaultKind::DisconnectAfter, false}, {"slow", FaultKind::SlowTurnaround, false},
};

}  // namespace

std::optional<FaultPlan> parseFaultSpec(std::string_view spec, std::string& error) {
    FaultPlan plan;
    while (!spec.empty()) {
        // When no comma is left, substr with npos takes the whole rest. An empty part, as in
        // "drop:1,,seq:2", is refused as an unknown fault, but one trailing comma just ends the
        // loop. An empty spec gives an empty plan.
        const std::size_t comma = spec.find(',');
        const std::string_view part = spec.substr(0, comma);
        spec = comma == std::string_view::npos ? std::string_view{} : spec.substr(comma + 1);
        const std::size_t colon = part.find(':');
        const std::string_view name = part.substr(0, colon);
        const Name* found = nullptr;
        for (const Name& n : kNames)
            if (name == n.text) found = &n;
        if (!found) {
            error = "unknown fault \"" + std::string(part) + "\"; expected " + faultSpecHelp();
            return std::nullopt;
        }
        // Stays 1 for a bare "silent", which therefore starts at the first reply.
        int value = 1;
        if (colon == std::string_view::npos) {
            if (!found->optionalNumber) {
                error = "fault \"" + std::string(part) + "\" needs a number";
                return std::nullopt;
            }
        } else {
            const std::string_view digits = part.substr(colon + 1);
            const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            // Replies count from 1, while a line can go away after 0 exchanges, before any has
            // taken place.
            const bool zeroAllowed = found->kind == FaultKind::DisconnectAfter;
            if (digits.empty() || r.ec != std::errc{} || r.ptr != digits.data() + digits.size() ||
                value < (zeroAllowed ? 0 : 1)) {
                error = "fault \"" + std::string(part) + "\" needs a whole number " +
                        (zeroAllowed ? "of 0 or more" : "of 1 or more");
                return std::nullopt;
            }
        }
        Fault f{found->kind, value, {}};
        // The number of a slow fault is milliseconds and not a reply count, so it moves to delay
        // and n goes back to its default.
        if (f.kind == FaultKind::SlowTurnaround) {
            f.delay = std::chrono::milliseconds(value);
            f.n = 1;
        }
        plan.faults.push_back(f);
    }
    return plan;
}

}  // namespace tarvex::sim
