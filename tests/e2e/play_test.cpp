// The engine playing over pipes, as a front end sees it: its moves, its limits, the game
// results it announces, pondering, analysis and hints.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "e2e/engine_process.h"
#include "search/search.h"

namespace {

constexpr int ANSWER_MS = 15000;  // far above any budget used here; only a hang reaches it
// What a loaded machine and the sanitizers can add to a reply on top of the engine's own time;
// a broken rule costs far more (a search for an hour, a clock not read, a line not read). The
// tests with such a bound also run alone (label clock).
constexpr int LATE_MS = 2000;

using Clock = std::chrono::steady_clock;

int64_t ms_since(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Without a book every answer is searched.
struct BooklessDir : RunDir {
    BooklessDir() { write_file("obook.txt", "# no book\n"); }
};

// A fresh engine without a book, told it talks to a front end.
struct BooklessEngine {
    BooklessDir dir;
    EngineProcess engine{dir.path()};
    BooklessEngine() {
        engine.send("xboard");
        engine.send("protover 2");
    }
};

// An engine in protocol mode, past the feature line.
class Play : public testing::Test {
protected:
    BooklessDir dir;
    EngineProcess engine{dir.path()};

    void SetUp() override {
        engine.send("xboard");
        engine.send("protover 2");
        ASSERT_NE(engine.expect_line_starting("feature ", ANSWER_MS), "") << engine.transcript();
    }

    std::string expect(const std::string& prefix, int timeout_ms = ANSWER_MS) {
        std::string line = engine.expect_line_starting(prefix, timeout_ms);
        EXPECT_NE(line, "") << "waiting for \"" << prefix << "\"\n" << engine.transcript();
        return line;
    }

    // The engine answers 1 e4 as Black and ponders on White's reply.
    void start_pondering() {
        engine.send("st 1");
        engine.send("new");
        engine.send("hard");
        engine.send("e2e4");
        expect("move ");
        expect("move=");
    }

    // Sends ping n and returns every line up to the pong: what the engine said meanwhile.
    std::string lines_until_pong(int n) {
        std::string said;
        if (!::lines_until_pong(engine, n, ANSWER_MS, said))
            ADD_FAILURE() << "no pong " << n << "\n" << engine.transcript();
        return said;
    }
};

bool is_coordinate_move(const std::string& text) {
    auto square = [&](size_t i) {
        return text[i] >= 'a' && text[i] <= 'h' && text[i + 1] >= '1' && text[i + 1] <= '8';
    };
    return (text.size() == 4 || text.size() == 5) && square(0) && square(2);
}

struct Allotment {
    int budget_ms = -1;
    int reserve_ms = -1;
};

Allotment read_allotment(const std::string& line) {
    Allotment a;
    int move_number, depth;
    std::sscanf(line.c_str(), "move=%d maxtime=%d reserve=%d idepth=%d", &move_number, &a.budget_ms,
                &a.reserve_ms, &depth);
    return a;
}

TEST_F(Play, AnswersAMoveAfterNewWithinItsBudget) {
    engine.send("new");
    lines_until_pong(1);
    auto sent = Clock::now();
    engine.send("e2e4");
    Allotment a = read_allotment(expect("move="));
    std::string move = expect("move ");
    int64_t took = ms_since(sent);
    EXPECT_TRUE(is_coordinate_move(move.substr(5))) << move;
    ASSERT_GT(a.budget_ms, 0) << engine.transcript();
    // The clock is polled every 2048 nodes, so the answer follows the budget closely.
    EXPECT_LT(took, a.budget_ms + a.reserve_ms + LATE_MS) << engine.transcript();
}

TEST_F(Play, GoAtTheStartPlaysWhite) {
    engine.send("new");
    engine.send("go");
    std::string move = expect("move ");
    EXPECT_TRUE(is_coordinate_move(move.substr(5))) << move;
    // Playing White now, it waits for Black's reply.
    EXPECT_EQ(lines_until_pong(1).find("move "), std::string::npos) << engine.transcript();
}

TEST(PlayLimits, FixedTimeAndFixedDepth) {
    const struct {
        const char* label;
        const char* command;
        const char* too_deep;  // no thinking line may start with this depth
        const char* reached;   // a thinking line must start with this depth
    } cases[] = {
        {"st 1", "st 1", nullptr, nullptr},
        {"sd 4: no depth-5 line", "sd 4", " 5 ", " 4 "},
        {"sd 2: searched to depth 2", "sd 2", " 3 ", " 2 "},
        {"sd 1: searched to depth 1", "sd 1", " 2 ", " 1 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        BooklessEngine fresh;
        EngineProcess& engine = fresh.engine;
        // A front end sets the limits after new, which ends an sd limit.
        engine.send("new");
        engine.send(c.command);
        engine.send("ping 1");
        ASSERT_NE(engine.expect_line_starting("pong 1", ANSWER_MS), "") << engine.transcript();
        auto sent = Clock::now();
        engine.send("e2e4");
        std::string line;
        bool moved = false, reached = false;
        while (engine.read_line(line, ANSWER_MS)) {
            if (line.rfind("move ", 0) == 0) {
                moved = true;
                break;
            }
            if (c.too_deep) {
                EXPECT_NE(line.rfind(c.too_deep, 0), 0u) << engine.transcript();
            }
            if (c.reached && line.rfind(c.reached, 0) == 0) reached = true;
        }
        ASSERT_TRUE(moved) << engine.transcript();
        if (c.reached) {
            EXPECT_TRUE(reached) << engine.transcript();
        }
        EXPECT_TRUE(is_coordinate_move(line.substr(5))) << line;
        if (!c.too_deep) {
            EXPECT_LT(ms_since(sent), 1000 + LATE_MS) << engine.transcript();
        }
    }
}

// The allotment the engine announces for its move after the time commands of a front end.
TEST(PlayTime, TimeCommandsSetTheAllotment) {
    const struct {
        const char* label;
        std::vector<std::string> lines;
        const char* allotment;
    } cases[] = {
        {"st 5: five seconds less the margin",
         {"new", "st 5", "e2e4"},
         "move=1 maxtime=4750 reserve=0 "},
        {"sd leaves st's time alone",
         {"new", "st 2", "sd 20", "e2e4"},
         "move=1 maxtime=1900 reserve=0 "},
        {"sd leaves the clocks alone",
         {"new", "level 40 1 0", "time 6000", "otim 6000", "sd 20", "e2e4"},
         "move=1 maxtime=1495 reserve=3322 "},
        {"level after st: the clocks again",
         {"new", "st 5", "level 40 1 0", "time 6000", "otim 6000", "e2e4"},
         "move=1 maxtime=1495 reserve=3322 "},
        {"level 0 2 12: the increment is 12 s",
         {"new", "level 0 2 12", "time 12000", "otim 12000", "e2e4"},
         "move=1 maxtime=16792 reserve=23322 "},
        {"behind on the clock: three quarters of the share, not 5 ms",
         {"new", "force", "level 40 1 0",
          "setboard r1bqkb1r/pp2pppp/2np1n2/8/3NP3/2N5/PPP2PPP/R1BQKB1R w KQkq - 0 6", "time 6000",
          "otim 6447", "go"},
         "move=1 maxtime=1122 reserve=2493 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        BooklessEngine fresh;
        EngineProcess& engine = fresh.engine;
        for (const std::string& line : c.lines) engine.send(line);
        std::string said = engine.expect_line_starting("move=", ANSWER_MS);
        EXPECT_EQ(said.rfind(c.allotment, 0), 0u) << said;
        engine.send("?");
        EXPECT_NE(engine.expect_line_starting("move ", ANSWER_MS), "") << engine.transcript();
    }
}

TEST_F(Play, QuestionMarkMovesAtOnceAndKeepsTheSide) {
    engine.send("st 3600");  // searches that would run for an hour
    engine.send("new");
    engine.send("e2e4");
    // Twice: the engine still plays Black after the first move now.
    const char* replies[] = {"d2d4", nullptr};
    for (const char* reply : replies) {
        expect("move=");
        expect(" 4 ");
        auto sent = Clock::now();
        engine.send("?");
        std::string move = expect("move ");
        EXPECT_LT(ms_since(sent), LATE_MS);
        EXPECT_TRUE(is_coordinate_move(move.substr(5))) << move;
        if (reply) engine.send(reply);
    }
    // Read while nothing is thought about, a move now changes nothing.
    engine.send("?");
    engine.send("force");
    EXPECT_EQ(lines_until_pong(2).find("move "), std::string::npos) << engine.transcript();
}

// The protocol holds the pong of a ping that comes while the engine thinks on its own move
// until the move is out; the ping does not cut the search short.
TEST_F(Play, PingDuringTheEnginesSearchIsAnsweredAfterTheMove) {
    // new drops the depth limit, so it comes first; the clock lets the search reach it.
    engine.send("new");
    engine.send("st 3600");
    engine.send("sd 8");
    engine.send("e2e4");
    expect("move=");
    engine.send("ping 4");
    std::string line, said;
    while (engine.read_line(line, ANSWER_MS) && line != "pong 4") said += line + "\n";
    EXPECT_EQ(line, "pong 4") << engine.transcript();
    EXPECT_NE(said.find("\nmove "), std::string::npos) << said;
    EXPECT_NE(said.find("\n 8 "), std::string::npos) << "the search ran to its depth\n" << said;
}

TEST_F(Play, ShortClockIsNeverOverrun) {
    engine.send("new");
    engine.send("otim 500");
    lines_until_pong(1);
    // The engine plays both sides; each answer must come inside the clock it was given, which
    // is the whole bound: the engine spends tens of milliseconds of the last 2 s.
    for (int clock_cs : {500, 400, 300, 250, 200}) {
        SCOPED_TRACE(clock_cs);
        engine.send("time " + std::to_string(clock_cs));
        auto sent = Clock::now();
        engine.send("go");
        std::string line = expect("move ");
        ASSERT_NE(line, "");
        EXPECT_LT(ms_since(sent), clock_cs * 10) << engine.transcript();
    }
}

TEST_F(Play, GameEndsAreAnnouncedBeforeAnySearch) {
    const struct {
        const char* label;
        const char* fen;
        const char* result;
    } cases[] = {
        {"fifty moves at exactly 100", "4k3/8/8/8/8/8/R7/4K3 w - - 100 80",
         "1/2-1/2 {Draw by Fifty Move Rule}"},
        {"lack of force: bare kings", "4k3/8/8/8/8/8/8/4K3 w - - 0 1",
         "1/2-1/2 {Draw by Lack of Force}"},
        {"lack of force: one bishop", "4k3/8/8/8/8/8/8/2B1K3 w - - 0 1",
         "1/2-1/2 {Draw by Lack of Force}"},
        {"engine White, mated", "7k/8/8/8/8/8/5PPP/3r2K1 w - - 0 1", "0-1 {Black mates}"},
        {"engine Black, mated", "3R2k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", "1-0 {White mates}"},
        {"stalemate", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "1/2-1/2 {stalemate}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        engine.send("force");
        engine.send(std::string("setboard ") + c.fen);
        engine.send("go");
        std::string said = lines_until_pong(3);
        EXPECT_NE(said.find(std::string(c.result) + "\n"), std::string::npos) << said;
        EXPECT_EQ(said.find("move "), std::string::npos) << said;
    }
}

TEST_F(Play, NoDrawClaimWhileTheRulesAllowAMate) {
    const struct {
        const char* label;
        const char* fen;
    } cases[] = {
        {"fifty-move counter at 99", "4k3/8/8/8/8/8/R7/4K3 w - - 99 80"},
        // The pawn cannot run alone, so the material count calls it final 0; a front end
        // that tests claims would forfeit a draw claim here.
        {"lone rook pawn that loses its race", "8/8/8/p7/k2K4/8/8/8 w - - 0 75"},
        {"knight against bishop", "4k3/8/8/8/8/8/2b5/4K1N1 w - - 0 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        engine.send("force");
        engine.send(std::string("setboard ") + c.fen);
        engine.send("go");
        std::string line, said;
        while (engine.read_line(line, ANSWER_MS) && line.rfind("move ", 0) != 0)
            said += line + "\n";
        EXPECT_TRUE(is_coordinate_move(line.substr(5))) << engine.transcript();
        EXPECT_EQ(said.find("1/2-1/2"), std::string::npos) << said;
    }
}

TEST_F(Play, ThirdOccurrenceIsADrawByRepetition) {
    engine.send("new");
    engine.send("force");
    for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"})
        engine.send(m);
    engine.send("go");
    std::string said = lines_until_pong(4);
    EXPECT_NE(said.find("1/2-1/2 {Draw by Repetition}\n"), std::string::npos) << said;
    EXPECT_EQ(said.find("move "), std::string::npos) << said;
}

TEST_F(Play, PondersAfterItsMoveAndAnswersTheNext) {
    engine.send("new");
    engine.send("hard");
    engine.send("e2e4");
    expect("move ");
    // The search on the opponent's time announces itself like any other.
    expect("move=");
    engine.send("d2d3");  // legal whatever Black answered
    std::string move = expect("move ");
    EXPECT_TRUE(is_coordinate_move(move.substr(5))) << move;
}

// Lines that leave the game as it was are answered by the pondering search itself: a hint then
// still comes from that search, with no new search started for it.
TEST_F(Play, PonderingGoesOnThroughLinesThatLeaveTheGame) {
    start_pondering();
    const char* lines[] = {"ping 9",    "post",      "nopost",
                           "time 6000", "otim 6000", "draw",
                           "rejected",  "computer",  "name Fairy-Max 4.8v",
                           "accepted",  "random",    "hard",
                           "?",         ".",         ""};
    int n = 10;
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        engine.send(line);
        engine.send("hint");
        std::string said = lines_until_pong(n++);
        EXPECT_NE(said.find("Hint: "), std::string::npos) << said;
        EXPECT_EQ(said.find("move="), std::string::npos) << said;
        if (std::string(line) == "ping 9") {
            EXPECT_NE(said.find("pong 9\n"), std::string::npos) << said;
        }
    }
    // easy ends the pondering: a hint now needs a search of its own.
    engine.send("easy");
    engine.send("hint");
    EXPECT_NE(lines_until_pong(n++).find("move="), std::string::npos) << engine.transcript();
    engine.send("d2d3");  // legal whatever Black answered
    std::string move = expect("move ");
    EXPECT_TRUE(is_coordinate_move(move.substr(5))) << move;
}

// A command that stops the pondering but leaves the game as it was starts it again.
TEST_F(Play, PonderingResumesAfterACommandThatKeepsTheGame) {
    start_pondering();
    engine.send("eval");
    expect("move=");
    engine.send("hint");
    std::string said = lines_until_pong(1);
    EXPECT_NE(said.find("Hint: "), std::string::npos) << said;
    EXPECT_EQ(said.find("move="), std::string::npos) << said;
}

TEST(PlayBook, BookMoveIsPlayedWithoutSearchOrPondering) {
    RunDir dir;  // the shipped book knows 1 e4
    EngineProcess engine(dir.path());
    engine.send("xboard");
    engine.send("protover 2");
    engine.send("new");
    engine.send("hard");
    engine.send("e2e4");
    engine.send("ping 1");
    std::string line, said;
    while (engine.read_line(line, ANSWER_MS) && line != "pong 1") said += line + "\n";
    EXPECT_NE(said.find("move "), std::string::npos) << said;
    EXPECT_EQ(said.find("move="), std::string::npos) << said;
}

TEST_F(Play, AnalyzeRunsUntilInputArrives) {
    engine.send("new");
    engine.send("analyze");
    expect("move=");
    expect(" 4 ");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // Still searching: the ping is read only when the search has given way to it.
    auto sent = Clock::now();
    std::string said = lines_until_pong(5);
    EXPECT_LT(ms_since(sent), LATE_MS);
    engine.send("exit");
    // Analysis leaves the engine in force mode.
    engine.send("e2e4");
    EXPECT_EQ(lines_until_pong(6).find("move "), std::string::npos) << engine.transcript();
}

TEST_F(Play, HintNamesAMove) {
    engine.send("st 1");
    engine.send("new");
    engine.send("hint");
    std::string hint = expect("Hint: ");
    EXPECT_GT(hint.size(), std::string("Hint: ").size());
}

// The stat01 line of a "." during analysis; total -1 when none came.
struct Status {
    int total = -1;
};

Status read_status(const std::string& line) {
    Status st;
    long long time_cs, nodes;
    int depth, left;
    if (std::sscanf(line.c_str(), "stat01: %lld %lld %d %d %d", &time_cs, &nodes, &depth, &left,
                    &st.total) != 5)
        st.total = -1;
    return st;
}

TEST_F(Play, AnalysisFollowsThePositionUntilExit) {
    engine.send("new");
    engine.send("post");
    engine.send("analyze");
    expect("move=");
    // Periodic updates are answered by the running analysis, which goes on.
    for (int i = 0; i < 3; ++i) {
        engine.send(".");
        EXPECT_EQ(read_status(expect("stat01: ")).total, 20);
    }
    std::string said = lines_until_pong(1);
    EXPECT_EQ(said.find("move="), std::string::npos) << said;
    // Each change of the position starts a new analysis of the position it leaves.
    const struct {
        const char* line;
        int moves;
    } changes[] = {
        {"e2e4", 20},
        {"e7e5", 29},
        {"undo", 20},
        {"new", 20},
        {"setboard 4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 15},
        {"a1a2", 5},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.line);
        engine.send(c.line);
        expect("move=");
        engine.send(".");
        EXPECT_EQ(read_status(expect("stat01: ")).total, c.moves);
    }
    // hint and bk leave it in analyze mode.
    engine.send("hint");
    expect("Hint: ");
    engine.send("bk");
    expect("\t");
    engine.send(".");
    EXPECT_EQ(read_status(expect("stat01: ")).total, 5);
    engine.send("exit");
    engine.send("e8d7");
    said = lines_until_pong(2);
    EXPECT_EQ(said.find("move="), std::string::npos) << said;
    EXPECT_EQ(engine.transcript().find("\nmove "), std::string::npos) << engine.transcript();
}

// An analysis that ends by itself (a mate found) waits for the next position.
TEST_F(Play, FinishedAnalysisWaitsInAnalyzeMode) {
    engine.send("setboard 2rkr3/2p1p3/8/8/8/8/8/R3K3 w Q - 0 1");
    engine.send("analyze");
    expect("move=");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::string said = lines_until_pong(1);
    EXPECT_EQ(said.find("move="), std::string::npos) << said;
    engine.send(".");
    EXPECT_EQ(read_status(expect("stat01: ")).total, 16);
    engine.send("a1a2");
    expect("move=");
    engine.send(".");
    EXPECT_EQ(read_status(expect("stat01: ")).total, 10);
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(ANSWER_MS), 0) << engine.transcript();
}

TEST_F(Play, QuitEndsAnAnalysisAtOnce) {
    engine.send("analyze");
    expect("move=");
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(ANSWER_MS), 0) << engine.transcript();
}

}  // namespace

// At a level the move comes from a search stopped at the level's next poll past its node
// limit, and the engine does not ponder: a ponder search would fill the table past the limit.
TEST_F(Play, StrengthLevelLimitsTheMoveAndDoesNotPonder) {
    constexpr long long POLL_NODES = 2048;
    engine.send("option UCI_LimitStrength=1");
    engine.send("option UCI_Elo=1200");
    engine.send("new");
    engine.send("hard");
    engine.send("post");
    engine.send("st 10");
    engine.send("e2e4");
    long long most_nodes = 0;
    std::string line;
    while (engine.read_line(line, ANSWER_MS) && line.rfind("move ", 0) != 0) {
        int depth, score, time_cs;
        long long nodes;
        if (std::sscanf(line.c_str(), "%d %d %d %lld", &depth, &score, &time_cs, &nodes) == 4)
            most_nodes = std::max(most_nodes, nodes);
    }
    ASSERT_EQ(line.rfind("move ", 0), 0u) << engine.transcript();
    EXPECT_GT(most_nodes, 0);
    EXPECT_LE(most_nodes, strength_level(1200).nodes + POLL_NODES) << engine.transcript();
    EXPECT_EQ(lines_until_pong(1).find("move="), std::string::npos) << engine.transcript();
}

// A level set while the engine ponders at full strength ends the pondering, and the next move
// stays within the level's node limit, counted from that move's search: the table the ponder
// search filled does not start it deep. With several lines as well.
TEST(PlayLevel, LevelSetWhilePonderingHoldsItsNodeLimit) {
    constexpr long long POLL_NODES = 2048;
    constexpr int DEEP_PONDER = 8;
    constexpr int ELO = 1400;
    for (const char* multipv : {"1", "3"}) {
        SCOPED_TRACE(std::string("MultiPV ") + multipv);
        BooklessEngine e;
        e.engine.send(std::string("option MultiPV=") + multipv);
        e.engine.send("st 2");
        e.engine.send("new");
        e.engine.send("hard");
        e.engine.send("post");
        e.engine.send("e2e4");
        ASSERT_NE(e.engine.expect_line_starting("move ", ANSWER_MS), "") << e.engine.transcript();
        ASSERT_NE(e.engine.expect_line_starting("move=", ANSWER_MS), "") << e.engine.transcript();
        std::string line;
        int depth = 0;
        while (depth < DEEP_PONDER && e.engine.read_line(line, ANSWER_MS))
            if (std::sscanf(line.c_str(), "%d", &depth) != 1) depth = 0;
        ASSERT_GE(depth, DEEP_PONDER) << e.engine.transcript();
        e.engine.send("option UCI_LimitStrength=1");
        e.engine.send("option UCI_Elo=" + std::to_string(ELO));
        e.engine.send("ping 1");
        ASSERT_NE(e.engine.expect_line_starting("pong 1", ANSWER_MS), "") << e.engine.transcript();
        e.engine.send("d2d3");  // legal whatever Black answered
        ASSERT_NE(e.engine.expect_line_starting("move=", ANSWER_MS), "") << e.engine.transcript();
        long long most_nodes = 0;
        while (e.engine.read_line(line, ANSWER_MS) && line.rfind("move ", 0) != 0) {
            int score, time_cs;
            long long nodes;
            if (std::sscanf(line.c_str(), "%d %d %d %lld", &depth, &score, &time_cs, &nodes) == 4)
                most_nodes = std::max(most_nodes, nodes);
        }
        ASSERT_EQ(line.rfind("move ", 0), 0u) << e.engine.transcript();
        EXPECT_GT(most_nodes, 0);
        EXPECT_LE(most_nodes, strength_level(ELO).nodes + POLL_NODES) << e.engine.transcript();
        e.engine.send("ping 2");
        std::string said;
        while (e.engine.read_line(line, ANSWER_MS) && line != "pong 2") said += line + "\n";
        EXPECT_EQ(said.find("move="), std::string::npos) << said;
    }
}

// white passes the move to White in force mode; the search's entry in blunders.epd replays the
// last two moves, which must leave the move passed: the engine plays once and waits for Black.
TEST_F(Play, PassedMoveStaysPassedWhenTheSearchIsLogged) {
    engine.send("new");
    engine.send("force");
    // White a pawn down: a score the log keeps, at a depth that gives it on every machine.
    for (const char* m : {"e2e4", "d7d5", "a2a3", "d5e4", "a3a4"}) engine.send(m);
    engine.send("white");
    engine.send("sd 3");
    engine.send("go");
    expect("move ");
    const std::string said = lines_until_pong(1);
    EXPECT_EQ(said.find("move "), std::string::npos) << "a second move in a row:\n" << said;
    // The search was logged, so the replay ran.
    const std::string blunders = dir.read_file("blunders.epd");
    EXPECT_NE(blunders.find("rnbqkbnr/ppp1pppp/8/3p4/4P3/P7/1PPP1PPP/RNBQKBNR b"),
              std::string::npos)
        << blunders;
}

// An over-long line is refused whole, also while the engine analyses, and the analysis goes on:
// the node count of its status keeps growing.
TEST_F(Play, OverlongLineDuringAnalysisIsRefusedAndTheAnalysisGoesOn) {
    engine.send("new");
    engine.send("analyze");
    expect("move=");
    expect(" 4 ");
    long long before = 0, after = 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    engine.send(".");
    ASSERT_EQ(std::sscanf(expect("stat01:").c_str(), "stat01: %*d %lld", &before), 1);
    engine.send("exit" + std::string(2000, ' '));
    expect("Error (line too long): exit");
    engine.send(".");
    ASSERT_EQ(std::sscanf(expect("stat01:").c_str(), "stat01: %*d %lld", &after), 1);
    EXPECT_GE(after, before) << engine.transcript();
}
