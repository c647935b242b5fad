/*
 * Supplies the fixed wording from which the lines of a comparison report are put together: the
 * sides, the places, the values, the item names and the summary. Many entries are fragments that
 * carry their own spaces, commas or brackets, so a changed blank shows up in the finished line.
 * They are plain character pointers, so one operand of a joining + has to be a std::string
 * already. The arrays are ordered by value: an entry's position is its only link to the number it
 * names.
 */
#pragma once
// The texts of a comparison. Every difference is one line of one pattern:
//   <where>: <what> <value> <first side>, <value> <second side>
// for example "Pin 5 (Entry signal), aspect 2, step 1: Par1 20 here, 25 on
// the board", "General settings: DCC address 3 in A.dat, 5 in B.dat" or, a
// layout backup against its board, "Pin 1 (Signal), aspect 0, step 1: Par1
// 5 in the backup, 0 on the board".

namespace tarvex::cmpmsg {

// The sides.
inline constexpr const char* kHere = "here";
inline constexpr const char* kOnTheBoard = "on the board";
// The trailing blank belongs to the text: "in " and "A.dat" give "in A.dat", the form a side's
// name takes.
inline constexpr const char* kIn = "in ";  // + file name
inline constexpr const char* kInTheBackup = "in the backup";

// Where.
inline constexpr const char* kGeneral = "General settings";
inline constexpr const char* kEventControl = "Event control";
inline constexpr const char* kPin = "Pin ";
// The leading comma lets this follow a pin directly, and the step text follows in the same way:
// "Pin 5" + ", aspect " + "2" + ", step " + "1" reads "Pin 5, aspect 2, step 1".
inline constexpr const char* kAspect = ", aspect ";
inline constexpr const char* kStep = ", step ";

// Values.
inline constexpr const char* kOn = "on";
inline constexpr const char* kOff = "off";
inline constexpr const char* kNone = "none";
inline constexpr const char* kTicked = "ticked";
inline constexpr const char* kNotTicked = "not ticked";
inline constexpr const char* kNoInstruction = "-";
inline constexpr const char* kUnknownInstruction = "opcode ";
// Ends in a blank because the raw number follows. The type names below cover 0 to 5 only; a number
// outside that range must not be used as an index.
inline constexpr const char* kUnknownType = "unknown type ";
inline constexpr const char* kPinTypeNames[] = {"not configured", "servo", "PWM",
                                                "PWM inverted",   "input", "input low active"};
// The positions combine like two bits: 1 is sink, 2 is source, and 3 = 1 + 2 is both. Reordering
// the entries would break that.
inline constexpr const char* kDriverNames[] = {"no driver", "sink driver", "source driver", "sink and source driver"};
// Each entry is twice the one before, so index n stands for 62.5 ms times 2 to the power n: index
// 3 gives 500 ms.
inline constexpr const char* kRetentionCaptions[] = {"62.5ms", "125ms", "250ms", "500ms"};
// The "?" keeps position 1 occupied, so that Even stays at 2 and Odd at 3. Removing it would shift
// both.
inline constexpr const char* kParityNames[] = {"No", "?", "Even", "Odd"};
// Seven entries, 0 to 6. The numbered names count from zero like the index, so "Green 4" is at
// index 4; the orange list below keeps the same rule.
inline constexpr const char* kGreenCaptions[] = {"Basic DCC Packet", "eXtd DCC Packet", "Pellam Message",
                                                 "Tarvex Message",   "Green 4",         "Green 5",
                                                 "Green 6"};
inline constexpr const char* kOrangeCaptions[] = {"DCC Checksum Error", "Orange 1", "Orange 2", "Orange 3",
                                                  "Orange 4",           "Orange 5", "Orange 6"};

// What, general settings.
inline constexpr const char* kIdString = "ID string";
inline constexpr const char* kDccAddress = "DCC address";
inline constexpr const char* kXdccAddress = "eXtended DCC address";
inline constexpr const char* kRetention = "DCC packet retention";
inline constexpr const char* kStateInvert = "Basic Packet State Invert";
inline constexpr const char* kAllowAddress0 = "Allow Address 0";
inline constexpr const char* kFlexAddressing = "Pellam Flex-Addressing";
inline constexpr const char* kPellamAddress = "Pellam address";
inline constexpr const char* kNativeMode = "Native Tarvex Mode";
inline constexpr const char* kModuleXaddr = "Module eXtended Address";
inline constexpr const char* kGroupMask = "eXt Group Mask";
inline constexpr const char* kDriverOfPins = "Output driver of pins ";
inline constexpr const char* kGreenLed = "Green LED ";
inline constexpr const char* kOrangeLed = "Orange LED ";
inline constexpr const char* kSerialEnable = "Serial port";
inline constexpr const char* kSerialBaud = "Serial bit rate";
inline constexpr const char* kSerialDataBits = "Serial data bits";
inline constexpr const char* kSerialParity = "Serial parity";
inline constexpr const char* kSerialStopBits = "Serial stop bits";

// What, a pin.
inline constexpr const char* kDescription = "Description";
inline constexpr const char* kDeviceDescription = "Device description";
inline constexpr const char* kAspects = "Aspects";
inline constexpr const char* kAspectConfigValue = "Aspect configuration";
inline constexpr const char* kInitialAspect = "Initial aspect";
inline constexpr const char* kDccCount = "DCC addresses";
inline constexpr const char* kXdccCount = "eXtended DCC addresses";
inline constexpr const char* kPellamCount = "Serial addresses";
inline constexpr const char* kDevicePin = "Device Pin";
inline constexpr const char* kConfiguration = "Configuration";
inline constexpr const char* kParameter = "Parameter ";
inline constexpr const char* kServoRange = "Range";
inline constexpr const char* kDriveMode = "Drive mode";
inline constexpr const char* kAccelerationMode = "Acceleration mode";
inline constexpr const char* kInstruction = "Instruction";
inline constexpr const char* kFade = "Fade";
inline constexpr const char* kOffset = "P.O.";
inline constexpr const char* kPar1 = "Par1";
inline constexpr const char* kPar2 = "Par2";
inline constexpr const char* kPar3 = "Par3";
// The input number goes between this and the shared closing text, which also ends the Event-Off
// form: "Event-On(" + "2" + ") action".
inline constexpr const char* kEventOn = "Event-On(";
inline constexpr const char* kEventOff = "Event-Off(";
inline constexpr const char* kEventClose = ") action";
inline constexpr const char* kOnEnable = "Event-On enable of input ";
inline constexpr const char* kOffEnable = "Event-Off enable of input ";

// The summary line and the report's heading.
inline constexpr const char* kNoDifferences = "No differences";
// A text of its own for the singular; the plural below starts with a blank because the count comes
// before it, as in "3 differences".
inline constexpr const char* kOneDifference = "1 difference";
inline constexpr const char* kDifferences = " differences";
inline constexpr const char* kEnableMapNotCompared = "Event control: enable map not compared (data files do not hold it)";
inline constexpr const char* kComparing = "Comparing ";
inline constexpr const char* kWith = " with ";
inline constexpr const char* kTheTool = "the tool's configuration";
inline constexpr const char* kTheBoard = "the board";

}  // namespace tarvex::cmpmsg
