#pragma once
// The link's run-time state. ModuleAddress and ExtendedAddress live in the
// store; everything else the exchange keeps is here. The three check boxes of
// the top strip are flags with change notification because the exchange
// unticks "Bidirectional Comm." when a reply does not come. Listeners run on
// the thread that changed the flag: the board thread during a board job.

#include "Listeners.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace tarvex {

inline constexpr uint8_t kLinkUnsynchronised = 0x80;

class LinkState {
public:
    enum class Flag { Bidirectional, ExtendedAddressing, Tunnelling };
    using Listener = std::function<void(Flag, bool)>;

    // 0x80 = not synchronised; 0x40 or 0x00 = sequence bit of the next request.
    uint8_t linkSequence = 0x00;
    uint8_t interfaceToggle = 0;
    std::array<uint8_t, 21> replyBuffer{};
    bool replyValid = false;
    // Raw bytes of the last direct-link reply, e.g. "[57] [64] [70] [8]".
    std::string textResponse;

    bool bidirectional() const { return m_bidirectional; }        // "Bidirectional Comm."
    bool extendedAddressing() const { return m_extended; }        // "Use eXtended Addr"
    bool tunnelling() const { return m_tunnelling; }              // "Use Corvan Tunneling"
    void setBidirectional(bool on) { set(Flag::Bidirectional, m_bidirectional, on); }
    void setExtendedAddressing(bool on) { set(Flag::ExtendedAddressing, m_extended, on); }
    void setTunnelling(bool on) { set(Flag::Tunnelling, m_tunnelling, on); }

    // Called after a flag actually changed.
    [[nodiscard]] ListenerHandle addListener(Listener l) { return m_listeners.add(std::move(l)); }

private:
    void set(Flag f, bool& field, bool on) {
        if (field == on) return;
        field = on;
        m_listeners.notify(f, on);
    }

    bool m_bidirectional = true;
    bool m_extended = false;
    bool m_tunnelling = false;
    ListenerList<Flag, bool> m_listeners;
};

}  // namespace tarvex
