/*
 * Connects a SimulatedLine to a pseudo-terminal, passing bytes from the tool to the line and the
 * line's due bytes back. start has to succeed before serve; it opens the pty and makes the link,
 * and serve then runs one loop around ppoll until stopFd is readable. closePty undoes start and is
 * shared by the link failures, the disconnect fault and the destructor. A master descriptor of -1
 * marks the pty as closed for the loop.
 */
#include "PtyServer.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace tarvex::sim {

namespace {
std::string sysError(const std::string& what) { return what + ": " + std::strerror(errno); }
TimePoint now() { return std::chrono::steady_clock::now(); }
}  // namespace

PtyServer::PtyServer(SimulatedLine& line, std::string linkPath) : m_line(line), m_linkPath(std::move(linkPath)) {}

PtyServer::~PtyServer() { closePty(); }

void PtyServer::closePty() {
    // Only a link that start made itself is removed, so a foreign file at that path survives a
    // refused start. Resetting the flag and the descriptors makes a second call harmless.
    if (m_linked) {
        ::unlink(m_linkPath.c_str());
        m_linked = false;
    }
    if (m_master >= 0) ::close(m_master);
    if (m_slave >= 0) ::close(m_slave);
    m_master = m_slave = -1;
}

bool PtyServer::start(std::string& error) {
    char name[256] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        error = sysError("openpty");
        return false;
    }
    m_device = name;
    // Raw from the start: with the default line discipline the slave would
    // echo our replies back to us before the tool has configured the port.
    termios t{};
    if (::tcgetattr(m_slave, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(m_slave, TCSANOW, &t);
    }
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    if (m_linkPath.empty()) return true;
    struct stat st{};
    // lstat looks at the link itself; stat would follow it and miss a link whose pty is gone.
    if (::lstat(m_linkPath.c_str(), &st) == 0) {
        // A link left by a run that was killed is replaced; anything else is not ours.
        if (!S_ISLNK(st.st_mode)) {
            error = m_linkPath + " exists and is not a symbolic link";
            closePty();
            return false;
        }
        ::unlink(m_linkPath.c_str());
    }
    if (::symlink(m_device.c_str(), m_linkPath.c_str()) != 0) {
        // The message is built before closePty, whose calls may change errno.
        error = sysError("symlink " + m_linkPath);
        closePty();
        return false;
    }
    m_linked = true;
    return true;
}

bool PtyServer::serve(int stopFd, std::string& error) {
    std::vector<uint8_t> unsent;
    uint8_t buffer[512];
    for (;;) {
        while (auto b = m_line.popReady(now())) unsent.push_back(*b);
        if (!unsent.empty() && m_master >= 0) {
            // The master does not block, so write may take only part of the bytes. The rest stays
            // in unsent, and POLLOUT below wakes the loop when there is room.
            const ssize_t n = ::write(m_master, unsent.data(), unsent.size());
            if (n > 0) unsent.erase(unsent.begin(), unsent.begin() + n);
            else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                error = sysError("write to pty");
                return false;
            }
        }
        // Comes after the write, so bytes already due get one attempt to go out; what the pty did
        // not take is dropped.
        if (m_line.disconnected() && m_master >= 0) {
            closePty();
            unsent.clear();
        }

        pollfd fds[2] = {{stopFd, POLLIN, 0}, {m_master, short(POLLIN | (unsent.empty() ? 0 : POLLOUT)), 0}};
        const nfds_t count = m_master >= 0 ? 2 : 1;
        timespec wait{};
        timespec* timeout = nullptr;
        // With bytes waiting, POLLOUT does the waking. A null timeout waits without limit.
        if (m_master >= 0 && unsent.empty()) {
            if (auto next = m_line.nextReadyAt()) {
                // A due time already past would give a negative wait; zero makes ppoll return at
                // once. A wait of 1.5 s splits into 1 s and 500,000,000 ns.
                const auto left = std::max(Duration::zero(), *next - now());
                const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
                wait.tv_sec = time_t(ns / 1'000'000'000);
                wait.tv_nsec = long(ns % 1'000'000'000);
                timeout = &wait;
            }
        }
        if (::ppoll(fds, count, timeout, nullptr) < 0) {
            if (errno == EINTR) continue;
            error = sysError("poll");
            return false;
        }
        // Tested before the read, so a stop request wins over input that arrived with it.
        if (fds[0].revents & POLLIN) return true;
        if (count == 2 && (fds[1].revents & POLLIN)) {
            // On Linux a pty master reads EIO while no slave is open, so that error counts as no
            // data.
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n > 0) m_line.receive(std::span<const uint8_t>(buffer, std::size_t(n)), now());
            else if (n < 0 && errno != EAGAIN && errno != EINTR && errno != EIO) {
                error = sysError("read from pty");
                return false;
            }
        }
    }
}

}  // namespace tarvex::sim
