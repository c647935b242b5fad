// Any bytes as a configuration data file: the reader must stop cleanly, and a
// store it accepted must be written as a file that reads back.

#include "AddressAllocation.h"
#include "ConfigurationFile.h"
#include "ConfigurationStore.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ConfigurationStore store = startStore();
    const ConfigurationParse parse = parseConfigurationFile(bytes, store);
    if (parse.status != ParseStatus::Loaded) return 0;
    recomputeAddressIndexes(store);
    for (SaveForm form : {SaveForm::Full, SaveForm::Compact}) {
        const std::string written = formatConfigurationFile(store, form);
        ConfigurationStore again = startStore();
        if (parseConfigurationFile(written, again).status != ParseStatus::Loaded) __builtin_trap();
    }
    return 0;
}
