// A UCI front end for the end-to-end tests: starts the engine with "uci", sends lines and reads
// the replies up to the line a front end waits for.
#pragma once

#include <string>
#include <vector>

#include "e2e/engine_process.h"

// Generous bounds: a healthy engine answers at once, but the machines are shared.
inline constexpr int UCI_REPLY_MS = 20000;

class UciEngine {
public:
    // Starts the engine in dir and completes the uci handshake (lines up to uciok in handshake()).
    explicit UciEngine(const std::string& dir);

    bool send(const std::string& line) { return engine_.send(line); }
    // Every line read up to and including the first that starts with prefix; empty on timeout.
    std::vector<std::string> read_until(const std::string& prefix, int timeout_ms = UCI_REPLY_MS);
    // The lines of one go: everything up to its bestmove line, which is the last entry.
    std::vector<std::string> search(const std::string& go_line, int timeout_ms = UCI_REPLY_MS);
    // isready, and the lines before its readyok (readyok is the last entry).
    std::vector<std::string> sync(int timeout_ms = UCI_REPLY_MS);
    const std::vector<std::string>& handshake() const { return handshake_; }
    EngineProcess& process() { return engine_; }
    std::string transcript() const { return engine_.transcript(); }

private:
    EngineProcess engine_;
    std::vector<std::string> handshake_;
};

// A fresh engine without its book, so that every go searches.
struct UciSession {
    RunDir dir;
    UciEngine uci{dir.path()};
    UciSession() { uci.send("setoption name OwnBook value false"); }
};

// The word after key in a line ("" when absent): word_after("bestmove e2e4 ponder e7e5", "ponder").
std::string word_after(const std::string& line, const std::string& key);
// The lines that start with prefix.
std::vector<std::string> lines_starting(const std::vector<std::string>& lines,
                                        const std::string& prefix);
// A line a UCI front end accepts from an engine (empty lines pass).
bool is_uci_output(const std::string& line);
