#pragma once
// The system's serial ports for the "Port:" list: /dev/ttyUSB0, /dev/ttyACM0,
// … with their descriptions and, where the system has them, their stable
// /dev/serial/by-id/ names, so that two adapters can be told apart. Typed
// paths (a pseudo-terminal, a by-id link) are opened as they are.
//
// The list is built without opening anything: opening a port to see whether
// it can be opened resets some boards and disturbs programs using it. A port
// that cannot be opened says why when it is chosen.

#include "PortSource.h"

namespace tarvex {

class SerialPortSource final : public PortSource {
public:
    std::vector<PortEntry> listPorts() override;
    bool acceptsTypedPath() const override { return true; }
    std::unique_ptr<BytePort> open(const std::string& path, int baud, std::string& error) override;
};

}  // namespace tarvex
