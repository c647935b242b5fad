#pragma once
// What the general-settings reads and their verification both look at in a
// reply: its text, its echo, and the two texts that say what was wrong with
// its size or its echo.

#include "BoardExchange.h"
#include "GeneralItemEncoding.h"
#include "GeneralMessages.h"

#include <string>

namespace tarvex {

// The characters D0 .. D(n-3) of a reply.
inline std::string replyText(const ReplyView& r) {
    std::string text;
    for (int i = 0; i < r.count() - 2; ++i) text += static_cast<char>(r.data(i));
    return text;
}

inline bool echoes(const ReplyView& r, int command, int item) { return r.command() == command && r.item() == item; }
inline bool echoesItem(const ReplyView& r, int item) { return echoes(r, kCmdReadGeneral, item); }

// "... size is n, expected m" and "... msg is c,i expected 112,item".
inline std::string replySizeText(int n, int expected) {
    return genmsg::kSizeIs + std::to_string(n) + genmsg::kExpectedIs + std::to_string(expected);
}
inline std::string replyEchoText(const ReplyView& r, int item) {
    return genmsg::kMsgIs + std::to_string(r.command()) + genmsg::kComma + std::to_string(r.item()) +
           genmsg::kExpected112 + std::to_string(item);
}

}  // namespace tarvex
