/*
 * Makes the inputs and reads back the outputs of the file tests. The byte helpers open files in
 * binary mode, so line ends reach the disk and return untouched. A random store begins as a fresh
 * one, then gets its general and event fields, and last its pins, one call of pin() each. All
 * draws share one seeded generator, so adding, removing or reordering a draw changes the values
 * that follow it.
 */
#pragma once
// Helpers shared by the file-layer tests: byte-exact file contents, records
// joined with CR LF, and random but valid stores for round trips.

#include "ConfigurationStore.h"
#include "GeneralSettings.h"
#include "InstructionTable.h"

#include <fstream>
#include <initializer_list>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace tarvex::test {

// Records as a file holds them: each followed by CR LF.
inline std::string records(std::initializer_list<std::string> lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
}

inline std::string readBytes(const std::string& path) {
    // A file that cannot be opened gives an empty string, the same as an empty file.
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << bytes;
}

inline int countOf(const std::string& haystack, const std::string& needle) {
    int n = 0;
    // The search resumes one character after the start of each match, so overlapping matches
    // count: "aa" is found twice in "aaa".
    for (std::size_t pos = haystack.find(needle); pos != std::string::npos; pos = haystack.find(needle, pos + 1)) ++n;
    return n;
}

inline ConfigurationStore freshStore() {
    ConfigurationStore s;
    initialiseStore(s);
    return s;
}

// Stores whose every written field reads back as it was: the values a board
// or the editor produces (known configuration types, defined instructions,
// Fade only where allowed, servo flags in their present form).
class RandomStores {
public:
    explicit RandomStores(unsigned seed) : m_rng(seed) {
        for (const auto& item : instructionList()) m_opcodes.push_back(item.opcode);
    }

    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    // Draws 1 to 100, so 0 never succeeds and 100 always does.
    bool chance(int percent) { return between(1, 100) <= percent; }

    // 8-bit text without the two characters the format cannot hold; commas,
    // spaces and Windows-1252 letters included.
    std::string text(int maxLength) {
        static const std::string pool = std::string("abcXYZ 019,.;:'-+#<>()") + "\xE9\xFC\xDF\x80\xA9\t";
        std::string s;
        const int n = between(0, maxLength);
        for (int i = 0; i < n; ++i) s += pool[static_cast<std::size_t>(between(0, int(pool.size()) - 1))];
        return s;
    }

    ConfigurationStore store() {
        ConfigurationStore s = freshStore();
        GeneralSettings& g = s.general;
        g.idString = text(12);
        // About one address in five carries a fraction, such as 123.5, which has to survive as
        // text.
        g.dccAddress = chance(20) ? std::to_string(between(0, 500)) + ".5" : std::to_string(between(0, 2047));
        g.xdccAddress = std::to_string(between(0, 2047));
        g.dccPacketRetention = uint8_t(between(0, 3));
        g.dccBasicPacketStateInvert = uint8_t(between(0, 1));
        g.dccAllowAddress0 = uint8_t(between(0, 1));
        g.pellamFlexAddressing = uint8_t(between(0, 1));
        g.pellamAddress = uint8_t(between(0, 63));
        g.nativeMode = uint8_t(between(0, 1));
        g.moduleExtendedAddress = uint8_t(between(0, 255));
        g.extGroupMask = uint16_t(between(0, 65535));
        for (auto& h : g.hardwareConfig) h = uint8_t(between(0, 3));
        g.greenLedFunctions = uint8_t(between(0, 127));
        g.orangeLedFunctions = uint8_t(between(0, 127));
        g.serialEnable = uint8_t(between(0, 1));
        g.serialBaudRate = kSerialBaudRates[std::size_t(between(0, 7))];
        g.serialDataBits = chance(50) ? 7 : 8;
        g.serialParity = std::array<uint8_t, 3>{0, 2, 3}[std::size_t(between(0, 2))];
        g.serialStopBits = uint8_t(between(1, 2));
        // Only the first kPinCount entries are filled; entries beyond them keep their start
        // values.
        for (int p = 0; p < kPinCount; ++p) {
            for (int e = 0; e < kEventInputs; ++e) {
                // -1 means no action. The file holds the value plus one, so -1 to 11 becomes 0 to
                // 12, inside the accepted 0 to 15.
                s.eventControl[p].eventOn[e] = int16_t(between(-1, 11));
                s.eventControl[p].eventOff[e] = int16_t(between(-1, 11));
            }
            pin(s.pins[p]);
        }
        return s;
    }

    void pin(PinRecord& r) {
        r.description = chance(70) ? text(20) : "";
        r.deviceDescription = chance(30) ? text(20) : "";
        r.devicePointer = int16_t(chance(70) ? 0 : between(-31, 31));
        // Clears the old elements first, so those beyond the parameters of the new type are 0.
        r.pinConfig = {};
        r.pinConfig[0] = uint8_t(between(0, 5));
        // Type 1 has 11 parameters, types 2 and 3 have 5, types 4 and 5 have 4, and type 0 has
        // none. The test for 4 must come before the test for 2, or types 4 and 5 would get 5.
        const int params = r.pinConfig[0] == 1 ? 11 : r.pinConfig[0] >= 4 ? 4 : r.pinConfig[0] >= 2 ? 5 : 0;
        for (int e = 1; e <= params; ++e) r.pinConfig[e] = uint8_t(between(0, 255));
        // Loading converts old flags such as 16 or 80 but keeps 24. Adding the 8 gives the kept
        // form: 80 becomes 88, whose low six bits are 24.
        if (r.pinConfig[0] == 1 && r.pinConfig[2] % 64 >= 16) r.pinConfig[2] |= 8;
        r.initAspect = uint8_t(between(0, 13));
        r.dccAddressCount = uint8_t(between(0, 7));
        r.xdccAddressCount = uint8_t(between(0, 1));
        r.pellamAddressCount = uint8_t(between(0, 7));
        r.aspectConfig = std::array<uint8_t, 5>{0, 2, 3, 2, 3}[std::size_t(between(0, 4))];
        for (auto& aspect : r.aspects) {
            aspect.description = chance(60) ? text(16) : "";
            for (auto& step : aspect.steps) {
                if (chance(40)) continue;
                step.opcode = m_opcodes[std::size_t(between(0, int(m_opcodes.size()) - 1))];
                // With fade the file carries the code plus 16, as 8 becomes 24, and only some sums
                // are split again on reading, so fade is drawn only where the instruction allows
                // it.
                step.fade = instructionInfo(step.opcode).fadeAllowed ? uint8_t(between(0, 1)) : 0;
                step.offset = uint8_t(between(0, 255));
                step.par1 = uint8_t(between(0, 255));
                step.par2 = uint8_t(between(0, 255));
                step.par3 = uint8_t(between(0, 255));
            }
        }
    }

private:
    std::mt19937 m_rng;
    std::vector<uint8_t> m_opcodes;
};

}  // namespace tarvex::test
