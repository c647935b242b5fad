#pragma once
// The readable form of one bus-interface frame for the traffic log window:
//
//   14:03:07.250 → 28 D8  poll
//   14:03:07.262 ← 2A 81 82 D3  answer (2 data bytes)
//   14:03:09.270 ←  no answer
//
// time stamp, direction, the bytes as on the wire in two-digit hex, then
// what the frame is where the tool knows it, and "!!" before a fault (bad
// check byte, an answer longer than the tool takes, an answer cut short).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tarvex {

struct TrafficFrame {
    enum class Direction { ToInterface, FromInterface };
    enum class Status { Good, BadCheck, TooLong, Incomplete };
    Direction direction = Direction::ToInterface;
    std::vector<uint8_t> bytes;  // from the header on; empty: nothing came
    Status status = Status::Good;
};

std::string trafficLine(const TrafficFrame& frame, const std::string& timeStamp);

// What the data values (bit 7 removed) of a frame mean, empty when unknown.
std::string describeInterfaceData(TrafficFrame::Direction direction, std::span<const uint8_t> values);

// "14:03:07.250" in local time, as tarvexctl's monitor lines carry it.
std::string localTimeStamp();

}  // namespace tarvex
