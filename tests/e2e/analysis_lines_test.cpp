// The lines an analysis shows as it starts and as it stops, over pipes in both protocols: a
// position the table already knows shows its lines at once (after a move, a take-back, a new
// position), with one line and with three, and a stopped search shows each line once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "e2e/engine_process.h"
#include "e2e/uci_support.h"

namespace {

using Clock = std::chrono::steady_clock;

// Deep enough that resuming from the table costs millions of nodes before a first line of the
// search's own; the warm-up takes seconds, many more on a sanitizer build.
constexpr int WARM_DEPTH_ONE_LINE = 12;
constexpr int WARM_DEPTH_THREE_LINES = 11;
constexpr int WARM_MS = 240000;
// The shallow passes and the table's line come within a few hundred thousand nodes, at once;
// the search's own first line at the resumed depth takes millions and seconds.
constexpr long long QUICK_LINE_NODES = 1000000;
constexpr int QUICK_LINE_MS = 5000;
constexpr int REPLY_MS = 30000;
// Deeper than the quick shallow passes get: the table's line or the deep search's.
constexpr int DEEP_LINE_DEPTH = 9;

constexpr const char* GAME_MOVES[] = {"e2e4", "e7e5", "g1f3", "b8c6"};
constexpr const char* AFTER_GAME =
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
constexpr const char* AFTER_BISHOP =
    "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3";
constexpr const char* OTHER_GAME =
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";

// The piece on a square ("e2") of a FEN's placement: its letter, or 0 when empty.
char piece_on(const std::string& fen, const std::string& square) {
    const int file = square[0] - 'a';
    const int rank = square[1] - '1';
    int row = 7, col = 0;
    for (char c : fen) {
        if (c == ' ') break;
        if (c == '/') {
            --row;
            col = 0;
        } else if (c >= '1' && c <= '8') {
            col += c - '0';
        } else {
            if (row == rank && col == file) return c;
            ++col;
        }
    }
    return 0;
}

// A line of the position: its first move starts from a square of the side to move. Castling
// (OO, OOO in the xboard form) is the side's own by its text.
bool starts_with_own_piece(const std::string& fen, const std::string& first_move) {
    if (first_move.rfind("OO", 0) == 0) return true;
    std::string move = first_move;
    if (!move.empty() && std::string("NBRQK").find(move[0]) != std::string::npos) move.erase(0, 1);
    if (move.size() < 2) return false;
    const char piece = piece_on(fen, move.substr(0, 2));
    const bool white_to_move = fen.find(" w ") != std::string::npos;
    return piece != 0 && (piece >= 'A' && piece <= 'Z') == white_to_move;
}

int remaining_ms(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return int(std::max<long long>(left.count(), 0));
}

std::string multipv_name(const testing::TestParamInfo<int>& info) {
    return "MultiPv" + std::to_string(info.param);
}

// A line as a front end lists it: its first move and the node count it came with.
struct FirstShown {
    std::string move;
    long long nodes;
};

// The first lines of an analysis as xboard lists them, and the depths that decide whether the
// list starts afresh: a line less deep than the one before it clears what the list held.
struct AnalysisStart {
    std::vector<FirstShown> lines;
    int depth_before = 0;  // of the last line of the analysis before
    int first_depth = 0;
};

class XboardAnalysisStart : public testing::TestWithParam<int> {
protected:
    RunDir dir;
    EngineProcess engine{dir.path()};
    int last_depth = 0;  // of the latest thinking line read

    void SetUp() override {
        dir.write_file("obook.txt", "# no book\n");
        engine.send("xboard");
        engine.send("protover 2");
        ASSERT_NE(engine.expect_line_starting("feature ", REPLY_MS), "") << engine.transcript();
        engine.send("option MultiPV=" + std::to_string(GetParam()));
    }

    // A thinking line's depth, nodes and first move; false for other lines and the fail marks.
    static bool read_thinking(const std::string& line, int& depth, FirstShown& shown) {
        int score;
        long long time_cs;
        char move[32];
        if (std::sscanf(line.c_str(), "%d %d %lld %lld %31s", &depth, &score, &time_cs,
                        &shown.nodes, move) != 5)
            return false;
        shown.move = move;
        return shown.move != "+++" && shown.move != "---";
    }

    void warm_up(int depth) {
        std::string line;
        while (engine.read_line(line, WARM_MS)) {
            int d;
            FirstShown shown;
            if (!read_thinking(line, d, shown)) continue;
            last_depth = d;
            if (d >= depth) return;
        }
        FAIL() << "no line of depth " << depth << "\n" << engine.transcript();
    }

    // After a change, the first lines of the new analysis (past its "move=" line) up to one
    // line per first move wanted, or what came within the bound.
    AnalysisStart first_lines(const std::string& change, size_t wanted) {
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(QUICK_LINE_MS);
        engine.send(change);
        AnalysisStart start;
        std::string line;
        bool started = false;
        while (start.lines.size() < wanted && engine.read_line(line, remaining_ms(deadline))) {
            if (line.rfind("move=", 0) == 0) {
                started = true;
                start.depth_before = last_depth;
            }
            int depth;
            FirstShown shown;
            if (!read_thinking(line, depth, shown)) continue;
            last_depth = depth;
            if (!started) continue;
            if (start.first_depth == 0) start.first_depth = depth;
            bool seen = false;
            for (const FirstShown& l : start.lines) seen = seen || l.move == shown.move;
            if (!seen) start.lines.push_back(shown);
        }
        return start;
    }

    // Reads on to a deep line, so that the next change comes when the list holds one.
    void read_to_deep_line() {
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(QUICK_LINE_MS);
        std::string line;
        while (last_depth < DEEP_LINE_DEPTH && engine.read_line(line, remaining_ms(deadline))) {
            int depth;
            FirstShown shown;
            if (read_thinking(line, depth, shown)) last_depth = depth;
        }
    }
};

}  // namespace

// e4 e5 Nf3 Nc6 analysed deep, then Bb5, the take-back and another game: each time the lines of
// the new position come at once, and the first is less deep than the old position's last, so
// that xboard lists no line of a position that is gone.
TEST_P(XboardAnalysisStart, LinesOfTheNewPositionShowAtOnce) {
    const size_t lines_wanted = size_t(GetParam());
    engine.send("new");
    engine.send("force");
    for (const char* move : GAME_MOVES) engine.send(move);
    engine.send("post");
    engine.send("analyze");
    warm_up(lines_wanted == 1 ? WARM_DEPTH_ONE_LINE : WARM_DEPTH_THREE_LINES);
    struct Change {
        std::string line;
        const char* fen;  // of the position after it
    };
    const Change changes[] = {
        {"f1b5", AFTER_BISHOP},
        {"undo", AFTER_GAME},
        {std::string("setboard ") + OTHER_GAME, OTHER_GAME},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.line);
        const AnalysisStart start = first_lines(c.line, lines_wanted);
        EXPECT_EQ(start.lines.size(), lines_wanted) << engine.transcript();
        EXPECT_LT(start.first_depth, start.depth_before) << engine.transcript();
        for (const FirstShown& l : start.lines) {
            SCOPED_TRACE(l.move);
            EXPECT_LT(l.nodes, QUICK_LINE_NODES) << engine.transcript();
            EXPECT_TRUE(starts_with_own_piece(c.fen, l.move)) << engine.transcript();
        }
        read_to_deep_line();
    }
    engine.send("exit");
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(REPLY_MS), 0);
}

INSTANTIATE_TEST_SUITE_P(Lines, XboardAnalysisStart, testing::Values(1, 3), multipv_name);

namespace {

class UciAnalysisStart : public testing::TestWithParam<int> {
protected:
    UciSession s;

    // The lines of a go infinite up to the first of each multipv number wanted, or what came
    // within the bound; the search goes on.
    std::vector<FirstShown> first_lines(const std::string& position, size_t wanted) {
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(QUICK_LINE_MS);
        s.uci.send(position);
        s.uci.send("go infinite");
        std::vector<FirstShown> lines(wanted);
        size_t seen = 0;
        std::string line;
        while (seen < wanted && s.uci.process().read_line(line, remaining_ms(deadline))) {
            const std::string pv = word_after(line, "pv");
            const std::string multipv = word_after(line, "multipv");
            if (line.rfind("info depth ", 0) != 0 || pv.empty() || multipv.empty()) continue;
            const size_t n = size_t(std::stoi(multipv));
            if (n < 1 || n > wanted || !lines[n - 1].move.empty()) continue;
            lines[n - 1] = {pv, std::stoll(word_after(line, "nodes"))};
            ++seen;
        }
        return lines;
    }

    // Stops the search; its bestmove.
    std::string stop() {
        const std::vector<std::string> lines = s.uci.search("stop", REPLY_MS);
        return lines.empty() ? "<none>" : word_after(lines.back(), "bestmove");
    }
};

}  // namespace

// The same game as a front end sends it, back and forth.
TEST_P(UciAnalysisStart, LinesOfTheNewPositionShowAtOnce) {
    const size_t lines_wanted = size_t(GetParam());
    const std::string game = "position startpos moves e2e4 e7e5 g1f3 b8c6";
    s.uci.send("setoption name MultiPV value " + std::to_string(GetParam()));
    s.uci.send(game);
    s.uci.send("go infinite");
    const int warm_depth = lines_wanted == 1 ? WARM_DEPTH_ONE_LINE : WARM_DEPTH_THREE_LINES;
    std::string line;
    while (s.uci.process().read_line(line, WARM_MS))
        if (line.find(" pv ") != std::string::npos &&
            std::stoi(word_after(line, "depth")) >= warm_depth)
            break;
    stop();
    struct Visit {
        std::string position;
        const char* fen;
    };
    const Visit visits[] = {
        {game + " f1b5", AFTER_BISHOP},
        {game, AFTER_GAME},
        {game + " f1b5", AFTER_BISHOP},
        {game, AFTER_GAME},
    };
    for (const Visit& v : visits) {
        SCOPED_TRACE(v.position);
        const std::vector<FirstShown> lines = first_lines(v.position, lines_wanted);
        for (size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE("multipv " + std::to_string(i + 1));
            ASSERT_FALSE(lines[i].move.empty()) << s.uci.transcript();
            EXPECT_LT(lines[i].nodes, QUICK_LINE_NODES) << s.uci.transcript();
            EXPECT_TRUE(starts_with_own_piece(v.fen, lines[i].move)) << s.uci.transcript();
        }
        stop();
    }
    EXPECT_EQ(s.uci.sync(), std::vector<std::string>{"readyok"});
}

INSTANTIATE_TEST_SUITE_P(Lines, UciAnalysisStart, testing::Values(1, 3), multipv_name);

// Stopped once its line 1 has moved on in an iteration, the search shows that line as it
// stops, with its totals, and not again as its last line.
TEST(UciOutput, StoppedAnalysisShowsEachLineOnce) {
    UciSession s;
    s.uci.send("setoption name MultiPV value 3");
    for (const char* position : {"position startpos",
                                 "position fen r1bqkb1r/pppp1ppp/2n2n2/4p3/"
                                 "2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4"}) {
        SCOPED_TRACE(position);
        s.uci.send("ucinewgame");
        s.uci.send(position);
        s.uci.send("go infinite");
        // Past line 1's first root move in an iteration: its line has changed.
        std::string line;
        while (s.uci.process().read_line(line, REPLY_MS))
            if (line.find(" currmovenumber ") != std::string::npos &&
                std::stoi(word_after(line, "currmovenumber")) >= 2)
                break;
        const std::vector<std::string> lines = s.uci.search("stop", REPLY_MS);
        ASSERT_GE(lines.size(), 2u) << s.uci.transcript();
        // Time and speed aside, two lines with the same depth, score, nodes and pv are one.
        std::set<std::string> shown;
        for (const std::string& l : lines) {
            if (l.find(" pv ") == std::string::npos) continue;
            const std::string key =
                word_after(l, "depth") + " " + word_after(l, "multipv") + " " +
                l.substr(l.find(" score "), l.find(" nps ") - l.find(" score ")) +
                l.substr(l.find(" pv "));
            EXPECT_TRUE(shown.insert(key).second) << l << "\n" << s.uci.transcript();
        }
        EXPECT_EQ(word_after(lines[lines.size() - 2], "pv"), word_after(lines.back(), "bestmove"));
    }
}
