// Any bytes as a device definitions file: listing the devices and loading
// each of them must stop cleanly, and a loaded device must be saved as a
// file that lists and loads again.

#include "AddressAllocation.h"
#include "ConfigurationStore.h"
#include "DeviceDefinitionsFile.h"
#include "RecordWriter.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace tarvex;

namespace {

const ConfigurationStore& startStore() {
    static const ConfigurationStore store = [] {
        ConfigurationStore s;
        initialiseStore(s);
        return s;
    }();
    return store;
}

void check(bool condition) {
    if (!condition) __builtin_trap();
}

void loadAndSave(std::string_view bytes, const std::string& name, int currentPin) {
    ConfigurationStore store = startStore();
    store.currentPin = static_cast<uint8_t>(currentPin);
    const DeviceRead read = readDevice(bytes, name, store);
    if (read.status != DeviceReadStatus::Loaded) return;
    recomputeAddressIndexes(store);
    check(store.pins[currentPin].devicePointer == 0);

    const std::string written = formatDeviceFile(store, currentPin);
    std::string savedName;
    safeFileText(name, savedName);
    const DeviceFileScan scan = scanDeviceFile(written);
    check(scan.validHeader && scan.complete);
    check(scan.names == std::vector<std::string>{savedName});
    ConfigurationStore again = startStore();
    again.currentPin = static_cast<uint8_t>(currentPin);
    check(readDevice(written, savedName, again).status == DeviceReadStatus::Loaded);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const int currentPin = size > 0 ? data[size - 1] % kPinCount : 0;
    const DeviceFileScan scan = scanDeviceFile(bytes);
    // A few of the listed devices, and a name the file does not hold.
    for (std::size_t i = 0; i < scan.names.size() && i < 4; ++i) loadAndSave(bytes, scan.names[i], currentPin);
    loadAndSave(bytes, "\x01 no such device", currentPin);
    return 0;
}
