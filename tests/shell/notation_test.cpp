// The text forms of moves and positions, and the reading of move text typed by a front end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/shell.h"
#include "test_support.h"

namespace {

// Checks the text forms of moves and positions against the engine's global position. The helpers
// turn each writer into a string, by capturing standard output or by filling a local buffer, so
// that one row can compare several forms. A typical test sets up a FEN with engine_init, looks the
// typed move up with find_input_move and passes the result to the helpers. The set-up has to come
// first, because the lookup searches the root move list of the current position.
std::string coordinate(const Move& m) {
    testing::internal::CaptureStdout();
    printmvw(m);
    return testing::internal::GetCapturedStdout();
}

std::string long_printed(const Move& m) {
    testing::internal::CaptureStdout();
    printmv(m);
    return testing::internal::GetCapturedStdout();
}

// Kept apart from long_printed because the two forms differ for en passant: printmv gives
// e5xd6/ep, move2str gives e5d6/ep.
std::string long_logged(const Move& m) {
    char buf[32];
    move2str(m, buf);
    return buf;
}

std::string position_string() {
    char buf[100];
    buildepd(buf);
    return buf;
}

}  // namespace

TEST(Notation, MoveForms) {
    struct Case {
        const char* label;
        const char* fen;
        const char* input;
        const char* coordinate;
        const char* printed;
        const char* logged;
    };
    // Input case must not matter, for squares or for the promotion letter: E2E4 comes back as e2e4
    // and e2e1Q as e2e1q. The en passant row needs d6 in its FEN, or the capture would not be in
    // the move list.
    const Case cases[] = {
        {"knight", START_FEN, "g1f3", "g1f3", "Ng1f3", "Ng1f3"},
        {"pawn", START_FEN, "e2e4", "e2e4", "e2e4", "e2e4"},
        {"upper-case input", START_FEN, "E2E4", "e2e4", "e2e4", "e2e4"},
        {"bishop capture", "rnbqkbnr/pppppppp/8/8/2B5/4P3/PPPP1PPP/RNBQK1NR w KQkq -", "c4f7",
         "c4f7", "Bc4xf7", "Bc4xf7"},
        {"king side castling", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1g1", "e1g1", "OO", "OO"},
        {"queen side castling", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8c8", "e8c8", "OOO", "OOO"},
        {"black capture promotion", "k7/8/8/8/8/8/p7/1R5K b - -", "a2b1n", "a2b1n", "a2xb1=N",
         "a2xb1=N"},
        {"white capture promotion", "3r3k/4P3/8/8/8/8/8/K7 w - -", "e7d8q", "e7d8q", "e7xd8=Q",
         "e7xd8=Q"},
        {"black promotion", "k7/8/8/8/8/8/4p3/K7 b - -", "e2e1Q", "e2e1q", "e2e1=Q", "e2e1=Q"},
        {"en passant", "k7/8/8/3pP3/8/8/8/K7 w - d6", "e5d6", "e5d6", "e5xd6/ep", "e5d6/ep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        engine_init(c.fen);
        const Move* m = find_input_move(c.input);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(coordinate(*m), c.coordinate);
        EXPECT_EQ(long_printed(*m), c.printed);
        EXPECT_EQ(long_logged(*m), c.logged);
    }
}

TEST(Notation, NoMoveIsNull) {
    // A value-initialised Move is all zeros and stands for no move. move2str must still terminate
    // its buffer here, since long_logged reads it back as a C string.
    const Move none{};
    EXPECT_EQ(coordinate(none), "NULL");
    EXPECT_EQ(long_printed(none), "NULL");
    EXPECT_EQ(long_logged(none), "");
}

TEST(Notation, SquareText) {
    struct Case {
        const char* text;
        int square;
    };
    const Case cases[] = {{"a8", A8}, {"h8", H8}, {"e8", E8}, {"a1", A1}, {"e1", E1}, {"h1", H1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // square_text writes two characters and no terminator, hence the explicit length below.
        char out[2];
        square_text(c.square, out);
        EXPECT_EQ(std::string(out, 2), c.text);
        EXPECT_EQ(text_to_square(c.text[0], c.text[1]), c.square);
        EXPECT_EQ(text_to_square(char(c.text[0] - 'a' + 'A'), c.text[1]), c.square);
    }
}

TEST(Notation, InputTextThatNamesNoMove) {
    engine_init();
    // The texts fail for different reasons: a rank off the board, a pawn move of three squares, a
    // missing target square, or nothing at all. The last one does name a move and checks that a
    // stray fifth byte does not spoil it.
    const char* texts[] = {"e9e4", "e2e9", "e2e5", "e2", "", "e0e4", "e2e4\xff"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const Move* m = find_input_move(text);
        if (std::string(text) == "e2e4\xff") {
            ASSERT_NE(m, nullptr) << "a fifth character that is no piece letter is ignored";
            continue;
        }
        EXPECT_EQ(m, nullptr);
    }
    EXPECT_FALSE(on_board(text_to_square('e', '9')));
    EXPECT_FALSE(on_board(text_to_square('e', char(0xe9))));
}

TEST(Notation, BarePromotionTakesFirstListed) {
    engine_init("k7/4P3/8/8/8/8/8/K7 w - -");
    const Move* bare = find_input_move("e7e8");
    ASSERT_NE(bare, nullptr);
    // The root moves lie from list_start[1] up to, but not including, list_start[2]. Comparing
    // pointers shows that find_input_move returns an entry of this list, not a copy.
    const Move* first = nullptr;
    for (const Move* m = list_start[1]; m < list_start[2] && !first; ++m)
        if (m->from == text_to_square('e', '7') && m->to == text_to_square('e', '8')) first = m;
    EXPECT_EQ(bare, first);
    const Move* knight = find_input_move("e7e8n");
    ASSERT_NE(knight, nullptr);
    EXPECT_EQ(knight->type, PROMOTION);
    // A promotion carries the new piece, not the pawn.
    EXPECT_EQ(knight->piece, WHITE_KNIGHT);
    EXPECT_EQ(find_input_move("e7e8k"), bare) << "k is no promotion letter";
}

TEST(Notation, PositionString) {
    struct Case {
        const char* label;
        const char* fen;
        int fifty;
        const char* expected;
    };
    const Case cases[] = {
        {"start", START_FEN, 0, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 00"},
        {"no rights, no en passant", "4k3/8/8/8/8/8/8/4K3 b - -", 5,
         "4k3/8/8/8/8/8/8/4K3 b - - 05"},
        {"some rights", "r3k2r/8/8/8/8/8/8/R3K2R w Kq -", 12, "r3k2r/8/8/8/8/8/8/R3K2R w Kq - 12"},
        {"en passant", "k7/8/8/3pP3/8/8/8/K7 w - d6", 0, "k7/8/8/3pP3/8/8/8/K7 w - d6 00"},
        {"counter past 99", "k7/8/8/8/8/8/8/K6R w - -", 105, "k7/8/8/8/8/8/8/K6R w - - 105"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        engine_init(c.fen);
        // These FENs have no counters, so the value goes straight into the global that buildepd
        // prints, padded to at least two digits: 5 gives 05, 105 stays 105.
        fifty = c.fifty;
        EXPECT_EQ(position_string(), c.expected);
    }
}

// The FEN of d: the counters count on from those the game's first position came with, so
// setboard takes the text back as the same game position.
TEST(Notation, FenOfTheGamePosition) {
    struct Case {
        const char* label;
        const char* fen;
        std::vector<const char*> moves;
        const char* expected;
    };
    // In the row starting at 7 40, Black's king move raises the halfmove counter to 8 and, as
    // Black has moved, the move number to 41. Pawn moves reset the first counter, as after d7d5.
    // Without counters the game starts from 0 1.
    const Case cases[] = {
        {"start", START_FEN, {}, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
        {"after 1 e4 e5 2 Nf3",
         START_FEN,
         {"e2e4", "e7e5", "g1f3"},
         "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2"},
        {"an en-passant square",
         START_FEN,
         {"e2e4", "a7a6", "e4e5", "d7d5"},
         "rnbqkbnr/1pp1pppp/p7/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3"},
        {"Black first, counters given",
         "4k3/8/8/8/8/8/8/4K2R b K - 7 40",
         {"e8d8"},
         "3k4/8/8/8/8/8/8/4K2R w K - 8 41"},
        {"no counters", "4k3/8/8/8/8/8/8/4K2R w - -", {"h1h8"}, "4k2R/8/8/8/8/8/8/4K3 b - - 1 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        engine_init(c.fen);
        // Must come before the moves, since position_fen counts on from these starting values.
        take_fen_counters(c.fen);
        for (const char* m : c.moves) ASSERT_EQ(play_move_text(m), MOVE_PLAYED) << m;
        EXPECT_EQ(position_fen(), c.expected);
    }
}

// Chess960 castling as each protocol writes and reads it, and the castling field of the position
// string: X-FEN under xboard (a file letter only for an inner rook), Shredder-FEN under UCI.
TEST(Notation, Chess960CastlingInEachProtocol) {
    struct Case {
        const char* label;
        int uci;
        const char* input;
        const char* coordinate;
        const char* position;
    };
    // White's f1 rook is an inner one because h1 holds another, so X-FEN keeps the letter F; the
    // a1 rook and both black rooks are outermost and become Q, k and q. The pawn on g2 shields g1
    // from the rook on g8; without it White could not castle king side.
    constexpr const char* FEN = "1r2k1r1/8/8/8/8/8/6P1/R3KR1R w FAgb -";
    const Case cases[] = {
        {"xboard O-O", 0, "O-O", "O-O", "1r2k1r1/8/8/8/8/8/6P1/R3KR1R w FQkq - 00"},
        {"xboard O-O-O", 0, "O-O-O", "O-O-O", "1r2k1r1/8/8/8/8/8/6P1/R3KR1R w FQkq - 00"},
        {"xboard, the king takes its rook", 0, "e1f1", "O-O",
         "1r2k1r1/8/8/8/8/8/6P1/R3KR1R w FQkq - 00"},
        {"UCI, the king takes its rook", 1, "e1a1", "e1a1",
         "1r2k1r1/8/8/8/8/8/6P1/R3KR1R w FAgb - 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        engine_init();
        // The variant is switched on before setup reads the FEN, whose castling field names rooks
        // by file.
        set_chess960(1);
        ASSERT_EQ(setup(FEN), 1);
        // Selects the protocol for both printmvw and buildepd; the long form stays OO or OOO under
        // either.
        protocol_report = c.uci ? uci_report : xboard_report;
        const Move* m = find_input_move(c.input);
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->type == CASTLE_K || m->type == CASTLE_Q);
        EXPECT_EQ(coordinate(*m), c.coordinate);
        EXPECT_EQ(long_printed(*m), m->type == CASTLE_K ? "OO" : "OOO");
        EXPECT_EQ(position_string(), c.position);
    }
}

TEST(Notation, CastlingWordsAreNoMoveInStandardChess) {
    // The variant stays off here, so castling is typed as the king's two-square move, and e1h1,
    // onto its own rook, names nothing.
    engine_init("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
    EXPECT_EQ(find_input_move("O-O"), nullptr);
    EXPECT_EQ(find_input_move("e1h1"), nullptr);
    EXPECT_EQ(coordinate(*find_input_move("e1g1")), "e1g1");
}
