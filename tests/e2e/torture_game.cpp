// Long games, deep requests and a front end that goes away: the engine still answers with a legal
// move or a clear reply, and ends with status 0 when its input closes mid-search.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "e2e/torture_support.h"

namespace {

// Every knight move alternates between two squares; pawn moves go to squares the knights never
// use, and each side makes an even number of knight moves between them.
constexpr int SEGMENT_PLIES = 41;
constexpr int SEGMENTS = 16;

// A game of 657 plies: knights go back and forth, a pawn move every 41 plies keeps the fifty-move
// counter low, and the last move is a pawn move so that nothing repeats when the engine moves.
std::vector<std::string> long_game() {
    const char* white_pawns[] = {"a2a3", "b2b3", "c2c3", "d2d3", "e2e3", "f2f4", "g2g3", "h2h3"};
    const char* black_pawns[] = {"a7a6", "b7b6", "c7c6", "d7d6", "e7e6", "f7f5", "g7g6", "h7h6"};
    std::vector<std::string> moves;
    bool knight_out[2] = {false, false};
    int pawn[2] = {0, 0};
    for (int i = 0; i < SEGMENTS * SEGMENT_PLIES; ++i) {
        const int white = i % 2 == 0;
        if (i % SEGMENT_PLIES == 0) {
            moves.push_back(white ? white_pawns[pawn[1]++] : black_pawns[pawn[0]++]);
            continue;
        }
        bool& out = knight_out[white];
        moves.push_back(white ? (out ? "f3g1" : "g1f3") : (out ? "f6g8" : "g8f6"));
        out = !out;
    }
    moves.push_back("a3a4");
    return moves;
}

// Sends moves in force mode, draining the output as it goes.
void play_moves(EngineProcess& engine, const std::vector<std::string>& moves) {
    engine.send("force");
    for (const std::string& move : moves) {
        engine.send(move);
        engine.read_rest(0);
    }
}

bool is_engine_reply(const std::string& line) {
    for (const char* start : {"move ", "1-0", "0-1", "1/2-1/2", "resign", "Error"})
        if (line.rfind(start, 0) == 0) return true;
    return false;
}

// The first line that answers a "go": a move, a result, a resignation or an error.
std::string engine_reply(EngineProcess& engine, int timeout_ms) {
    std::string line;
    while (engine.read_line(line, timeout_ms))
        if (is_engine_reply(line)) return line;
    return "";
}

// True when a fresh engine given fen accepts the move text without an error.
bool move_is_accepted(const std::string& fen, const std::string& move) {
    TortureDir dir;
    EngineProcess engine(dir.run());
    engine.send("xboard");
    engine.send("setboard " + fen);
    engine.send("force");
    engine.send(move);
    const bool answered = engine_answers_ping(engine);
    return answered && engine.transcript().find("Error") == std::string::npos;
}

void sleep_ms(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

TEST(TortureGame, LongForceModeGameThenGo) {
    TortureDir dir;
    EngineProcess engine(dir.run());
    engine.send("xboard");
    const std::vector<std::string> moves = long_game();
    ASSERT_GT(moves.size(), 600u);
    play_moves(engine, moves);
    ASSERT_TRUE(engine_answers_ping(engine)) << transcript_tail(engine);
    ASSERT_EQ(engine.transcript().find("Error"), std::string::npos)
        << "a move of the game was refused:\n"
        << transcript_tail(engine);
    const std::string fen = held_position(engine);
    ASSERT_EQ(fen, "rnbqkbnr/8/ppppp1pp/5p2/P4P2/1PPPP1PP/8/RNBQKBNR b KQkq -")
        << transcript_tail(engine);

    engine.send("st 1");
    engine.send("go");
    const std::string reply = engine_reply(engine, REPLY_MS);
    ASSERT_EQ(reply.rfind("move ", 0), 0u) << transcript_tail(engine);
    EXPECT_TRUE(move_is_accepted(fen, reply.substr(5))) << reply;
    expect_engine_healthy(engine);
}

// Past the length of the game history: moves may be refused, but clearly, and "go" still gets an
// answer.
TEST(TortureGame, GameLongerThanTheHistory) {
    TortureDir dir;
    EngineProcess engine(dir.run());
    engine.send("xboard");
    std::vector<std::string> moves;
    const char* shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int i = 0; i < 2100; ++i) moves.push_back(shuffle[i % 4]);
    play_moves(engine, moves);
    ASSERT_TRUE(engine_answers_ping(engine)) << transcript_tail(engine);
    engine.send("st 1");
    engine.send("go");
    EXPECT_NE(engine_reply(engine, REPLY_MS), "") << transcript_tail(engine);
    expect_engine_healthy(engine);
}

// Depths beyond the search's ply limit: the search ends on input, perft returns or refuses.
TEST(TortureGame, DeepRequests) {
    TortureDir dir;
    EngineProcess engine(dir.run());
    engine.send("xboard");
    engine.send("setboard 4k3/8/8/8/8/8/8/R3K3 w - -");
    engine.send("sd 1000");
    engine.send("go");
    sleep_ms(1000);
    engine.send("?");
    EXPECT_EQ(engine_reply(engine, REPLY_MS).rfind("move ", 0), 0u) << transcript_tail(engine);
    engine.send("force");
    engine.send("setboard 4k3/8/8/8/8/8/8/4K3 w - -");
    engine.send("perft 100");
    EXPECT_TRUE(engine_answers_ping(engine)) << transcript_tail(engine);
    expect_engine_healthy(engine);
}

// The input closes while the engine works: it must end at once and cleanly.
TEST(TortureGame, InputClosesWhileTheEngineWorks) {
    struct Row {
        const char* label;
        std::vector<std::string> lines;
        bool moves_first;  // the engine answers with a move before the input closes
    };
    const Row rows[] = {
        {"searching", {"st 30", "go"}, false},
        {"pondering", {"hard", "st 1", "new", "e2e4"}, true},
        {"analysing", {"analyze"}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        TortureDir dir;
        EngineProcess engine(dir.run());
        engine.send("xboard");
        for (const std::string& line : r.lines) engine.send(line);
        if (r.moves_first) {
            ASSERT_NE(engine.expect_line_starting("move ", REPLY_MS), "")
                << transcript_tail(engine);
        }
        sleep_ms(300);
        engine.close_stdin();
        engine.read_rest(REPLY_MS);
        EXPECT_EQ(engine.wait_exit(REPLY_MS), 0) << transcript_tail(engine);
    }
}

// "black" in a position where White is in check would hand Black a king capture: it is refused.
TEST(TortureGame, KingIsNeverTaken) {
    TortureDir dir;
    EngineProcess engine(dir.run());
    engine.send("xboard");
    engine.send("setboard 4k3/8/8/8/8/8/4q3/R3K3 w - -");
    engine.send("black");
    engine.send("e2e1");
    ASSERT_TRUE(engine_answers_ping(engine)) << transcript_tail(engine);
    const std::string fen = held_position(engine);
    EXPECT_NE(fen.find('K'), std::string::npos) << fen;
    expect_engine_healthy(engine);
}

// flip starts a fresh history, so an undo afterwards finds no move of the unflipped board to
// take back and the position stays sound.
TEST(TortureGame, UndoAfterFlipKeepsThePositionSound) {
    TortureDir dir;
    EngineProcess engine(dir.run());
    engine.send("xboard");
    play_moves(engine, {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6", "e1g1"});
    engine.send("flip");
    engine.send("undo");
    expect_engine_healthy(engine);
}
