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

#include <string>
#include <vector>

namespace tarvex {

class SerialPortSource final : public PortSource {
public:
    std::vector<PortEntry> listPorts() override;
    bool acceptsTypedPath() const override { return true; }
    std::unique_ptr<BytePort> open(const std::string& path, int baud, std::string& error) override;
};

// Tells when the device folders change, so that the port list is built
// again only then: a full listing costs thousands of system calls, a
// folder watch costs none while nothing is plugged in or out. Linux
// inotify; no Qt, the owner waits on fd() with its own event loop.
class SerialPortWatcher {
public:
    struct Folder {
        std::string path;
        // Only names starting with one of these count ("tty" in /dev, where
        // much else comes and goes); empty: every name.
        std::vector<std::string> prefixes;
    };
    // /dev (tty*, rfcomm*, serial), /dev/serial and /dev/serial/by-id.
    static std::vector<Folder> systemFolders();

    explicit SerialPortWatcher(std::vector<Folder> folders = systemFolders());
    ~SerialPortWatcher();
    SerialPortWatcher(const SerialPortWatcher&) = delete;
    SerialPortWatcher& operator=(const SerialPortWatcher&) = delete;

    // False when the system offers no watch (no inotify, or not one folder
    // could be watched): the owner then polls the list, slowly.
    bool active() const { return m_fd >= 0 && m_watching > 0; }
    // Readable when something happened; -1 when not active.
    int fd() const { return active() ? m_fd : -1; }
    // Reads what happened without blocking: true when a port may have come
    // or gone. Folders that appeared meanwhile (/dev/serial/by-id is made
    // with the first adapter) are watched from then on.
    bool takeChanges();

private:
    struct Watch {
        Folder folder;
        int wd = -1;
    };
    void watchMissing();
    bool relevant(const Watch& w, const char* name) const;

    std::vector<Watch> m_watches;
    int m_fd = -1;
    int m_watching = 0;
};

}  // namespace tarvex
