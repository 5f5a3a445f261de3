// Strength levels end to end: a level on the game clock takes its time and answers the front end
// meanwhile, and a set move time, depth or node count keeps its meaning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/engine_process.h"
#include "e2e/uci_support.h"

namespace {

// Far beyond a level's search of the start position, far below its share of a 100-minute clock.
constexpr int QUIET_MS = 2000;
constexpr int ANSWER_MS = 20000;
constexpr const char* LONG_CLOCK = "wtime 6000000 btime 6000000";

void set_uci_level(UciEngine& uci, int elo) {
    uci.send("setoption name UCI_LimitStrength value true");
    uci.send("setoption name UCI_Elo value " + std::to_string(elo));
    uci.send("position startpos");
}

// 1 when a line starting with prefix comes within ms.
bool comes_within(EngineProcess& engine, const std::string& prefix, int ms) {
    return engine.expect_line_starting(prefix, ms) != "";
}

struct BooklessDir : RunDir {
    BooklessDir() { write_file("obook.txt", "# no book\n"); }
};

}  // namespace

// The level waits for its share of the clock's budget; isready is answered at once meanwhile,
// and stop, ponderhit and quit work as during a search.
TEST(StrengthUci, LevelOnTheClockWaitsAndAnswers) {
    const struct {
        const char* label;
        std::string go;
        std::vector<const char*> before_stop;  // sent during the wait; the wait goes on
    } cases[] = {
        {"a clock", std::string("go ") + LONG_CLOCK, {}},
        {"a clock with an increment", std::string("go ") + LONG_CLOCK + " winc 100 binc 100", {}},
        {"pondering, then the ponder move played",
         std::string("go ponder ") + LONG_CLOCK,
         {"ponderhit"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        UciSession s;
        set_uci_level(s.uci, 1000);
        s.uci.send(c.go);
        EXPECT_FALSE(comes_within(s.uci.process(), "bestmove", QUIET_MS)) << s.uci.transcript();
        for (const char* line : c.before_stop) s.uci.send(line);
        const std::vector<std::string> ready = s.uci.sync();
        ASSERT_FALSE(ready.empty()) << s.uci.transcript();
        EXPECT_TRUE(lines_starting(ready, "bestmove").empty()) << s.uci.transcript();
        EXPECT_FALSE(comes_within(s.uci.process(), "bestmove", QUIET_MS)) << s.uci.transcript();
        s.uci.send("stop");
        const std::vector<std::string> end = s.uci.read_until("bestmove");
        ASSERT_FALSE(end.empty()) << s.uci.transcript();
        EXPECT_NE(word_after(end.back(), "bestmove"), "0000");
    }
}

TEST(StrengthUci, QuitEndsTheWait) {
    UciSession s;
    set_uci_level(s.uci, 1400);
    s.uci.send(std::string("go ") + LONG_CLOCK);
    EXPECT_FALSE(comes_within(s.uci.process(), "bestmove", QUIET_MS)) << s.uci.transcript();
    s.uci.send("quit");
    EXPECT_EQ(s.uci.process().wait_exit(ANSWER_MS), 0) << s.uci.transcript();
}

// A move time, a depth or a node count is a search of its own, not a clock: the level moves as
// soon as its search ends. So does full strength.
TEST(StrengthUci, SetLimitsKeepTheirMeaning) {
    const struct {
        int elo;  // 0: full strength
        std::string go;
    } cases[] = {
        {1000, "go movetime 6000000"},
        {1400, std::string("go ") + LONG_CLOCK + " depth 3"},
        {1700, std::string("go ") + LONG_CLOCK + " nodes 20000"},
        {1700, std::string("go ") + LONG_CLOCK + " mate 2"},
        {0, std::string("go ") + LONG_CLOCK + " depth 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.elo) + ": " + c.go);
        UciSession s;
        if (c.elo > 0) set_uci_level(s.uci, c.elo);
        const std::vector<std::string> lines = s.uci.search(c.go, ANSWER_MS);
        ASSERT_FALSE(lines.empty()) << s.uci.transcript();
        EXPECT_NE(word_after(lines.back(), "bestmove"), "0000");
    }
}

// Under xboard: a level on the clock waits until "?" says move now; st and sd do not wait.
TEST(StrengthXboard, LevelWaitsOnTheClockOnly) {
    const struct {
        const char* label;
        std::vector<const char*> setup;
        bool waits;
    } cases[] = {
        {"a whole-game clock", {"level 0 100 0", "time 600000", "otim 600000"}, true},
        {"moves per control", {"level 40 100 0", "time 600000", "otim 600000"}, true},
        {"st: a time per move", {"st 6000"}, false},
        {"sd: a depth", {"level 0 100 0", "time 600000", "otim 600000", "sd 3"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        BooklessDir dir;
        EngineProcess engine(dir.path());
        engine.send("xboard");
        engine.send("protover 2");
        ASSERT_TRUE(comes_within(engine, "feature ", ANSWER_MS)) << engine.transcript();
        engine.send("new");
        engine.send("option UCI_LimitStrength=1");
        engine.send("option UCI_Elo=1000");
        for (const char* line : c.setup) engine.send(line);
        engine.send("go");
        if (c.waits) {
            EXPECT_FALSE(comes_within(engine, "move ", QUIET_MS)) << engine.transcript();
            engine.send("time 600000");  // answered during the wait, which goes on
            EXPECT_FALSE(comes_within(engine, "move ", QUIET_MS)) << engine.transcript();
            engine.send("?");
        }
        EXPECT_TRUE(comes_within(engine, "move ", ANSWER_MS)) << engine.transcript();
        engine.send("quit");
        EXPECT_EQ(engine.wait_exit(ANSWER_MS), 0) << engine.transcript();
    }
}
