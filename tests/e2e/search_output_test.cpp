// What a front end reads from a running search, in both protocols: a search ends with the line
// of the move it plays, long iterations give signs of life, pondering is shown from the
// engine's side, the status counts every line of a depth, and an analysis says nothing more
// about a position that is gone.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/engine_process.h"
#include "e2e/uci_support.h"

namespace {

constexpr int REPLY_MS = 30000;  // only a hang reaches it
constexpr const char* MIDDLE_GAME =
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
constexpr const char* QUEEN_AHEAD = "rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// A thinking line of the xboard form: depth score time nodes pv.
struct Thinking {
    bool ok = false;
    int depth = 0, score = 0;
    long long time_cs = 0, nodes = 0;
    std::string pv;
};

Thinking read_thinking(const std::string& line) {
    Thinking t;
    int used = 0;
    if (std::sscanf(line.c_str(), "%d %d %lld %lld %n", &t.depth, &t.score, &t.time_cs, &t.nodes,
                    &used) != 4)
        return t;
    t.pv = line.substr(size_t(used));
    while (!t.pv.empty() && t.pv.back() == ' ') t.pv.pop_back();
    t.ok = !t.pv.empty();
    return t;
}

std::string first_word(const std::string& text) {
    std::istringstream in(text);
    std::string word;
    in >> word;
    return word;
}

// A move of the thinking output (Ng1f3, e4xd5, OO, b7b8=Q+) in the coordinates of a move line;
// castling stays OO or OOO.
std::string coordinates(std::string move) {
    if (move == "OO" || move == "OOO") return move;
    if (!move.empty() && move[0] >= 'A' && move[0] <= 'Z') move.erase(0, 1);
    std::string out;
    for (char c : move) {
        if (c == 'x' || c == '+' || c == '=') continue;
        if (c == '/') break;
        out += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return out;
}

std::string as_thinking_move(const std::string& coordinate_move) {
    if (coordinate_move == "e1g1" || coordinate_move == "e8g8") return "OO";
    if (coordinate_move == "e1c1" || coordinate_move == "e8c8") return "OOO";
    return coordinate_move;
}

// An engine in protocol mode without a book, past the feature line.
class XboardOutput : public testing::Test {
protected:
    RunDir dir;
    EngineProcess engine{dir.path()};

    void SetUp() override {
        dir.write_file("obook.txt", "# no book\n");
        engine.send("xboard");
        engine.send("protover 2");
        ASSERT_NE(engine.expect_line_starting("feature ", REPLY_MS), "") << engine.transcript();
    }

    // The next line; fails the test on a hang.
    std::string next_line() {
        std::string line;
        if (!engine.read_line(line, REPLY_MS)) {
            ADD_FAILURE() << "no reply\n" << engine.transcript();
            return "<none>";
        }
        return line;
    }

    // Reads thinking lines until one at least min_depth deep.
    void wait_for_depth(int min_depth) {
        for (std::string line; (line = next_line()) != "<none>";)
            if (read_thinking(line).ok && read_thinking(line).depth >= min_depth) return;
    }
};

}  // namespace

// The lines a search would still print once its position has changed belong to a position
// that is gone. The ping goes in the same write as the change: what follows its pong was
// printed after the engine had the change in hand, up to the next analysis's start.
TEST_F(XboardOutput, AnalysisSaysNothingOfAPositionThatIsGone) {
    for (int lines : {3, 1}) {
        SCOPED_TRACE("MultiPV " + std::to_string(lines));
        engine.send("option MultiPV=" + std::to_string(lines));
        engine.send("new");
        engine.send("post");
        engine.send("analyze");
        const char* changes[] = {"e2e4", "undo", "d2d4", "undo", "g1f3", "undo"};
        int ping = 0;
        for (const char* change : changes) {
            SCOPED_TRACE(change);
            wait_for_depth(6);
            // Into the iteration, past its first move.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            const std::string pong = "pong " + std::to_string(++ping);
            engine.send_raw("ping " + std::to_string(ping) + "\n" + change + "\n");
            std::string line;
            while ((line = next_line()) != pong && line != "<none>") {
            }
            std::string stale;
            while ((line = next_line()).rfind("move=", 0) != 0 && line != "<none>")
                if (read_thinking(line).ok) stale += line + "\n";
            EXPECT_EQ(stale, "");
        }
        engine.send("exit");
    }
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(REPLY_MS), 0);
}

// The ponder search has the opponent to move; a queen ahead, its lines still show the engine
// ahead.
TEST_F(XboardOutput, PonderLinesShowTheEnginesScore) {
    engine.send("new");
    engine.send("hard");
    engine.send("post");
    engine.send("force");
    engine.send(std::string("setboard ") + QUEEN_AHEAD);
    engine.send("st 1");
    engine.send("go");
    ASSERT_NE(engine.expect_line_starting("move ", REPLY_MS), "") << engine.transcript();
    ASSERT_NE(engine.expect_line_starting("move=", REPLY_MS), "") << engine.transcript();
    int shown = 0;
    while (shown < 8) {
        const Thinking t = read_thinking(next_line());
        if (!t.ok) continue;
        ++shown;
        EXPECT_GT(t.score, 500) << engine.transcript();
        if (t.depth >= 7) break;
    }
    EXPECT_GT(shown, 0);
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(REPLY_MS), 0);
}

// With three lines a depth searches 20 + 19 + 18 root moves from the start: the status counts
// them all, and moves on through lines 2 and 3.
TEST_F(XboardOutput, StatusCountsEveryLineOfTheDepth) {
    engine.send("option MultiPV=3");
    engine.send("new");
    engine.send("analyze");
    wait_for_depth(5);
    for (int i = 0; i < 5; ++i) {
        engine.send(".");
        const std::string status = engine.expect_line_starting("stat01: ", REPLY_MS);
        long long time_cs, nodes;
        int depth, left = -1, total = -1;
        std::sscanf(status.c_str(), "stat01: %lld %lld %d %d %d", &time_cs, &nodes, &depth, &left,
                    &total);
        EXPECT_EQ(total, 57) << status;
        EXPECT_GE(left, 1) << status;
        EXPECT_LE(left, total) << status;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    engine.send("exit");
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(REPLY_MS), 0);
}

// A long iteration shows its line again with the time and nodes brought up to date: the only
// line the xboard form has for a sign of life.
TEST_F(XboardOutput, LongSearchShowsSignsOfLife) {
    engine.send("new");
    engine.send("post");
    engine.send("force");
    engine.send(std::string("setboard ") + MIDDLE_GAME);
    engine.send("st 8");
    engine.send("go");
    Thinking last;
    bool repeated = false;
    while (!repeated) {
        const std::string line = next_line();
        if (line == "<none>" || line.rfind("move ", 0) == 0) break;
        const Thinking t = read_thinking(line);
        if (!t.ok) continue;
        repeated = last.ok && t.depth == last.depth && t.score == last.score && t.pv == last.pv &&
                   t.nodes > last.nodes;
        last = t;
    }
    EXPECT_TRUE(repeated) << engine.transcript();
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(REPLY_MS), 0);
}

// The depth's lines end with line 3; the move played is line 1's, and its line comes last.
TEST_F(XboardOutput, MoveSearchEndsWithTheLineOfItsMove) {
    engine.send("option MultiPV=3");
    engine.send("new");
    engine.send("post");
    engine.send("force");
    engine.send(std::string("setboard ") + MIDDLE_GAME);
    engine.send("sd 5");
    engine.send("go");
    Thinking last;
    std::string line;
    while ((line = next_line()).rfind("move ", 0) != 0 && line != "<none>")
        if (read_thinking(line).ok) last = read_thinking(line);
    ASSERT_TRUE(last.ok) << engine.transcript();
    EXPECT_EQ(coordinates(first_word(last.pv)), as_thinking_move(line.substr(5)))
        << engine.transcript();
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(REPLY_MS), 0);
}

// Between the lines of the iterations, a status line at least once a second.
TEST(UciOutput, LongSearchShowsSignsOfLife) {
    UciSession s;
    s.uci.send("setoption name MultiPV value 3");
    s.uci.send(std::string("position fen ") + MIDDLE_GAME);
    s.uci.send("go movetime 8000");
    std::string pulse;
    std::string line;
    while (pulse.empty() && s.uci.process().read_line(line, REPLY_MS) &&
           line.rfind("bestmove", 0) != 0) {
        if (line.rfind("info depth ", 0) == 0 && line.find(" pv") == std::string::npos &&
            line.find("currmove") == std::string::npos)
            pulse = line;
    }
    ASSERT_NE(pulse, "") << s.uci.transcript();
    for (const char* field : {"seldepth", "nodes", "nps", "time", "hashfull"})
        EXPECT_NE(word_after(pulse, field), "") << pulse;
    if (line.rfind("bestmove", 0) != 0) s.uci.search("stop");
    EXPECT_EQ(s.uci.sync(), std::vector<std::string>{"readyok"});
}

// Front ends and match runners take a move's score from the last info line before bestmove,
// whatever ended the search.
TEST(UciOutput, EverySearchEndsWithTheLineOfItsMove) {
    struct Case {
        const char* label;
        const char* setup;  // an option line, or nullptr
        std::string position;
        const char* go;
    };
    const std::string middle = std::string("position fen ") + MIDDLE_GAME;
    const Case cases[] = {
        {"depth", nullptr, "position startpos moves e2e4", "go depth 6"},
        {"nodes", nullptr, "position startpos moves d2d4", "go nodes 5000"},
        {"move time", nullptr, middle, "go movetime 300"},
        {"resumed, short clock", nullptr, middle, "go wtime 400 btime 400"},
        {"three lines", "setoption name MultiPV value 3", middle, "go depth 6"},
        {"three lines, move time", nullptr, middle, "go movetime 500"},
        {"mate in one", nullptr, "position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -", "go depth 5"},
        {"one legal move", nullptr, "position fen k7/8/1K6/8/8/8/8/7R b - -", "go depth 5"},
        {"a level's choice among three lines", "setoption name UCI_LimitStrength value true",
         middle, "go movetime 2000"},
    };
    UciSession s;
    s.uci.send("setoption name UCI_Elo value 1000");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.setup) s.uci.send(c.setup);
        s.uci.send(c.position);
        const std::vector<std::string> lines = s.uci.search(c.go);
        ASSERT_GE(lines.size(), 2u) << s.uci.transcript();
        const std::string& last = lines[lines.size() - 2];
        EXPECT_EQ(last.rfind("info depth ", 0), 0u) << last;
        EXPECT_NE(word_after(last, "score"), "") << last;
        EXPECT_EQ(last.find("bound"), std::string::npos) << last;
        EXPECT_EQ(word_after(last, "pv"), word_after(lines.back(), "bestmove")) << last;
    }
}
