#pragma once
// Where the ports of the "Port:" list come from. The serial adapter lists the
// system's serial devices; the simulated board adds its own entry the same
// way. The link setup asks each source in turn and opens through the source
// the entry came from.

#include "BytePort.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace tarvex {

struct BitRateOption {
    const char* caption;   // OptionBitRate caption
    const char* settings;  // the settings text the port is given
    int baud;
};

// Odd parity, 8 data bits, 1 stop bit at every rate.
inline constexpr std::array<BitRateOption, 3> kBitRates = {{
    {"  9k6", "9600,o,8,1", 9600},
    {"19k2", "19200,o,8,1", 19200},
    {"38k4", "38400,o,8,1", 38400},
}};
inline constexpr int kDefaultBitRate = 1;  // 19k2 at start-up

class PortSource;

struct PortEntry {
    std::string label;        // the text of the list entry
    std::string path;         // what the source opens, e.g. "/dev/ttyUSB0"
    std::string description;  // e.g. "FT232R USB UART"; may be empty
    std::string stableName;   // e.g. "/dev/serial/by-id/usb-FTDI_…"; empty when the system has none
    PortSource* source = nullptr;
};

// What a new port list holds that the old one did not, and the reverse,
// told apart by portIdentity.
struct PortListChange {
    std::vector<PortEntry> added;
    std::vector<PortEntry> removed;
    bool any() const { return !added.empty() || !removed.empty(); }
};
// The stable by-id name where the system has one (an adapter keeps it when
// it comes back as another ttyUSBn), otherwise the path.
const std::string& portIdentity(const PortEntry& entry);
PortListChange comparePortLists(const std::vector<PortEntry>& before, const std::vector<PortEntry>& after);

class PortSource {
public:
    virtual ~PortSource() = default;
    virtual std::vector<PortEntry> listPorts() = 0;
    // A typed device path (a pseudo-terminal, a by-id link) goes to the first
    // source that takes typed paths.
    virtual bool acceptsTypedPath() const { return false; }
    // Opens at the given baud rate with odd parity, 8 data bits, 1 stop bit.
    // On failure: nullptr, and error says why in words a user can act on.
    virtual std::unique_ptr<BytePort> open(const std::string& path, int baud, std::string& error) = 0;
};

}  // namespace tarvex
