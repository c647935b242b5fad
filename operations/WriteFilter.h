#pragma once
// Decides, request by request, which writes of an operation reach the link:
// Write Changes holds back what the board already holds, and the plan of
// Write All holds back everything and keeps a list. A held-back write counts
// as sent without a pause; a refused one as a send that failed.

#include <optional>
#include <span>

namespace tarvex {

class WriteFilter {
public:
    enum class Verdict { Send, HoldBack, Refuse };

    virtual ~WriteFilter() = default;
    virtual Verdict judge(std::span<const int> payload) = 0;

    // For the exchange: nothing when the write goes out, else its result.
    std::optional<bool> intercept(std::span<const int> payload) {
        const Verdict v = judge(payload);
        m_heldBackLast = v != Verdict::Send;
        if (v == Verdict::Send) return std::nullopt;
        return v == Verdict::HoldBack;
    }
    // The last write did not go out: no pause is owed for it.
    bool heldBackLast() const { return m_heldBackLast; }

private:
    bool m_heldBackLast = false;
};

}  // namespace tarvex
