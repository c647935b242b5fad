#pragma once
// Monotonic time for the link's time-outs and pauses. The wall clock is never
// used: a wait across midnight or a clock change must not end early or late.

#include <chrono>

namespace tarvex {

using Duration = std::chrono::steady_clock::duration;
using TimePoint = std::chrono::steady_clock::time_point;

class Clock {
public:
    virtual ~Clock() = default;
    virtual TimePoint now() = 0;
    virtual void sleepFor(Duration d) = 0;
};

class SteadyClock final : public Clock {
public:
    TimePoint now() override { return std::chrono::steady_clock::now(); }
    void sleepFor(Duration d) override;
};

// For tests and the in-process simulated board: time moves only when told to,
// so 2-second time-outs and 100 ms pauses cost nothing and can be counted.
class FakeClock final : public Clock {
public:
    TimePoint now() override { return m_now; }
    void sleepFor(Duration d) override {
        m_now += d;
        ++m_sleeps;
        m_slept += d;
    }
    void advance(Duration d) { m_now += d; }
    void advanceTo(TimePoint t) {
        if (t > m_now) m_now = t;
    }
    int sleeps() const { return m_sleeps; }
    Duration slept() const { return m_slept; }

private:
    TimePoint m_now{std::chrono::hours(1)};
    int m_sleeps = 0;
    Duration m_slept{};
};

}  // namespace tarvex
