#include "PellamBroadcast.h"

#include "Link.h"
#include "LinkMessages.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace tarvex {

namespace {

constexpr int kOutputs = 32;

// All 32 outputs, back to back. A port that goes away stops the run: the
// link has said so once, and 31 more "Select communications port" boxes
// would tell the user nothing.
void allOutputs(Link& link, int module, int command, int parameter) {
    if (!link.portOpen()) {
        link.prompts().inform(linkmsg::kSelectPort);
        return;
    }
    for (int output = 0; output < kOutputs; ++output) {
        link.sendPellamMessage(pellamAddressByte(module), command, output, parameter);
        if (!link.portOpen()) return;
    }
}

}  // namespace

void pellamClearAll(Link& link, int module) { allOutputs(link, module, 8, 0); }

void pellamLampTest(Link& link, int module) { allOutputs(link, module, 10, 30); }

void pellamReset(Link& link, int module) { link.sendPellamMessage(pellamAddressByte(module), 2, 0, 0); }

void pellamBroadcast(Link& link, const PellamBroadcastButton& button) {
    const int module = button.module == kBoardModule ? link.store().moduleAddress : button.module;
    switch (button.kind) {
    case PellamBroadcastKind::ClearAll: pellamClearAll(link, module); return;
    case PellamBroadcastKind::LampTest: pellamLampTest(link, module); return;
    case PellamBroadcastKind::Reset: pellamReset(link, module); return;
    }
}

void pellamSend(Link& link, const std::string& command, const std::string& output, const std::string& parameter) {
    link.sendPellamMessage(pellamAddressByte(link.store().moduleAddress), pellamFieldValue(command),
                           pellamFieldValue(output), pellamFieldValue(parameter));
}

int pellamFieldValue(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::string number;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) number += text[i++];
    bool digits = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        number += text[i++];
        digits = true;
    }
    if (i < text.size() && text[i] == '.') {
        number += text[i++];
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            number += text[i++];
            digits = true;
        }
    }
    if (!digits) return 0;
    // from_chars, not strtod: the window's locale may use a decimal comma.
    double v = 0;
    const char* begin = number.c_str() + (number[0] == '+' ? 1 : 0);
    std::from_chars(begin, number.c_str() + number.size(), v);
    // Far outside 0..127 either way; kept representable so the refusal can name it.
    if (v > 1e9) return std::numeric_limits<int>::max();
    if (v < -1e9) return std::numeric_limits<int>::min();
    return int(std::nearbyint(v));  // default rounding: to nearest, halves to even
}

}  // namespace tarvex
