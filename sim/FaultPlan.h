#pragma once
// Faults the simulated line can put on its replies, chosen per test or on the
// tarvex-sim command line. Replies are counted from 1 over the life of the
// line; a reply is every frame the simulator sends (a board reply on the
// direct link, an interface answer behind the bus interface).

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvex::sim {

enum class FaultKind {
    DropReply,       // reply N is not sent
    CorruptCheck,    // reply N carries a wrong check byte
    WrongSequence,   // reply N carries the other sequence bit (direct-link replies only)
    NoiseBefore,     // stray bytes go out just before reply N
    StaleReply,      // reply N is preceded by a repeat of reply N-1, as a late answer
    Silent,          // from reply N on nothing is sent
    DisconnectAfter, // after N exchanges the line goes away
    SlowTurnaround,  // every reply starts `delay` after the request that caused it
};

struct Fault {
    FaultKind kind;
    int n = 1;
    std::chrono::milliseconds delay{0};
};

struct FaultPlan {
    std::vector<Fault> faults;

    bool has(FaultKind kind, int reply) const;
    std::optional<int> disconnectAfter() const;
    std::chrono::milliseconds turnaround() const;
    bool silentFrom(int reply) const;
};

// Bytes a NoiseBefore fault sends: some with bit 7 set (ignored before a
// start byte), one start byte that the real frame then overrides.
inline constexpr unsigned char kNoiseBytes[] = {0xFF, 0x00, 0xE5, 0x81};

// "drop:3", "corrupt:2", "seq:1", "noise:1", "stale:2", "silent", "silent:5",
// "disconnect:10", "slow:1500"; several separated by commas. On error
// returns nullopt and sets error to a message naming the bad part.
std::optional<FaultPlan> parseFaultSpec(std::string_view spec, std::string& error);
// The accepted forms, for usage texts.
const char* faultSpecHelp();

}  // namespace tarvex::sim
