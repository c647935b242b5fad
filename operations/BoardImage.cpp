/*
 * Keeps a map from configuration items to the bytes of the write that sets them, so a planned
 * write can be checked against what the board holds. Replies to reads are first turned into
 * equivalent writes, so reads and acknowledged writes both enter through learn() under the key
 * itemKeyOfWrite() gives. An item is absent, present with bytes, or present without bytes after an
 * unconfirmed write. afterRead() and afterWrite() first let follow() empty the map if the board's
 * identity changed, then look at the link's last reply, so they must run before the next exchange.
 */
#include "BoardImage.h"

#include "BoardExchange.h"
#include "EventWireEncoding.h"
#include "GeneralItemEncoding.h"
#include "PinWireEncoding.h"

#include <array>

namespace tarvex {

using namespace wire;

namespace {

// The general items Write All sends, with the data bytes each holds; the
// identification string holds 0..12.
constexpr int kIdStringItem = kItemIdString;
// The counts leave out the command and item bytes. The identification string has no fixed size and
// gives nullopt here, so callers test for it first.
std::optional<int> generalItemBytes(int item) {
    switch (item) {
    case kItemHardwareConfig: return 4;
    case kItemModuleExtendedAddress: return 1;
    case kItemGroupMask: return 4;
    case kItemDccAddress: return 2;
    case kItemDccOptions: return 1;
    case kItemGreenLed: return 1;
    case kItemOrangeLed: return 1;
    case kItemPellamAddressing: return 2;
    case kEnableMapItem: return 2;
    case kItemXdccAddress: return 2;
    case kItemSerialPort: return 2;
    default: return std::nullopt;
    }
}
// complete() wants an entry for each of these. An item added here also needs its size in
// generalItemBytes(), or its writes get no key and the image can't become complete.
constexpr std::array<int, 12> kGeneralItems{kItemHardwareConfig, kItemModuleExtendedAddress, kItemGroupMask,
                                            kItemDccAddress,     kItemDccOptions,            kItemGreenLed,
                                            kItemOrangeLed,      kItemPellamAddressing,      kIdStringItem,
                                            kEnableMapItem,      kItemXdccAddress,           kItemSerialPort};

constexpr uint8_t kInitPart = 0;
constexpr uint8_t kEventOnPart = 1;
// Sizes of the whole request, command and item included: 2 + 1 bytes and 2 + 4 bytes.
constexpr std::size_t kInitRequestSize = 3;
constexpr std::size_t kEventRequestSize = 6;

bool isErase(std::span<const int> p) { return p.size() >= 2 && p[0] == kCmdWriteGeneral && p[1] == kItemVersion; }

// The casts drop high bits, so callers check the ranges first; otherwise two items could share a
// key.
ItemKey key(int command, int item, uint8_t aspect = 0, uint8_t step = 0, uint8_t part = 0) {
    return ItemKey{uint8_t(command), uint8_t(item), aspect, step, part};
}

// The bytes D0 .. D(last) of a reply after a write's command and item.
std::vector<int> writeFrom(int command, int item, const ReplyView& r, int first, int last) {
    // With last below first just command and item remain. That is how an empty identification
    // string comes out: n = 2, last = -1.
    std::vector<int> p{command, item};
    for (int i = first; i <= last; ++i) p.push_back(r.data(i));
    return p;
}

// The writes that would put into the board what a good reply to this read
// shows it holds. Empty for a read that tells nothing about a written item.
std::vector<std::vector<int>> writesShownBy(std::span<const int> read, const ReplyView& r) {
    if (read.size() < 2) return {};
    const int command = read[0], item = read[1];
    // Without this test the bytes of a reply to another request could be stored under this item.
    if (r.command() != command || r.item() != item) return {};
    const int n = r.count();
    if (command == kCmdReadGeneral) {
        const auto bytes = generalItemBytes(item);
        if (item == kIdStringItem) {
            if (n < 2 || n - 2 > int(kIdStringMaxLength)) return {};
        } else if (!bytes || n != *bytes + 2) {
            return {};
        }
        // n includes the two echo bytes, so the last data byte is D(n - 3): the hardware
        // configuration has n = 6 and gives D0 to D3.
        return {writeFrom(kCmdWriteGeneral, item, r, 0, n - 3)};
    }
    if (item < 0 || item >= kPinCount) return {};
    switch (command) {
    case kCmdReadAspectConfig:
        if (n != kAspectConfigReplyCount) return {};
        return {writeFrom(kCmdWriteAspectConfig, item, r, 0, 0)};
    case kCmdReadStep: {
        // D0 and D1 repeat the aspect and step, so they are checked against the request and D2 to
        // D6 are the content. The write becomes 4 + 5 = 9 bytes, the size itemKeyOfWrite()
        // expects.
        if (read.size() != 4 || n != kStepReplyCount || r.data(0) != read[2] || r.data(1) != read[3]) return {};
        std::vector<int> p{kCmdWriteStep, item, read[2], read[3]};
        for (int i = 2; i <= 6; ++i) p.push_back(r.data(i));
        return {p};
    }
    case kCmdReadInitEventOn:
        if (n != kInitEventOnReplyCount) return {};
        // One reply fills two items: D0 makes a 3-byte write and D1 to D4 a 6-byte write, and
        // their keys differ by that size.
        return {writeFrom(kCmdWriteInitEventOn, item, r, 0, 0), writeFrom(kCmdWriteInitEventOn, item, r, 1, 4)};
    case kCmdReadEventOff:
        if (n != kEventOffReplyCount) return {};
        return {writeFrom(kCmdWriteEventOff, item, r, 0, 3)};
    case kCmdReadPinAddressConfig:
        if (n != kPinAddressConfigReplyCount) return {};
        return {writeFrom(kCmdWritePinAddressConfig, item, r, 0, 2)};
    case kCmdReadPinConfig:
        if (n < 3) return {};
        return {writeFrom(kCmdWritePinConfig, item, r, 0, n - 3)};
    default:
        return {};  // the active set and anything else is no written item
    }
}

// The board confirmed this write: a valid direct-link reply echoing it.
bool acknowledged(Link& link, std::span<const int> payload) {
    const LinkState& state = link.state();
    if (state.tunnelling() || !state.replyValid || payload.size() < 2) return false;
    const ReplyView r(state);
    return r.count() >= 2 && r.command() == payload[0] && r.item() == payload[1];
}

}  // namespace

// A request of the wrong size, or with a pin, aspect or step out of range, gets no key and so
// leaves the image alone. The data values are checked later, in learn().
std::optional<ItemKey> itemKeyOfWrite(std::span<const int> p) {
    if (p.size() < 2) return std::nullopt;
    const int command = p[0], item = p[1];
    const std::size_t size = p.size();
    if (command == kCmdWriteGeneral) {
        const std::size_t data = size - 2;
        if (item == kIdStringItem ? data <= kIdStringMaxLength
                                  : generalItemBytes(item) && data == std::size_t(*generalItemBytes(item)))
            return key(command, item);
        return std::nullopt;
    }
    if (item < 0 || item >= kPinCount) return std::nullopt;
    switch (command) {
    case kCmdWriteAspectConfig: return size == 3 ? std::optional(key(command, item)) : std::nullopt;
    case kCmdWriteStep:
        if (size != 9 || p[2] < 0 || p[2] >= kAspectEntries || p[3] < 0 || p[3] >= kStepEntries) return std::nullopt;
        return key(command, item, uint8_t(p[2]), uint8_t(p[3]));
    case kCmdWriteInitEventOn:
        // One command, two items, told apart by size.
        if (size == kInitRequestSize) return key(command, item, 0, 0, kInitPart);
        if (size == kEventRequestSize) return key(command, item, 0, 0, kEventOnPart);
        return std::nullopt;
    case kCmdWriteEventOff: return size == 6 ? std::optional(key(command, item)) : std::nullopt;
    case kCmdWritePinAddressConfig: return size == 5 ? std::optional(key(command, item)) : std::nullopt;
    case kCmdWritePinConfig: return size >= 3 ? std::optional(key(command, item)) : std::nullopt;
    default: return std::nullopt;
    }
}

BoardIdentity boardIdentity(Link& link) {
    const LinkState& state = link.state();
    const ConfigurationStore& store = link.store();
    // The extended address counts as 0 while it is not in use, so changing it then does not empty
    // the image.
    return BoardIdentity{link.portChanges(), store.moduleAddress, state.tunnelling(), state.extendedAddressing(),
                         state.extendedAddressing() ? int(store.extendedAddress) : 0};
}

void BoardImage::follow(const BoardIdentity& id) {
    if (id == m_identity) return;
    m_items.clear();
    m_partlyWritten = false;
    m_identity = id;
}

void BoardImage::afterRead(Link& link, std::span<const int> payload, bool sent) {
    follow(boardIdentity(link));
    // A failed read says nothing new about the item, so what was known before stays.
    if (!sent || !link.state().replyValid) return;
    for (const auto& write : writesShownBy(payload, ReplyView(link.state()))) learn(write);
}

void BoardImage::afterWrite(Link& link, std::span<const int> payload, bool sent) {
    follow(boardIdentity(link));
    if (isErase(payload)) {
        // An erase that was sent empties the image even without an acknowledgement; one that was
        // not sent changes nothing.
        if (sent) forgetAll();
        return;
    }
    const auto k = itemKeyOfWrite(payload);
    if (!k) return;
    // Anything short of a confirmed write, also one the link reports as not sent, drops the known
    // bytes. holds() is then false for the item until it is learned again.
    if (sent && acknowledged(link, payload))
        learn(payload);
    else
        forget(*k);
}

void BoardImage::learn(std::span<const int> payload) {
    const auto k = itemKeyOfWrite(payload);
    if (!k) return;
    // Collected apart and stored after the loop, so a bad value late in the payload can't leave a
    // half-filled entry.
    ItemBytes bytes;
    bytes.reserve(payload.size());
    for (int v : payload) {
        if (v < 0 || v > 127) {  // nothing the board can hold
            forget(*k);
            return;
        }
        bytes.push_back(uint8_t(v));
    }
    m_items[*k] = std::move(bytes);
}

// The entry stays, without bytes, instead of being erased: complete() still counts it, while
// known() and holds() treat it as unknown.
void BoardImage::forget(const ItemKey& k) { m_items[k] = std::nullopt; }

void BoardImage::forgetAll() {
    m_items.clear();
    m_partlyWritten = false;
}

bool BoardImage::unconfirmed(const ItemKey& k) const {
    const auto it = m_items.find(k);
    return it != m_items.end() && !it->second;
}

const ItemBytes* BoardImage::known(const ItemKey& k) const {
    const auto it = m_items.find(k);
    return it != m_items.end() && it->second ? &*it->second : nullptr;
}

// False means "not known to be equal": it covers different bytes, an unknown or unconfirmed item
// and a request without a key.
bool BoardImage::holds(std::span<const int> payload) const {
    const auto k = itemKeyOfWrite(payload);
    if (!k) return false;
    const ItemBytes* bytes = known(*k);
    if (!bytes || bytes->size() != payload.size()) return false;
    for (std::size_t i = 0; i < payload.size(); ++i)
        if ((*bytes)[i] != payload[i]) return false;
    return true;
}

bool BoardImage::complete() const {
    auto has = [this](const ItemKey& k) { return m_items.count(k) != 0; };
    for (int item : kGeneralItems)
        if (!has(key(kCmdWriteGeneral, item))) return false;
    for (int pin = 0; pin < kPinCount; ++pin) {
        for (const ItemKey& k : {key(kCmdWriteAspectConfig, pin), key(kCmdWriteInitEventOn, pin, 0, 0, kInitPart),
                                 key(kCmdWriteInitEventOn, pin, 0, 0, kEventOnPart), key(kCmdWriteEventOff, pin),
                                 key(kCmdWritePinAddressConfig, pin), key(kCmdWritePinConfig, pin)})
            if (!has(k)) return false;
        // Steps of the shape the board holds; a shape written but not
        // confirmed leaves the pin's steps to the comparison.
        const ItemBytes* config = known(key(kCmdWriteAspectConfig, pin));
        if (!config) continue;
        // The entry is the whole request, so index 2 is its first data byte; it exists because
        // this command gets a key only at size 3. A shape of 2 aspects with 4 steps would need
        // eight step entries.
        const AspectShape shape = aspectShapeOf((*config)[2]);
        for (int a = 0; a < shape.aspects; ++a)
            for (int s = 0; s < shape.steps; ++s)
                if (!has(key(kCmdWriteStep, pin, uint8_t(a), uint8_t(s)))) return false;
    }
    return true;
}

}  // namespace tarvex
