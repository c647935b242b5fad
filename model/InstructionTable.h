#pragma once
// The catalogue of instructions a step can hold, indexed by opcode 0..128.
// Built once, read-only afterwards: the step editor, the aspect editor and
// the pin transactions read it.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvex {

inline constexpr int kOpcodeEntries = 129;  // opcodes 0..128

// Help tool a double-click on a parameter offers. 2..7 = pattern tool for
// that many outputs.
inline constexpr int16_t kHelpToolNone = 0;
inline constexpr int16_t kHelpToolTime = 9;
inline constexpr int16_t kHelpToolEventMap = 16;

// Opcodes with a field rule of their own.
inline constexpr int kOpcodeEmpty = 0;
inline constexpr int kOpcodeJump = 1;
inline constexpr int kOpcodeSendSerial1 = 4;
inline constexpr int kOpcodeSendSerial2 = 5;
inline constexpr int kOpcodeClone = 7;
inline constexpr int kOpcodeMxPulse = 18;
inline constexpr int kOpcodeFirstAccel = 96;  // 96..99 use P.O. as "Accel"
inline constexpr int kOpcodeLastAccel = 99;
inline constexpr int kOpcodeFirstIf = 104;    // 104..107 compare with a signed "Value"
inline constexpr int kOpcodeLastIf = 107;
inline constexpr int kOpcodeFirstTimed = 64;  // from here on a step has a duration

// One entry. An undefined opcode has name "" and every other field 0/false.
// A label is non-empty exactly when its uses flag is set.
struct InstructionInfo {
    int16_t group = 0;  // list-order group 0..5
    std::string name;
    bool fadeAllowed = false;
    bool usesOffset = false;
    bool usesPar1 = false;
    bool usesPar2 = false;
    bool usesPar3 = false;
    std::string offsetLabel;
    std::string par1Label;
    std::string par2Label;
    std::string par3Label;
    // Stored Par1 range. The four "If" instructions hold their signed range
    // -64..63 here; their byte keeps it in 7-bit two's complement (0..127).
    int16_t par1Min = 0;
    int16_t par1Max = 0;
    int16_t helpTool = kHelpToolNone;
    int16_t par1DisplayOffset = 0;  // shown Par1 = stored + this (Clone adds NumberingBase too)

    bool defined() const { return !name.empty(); }
};

class InstructionTable {
public:
    InstructionTable();

    // Any opcode is accepted: one above 128 (a byte from a file or the board)
    // reads as an undefined entry.
    const InstructionInfo& operator[](int opcode) const;
    const std::array<InstructionInfo, kOpcodeEntries>& entries() const { return m_entries; }

private:
    std::array<InstructionInfo, kOpcodeEntries> m_entries;
};

// The one table of the run, built on first use.
const InstructionTable& instructionTable();

// Shorthand for instructionTable()[opcode].
const InstructionInfo& instructionInfo(int opcode);

// One item of a step row's instruction list; the list remembers the opcode.
struct InstructionListItem {
    std::string name;
    uint8_t opcode = 0;
    friend bool operator==(const InstructionListItem&, const InstructionListItem&) = default;
};

// The list every one of the nine step rows shows: groups 0..5 in order,
// opcodes ascending within a group, undefined opcodes left out. Item 0 is "-".
const std::vector<InstructionListItem>& instructionList();

// Index of opcode's item in instructionList(); a step whose opcode has no
// item shows item 0 ("-").
int instructionListIndex(int opcode);

}  // namespace tarvex
