#pragma once
// What the board is known to hold, item by item, in the form a write sends
// it: an item is one write request's identity (command, general item or pin,
// aspect and step for a step, and which of the two meanings of command 100),
// its value the request's bytes. Compared with what Write All would send, it
// tells which writes would change the board.
//
// The image learns from every good reply to a read (the board's own bytes,
// turned into the write that would put them there) and from every write the
// board acknowledged. A write that went out without an acknowledgement
// (Bidirectional Comm. off, a missing or bad reply, or tunnelled, where the
// board's answer to a write is not awaited) makes its item unknown. Another
// port, module address, eXtended address or eXtended addressing, switching
// Corvan tunnelling, or an erase forgets everything: the image may then
// belong to another board, or to none.

#include "Link.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace tarvex {

struct ItemKey {
    uint8_t command = 0;  // the write code
    uint8_t item = 0;     // general item or pin
    uint8_t aspect = 0;   // steps only
    uint8_t step = 0;     // steps only
    uint8_t part = 0;     // command 100: 0 = initial aspect, 1 = Event-On bytes
    friend auto operator<=>(const ItemKey&, const ItemKey&) = default;
};

// The item a write request sets, or nothing for a request that sets no
// configuration item (the erase, immediate commands, the active pin
// configuration, a request the board would refuse).
std::optional<ItemKey> itemKeyOfWrite(std::span<const int> payload);

using ItemBytes = std::vector<uint8_t>;

// Who the image is about: the port as chosen (every choice counts, also a
// reopened one) and the addresses the requests carry.
struct BoardIdentity {
    std::uint64_t portChanges = 0;
    int moduleAddress = 0;
    bool tunnelling = false;
    bool extendedAddressing = false;
    int extendedAddress = 0;  // only while extendedAddressing
    friend bool operator==(const BoardIdentity&, const BoardIdentity&) = default;
};
BoardIdentity boardIdentity(Link& link);

class BoardImage {
public:
    // The exchange's view: called right after a request was handed to the
    // link. sent is the link's result.
    void afterRead(Link& link, std::span<const int> payload, bool sent);
    void afterWrite(Link& link, std::span<const int> payload, bool sent);

    // The image, for the identity the link has now (a different one empties
    // it first, so a stale image is never compared).
    void follow(const BoardIdentity& id);
    const BoardIdentity& identity() const { return m_identity; }

    // The board holds exactly these bytes for the item they set.
    void learn(std::span<const int> writePayload);
    // What the board holds for this item is not known.
    void forget(const ItemKey& key);
    void forgetAll();

    // Nothing when the item is unknown.
    const ItemBytes* known(const ItemKey& key) const;
    // Written without a confirmation: the board holds the old or the new bytes.
    bool unconfirmed(const ItemKey& key) const;
    // The last write operation stopped before its end (a cancel, a lost
    // port, a failure): its unconfirmed items are what it left half-done.
    void setPartlyWritten(bool stopped) { m_partlyWritten = stopped; }
    bool partlyWritten() const { return m_partlyWritten; }
    bool holds(std::span<const int> writePayload) const;
    std::size_t knownItems() const { return m_items.size(); }
    // Every item the board has, for the board as the image knows it: the
    // general items, each pin's items and the steps of the aspect shape the
    // board holds. An item made unknown by a write still counts here (as
    // one to write again); a forgotten board does not.
    bool complete() const;

private:
    // An entry without bytes: written, not confirmed.
    std::map<ItemKey, std::optional<ItemBytes>> m_items;
    BoardIdentity m_identity;
    bool m_partlyWritten = false;
};

}  // namespace tarvex
