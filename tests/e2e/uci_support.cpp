// The UCI front end of the end-to-end tests.
#include "e2e/uci_support.h"

#include <sstream>

// Nothing is thrown when uciok fails to arrive: handshake() is then empty, which a test can check.
UciEngine::UciEngine(const std::string& dir) : engine_(dir) {
    engine_.send("uci");
    handshake_ = read_until("uciok");
}

// The timeout applies to each line, so a talkative engine can take longer in total.
std::vector<std::string> UciEngine::read_until(const std::string& prefix, int timeout_ms) {
    std::vector<std::string> lines;
    std::string line;
    while (engine_.read_line(line, timeout_ms)) {
        lines.push_back(line);
        if (line.compare(0, prefix.size(), prefix) == 0) return lines;
    }
    // Drops a partial reply, so a non-empty result always ends with the awaited line.
    lines.clear();
    return lines;
}

std::vector<std::string> UciEngine::search(const std::string& go_line, int timeout_ms) {
    engine_.send(go_line);
    return read_until("bestmove", timeout_ms);
}

// Collects whatever earlier commands printed, such as complaints about bad input.
std::vector<std::string> UciEngine::sync(int timeout_ms) {
    engine_.send("isready");
    return read_until("readyok", timeout_ms);
}

// Compares whole words: "depth" in "info seldepth 7 depth 3" gives "3". A key that ends the line
// gives "".
std::string word_after(const std::string& line, const std::string& key) {
    std::istringstream in(line);
    std::string word;
    while (in >> word)
        if (word == key) return in >> word ? word : "";
    return "";
}

std::vector<std::string> lines_starting(const std::vector<std::string>& lines,
                                        const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l.compare(0, prefix.size(), prefix) == 0) out.push_back(l);
    return out;
}

bool is_uci_output(const std::string& line) {
    if (line.empty()) return true;
    // The trailing blanks demand a full word, so "information" fails; uciok and readyok may end
    // the line.
    for (const char* word : {"id ", "option ", "uciok", "readyok", "info ", "bestmove "})
        if (line.rfind(word, 0) == 0) return true;
    return false;
}
