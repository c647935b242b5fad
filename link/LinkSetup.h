#pragma once
// The top strip's logic: which port is open at which bit rate, the module
// and eXtended address fields, the eXtended-addressing question, switching
// Corvan tunnelling on and off, and "Activate Transparent Mode". The window
// binds its controls to this class and redraws when onChanged fires; the
// check boxes follow LinkState's flags.
//
// This class owns the open port and hands it to the Link; it is the only
// place that marks the link unsynchronised besides Link::setPort.

#include "Link.h"
#include "PortSource.h"
#include "Refresh.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvex {

class LinkSetup {
public:
    // link must outlive this object (closing hands the link nullptr).
    explicit LinkSetup(Link& link);
    ~LinkSetup();
    LinkSetup(const LinkSetup&) = delete;
    LinkSetup& operator=(const LinkSetup&) = delete;

    // ---- ports
    // Sources are listed in the order added (the serial adapter first, then
    // e.g. the simulated board). The source must outlive this object.
    void addPortSource(PortSource& source);
    // Start-up and "Refresh": closes the port, rebuilds the list, forgets
    // the chosen entry.
    void refreshPortList();
    const std::vector<PortEntry>& ports() const { return m_ports; }
    // Choosing a list entry (index into ports()); -1 = no port. Closes the
    // port, opens the chosen one at the current bit rate. A port that cannot
    // be opened says why and stays closed. True when a port is open after.
    bool choosePort(int index);
    // A typed device path, opened by the first source that takes typed paths.
    bool choosePath(const std::string& path);
    void closePort();
    bool portOpen() const { return m_link.portOpen(); }
    // The entry last chosen (also when it could not be opened), if any.
    const std::optional<PortEntry>& chosenPort() const { return m_chosen; }

    // ---- adapters that come and go
    // Lists the ports again without touching the open port or the chosen
    // entry, and without opening anything. Returns what changed.
    PortListChange followPortList();
    // The chosen port was open and has gone away (unplugged, or it failed).
    bool chosenPortLost() const;
    // The lost port is listed again under the same stable name (or the same
    // path where the system has none; a typed path that no source lists is
    // tried as it is): opened again at the same bit rate,
    // quietly. True when it is open again. An operation that failed with the
    // port is not resumed; only the port comes back.
    bool reopenReturnedPort();

    // ---- bit rate (OptionBitRate 0..2)
    int bitRate() const { return m_bitRate; }
    // Closes the port; reopens the chosen port at the new rate, if any.
    void chooseBitRate(int index);
    bool bitRateFrameVisible() const { return m_bitRateFrameVisible; }
    void toggleBitRateFrame();  // double-click on "Port:"

    // ---- address fields; values as shown (plus NumberingBase)
    // "TextAddress" clicked or left: limits the typed value, returns what the
    // field must show. Marks the link unsynchronised.
    int commitModuleAddressField(int typed);
    void moduleAddressSpinnerChanged(int value);
    // "txtXaddr" clicked or left; does not touch the link's sequence.
    int commitExtendedAddressField(int typed);
    void extendedAddressSpinnerChanged(int value);
    int moduleAddressField() const;
    int extendedAddressField() const;
    int moduleAddressMin() const;
    int moduleAddressMax() const;  // base + 15, or base + 31 after a good tunnelling check
    int extendedAddressMin() const;
    int extendedAddressMax() const;
    // NumberingBase changed: ranges and both fields move along (notification only).
    void numberingBaseChanged();

    // ---- "Use eXtended Addr"
    // The user ticked or unticked it; ticking asks first. Returns the final state.
    bool setExtendedAddressing(bool ticked);
    std::string addressCaption() const;  // "Module Address" / "Channel Number"
    bool extendedAddressVisible() const { return m_link.state().extendedAddressing(); }

    // ---- "Use Corvan Tunneling"
    // The user ticked or unticked it. Returns the final state.
    bool setTunnelling(bool ticked);
    bool transparentModeButtonVisible() const { return m_transparentModeVisible; }

    // ---- "Activate Transparent Mode"
    // True when the interface was put in Transparent Mode.
    bool activateTransparentMode();

    // ---- notifications
    // Records TopStrip and AddressDisplays into list (the board session's),
    // for a window that redraws after the job; nullptr stops recording.
    void recordRefreshesInto(RefreshList* list) { m_refreshes = list; }
    // The callbacks below run at once on the calling thread (the board
    // thread when the call is a board job).
    // The top strip must redraw (captions, visibility, ranges, fields, list).
    void setOnChanged(std::function<void()> f) { m_onChanged = std::move(f); }
    // The address allocation display must be refreshed.
    void setAddressDisplayRefresh(std::function<void()> f) { m_refreshAddresses = std::move(f); }

private:
    // quiet: no message when it cannot be opened (an automatic retry).
    bool openChosen(bool quiet = false);
    void changed();
    void refreshAddresses();
    int base() const;
    // The protocol version answer: length 4, bytes 1, 2. nullopt if another shape.
    std::optional<int> protocolVersionFromAnswer() const;

    Link& m_link;
    std::vector<PortSource*> m_sources;
    std::vector<PortEntry> m_ports;
    std::optional<PortEntry> m_chosen;
    // A typed path no source lists (a pseudo-terminal link): it is back when it opens again.
    bool m_chosenTyped = false;
    bool m_wasOpen = false;  // the chosen port was opened (so a closed port means it went away)
    std::unique_ptr<BytePort> m_port;
    int m_bitRate = kDefaultBitRate;
    bool m_bitRateFrameVisible = false;
    bool m_transparentModeVisible = true;
    bool m_wideAddresses = false;  // module addresses up to 31 offered
    std::function<void()> m_onChanged;
    std::function<void()> m_refreshAddresses;
    RefreshList* m_refreshes = nullptr;
};

// Interface types of the Transparent Mode table.
struct InterfaceTypeInfo {
    int type;
    int minimumVersion;  // 0 = any version
    const char* doneText;
    const char* tooOldText;
};
// nullptr for a type not in the table.
const InterfaceTypeInfo* interfaceTypeInfo(int type);

}  // namespace tarvex
