// Chess960 over pipes, as front ends play it: xboard's fischerandom variant with O-O and
// setboard, UCI_Chess960 with the king taking its rook, and the faults both refuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/engine_process.h"
#include "e2e/uci_support.h"

namespace {

constexpr int ANSWER_MS = 20000;  // far above any search here; only a hang reaches it

// O-O-O mates: the rook comes to d1. Shredder-FEN and X-FEN of the same position.
constexpr const char* CASTLING_MATE = "2rkr3/2p1p3/8/8/8/8/PPP5/RK6 w A - 0 1";
constexpr const char* CASTLING_MATE_XFEN = "2rkr3/2p1p3/8/8/8/8/PPP5/RK6 w Q - 0 1";
// Both sides may castle both ways, White's king with its f1 rook beside the outermost one.
constexpr const char* BOTH_WINGS = "1r2k1r1/pppppp1p/8/8/8/8/PPPPPPPP/R3KR1R w FAgb - 0 1";

class Chess960Xboard : public testing::Test {
protected:
    RunDir dir;  // with the shipped book, which a Chess960 game must leave alone
    EngineProcess engine{dir.path()};

    void SetUp() override {
        engine.send("xboard");
        engine.send("protover 2");
        const std::string feature = engine.expect_line_starting("feature ", ANSWER_MS);
        ASSERT_NE(feature.find("variants=\"normal,fischerandom\""), std::string::npos) << feature;
    }

    // Every line up to the pong of a ping: what the engine said to the lines before it.
    std::string said_before_pong(int n) {
        std::string said;
        if (!lines_until_pong(engine, n, ANSWER_MS, said))
            ADD_FAILURE() << "no pong " << n << "\n" << engine.transcript();
        return said;
    }

    // A new game under the variant, set up in force mode.
    void new_game(const char* fen) {
        engine.send("new");
        engine.send("variant fischerandom");
        engine.send("force");
        engine.send(std::string("setboard ") + fen);
    }
};

}  // namespace

TEST_F(Chess960Xboard, CastlingIsWrittenAndReadAsOO) {
    new_game(CASTLING_MATE);
    engine.send("sd 4");
    engine.send("go");
    EXPECT_EQ(engine.expect_line_starting("move ", ANSWER_MS), "move O-O-O") << engine.transcript();

    new_game(BOTH_WINGS);
    struct Case {
        const char* input;
        bool legal;
    };
    // White castles each way in each form; then Black castles, and White, castled already,
    // cannot again.
    const Case cases[] = {
        {"O-O", true},  {"undo", true}, {"O-O-O", true}, {"undo", true}, {"e1f1", true},
        {"undo", true}, {"e1a1", true}, {"O-O", true},   {"O-O", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        engine.send(c.input);
        const std::string said = said_before_pong(++n);
        EXPECT_EQ(said.find("Illegal move") == std::string::npos, c.legal) << said;
    }
    // A front end that ends its lines with CR LF.
    new_game(BOTH_WINGS);
    for (const char* castling : {"O-O\r", "undo", "O-O-O\r"}) {
        SCOPED_TRACE(castling);
        engine.send(castling);
        EXPECT_EQ(said_before_pong(++n), "");
    }
}

// Standard chess has its rooks in the corners: a field naming an inner rook is a Chess960
// position, refused rather than played without its castling; HAha is KQkq.
TEST_F(Chess960Xboard, StandardChessRefusesAChess960Field) {
    const std::string fen =
        "1b1r2kr/p1np2pp/1p6/2P1P3/2p1Bn2/P1P1P1N1/1P4PP/N1QRB1KR b HDhd - 0 12";
    engine.send("new");
    engine.send("force");
    engine.send("setboard " + fen);
    const std::string said = said_before_pong(1);
    EXPECT_NE(said.find("error in fen: castle rights"), std::string::npos) << said;
    EXPECT_NE(said.find("Error (illegal position): " + fen), std::string::npos) << said;
    engine.send("setboard r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w HAha - 0 1");
    engine.send("e1g1");
    EXPECT_EQ(said_before_pong(2), "");
}

// The variant lasts until another variant command; its games start from setboard, without
// the book even in the standard start position.
TEST_F(Chess960Xboard, NewKeepsTheVariantAndLeavesTheBookAlone) {
    engine.send("variant fischerandom");
    engine.send("new");
    engine.send("st 1");
    engine.send("go");
    std::string line;
    std::vector<std::string> before_move;
    while (engine.read_line(line, ANSWER_MS) && line.rfind("move ", 0) != 0)
        before_move.push_back(line);
    ASSERT_EQ(line.rfind("move ", 0), 0u) << engine.transcript();
    for (const std::string& l : before_move) EXPECT_NE(l.rfind("(", 0), 0u) << "a book line: " << l;
    engine.send("force");
    engine.send("setboard r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1");
    engine.send("O-O");
    EXPECT_EQ(said_before_pong(1).find("Illegal move"), std::string::npos);
    engine.send("variant normal");
    engine.send("new");
    engine.send("force");
    engine.send("setboard r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1");
    engine.send("O-O");
    EXPECT_NE(said_before_pong(2).find("Illegal move: O-O"), std::string::npos);
}

TEST_F(Chess960Xboard, FaultsAreRefusedAndChangeNothing) {
    engine.send("variant crazyhouse");
    EXPECT_EQ(said_before_pong(1), "Error (unsupported variant): crazyhouse\n");
    new_game(BOTH_WINGS);
    struct Case {
        const char* fen;
        const char* fault;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/R3K2R w HG - 0 1", "castling right names no rook"},
        {"4k3/8/8/8/8/8/8/4KR1R w HF - 0 1", "two castling rooks on one side"},
        {"4k3/8/8/8/8/8/4K3/R6R w HA - 0 1", "castling king not between its rooks"},
    };
    int n = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        engine.send(std::string("setboard ") + c.fen);
        const std::string said = said_before_pong(++n);
        EXPECT_NE(said.find(std::string("error in fen: ") + c.fault), std::string::npos) << said;
        EXPECT_NE(said.find(std::string("Error (illegal position): ") + c.fen), std::string::npos)
            << said;
    }
    // The game is still the one set up before.
    engine.send("O-O");
    EXPECT_EQ(said_before_pong(++n), "");
}

TEST(Chess960Uci, CastlingIsTheKingTakingItsRook) {
    UciSession s;
    s.uci.send("setoption name UCI_Chess960 value true");
    for (const char* fen : {CASTLING_MATE, CASTLING_MATE_XFEN}) {
        SCOPED_TRACE(fen);
        s.uci.send(std::string("position fen ") + fen);
        const std::vector<std::string> lines = s.uci.search("go depth 4");
        ASSERT_FALSE(lines.empty()) << s.uci.transcript();
        EXPECT_EQ(word_after(lines.back(), "bestmove"), "b1a1");
        EXPECT_TRUE(lines_starting(lines, "info string").empty()) << s.uci.transcript();
    }
    s.uci.send(std::string("position fen ") + CASTLING_MATE + " moves b1a1");
    const std::vector<std::string> mated = s.uci.search("go depth 2");
    ASSERT_FALSE(mated.empty());
    EXPECT_EQ(mated.back(), "bestmove 0000") << s.uci.transcript();
    EXPECT_TRUE(lines_starting(mated, "info string").empty()) << s.uci.transcript();
}

TEST(Chess960Uci, TheOptionChoosesTheCastlingForm) {
    UciSession s;
    const std::string italian = "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 ";
    struct Case {
        const char* option;
        const char* castling;
        bool legal;
    };
    const Case cases[] = {
        {"false", "e1g1", true},
        {"false", "e1h1", false},
        {"true", "e1h1", true},
        {"true", "e1g1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.castling);
        s.uci.send(std::string("setoption name UCI_Chess960 value ") + c.option);
        s.uci.send(italian + c.castling);
        const std::vector<std::string> lines = s.uci.sync();
        EXPECT_EQ(lines_starting(lines, "info string illegal move").empty(), c.legal)
            << s.uci.transcript();
    }
}

TEST(Chess960Uci, BadCastlingFieldIsRefused) {
    UciSession s;
    s.uci.send("setoption name UCI_Chess960 value true");
    s.uci.send(std::string("position fen ") + CASTLING_MATE);
    s.uci.send("position fen 4k3/8/8/8/8/8/8/R3K2R w HG - 0 1");
    const std::vector<std::string> lines = s.uci.sync();
    EXPECT_EQ(lines_starting(lines,
                             "info string illegal position (error in fen: castling right names no "
                             "rook)")
                  .size(),
              1u)
        << s.uci.transcript();
    // The position before it stays.
    const std::vector<std::string> search = s.uci.search("go depth 4");
    ASSERT_FALSE(search.empty());
    EXPECT_EQ(word_after(search.back(), "bestmove"), "b1a1");
}

TEST(Chess960Uci, StandardChessRefusesAChess960Field) {
    UciSession s;
    s.uci.send(
        "position fen 1b1r2kr/p1np2pp/1p6/2P1P3/2p1Bn2/P1P1P1N1/1P4PP/N1QRB1KR b HDhd - 0 12 "
        "moves g8h8");
    const std::vector<std::string> lines = s.uci.sync();
    ASSERT_EQ(lines_starting(lines, "info string").size(), 1u) << s.uci.transcript();
    EXPECT_EQ(
        lines_starting(lines, "info string illegal position (error in fen: castle rights)").size(),
        1u)
        << s.uci.transcript();
}

// A change of the rules sets up the start position: a refused position command afterwards
// falls back to it, not to the game of the old rules, which is set up afresh when asked for.
TEST(Chess960Uci, RuleChangeLeavesNothingOfTheOldGame) {
    UciSession s;
    const std::string no_h_rooks =
        "position fen rnbqkbn1/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN1 w KQkq - 0 1 moves e2e4";
    s.uci.send(no_h_rooks);
    s.uci.send("setoption name UCI_Chess960 value true");
    s.uci.send("position startpos moves e2e4 e2e5");
    const std::vector<std::string> white = s.uci.search("go depth 1");
    ASSERT_FALSE(white.empty()) << s.uci.transcript();
    const std::string move = word_after(white.back(), "bestmove");
    EXPECT_TRUE(move[1] == '1' || move[1] == '2') << "not White's move: " << move;
    // Under Chess960 KQkq asks for rooks on the outer files, which this position lacks.
    s.uci.send(no_h_rooks + " e7e5");
    const std::vector<std::string> refused = s.uci.sync();
    EXPECT_EQ(lines_starting(refused, "info string illegal position").size(), 1u)
        << s.uci.transcript();
}
