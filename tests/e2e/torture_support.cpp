// The health check and run folders of the torture tests.
#include "e2e/torture_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace {

// Lines the engine writes before the pong of a fresh ping; false when the pong never comes.
bool lines_until_pong(EngineProcess& engine, std::vector<std::string>& lines, int timeout_ms) {
    // The counter is shared by all engines of the process and no number is used twice, so a late
    // pong from a ping that timed out cannot answer a newer one.
    static int next_ping = 7000;
    const int n = next_ping++;
    if (!engine.send("ping " + std::to_string(n))) return false;
    const std::string pong = "pong " + std::to_string(n);
    std::string line;
    // The timeout applies to each line, not to the whole wait, so an engine that keeps printing
    // can hold this loop longer than timeout_ms.
    while (engine.read_line(line, timeout_ms)) {
        // FEN errors end without a line break, so the pong can finish their line.
        if (line.size() >= pong.size() &&
            line.compare(line.size() - pong.size(), pong.size(), pong) == 0) {
            // Text in front of the pong is kept as a line of its own: "Error xpong 7003" gives
            // "Error x", which fresh_perft_3 needs to notice a refusal. A pong alone on its line
            // adds an empty string.
            lines.push_back(line.substr(0, line.size() - pong.size()));
            return true;
        }
        lines.push_back(line);
    }
    return false;
}

std::vector<std::string> words_of(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

}  // namespace

// root_ must stay declared before run_ in the class, because members are initialized in that order
// and run_ is built from root_.path().
TortureDir::TortureDir() : root_(false), run_(root_.path() + "/run") {
    std::filesystem::create_directories(run_);
    std::filesystem::create_directories(root_.path() + "/tests");
    // The settings have to be on disk before an engine starts in this folder, so the constructor
    // writes them and tests start the engine afterwards.
    write("run/settings.ini", "hashsize=1\nehashsize=1\n");
    // copy_file throws when the source is missing or the target exists, so a broken setup stops
    // the test here.
    std::filesystem::copy_file(std::filesystem::path(TAVIK_SOURCE_DIR) / "run" / "obook.txt",
                               run_ + "/obook.txt");
}

void TortureDir::write(const std::string& relative, const std::string& text) const {
    const std::filesystem::path file = path(relative);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

// The lines read on the way are dropped. A caller that waits for a move must read it before it
// pings.
bool engine_answers_ping(EngineProcess& engine, int timeout_ms) {
    std::vector<std::string> lines;
    return lines_until_pong(engine, lines, timeout_ms);
}

// The ping behind "d" marks the end of the display, whose length is not known here.
std::string held_position(EngineProcess& engine) {
    std::vector<std::string> lines;
    if (!engine.send("d") || !lines_until_pong(engine, lines, REPLY_MS)) return "";
    // The display's position string is the line whose first word has the seven rank separators.
    for (const std::string& line : lines) {
        const std::vector<std::string> w = words_of(line);
        // The size is checked first because a blank line has no w[0]. Move counters after the
        // fourth field are left out of the result.
        if (w.size() >= 4 && std::count(w[0].begin(), w[0].end(), '/') == 7)
            return w[0] + " " + w[1] + " " + w[2] + " " + w[3];
    }
    return "";
}

long engine_perft_3(EngineProcess& engine) {
    std::vector<std::string> lines;
    if (!engine.send("perft 3") || !lines_until_pong(engine, lines, REPLY_MS)) return -1;
    // The reply is "count milliseconds".
    for (const std::string& line : lines) {
        std::istringstream in(line);
        long count = 0, ms = 0;
        std::string rest;
        // Exactly two numbers must fill the line: "8902 3" gives 8902, while "8902 3 x" and "8902"
        // are skipped. Other output around the reply is thus not taken for a count.
        if (in >> count >> ms && !(in >> rest)) return count;
    }
    return -1;
}

long fresh_perft_3(const std::string& fen) {
    // One reference engine serves a whole test: it only ever gets good positions to count, and
    // starting an engine per position would cost more than the torture itself.
    static std::unique_ptr<TortureDir> dir;
    // Declared after dir, so that at exit the engine is destroyed before the folder it runs in.
    static std::unique_ptr<EngineProcess> reference;
    // A reference engine that died or fell silent is replaced once; after a second failure the
    // result is -1. A refusal returns at once and keeps the engine, since it is a proper answer.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!reference) {
            dir = std::make_unique<TortureDir>();
            reference = std::make_unique<EngineProcess>(dir->run());
            reference->send("xboard");
        }
        std::vector<std::string> lines;
        if (reference->send("setboard " + fen) && lines_until_pong(*reference, lines, REPLY_MS)) {
            for (const std::string& line : lines)
                if (line.find("rror") != std::string::npos) return REFUSED;
            const long count = engine_perft_3(*reference);
            if (count >= 0) return count;
        }
        reference.reset();
    }
    return -1;
}

void expect_position_sound(EngineProcess& engine) {
    const std::string fen = held_position(engine);
    if (fen.empty()) {
        ADD_FAILURE() << "no position in the board display:\n" << transcript_tail(engine);
        return;
    }
    SCOPED_TRACE("held position " + fen);
    const long expected = fresh_perft_3(fen);
    if (expected == REFUSED) {
        ADD_FAILURE() << "the engine holds a position that setboard refuses:\n"
                      << transcript_tail(engine);
        return;
    }
    // Both engines count from the same four FEN fields, so a difference points to state that the
    // display does not show, left behind by the earlier input.
    EXPECT_EQ(engine_perft_3(engine), expected) << transcript_tail(engine);
}

void expect_engine_healthy(EngineProcess& engine) {
    // Whatever the input left running (a search, a ponder, an analysis) ends at the next line.
    engine.send("force");
    engine.send("easy");
    // A failed ASSERT leaves only this function, so the calling test goes on with whatever
    // follows.
    ASSERT_TRUE(engine_answers_ping(engine)) << "no pong; last output:\n"
                                             << transcript_tail(engine);
    // This has to come before the setboard below, which replaces the position under test.
    expect_position_sound(engine);
    // And it still sets up and counts a known position.
    engine.send("setboard " + std::string(KIWIPETE));
    EXPECT_EQ(engine_perft_3(engine), KIWIPETE_PERFT_3) << transcript_tail(engine);
    // Catches an engine that prints the count and then hangs or dies.
    EXPECT_TRUE(engine_answers_ping(engine)) << transcript_tail(engine);
}

std::string transcript_tail(const EngineProcess& engine, size_t lines) {
    const std::string& t = engine.transcript();
    size_t start = t.size(), seen = 0;
    // Walks back to the newline in front of the wanted lines. With lines = 2, "a\nb\nc\n" stops at
    // the third newline from the end and gives "\nb\nc\n". A shorter transcript is returned whole.
    while (start > 0 && seen <= lines)
        if (t[--start] == '\n') ++seen;
    return t.substr(start);
}

const std::vector<std::string>& absurd_arguments() {
    static const std::vector<std::string> arguments = {
        "",
        " ",
        " 0",
        " 1",
        " -1",
        " 2147483647",
        " -2147483648",
        " 99999999999999999999",
        " -99999999999999999999",
        " abc",
        " 1 2 3 4 5 6 7 8 9",
        " \t\t",
        " 0x10",
        " 1e9",
        " %s%n%s%n",
        " 1:30",
        " 40 5 0",
        " 40 0:30 0",
        " -5 -5 -5",
        " " + std::string(300, '9'),
        " " + std::string(300, 'x'),
        " " + std::string(1000, ' ') + "1",
    };
    return arguments;
}

// A rejected line is replaced by a new draw, so pick() must be able to produce other lines or this
// never returns.
std::string RandomInput::next() {
    for (;;) {
        std::string line = pick();
        if (!ends_the_engine(line)) return line;
    }
}

std::string RandomInput::random_bytes(int length) {
    std::string s;
    for (int i = 0; i < length; ++i) {
        // A line break becomes a space because it would split the string into two commands.
        int c = below(20) == 0 ? 0 : 1 + below(255);
        s += c == '\n' ? ' ' : char(c);
    }
    return s;
}

bool RandomInput::ends_the_engine(const std::string& line) const {
    // Without a NUL, find gives npos and substr keeps the whole line.
    const std::string text = line.substr(0, line.find('\0'));
    const char* blanks = " \t\r\v\f";
    const size_t begin = text.find_first_not_of(blanks);
    if (begin == std::string::npos) return false;
    // When no blank follows, the count is npos minus begin, which substr cuts to the end of the
    // text. " \tq 1" gives "q"; "quitx" and "Q" match no ending word in lower case.
    const std::string word = text.substr(begin, text.find_first_of(blanks, begin) - begin);
    for (const std::string& ending : ending_words_)
        if (word == ending) return true;
    return false;
}
