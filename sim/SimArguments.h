#pragma once
// Command line of tarvex-sim, parsed without side effects so that tests can
// check every refusal.

#include "SimulatedLine.h"

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace tarvex::sim {

struct SimArguments {
    std::string linkPath;
    std::string logPath;  // empty: the frame log goes to stderr
    std::string statePath;  // --state: the board's memory kept across runs
    bool factoryBoard = false;
    bool help = false;     // --help: the usage on stdout, nothing served
    bool version = false;  // --version  // a board straight from the factory instead of the demo board
    int base = 1;  // --base: how module addresses are shown (state file names too)
    LineConfig line;
    // Event inputs switched at start (input 0..3, on or off), reported in
    // this order by the first feedback polls.
    std::vector<std::pair<int, bool>> inputEvents;
};

// args without the program name. nullopt with error set on a bad command line.
std::optional<SimArguments> parseSimArguments(std::span<const std::string> args, std::string& error);
const char* simUsage();

// Where --state keeps board i of the line: the file itself for one board,
// DIR/module-N.state (N as shown) for several. Empty without --state.
std::string boardStatePath(const SimArguments& arguments, std::size_t board);

}  // namespace tarvex::sim
