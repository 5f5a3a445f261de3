// The binary driven over pipes as a front end drives it: handshake, ping, errors, the end.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "e2e/engine_process.h"

namespace {

// Limit for one wait, not for a whole test: next_reply starts it anew for each line it reads.
constexpr int TIMEOUT_MS = 20000;
// Compared as a whole, so a change in wording, order or spacing fails the handshake test. The
// pieces join with nothing between them, which is why all but the last end in a blank.
constexpr const char* FEATURE_LINE =
    "feature sigint=0 sigterm=0 setboard=1 ping=1 name=1 analyze=1 "
    "variants=\"normal,fischerandom\" "
    "myname=\"Tavik 080209 QX\" memory=1 option=\"MultiPV -spin 1 1 16\" "
    "option=\"UCI_LimitStrength -check 0\" option=\"UCI_Elo -spin 2000 1000 2000\" done=1";

// The next line that is not blank (the start-up writes empty lines first).
std::string next_reply(EngineProcess& engine) {
    std::string line;
    while (engine.read_line(line, TIMEOUT_MS))
        if (!line.empty()) return line;
    // No expected reply equals this text, so a failed read shows up as a plain mismatch in the
    // caller's comparison.
    return "<no reply>";
}

// An engine told it talks to a front end.
class Protocol : public testing::Test {
protected:
    RunDir dir;
    EngineProcess engine{dir.path()};

    void SetUp() override { engine.send("xboard"); }

    void expect_quit_ends_it() {
        engine.send("quit");
        EXPECT_EQ(engine.wait_exit(TIMEOUT_MS), 0) << engine.transcript();
    }
};

}  // namespace

TEST_F(Protocol, HandshakeAndQuit) {
    engine.send("protover 2");
    EXPECT_EQ(next_reply(engine), FEATURE_LINE);
    engine.send("ping 7");
    EXPECT_EQ(next_reply(engine), "pong 7");
    expect_quit_ends_it();
}

TEST_F(Protocol, EndOfInputEndsLikeQuit) {
    engine.send("ping 1");
    EXPECT_EQ(next_reply(engine), "pong 1");
    engine.close_stdin();
    EXPECT_EQ(engine.wait_exit(TIMEOUT_MS), 0) << engine.transcript();
}

TEST_F(Protocol, ErrorsAreLinesAndChangeNothing) {
    engine.send("new");
    engine.send("force");
    struct Case {
        std::string line, reply;
    };
    const Case cases[] = {
        {"foo", "Error (unknown command): foo"},
        {"e2e4 please", "Error (unknown command): e2e4"},
        {"e2e5", "Illegal move: e2e5"},
        {std::string(5000, 'x'), "Error (line too long): xxxxxxxxxxxxxxxxxxxx..."},
        {"hashsize 5000", "Please choose value between 1 & 1024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        engine.send(c.line);
        EXPECT_EQ(next_reply(engine), c.reply);
    }
    // A line longer than a command buffer is still one line: nothing of it is read as a second.
    engine.send("name " + std::string(400, 'a') + " e2e4 ping 9");
    engine.send("ping 2");
    EXPECT_EQ(next_reply(engine), "pong 2");
    // The moves still work after all that.
    engine.send("e2e4");
    engine.send("e2e4");
    EXPECT_EQ(next_reply(engine), "Illegal move: e2e4");
    expect_quit_ends_it();
}

TEST_F(Protocol, SignalsFromTheFrontEndAreIgnored) {
    engine.send("ping 1");
    EXPECT_EQ(next_reply(engine), "pong 1");
    ASSERT_TRUE(engine.signal_child(SIGINT));
    ASSERT_TRUE(engine.signal_child(SIGTERM));
    engine.send("ping 2");
    EXPECT_EQ(next_reply(engine), "pong 2");
    expect_quit_ends_it();
}

TEST_F(Protocol, NewGameHeadersNameTheOpponent) {
    engine.send("new");
    engine.send("name Fairy-Max 4.8v");
    engine.send("new");
    expect_quit_ends_it();
    const std::string columns =
        "Time   Reserv Mo   Depth    Knodes evals FH1   BF   Extend   Checks   recap    etd    "
        "rtd     pawn     end   seekT   1reps   mate   dangT    null   delta  futile xfutile   "
        "razor    hist  reducT hash  WW P BB P   move  score fen\n";
    // The name keeps the line break it was read with.
    EXPECT_EQ(dir.read_file("debug.log"),
              "\n------New Instance-----\n" + columns + "\n------New Game-----  \n" + columns +
                  "\n------New Game-----  Fairy-Max 4.8v\n\n" + columns);
    EXPECT_EQ(dir.read_file("blunders.epd"),
              "\n------New Game-----  \nF  P  D  fen\n"
              "\n------New Game-----  Fairy-Max 4.8v\n\nF  P  D  fen\n");
}
