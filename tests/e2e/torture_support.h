// Shared steps of the torture tests: a run folder with a sibling tests/ folder, and the health
// check every torture ends with (alive, answers ping, holds a position whose perft is right).
#pragma once

#include <random>
#include <string>
#include <vector>

#include "e2e/engine_process.h"

inline constexpr const char* START_POSITION =
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
inline constexpr const char* KIWIPETE =
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";
inline constexpr long START_PERFT_3 = 8902;
inline constexpr long KIWIPETE_PERFT_3 = 97862;

// Generous bounds: a healthy engine answers at once, but the machines are shared.
inline constexpr int REPLY_MS = 10000;

// root/run is the engine's working folder, with small tables so that every setup is cheap;
// root/tests is where the engine looks for suites ("../tests/NAME.epd").
class TortureDir {
public:
    TortureDir();
    const std::string& run() const { return run_; }
    std::string path(const std::string& relative) const { return root_.path() + "/" + relative; }
    // Writes a file relative to the root, creating its folder.
    void write(const std::string& relative, const std::string& text) const;

private:
    RunDir root_;
    std::string run_;
};

// Missing, extra, negative, huge, malformed and format-directive arguments, for any command.
const std::vector<std::string>& absurd_arguments();

// Sends "ping N" with a fresh N and reads up to "pong N"; false when it never comes.
bool engine_answers_ping(EngineProcess& engine, int timeout_ms = REPLY_MS);

// The first four FEN fields of the position the engine holds, read from its board display; ""
// when the display shows no position.
std::string held_position(EngineProcess& engine);

// The engine's "perft 3" count of the position it holds; -1 when no count comes back.
long engine_perft_3(EngineProcess& engine);

// "perft 3" of a position set up in an engine that has had no other input; REFUSED when that
// engine's setboard rejects the position.
inline constexpr long REFUSED = -2;
long fresh_perft_3(const std::string& fen);

// The engine's perft 3 of the position it holds equals that of an engine given only that position.
void expect_position_sound(EngineProcess& engine);

// The end of every torture: the engine is alive, answers ping, its perft 3 of the position it holds
// equals that of a fresh engine given the same position, and it still counts a known position.
void expect_engine_healthy(EngineProcess& engine);

// The last lines of a transcript, for failure messages that stay readable.
std::string transcript_tail(const EngineProcess& engine, size_t lines = 40);

// Random input lines from a fixed seed, so that a failure repeats; never a line whose first word
// (after white space, up to a NUL, which ends a line for the engine) is one of ending_words.
class RandomInput {
public:
    RandomInput(unsigned seed, std::vector<std::string> ending_words)
        : rng_(seed), ending_words_(std::move(ending_words)) {}
    virtual ~RandomInput() = default;
    std::string next();

protected:
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    // Bytes 1..255 except the line break; a NUL now and then.
    std::string random_bytes(int length);

private:
    virtual std::string pick() = 0;
    bool ends_the_engine(const std::string& line) const;

    std::mt19937 rng_;
    std::vector<std::string> ending_words_;
};
