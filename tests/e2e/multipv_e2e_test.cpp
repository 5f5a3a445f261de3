// Several lines over pipes, in both protocols: k lines per depth numbered and sorted, distinct
// first moves, the move played is line 1's, fewer lines than k when fewer moves exist, and bad
// values refused with a line while the count stays.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/engine_process.h"
#include "e2e/uci_support.h"

namespace {

constexpr int TIMEOUT_MS = 20000;
constexpr const char* MIDDLE_GAME =
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -";
constexpr const char* TWO_MOVES = "k7/8/2K5/8/8/8/8/7R b - -";  // a8a7 and a8b8
constexpr int MATE_SCALE = 100000;

// One printed line: its number, score and first move.
struct Shown {
    int line;
    int score;
    std::string move;
};

// The lines of one depth, in the order printed.
using ByDepth = std::map<int, std::vector<Shown>>;

// The full UCI info lines (bound lines left out), by depth. The search's last line, which
// repeats the line of the move played, is left out too.
ByDepth uci_lines(const std::vector<std::string>& lines) {
    ByDepth by;
    size_t end = lines.size();
    if (end >= 2 && lines.back().rfind("bestmove", 0) == 0) end -= 2;
    for (size_t i = 0; i < end; ++i) {
        const std::string& l = lines[i];
        if (l.rfind("info depth", 0) != 0 || l.find(" pv ") == std::string::npos) continue;
        if (l.find("bound") != std::string::npos) continue;
        Shown s{std::stoi(word_after(l, "multipv")), 0, word_after(l, "pv")};
        if (l.find("score mate") != std::string::npos) {
            int n = std::stoi(word_after(l, "mate"));
            s.score = n > 0 ? MATE_SCALE - n : -MATE_SCALE - n;
        } else {
            s.score = std::stoi(word_after(l, "cp"));
        }
        by[std::stoi(word_after(l, "depth"))].push_back(s);
    }
    return by;
}

// Each depth holds lines 1..count in order, sorted by score, with distinct first moves.
void expect_lines_of_each_depth(const ByDepth& by, int count) {
    ASSERT_FALSE(by.empty());
    for (const auto& [depth, shown] : by) {
        SCOPED_TRACE("depth " + std::to_string(depth));
        ASSERT_EQ(int(shown.size()), count);
        std::set<std::string> moves;
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(shown[i].line, i + 1);
            if (i > 0) {
                EXPECT_LE(shown[i].score, shown[i - 1].score);
            }
            moves.insert(shown[i].move);
        }
        EXPECT_EQ(int(moves.size()), count);
    }
}

}  // namespace

TEST(MultiPvUci, ThreeLinesPerDepthAndBestmoveIsLineOne) {
    UciSession s;
    s.uci.send("setoption name MultiPV value 3");
    s.uci.send(std::string("position fen ") + MIDDLE_GAME);
    std::vector<std::string> lines = s.uci.search("go depth 7");
    ByDepth by = uci_lines(lines);
    expect_lines_of_each_depth(by, 3);
    ASSERT_FALSE(by.empty()) << s.uci.transcript();
    EXPECT_EQ(by.rbegin()->first, 7);
    EXPECT_EQ(word_after(lines.back(), "bestmove"), by.rbegin()->second[0].move)
        << s.uci.transcript();
}

TEST(MultiPvUci, FewerMovesThanLinesGiveThatManyLines) {
    UciSession s;
    s.uci.send("setoption name MultiPV value 3");
    s.uci.send(std::string("position fen ") + TWO_MOVES);
    expect_lines_of_each_depth(uci_lines(s.uci.search("go depth 5")), 2);
}

TEST(MultiPvUci, BadValuesAreNamedAndKeepTheCount) {
    UciSession s;
    s.uci.send("setoption name MultiPV value 2");
    const char* bad[] = {"0", "17", "999", "-1", "two", "2x", ""};
    for (const char* value : bad) {
        SCOPED_TRACE(value);
        s.uci.send(std::string("setoption name MultiPV value ") + value);
        const std::vector<std::string> expected = {
            std::string("info string bad value for MultiPV: ") + value, "readyok"};
        EXPECT_EQ(s.uci.sync(), expected);
    }
    s.uci.send("position startpos");
    expect_lines_of_each_depth(uci_lines(s.uci.search("go depth 5")), 2);
}

TEST(MultiPvUci, OneLineIsTheDefault) {
    UciSession s;
    s.uci.send("position startpos");
    expect_lines_of_each_depth(uci_lines(s.uci.search("go depth 5")), 1);
}

namespace {

// The next line that is not blank.
std::string next_reply(EngineProcess& engine) {
    std::string line;
    while (engine.read_line(line, TIMEOUT_MS))
        if (!line.empty()) return line;
    return "<no reply>";
}

// The thinking lines of an analysis up to the first line of last_depth, by depth.
ByDepth xboard_lines(EngineProcess& engine, int last_depth) {
    ByDepth by;
    std::string line;
    while (engine.read_line(line, TIMEOUT_MS)) {
        int depth, score, time_cs;
        long long nodes;
        char move[16];
        if (std::sscanf(line.c_str(), "%d %d %d %lld %15s", &depth, &score, &time_cs, &nodes,
                        move) != 5)
            continue;
        if (std::string(move) == "+++" || std::string(move) == "---") continue;
        if (depth == last_depth) break;
        std::vector<Shown>& shown = by[depth];
        shown.push_back({int(shown.size()) + 1, score, move});
    }
    return by;
}

}  // namespace

TEST(MultiPvXboard, OptionGivesThreeLinesPerDepthInAnalysis) {
    RunDir dir;
    EngineProcess engine(dir.path());
    engine.send("xboard");
    engine.send("protover 2");
    engine.expect_line_starting("feature ", TIMEOUT_MS);
    engine.send("option MultiPV=3");
    const char* bad[] = {"option MultiPV=0",   "option MultiPV=999", "option MultiPV=three",
                         "option Contempt=10", "option MultiPV",     "option"};
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        engine.send(line);
        EXPECT_EQ(next_reply(engine).rfind("Error (", 0), 0u);
    }
    engine.send("new");
    engine.send("setboard " + std::string(MIDDLE_GAME));
    engine.send("analyze");
    ByDepth by = xboard_lines(engine, 7);
    engine.send("exit");
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(TIMEOUT_MS), 0);
    expect_lines_of_each_depth(by, 3);
    EXPECT_EQ(by.rbegin()->first, 6) << engine.transcript();
}
