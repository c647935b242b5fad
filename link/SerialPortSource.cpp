/*
 * Turns the system's serial devices into port list entries, opens a chosen one through
 * SerialBytePort, and tells when the list may have changed. Listing joins what Qt reports with the
 * by-id links, matched by device path. The watcher half keeps one inotify descriptor over several
 * folders; it has no thread of its own, so changes are noticed only when takeChanges() is called,
 * and the caller then lists the ports again.
 */
#include "SerialPortSource.h"

#include "SerialBytePort.h"

#include <QSerialPortInfo>

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

namespace tarvex {

namespace {

// canonical device path -> /dev/serial/by-id/... link
std::map<std::string, std::string> stableNames() {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> names;
    std::error_code ec;
    const fs::path dir("/dev/serial/by-id");
    if (!fs::is_directory(dir, ec)) return names;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        std::error_code ec2;
        const auto target = fs::canonical(entry.path(), ec2);
        // Keyed by the link's target, so a by-id link to ../../ttyUSB0 is found under
        // /dev/ttyUSB0. A link that does not resolve is skipped; of two links to one device the
        // later one read wins.
        if (!ec2) names[target.string()] = entry.path().string();
    }
    return names;
}

}  // namespace

std::vector<PortEntry> SerialPortSource::listPorts() {
    const auto byId = stableNames();
    std::vector<PortEntry> out;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        PortEntry e;
        e.path = info.systemLocation().toStdString();
        e.description = info.description().toStdString();
        if (auto it = byId.find(e.path); it != byId.end()) e.stableName = it->second;
        e.label = e.path;
        if (!e.description.empty()) e.label += " - " + e.description;
        if (!e.stableName.empty())
            e.label += " (" + std::filesystem::path(e.stableName).filename().string() + ")";
        // A plain pointer back to this source, so the source must outlive the entries it hands
        // out.
        e.source = this;
        out.push_back(std::move(e));
    }
    // Ordered as text, so /dev/ttyUSB10 comes before /dev/ttyUSB2.
    std::sort(out.begin(), out.end(), [](const PortEntry& a, const PortEntry& b) { return a.path < b.path; });
    return out;
}

std::unique_ptr<BytePort> SerialPortSource::open(const std::string& path, int baud, std::string& error) {
    return SerialBytePort::open(path, baud, error);
}

}  // namespace tarvex

// ------------------------------------------------------------------ watcher

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

namespace tarvex {

std::vector<SerialPortWatcher::Folder> SerialPortWatcher::systemFolders() {
    return {
        {"/dev", {"tty", "rfcomm", "serial"}},
        {"/dev/serial", {}},
        {"/dev/serial/by-id", {}},
    };
}

SerialPortWatcher::SerialPortWatcher(std::vector<Folder> folders) {
    for (auto& f : folders) m_watches.push_back({std::move(f), -1});
    // Non-blocking, because takeChanges() reads until nothing is left and would otherwise hang
    // there.
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd >= 0) watchMissing();
}

SerialPortWatcher::~SerialPortWatcher() {
    if (m_fd >= 0) ::close(m_fd);
}

// Folders that do not exist yet keep wd at -1 and are tried again on the next call. With parents
// listed before children, one pass can pick up both /dev/serial and its by-id folder.
void SerialPortWatcher::watchMissing() {
    constexpr uint32_t kMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
    for (Watch& w : m_watches) {
        if (w.wd >= 0) continue;
        w.wd = inotify_add_watch(m_fd, w.folder.path.c_str(), kMask | IN_ONLYDIR);
        if (w.wd >= 0) ++m_watching;
    }
}

bool SerialPortWatcher::relevant(const Watch& w, const char* name) const {
    // No prefixes means every name in the folder counts; in /dev, "ttyUSB0" passes and "sda1" does
    // not.
    if (w.folder.prefixes.empty()) return true;
    const std::string n(name);
    for (const auto& p : w.folder.prefixes)
        if (n.compare(0, p.size(), p) == 0) return true;
    return false;
}

bool SerialPortWatcher::takeChanges() {
    if (m_fd < 0) return false;
    bool changed = false;
    bool folderGone = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0) break;  // EAGAIN: all taken
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            // Records vary in length: the name follows the fixed part, and len includes its
            // padding.
            at += ssize_t(sizeof(inotify_event) + e->len);
            for (Watch& w : m_watches) {
                if (w.wd != e->wd) continue;
                if (e->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
                    // The folder went (the last adapter's by-id folder does).
                    if (e->mask & IN_IGNORED) {
                        // IN_IGNORED is the kernel's word that the watch is gone, so the folder
                        // becomes one for watchMissing() to try again.
                        w.wd = -1;
                        --m_watching;
                    }
                    folderGone = true;
                    changed = true;
                } else if (e->len > 0 && relevant(w, e->name)) {
                    changed = true;
                }
            }
        }
    }
    if (changed || folderGone) watchMissing();
    return changed;
}

}  // namespace tarvex
