#include "DemoBoard.h"

namespace tarvex::sim {

namespace {

// Opcode byte and W0..W3 for an instruction without the SendSerial split.
StepBytes step(int opcode, bool fade, int offset, int par1, int par2 = 0, int par3 = 0) {
    return {uint8_t(opcode + (fade ? 16 : 0)), uint8_t(offset), uint8_t(par1), uint8_t(par2), uint8_t(par3)};
}

void setGeneral(BoardMemory& m, int item, std::initializer_list<uint8_t> bytes) { m.general[item] = bytes; }

constexpr uint8_t kTwelveAspects = 2;
constexpr uint8_t kFourAspects = 3;
constexpr uint8_t initAspect(int aspect) { return uint8_t(112 + aspect); }
constexpr uint8_t devicePointer(int distance) { return uint8_t(64 + (distance + 32) % 32); }

}  // namespace

BoardMemory demoBoardMemory() {
    BoardMemory m = BoardMemory::factoryDefaults();

    const std::string id = "Demo layout";
    m.general[kItemIdString].assign(id.begin(), id.end());
    setGeneral(m, kItemHardware, {3, 3, 1, 0});
    setGeneral(m, kItemGroupMask, {1, 0, 0, 0});
    setGeneral(m, kItemDccAddress, {300 % 64, 300 / 64});
    setGeneral(m, kItemDccOptions, {1 + 4});  // 125 ms, basic packet state inverted
    setGeneral(m, kItemGreenLed, {5});
    setGeneral(m, kItemOrangeLed, {2});
    setGeneral(m, kItemXdccAddress, {1000 % 64, 1000 / 64});
    setGeneral(m, kItemSerial, {1, 2 + 8 + 48});  // on, 19200 baud, 8 data bits, odd parity, 1 stop bit
    setGeneral(m, kItemEnableMap, {14, 15});      // initial ON event of input 0 enabled

    // Pins 0..2: a three-light signal, head on pin 0 (red 0, yellow 1, green 2).
    PinMemory& signal = m.pins[0];
    signal.aspectConfig = kTwelveAspects;
    signal.steps[0][0] = step(13, true, 0, 0b001);      // Stop: red
    signal.steps[1][0] = step(13, true, 0, 0b100);      // Clear: green
    signal.steps[2][0] = step(13, true, 0, 0b010);      // Caution: yellow
    signal.steps[3][0] = step(13, false, 0, 0b100000);  // Dark
    signal.initByte = initAspect(0);
    signal.addressConfig = {1, 16 + 2, devicePointer(0)};
    signal.eventOn[0] = 0x01;  // input 0 on: Clear
    signal.eventOff[0] = 0x00; // input 0 off: Stop
    for (int p = 1; p <= 2; ++p) m.pins[p].addressConfig = {0, 16, devicePointer(-p)};

    // Pin 4: a point servo, straight and diverging.
    PinMemory& servo = m.pins[4];
    servo.aspectConfig = kFourAspects;
    servo.steps[0][0] = step(100, false, 0, 64 - 30, 25, 1);  // SetServo & Wait to -30
    servo.steps[1][0] = step(100, false, 0, 64 + 30, 25, 1);  // SetServo & Wait to +30
    servo.initByte = initAspect(0);
    servo.permanentConfig = {1, 64, 8 + 2, 64, 20, 12, 40, 25, 64, 0, 64, 0};
    servo.activeConfig = servo.permanentConfig;
    servo.eventOn[1] = 0x11;   // input 1 on: diverging
    servo.eventOff[1] = 0x10;  // input 1 off: straight

    // Pin 5: platform lighting on PWM, off and dimmed.
    PinMemory& lamp = m.pins[5];
    lamp.aspectConfig = kTwelveAspects;
    lamp.steps[0][0] = step(38, true, 0, 0);
    lamp.steps[1][0] = step(38, true, 0, 24);
    lamp.initByte = initAspect(1);
    lamp.permanentConfig = {2, 0, 3, 10, 0, 31};
    lamp.activeConfig = lamp.permanentConfig;

    // Pin 6: a level-crossing warning light, off or blinking.
    PinMemory& blinker = m.pins[6];
    blinker.aspectConfig = kTwelveAspects;
    blinker.steps[0][0] = step(8, false, 0, 0);
    blinker.steps[1][0] = step(6, true, 0, 30);

    // Pin 8: a push button.
    m.pins[8].permanentConfig = {4, 0, 0, 5, 5};
    m.pins[8].activeConfig = m.pins[8].permanentConfig;

    return m;
}

namespace {
void setId(BoardMemory& m, const std::string& id) { m.general[kItemIdString].assign(id.begin(), id.end()); }
}  // namespace

BoardMemory demoLayoutMemory(int index) {
    if (index == 0) {
        BoardMemory m = demoBoardMemory();
        setId(m, "Main station");
        return m;
    }
    BoardMemory m = BoardMemory::factoryDefaults();
    if (index == 1) {
        setId(m, "Yard east");
        setGeneral(m, kItemDccAddress, {310 % 64, 310 / 64});
        // Pins 0..2: three point servos.
        for (int p = 0; p < 3; ++p) {
            PinMemory& servo = m.pins[p];
            servo.aspectConfig = kFourAspects;
            servo.steps[0][0] = step(100, false, 0, 64 - 25 - p, 20, 1);
            servo.steps[1][0] = step(100, false, 0, 64 + 25 + p, 20, 1);
            servo.initByte = initAspect(0);
            servo.permanentConfig = {1, 64, 8 + 2, 64, 20, 12, 40, 25, 64, 0, 64, 0};
            servo.activeConfig = servo.permanentConfig;
        }
        // Pin 7: a two-light shunting signal.
        PinMemory& shunt = m.pins[7];
        shunt.aspectConfig = kTwelveAspects;
        shunt.steps[0][0] = step(13, true, 0, 0b01);
        shunt.steps[1][0] = step(13, true, 0, 0b10);
        shunt.initByte = initAspect(0);
        return m;
    }
    if (index == 2) {
        setId(m, "Junction");
        setGeneral(m, kItemDccAddress, {320 % 64, 320 / 64});
        // Pin 2: a searchlight signal, stop and clear.
        PinMemory& signal = m.pins[2];
        signal.aspectConfig = kTwelveAspects;
        signal.steps[0][0] = step(13, true, 0, 0b001);
        signal.steps[1][0] = step(13, true, 0, 0b010);
        signal.initByte = initAspect(0);
        // Pins 10 and 11: crossing lights blinking in turn.
        for (int p = 10; p <= 11; ++p) {
            PinMemory& light = m.pins[p];
            light.aspectConfig = kTwelveAspects;
            light.steps[0][0] = step(8, false, 0, 0);
            light.steps[1][0] = step(6, true, p - 10, 40);
        }
        return m;
    }
    setId(m, "Board " + std::to_string(index + 1));
    return m;
}

}  // namespace tarvex::sim
