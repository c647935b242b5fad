/*
 * Opens and closes the communications port for a Link, keeps the module and extended addresses in
 * range, and questions the bus interface before tunnelling or Transparent Mode is switched on.
 * Sources fill m_ports, a choice copies one entry into m_chosen, and openChosen() turns that entry
 * into the open m_port and lends it to the Link. The reopening logic rests on m_chosen and
 * m_wasOpen together, so every path that closes or opens a port has to keep them in step. The
 * interface checks send frames through the Link and read the answers from its state's reply
 * buffer, which must be read before the next frame goes out.
 */
#include "LinkSetup.h"

#include "Frames.h"
#include "LinkMessages.h"

#include <algorithm>

namespace tarvex {

namespace {
constexpr int kDirectAddressSpan = 15;
constexpr int kTunnelExtraSpan = 16;
constexpr int kExtendedAddressSpan = 95;
// Compared with what octalDigitsVersion() makes of two answer bytes; a version equal to it passes.
constexpr int kWideTunnellingVersion = 3200;

// A row without a tooOldText needs minimumVersion 0, because that text is shown when the version
// is below the minimum.
constexpr InterfaceTypeInfo kInterfaceTypes[] = {
    {2, 1020, linkmsg::kKv1Done, linkmsg::kKv1TooOld},
    {3, 0, linkmsg::kKv2Done, nullptr},
    {10, 1030, linkmsg::kBrennDone, linkmsg::kBrennTooOld},
};
}  // namespace

const InterfaceTypeInfo* interfaceTypeInfo(int type) {
    for (const auto& t : kInterfaceTypes)
        if (t.type == type) return &t;
    return nullptr;
}

LinkSetup::LinkSetup(Link& link) : m_link(link) {}

// The Link must drop its raw pointer before m_port is destroyed; closePort() does both in that
// order.
LinkSetup::~LinkSetup() { closePort(); }

// The two routes are independent: the list collects the refresh for later, the callback runs now,
// and either may be unset.
void LinkSetup::changed() {
    if (m_refreshes) m_refreshes->add(Refresh::TopStrip);
    if (m_onChanged) m_onChanged();
}

void LinkSetup::refreshAddresses() {
    if (m_refreshes) m_refreshes->add(Refresh::AddressDisplays);
    if (m_refreshAddresses) m_refreshAddresses();
}

int LinkSetup::base() const { return m_link.store().numberingBase; }

// ------------------------------------------------------------------ ports

void LinkSetup::addPortSource(PortSource& source) { m_sources.push_back(&source); }

void LinkSetup::refreshPortList() {
    closePort();
    // The rebuilt list has nothing selected, so a later bit-rate change must
    // not reopen the port chosen before: a port is used only once chosen again.
    m_chosen.reset();
    m_ports.clear();
    for (PortSource* s : m_sources) {
        for (auto& e : s->listPorts()) {
            // The entry carries its source along, because openChosen() opens the path through that
            // source and reopenReturnedPort() compares it.
            e.source = s;
            m_ports.push_back(std::move(e));
        }
    }
    changed();
}

// A deliberate close clears m_wasOpen, so chosenPortLost() does not take it for an unplugged
// adapter. The Link is detached while the port object still exists, and only if it holds this
// port; a port set by someone else stays. m_chosen is kept, which lets chooseBitRate() reopen it.
void LinkSetup::closePort() {
    m_wasOpen = false;
    if (m_link.port() == m_port.get()) m_link.setPort(nullptr);
    if (m_port) {
        if (m_port->isOpen()) m_port->close();
        m_port.reset();
    }
}

// Needs m_chosen and m_bitRate set beforehand. On failure nothing stays open and m_wasOpen is
// false, but m_chosen remains, so a later bit-rate change tries the same entry again.
bool LinkSetup::openChosen(bool quiet) {
    closePort();
    m_wasOpen = false;
    if (!m_chosen || !m_chosen->source) return false;
    std::string error;
    auto port = m_chosen->source->open(m_chosen->path, kBitRates[std::size_t(m_bitRate)].baud, error);
    if (!port || !port->isOpen()) {
        if (quiet) return false;
        // The source's own reason comes first; the port is asked only when the source gave none
        // and still returned an object.
        if (error.empty() && port) error = port->lastError();
        std::string text = linkmsg::kCannotOpenPort + m_chosen->path;
        if (!error.empty()) text += "\r\n" + error;
        m_link.prompts().inform(text, PromptIcon::Exclamation);
        return false;
    }
    // Ownership moves to m_port before the Link gets the pointer, since closePort() recognises its
    // own port by comparing the two.
    m_port = std::move(port);
    m_link.setPort(m_port.get());  // marks the link unsynchronised
    m_wasOpen = true;
    return true;
}

const std::string& portIdentity(const PortEntry& entry) {
    return entry.stableName.empty() ? entry.path : entry.stableName;
}

// Entries are matched by portIdentity(), not by position, so a mere reordering is no change. With
// A and B before and B and C after, added holds C and removed holds A.
PortListChange comparePortLists(const std::vector<PortEntry>& before, const std::vector<PortEntry>& after) {
    auto listed = [](const std::vector<PortEntry>& list, const PortEntry& e) {
        return std::any_of(list.begin(), list.end(),
                           [&](const PortEntry& o) { return portIdentity(o) == portIdentity(e); });
    };
    PortListChange change;
    for (const auto& e : after)
        if (!listed(before, e)) change.added.push_back(e);
    for (const auto& e : before)
        if (!listed(after, e)) change.removed.push_back(e);
    return change;
}

PortListChange LinkSetup::followPortList() {
    std::vector<PortEntry> now;
    for (PortSource* s : m_sources) {
        for (auto& e : s->listPorts()) {
            e.source = s;
            now.push_back(std::move(e));
        }
    }
    PortListChange change = comparePortLists(m_ports, now);
    if (change.any()) {
        // Replacing the list cannot disturb the chosen entry, because m_chosen is a copy and not a
        // pointer into m_ports.
        m_ports = std::move(now);
        changed();
    }
    return change;
}

// m_wasOpen tells a port that went away from one that never opened or was closed on purpose; in
// those cases there is nothing to bring back.
bool LinkSetup::chosenPortLost() const {
    return m_chosen && m_wasOpen && !(m_port && m_port->isOpen());
}

// Works on the list as last read, so followPortList() has to run first for a returned adapter to
// be found. Both identity and source must match; a port of the same name from another source is
// not taken.
bool LinkSetup::reopenReturnedPort() {
    if (!chosenPortLost()) return false;
    const std::string identity = portIdentity(*m_chosen);
    for (const auto& e : m_ports) {
        if (portIdentity(e) != identity || e.source != m_chosen->source) continue;
        m_chosen = e;  // the same adapter may come back under another path
        if (!openChosen(true)) {
            // openChosen() has just cleared the flag through closePort(). Without setting it
            // again, chosenPortLost() would turn false and no further attempt would be made.
            m_wasOpen = true;  // still lost: try again on the next list
            return false;
        }
        changed();
        return true;
    }
    // Reached only when no listed entry matched. A typed path may never appear in a list, so
    // opening it is the only way to learn whether it is back.
    if (m_chosenTyped) {
        if (!openChosen(true)) {
            m_wasOpen = true;
            return false;
        }
        changed();
        return true;
    }
    return false;
}

bool LinkSetup::choosePort(int index) {
    closePort();
    // The sign is tested before the cast; -1 is the regular way to choose no port, and an index
    // past the end is treated alike.
    if (index < 0 || std::size_t(index) >= m_ports.size()) {
        m_chosen.reset();
        changed();
        return false;
    }
    m_chosen = m_ports[std::size_t(index)];
    m_chosenTyped = false;
    const bool ok = openChosen();
    changed();
    return ok;
}

bool LinkSetup::choosePath(const std::string& path) {
    closePort();
    m_chosen.reset();
    m_chosenTyped = false;
    if (path.empty()) {
        changed();
        return false;
    }
    // A path that is already in the list keeps its entry (and its source).
    for (const auto& e : m_ports) {
        if (e.path == path || (!e.stableName.empty() && e.stableName == path)) {
            m_chosen = e;
            break;
        }
    }
    if (!m_chosen) {
        // The first source that accepts typed paths gets it, so the order of addPortSource() calls
        // decides.
        for (PortSource* s : m_sources) {
            if (s->acceptsTypedPath()) {
                m_chosen = PortEntry{path, path, {}, {}, s};
                m_chosenTyped = true;
                break;
            }
        }
    }
    if (!m_chosen) {
        m_link.prompts().inform(linkmsg::kCannotOpenPort + path, PromptIcon::Exclamation);
        changed();
        return false;
    }
    const bool ok = openChosen();
    changed();
    return ok;
}

void LinkSetup::chooseBitRate(int index) {
    closePort();
    // The rate must be stored before openChosen(), which reads it. An index outside the table is
    // pulled to the nearest end.
    m_bitRate = std::clamp(index, 0, int(kBitRates.size()) - 1);
    if (m_chosen) openChosen();
    changed();
}

void LinkSetup::toggleBitRateFrame() {
    m_bitRateFrameVisible = !m_bitRateFrameVisible;
    changed();
}

// --------------------------------------------------------- address fields

int LinkSetup::moduleAddressField() const { return m_link.store().moduleAddress + base(); }
int LinkSetup::extendedAddressField() const { return m_link.store().extendedAddress + base(); }
int LinkSetup::moduleAddressMin() const { return base(); }
// Offers the wider range only after the version check in setTunnelling() has passed. With
// numbering base 1 the maximum is 16, or 32 when wide.
int LinkSetup::moduleAddressMax() const {
    return base() + kDirectAddressSpan + (m_wideAddresses ? kTunnelExtraSpan : 0);
}
int LinkSetup::extendedAddressMin() const { return base(); }
int LinkSetup::extendedAddressMax() const { return base() + kExtendedAddressSpan; }

// The limit follows the tunnelling flag here, not m_wideAddresses. The store holds the address
// without the numbering base: with base 1 and tunnelling off, a typed 21 is limited to 16, stored
// as 15, and 16 is returned for the field.
int LinkSetup::commitModuleAddressField(int typed) {
    const int max = base() + kDirectAddressSpan + (m_link.state().tunnelling() ? kTunnelExtraSpan : 0);
    const int value = std::clamp(typed, base(), max);
    m_link.store().moduleAddress = uint8_t(value - base());
    m_link.state().linkSequence = kLinkUnsynchronised;
    refreshAddresses();
    changed();
    return value;
}

void LinkSetup::moduleAddressSpinnerChanged(int value) {
    // The spinner keeps to its range; the clamp only guards the store.
    m_link.store().moduleAddress = uint8_t(std::clamp(value, moduleAddressMin(), moduleAddressMax()) - base());
    m_link.state().linkSequence = kLinkUnsynchronised;
    refreshAddresses();
    changed();
}

int LinkSetup::commitExtendedAddressField(int typed) {
    // With base 1 the field runs from 1 to 96 and the store from 0 to 95.
    const int value = std::clamp(typed, extendedAddressMin(), extendedAddressMax());
    m_link.store().extendedAddress = uint8_t(value - base());
    refreshAddresses();
    changed();
    return value;
}

void LinkSetup::extendedAddressSpinnerChanged(int value) {
    m_link.store().extendedAddress =
        uint8_t(std::clamp(value, extendedAddressMin(), extendedAddressMax()) - base());
    refreshAddresses();
    changed();
}

// The stored addresses do not contain the base, and the field values and limits are computed from
// it on each call, so a redraw is enough.
void LinkSetup::numberingBaseChanged() { changed(); }

// ------------------------------------------------------ eXtended addressing

bool LinkSetup::setExtendedAddressing(bool ticked) {
    if (ticked) {
        const auto answer =
            m_link.prompts().ask(linkmsg::kXaddrWarning, PromptButtons::OkCancel, PromptIcon::Exclamation);
        // Any answer but OK counts as unticked. The notifications below still run, so that a box
        // the user has just ticked can be redrawn unticked.
        if (answer != PromptAnswer::Ok) ticked = false;
    }
    m_link.state().setExtendedAddressing(ticked);
    refreshAddresses();
    changed();
    return ticked;
}

std::string LinkSetup::addressCaption() const {
    return m_link.state().extendedAddressing() ? linkmsg::kChannelNumberCaption : linkmsg::kModuleAddressCaption;
}

// ------------------------------------------------------------- tunnelling

std::optional<int> LinkSetup::protocolVersionFromAnswer() const {
    const auto& rb = m_link.state().replyBuffer;
    // Length 4 covers rb[1] to rb[4]: the request's 1, 2 repeated, then the two version bytes.
    // Checking the shape first keeps another answer from being read as a version.
    if (rb[0] != 4 || rb[1] != 1 || rb[2] != 2) return std::nullopt;
    return octalDigitsVersion(rb[3], rb[4]);
}

bool LinkSetup::setTunnelling(bool ticked) {
    LinkState& st = m_link.state();
    Prompts& prompts = m_link.prompts();

    if (!ticked) {
        // The flag has to be cleared before commitModuleAddressField(), which takes its limit from
        // it; otherwise addresses above 15 would stay. That call also sends the notifications for
        // this branch.
        st.setTunnelling(false);
        m_transparentModeVisible = true;
        m_wideAddresses = false;
        commitModuleAddressField(moduleAddressField());  // pulls 16..31 back to 15
        return false;
    }

    st.setTunnelling(true);
    if (!m_link.portOpen()) {
        st.setTunnelling(false);
        prompts.inform(linkmsg::kSelectPort, PromptIcon::Exclamation);
        changed();
        return false;
    }
    st.interfaceToggle = 1;
    // An empty frame must be answered before the version is asked for; without an answer the tick
    // is taken back and nothing more is sent.
    if (!m_link.sendInterfaceFrame({})) {
        st.setTunnelling(false);
        changed();
        return false;
    }
    if (m_link.sendInterfaceFrame({1, 2})) {
        const auto version = protocolVersionFromAnswer();
        if (!version) {
            st.setTunnelling(false);
            prompts.inform(linkmsg::kNotSupported, PromptIcon::Exclamation);
        } else if (*version >= kWideTunnellingVersion) {
            m_transparentModeVisible = false;
            m_wideAddresses = true;
        } else {
            st.setTunnelling(false);
            prompts.inform(std::string(linkmsg::kNotSupported) + "\r\n" + linkmsg::kProtocolIs +
                               versionText(*version),
                           PromptIcon::Exclamation);
        }
    } else {
        // The tick survives only a version check that the bus system passed;
        // "No answer from Corvan" has been shown.
        st.setTunnelling(false);
    }
    // A port that went away has been reported; a closing poll would only add
    // "Select communications port".
    if (m_link.portOpen()) m_link.sendInterfaceFrame({});
    changed();
    // The flag itself is the result: each failure above has cleared it, so it is still set only
    // after a version of at least kWideTunnellingVersion.
    return st.tunnelling();
}

// -------------------------------------------------------- Transparent Mode

bool LinkSetup::activateTransparentMode() {
    Prompts& prompts = m_link.prompts();
    if (!m_link.portOpen()) {
        prompts.inform(linkmsg::kSelectPort, PromptIcon::Exclamation);
        return false;
    }
    if (!m_link.sendInterfaceFrame({})) return false;
    if (!m_link.sendInterfaceFrame({1, 2})) return false;
    const auto version = protocolVersionFromAnswer();
    // An answer of another shape does not end the operation here; it only skips the question, and
    // the interface type decides below.
    if (version && *version >= kWideTunnellingVersion) {
        // A missing answer to this frame is tolerated as long as the port is still there; only a
        // lost port ends the operation.
        if (!m_link.sendInterfaceFrame({}) && !m_link.portOpen()) return false;
        if (prompts.ask(linkmsg::kTunnellingSupported, PromptButtons::YesNo) != PromptAnswer::Yes) return false;
    }
    if (!m_link.sendInterfaceFrame({1, 10})) return false;
    const auto& rb = m_link.state().replyBuffer;
    // Length 5 stands for the repeated 1, 10, then the type in rb[3] and the version in rb[4] and
    // rb[5].
    if (rb[0] != 5 || rb[1] != 1 || rb[2] != 10) {
        m_link.sendInterfaceFrame({});
        prompts.inform(linkmsg::kNotSupported, PromptIcon::Exclamation);
        return false;
    }
    // Type and version are taken out before any further frame, whose answer would land in the same
    // buffer.
    const InterfaceTypeInfo* info = interfaceTypeInfo(rb[3]);
    const int interfaceVersion = octalDigitsVersion(rb[4], rb[5]);
    // An unknown type is tested first, as it has no row to compare with. For type 2, version 1019
    // is refused with its tooOldText and 1020 goes on.
    if (!info || interfaceVersion < info->minimumVersion) {
        m_link.sendInterfaceFrame({});
        prompts.inform(info ? info->tooOldText : linkmsg::kNotSupported, PromptIcon::Exclamation);
        return false;
    }
    // Sent only after type and version have passed; the success text waits until the interface has
    // answered it.
    if (!m_link.sendInterfaceFrame({1, 5, 16})) return false;
    prompts.inform(info->doneText, PromptIcon::Information);
    return true;
}

}  // namespace tarvex
