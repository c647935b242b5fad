/*
 * Converts between Windows-1252 bytes and QString one character at a time, both directions sharing
 * one table for the bytes where Windows-1252 and Latin-1 differ. A byte the table leaves
 * unassigned comes in as the control character of the same number but goes out as '?', so it does
 * not survive a round trip.
 */
#include "StoreText.h"

#include <array>

namespace tarvex::ui {

namespace {

// 0x80..0x9F of Windows-1252; 0 = unassigned. The rest is Latin-1.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

}  // namespace

QString fromStoreText(const std::string& text) {
    QString out;
    out.reserve(static_cast<qsizetype>(text.size()));
    for (char c : text) {
        // Plain char may be signed, and byte 0x80 would then be negative and miss the range test
        // below.
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80 && b <= 0x9F && kHighControls[b - 0x80] != 0)
            out += QChar(kHighControls[b - 0x80]);
        else
            out += QChar(static_cast<char16_t>(b));
    }
    return out;
}

std::string toStoreText(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out += static_cast<char>(u);
            continue;
        }
        char mapped = '?';
        for (std::size_t i = 0; i < kHighControls.size(); ++i)
            if (kHighControls[i] != 0 && kHighControls[i] == u) mapped = static_cast<char>(0x80 + i);
        out += mapped;
    }
    return out;
}

}  // namespace tarvex::ui
