/*
 * Fills a fixed array with one entry per opcode and derives the picker list from it. The
 * constructor describes an instruction by nesting small helpers around Builder::add, each of which
 * sets some fields and passes the same entry on. Opcodes it does not mention keep an empty name,
 * which marks them as undefined. The shared table and the list are function-local statics: the
 * list is built from the table on first use, and both are constant from then on.
 */
#include "InstructionTable.h"

namespace tarvex {

namespace {

constexpr int16_t kTimeValueMax = 127;  // "T(/60)"
constexpr int16_t kServoPositionOffset = -64;

struct Builder {
    std::array<InstructionInfo, kOpcodeEntries>& t;

    InstructionInfo& add(int opcode, int16_t group, const char* name, bool fade) {
        InstructionInfo& i = t[static_cast<std::size_t>(opcode)];
        // Clears the entry first, so adding an opcode twice would keep nothing of the first
        // description.
        i = InstructionInfo{};
        i.group = group;
        i.name = name;
        i.fadeAllowed = fade;
        return i;
    }
};

// Sets flag and label together, as par1 and par2 do, which keeps the rule that a label is present
// exactly when its flag is.
InstructionInfo& offset(InstructionInfo& i, const char* label) {
    i.usesOffset = true;
    i.offsetLabel = label;
    return i;
}

InstructionInfo& par1(InstructionInfo& i, const char* label, int16_t min, int16_t max) {
    i.usesPar1 = true;
    i.par1Label = label;
    i.par1Min = min;
    i.par1Max = max;
    return i;
}

InstructionInfo& par2(InstructionInfo& i, const char* label) {
    i.usesPar2 = true;
    i.par2Label = label;
    return i;
}

// "Time" and "Base": the step waits, and the time tool helps with both.
InstructionInfo& timed(InstructionInfo& i) {
    par2(i, "Time");
    i.usesPar3 = true;
    i.par3Label = "Base";
    i.helpTool = kHelpToolTime;
    return i;
}

// Stored 0..127 for the positions -64..63 shown.
InstructionInfo& servoPosition(InstructionInfo& i, const char* label) {
    par1(i, label, 0, 127);
    // The offset affects display only: a stored 64 shows as 0, while par1Min and par1Max stay in
    // stored units.
    i.par1DisplayOffset = kServoPositionOffset;
    return i;
}

}  // namespace

InstructionTable::InstructionTable() {
    Builder b{m_entries};

    b.add(0, 0, "-", false);
    {
        auto& i = b.add(1, 3, "Jump", false);
        offset(i, "P.O.");
        par1(i, "Asp#", 0, 11);
        par2(i, "Ins#");
    }
    // Read such lines from the inside out: add resets the entry, so it has to be innermost, and
    // the wrappers can then fill their fields in any order.
    par1(offset(b.add(3, 4, "NS G->Y->R", true), "P.O."), "Type", 0, 1);
    par1(b.add(4, 5, "SendSerial 1", false), "Byte", 0, 255);
    par2(par1(b.add(5, 5, "SendSerial 2", false), "Byte1", 0, 255), "Byte2");
    par1(offset(b.add(6, 0, "Blink alt", true), "P.O."), "T(/60)", 0, kTimeValueMax);
    par1(offset(b.add(7, 4, "Clone", true), "P.O."), "Source", 0, 31);
    par1(offset(b.add(8, 0, "Off", true), "P.O."), "T(/60)", 0, kTimeValueMax);
    par1(offset(b.add(9, 0, "On", true), "P.O."), "T(/60)", 0, kTimeValueMax);
    par1(offset(b.add(10, 0, "Invert", true), "P.O."), "T(/60)", 0, kTimeValueMax);
    par1(offset(b.add(11, 0, "Random", true), "P.O."), "T(/60)", 0, kTimeValueMax);

    // The number of outputs goes into helpTool, where 2..7 selects the pattern tool for that many;
    // the pattern range is 0..127 for each of them.
    const auto multibit = [&](int opcode, const char* name, int16_t outputs) {
        auto& i = b.add(opcode, 0, name, true);
        par1(offset(i, "P.O."), "Patt.", 0, 127);
        i.helpTool = outputs;
    };
    multibit(12, "Multibit 2", 2);
    multibit(13, "Multibit 3", 3);
    multibit(14, "Multibit 4", 4);
    multibit(15, "Multibit 5", 5);
    {
        auto& i = b.add(16, 3, "Event Input", false);
        par1(i, "ETImap", 0, 127);
        i.helpTool = kHelpToolEventMap;
    }
    par1(offset(b.add(17, 5, "Feedback", false), "P.O."), "Aspect", 0, 11);
    par2(par1(offset(b.add(18, 5, "MXpulse", false), "MXpin"), "T(/60)", 0, kTimeValueMax), "Level");

    multibit(32, "Multibit 6", 6);
    multibit(33, "Multibit 7", 7);
    multibit(34, "Multibit 6 AD", 6);
    multibit(35, "Multibit 7 AD", 7);
    multibit(36, "Multibit 6 ND", 6);
    multibit(37, "Multibit 7 ND", 7);
    par1(offset(b.add(38, 1, "Set Level", true), "P.O."), "Level", 0, 31);
    servoPosition(offset(b.add(39, 2, "Set Servo", true), "P.O."), "Pos.");

    const char* multiblink[] = {"Multiblink 2", "Multiblink 3", "Multiblink 4",
                                "Multiblink 5", "Multiblink 6", "Multiblink 7"};
    for (int n = 0; n < 6; ++n)
        par1(offset(b.add(42 + n, 0, multiblink[n], true), "P.O."), "T(/60)", 0, kTimeValueMax);

    timed(par1(offset(b.add(96, 1, "SetLevel & Wait", false), "Accel"), "Level", 0, 31));
    timed(par1(offset(b.add(97, 1, "SetLevel & WtRnd", false), "Accel"), "Level", 0, 31));
    timed(par1(offset(b.add(98, 1, "SetRnd & Wait", false), "Accel"), "Chance", 0, 31));
    timed(par1(offset(b.add(99, 1, "SetRnd & WtRnd", false), "Accel"), "Chance", 0, 31));
    timed(servoPosition(b.add(100, 2, "SetServo & Wait", false), "Pos"));
    timed(servoPosition(b.add(101, 2, "SetServo & WtRnd", false), "Pos"));
    timed(b.add(102, 3, "Wait", false));
    timed(b.add(103, 3, "Wait Random", false));
    // "Value" is signed; par1Min/par1Max hold the shown range and the step
    // stores it in 7-bit two's complement (see StepEncoding).
    par1(offset(b.add(104, 5, "If Equal", false), "P.O."), "Value", -64, 63);
    par1(offset(b.add(105, 5, "If Less", false), "P.O."), "Value", -64, 63);
    par1(offset(b.add(106, 5, "If Not Equal", false), "P.O."), "Value", -64, 63);
    par1(offset(b.add(107, 5, "If Not Less", false), "P.O."), "Value", -64, 63);
    for (int n = 0; n < 12; ++n) {
        const std::string name = "SetAspect " + std::to_string(n);
        // The entry copies the text into its own string, so the local name may end with the loop
        // pass. Opcodes run from 112 for aspect 0 to 123 for aspect 11.
        timed(offset(b.add(112 + n, 3, name.c_str(), false), "P.O."));
    }
    timed(offset(b.add(127, 2, "Suspend Servo", false), "P.O."));
}

const InstructionInfo& InstructionTable::operator[](int opcode) const {
    static const InstructionInfo undefined{};
    // Negative numbers and those above 128 share one empty entry, so the caller gets a valid
    // reference and can test defined().
    if (opcode < 0 || opcode >= kOpcodeEntries) return undefined;
    return m_entries[static_cast<std::size_t>(opcode)];
}

const InstructionTable& instructionTable() {
    static const InstructionTable table;
    return table;
}

const InstructionInfo& instructionInfo(int opcode) { return instructionTable()[opcode]; }

const std::vector<InstructionListItem>& instructionList() {
    static const std::vector<InstructionListItem> list = [] {
        std::vector<InstructionListItem> items;
        const InstructionTable& table = instructionTable();
        for (int16_t group = 0; group <= 5; ++group) {
            for (int opcode = 0; opcode <= 127; ++opcode) {
                const InstructionInfo& i = table[opcode];
                // The name test is needed for group 0: undefined entries also have group 0 and
                // would otherwise fill the list. Opcode 6 thus follows opcode 0 as item 1.
                if (i.group == group && !i.name.empty())
                    items.push_back({i.name, static_cast<uint8_t>(opcode)});
            }
        }
        return items;
    }();
    return list;
}

int instructionListIndex(int opcode) {
    const auto& list = instructionList();
    // Searches by opcode because list positions follow groups: opcode 8 is item 2, and undefined
    // opcode 2 falls through to 0.
    for (std::size_t k = 0; k < list.size(); ++k)
        if (list[k].opcode == opcode) return static_cast<int>(k);
    return 0;
}

}  // namespace tarvex
