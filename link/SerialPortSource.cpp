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
        e.source = this;
        out.push_back(std::move(e));
    }
    std::sort(out.begin(), out.end(), [](const PortEntry& a, const PortEntry& b) { return a.path < b.path; });
    return out;
}

std::unique_ptr<BytePort> SerialPortSource::open(const std::string& path, int baud, std::string& error) {
    return SerialBytePort::open(path, baud, error);
}

}  // namespace tarvex
