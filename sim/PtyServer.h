#pragma once
// Serves a SimulatedLine on a pseudo-terminal so that the real tool, with its
// real serial-port code, can talk to the simulated board.

#include "SimulatedLine.h"

#include <string>

namespace tarvex::sim {

class PtyServer {
public:
    // linkPath becomes a symlink to the pty's device; empty = no symlink.
    PtyServer(SimulatedLine& line, std::string linkPath);
    ~PtyServer();
    PtyServer(const PtyServer&) = delete;
    PtyServer& operator=(const PtyServer&) = delete;

    // Opens the pty and makes the symlink. False with error set.
    bool start(std::string& error);
    const std::string& deviceName() const { return m_device; }

    // Serves until stopFd becomes readable. After a disconnect fault the pty
    // is closed and the link removed, and it only waits for stopFd.
    // Returns false with error set when the pty fails.
    bool serve(int stopFd, std::string& error);

private:
    void closePty();

    SimulatedLine& m_line;
    std::string m_linkPath;
    std::string m_device;
    int m_master = -1;
    // Held open so that the master does not report a hang-up whenever the
    // tool has the port closed.
    int m_slave = -1;
    bool m_linked = false;
};

}  // namespace tarvex::sim
