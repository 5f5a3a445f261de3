// The opening book: which positions a book file marks, and the candidate list and pick of the
// engine's turn, including the shipped book.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "search/search.h"
#include "shell/shell.h"
#include "test_support.h"
#include "tools/scratch_dir.h"
#include "tools/tools.h"

namespace {

// Reads the given book text as obook.txt from a scratch folder; returns what readbook printed.
std::string load_book(const ScratchDir& dir, const std::string& text) {
    // readbook takes no path and opens the fixed name obook.txt, so the text has to be in place
    // under that name before the call.
    dir.write("obook.txt", text);
    return capture_stdout(readbook);
}

// Plays a game move the way the command loop does: found in ply 1's list, made, root refreshed.
void play(const char* text) {
    // Only the two squares are compared, so the first listed move between them is taken.
    const int from = text_to_square(text[0], text[1]);
    const int to = text_to_square(text[2], text[3]);
    const Move* found = nullptr;
    for (const Move* m = list_start[1]; m < list_start[2] && found == nullptr; ++m)
        if (m->from == from && m->to == to) found = m;
    // A fatal assertion in a helper leaves the helper only. The calling test goes on, with the
    // position as it was before this move.
    ASSERT_NE(found, nullptr) << text;
    domove(found);
    // The root level has to be restored before the refresh, because the next call looks its move
    // up in the list of ply 1.
    ply = 1;
    refresh_root();
}

// Moves are split at blanks, so text with a trailing blank, such as a repeated cycle, plays the
// same moves as text without one.
void play_all(const std::string& moves) {
    std::istringstream in(moves);
    for (std::string m; in >> m;) play(m.c_str());
}

// A book position is told from other hash entries by an info field of zero. Finding an entry is
// not enough.
bool current_is_marked() {
    const HashEntry* e = find_entry();
    return e != nullptr && e->info == 0;
}

// One consultation of the book: the candidate list as printed, and the packed move picked, which
// is 0 when there is none.
struct Choice {
    std::string printed;
    uint32_t move;
};
// book_choice prints its list and also returns a move. The lambda stores the move through a
// reference, so both results survive the capture.
Choice choose() {
    uint32_t move = 0;
    std::string printed = capture_stdout([&] { move = book_choice(); });
    return {printed, move};
}

std::string coordinate(uint32_t word) {
    return capture_stdout([&] { printmvw(word_move(word)); });
}

}  // namespace

// The scratch folder is left empty on purpose, so the open fails by name and nothing gets marked.
TEST(Book, MissingFileIsNamedAndLeavesNoBook) {
    engine_init();
    ScratchDir dir;
    EXPECT_EQ(capture_stdout(readbook), "Cannot open obook.txt \n");
    EXPECT_EQ(tallyhash(), 0);
}

// None of these lines yields a move: they start with a hash sign, a blank or a digit, or are
// empty. The book is still consulted and prints an empty pair of brackets, unlike the cases
// further down where it is passed over and prints nothing.
TEST(Book, CommentOnlyBookGivesAnEmptyList) {
    engine_init();
    ScratchDir dir;
    EXPECT_EQ(load_book(dir, "# comment\n#e2e4 e7e5\n\n E2E4\n1. e4\n"), "");
    EXPECT_EQ(tallyhash(), 0);
    const Choice c = choose();
    EXPECT_EQ(c.printed, "( )\n");
    EXPECT_EQ(c.move, 0u);
}

// Positions are counted, not moves. In the second row both lines go through the position after
// e2e4, so six moves mark five entries.
TEST(Book, MarksEveryReachedPositionButTheStart) {
    struct Case {
        const char* label;
        const char* book;
        int marked;
    };
    const Case cases[] = {
        {"one line of four moves", "e2e4 e7e5 g1f3 b8c6\n", 4},
        {"shared first moves share their entries", "e2e4 e7e5 g1f3\ne2e4 c7c5 b1c3\n", 5},
        {"moves without separators: only the first", "e2e4e7e5\n", 1},
        {"the line ends at a non-move", "d2d4 d7d5 1-0 c2c4\n", 2},
        {"lines may start with a letter past h", "xyz e2e4\n", 0},
        {"castling written as the king's move", "e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 e1g1 g8f6\n", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        engine_init();
        ScratchDir dir;
        EXPECT_EQ(load_book(dir, c.book), "");
        EXPECT_EQ(tallyhash(), c.marked);
        // readbook plays the lines out on the real board to reach the positions, so it has to end
        // with the game back at its start.
        EXPECT_EQ(plies_played(), 0);
        EXPECT_FALSE(current_is_marked());
    }
}

// The third move is bad because it is White's turn again and e2 is empty. The reply ends with the
// move list of that position, one tab for each of its 29 moves. The rest of the line is dropped,
// and the next line begins from the start position again, where g1f3 is playable.
TEST(Book, BadMoveStopsItsLineOnly) {
    engine_init();
    ScratchDir dir;
    const std::string out = load_book(dir, "e2e4 e7e5 e2e4 d7d5\ng1f3\n");
    EXPECT_EQ(out.rfind("Bad move in book: e2e4\n", 0), 0u) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\t'), 29) << "the list of the position reached";
    EXPECT_EQ(tallyhash(), 3);  // e4, e4 e5, and the next line's Nf3
    EXPECT_EQ(plies_played(), 0);
}

// The text ends without a newline after two characters of a move. The fragment is reported as it
// stands, and the e2e4 before it keeps its mark.
TEST(Book, MoveCutShortAtTheEndOfTheFileIsBad) {
    engine_init();
    ScratchDir dir;
    const std::string out = load_book(dir, "e2e4 e7");
    EXPECT_EQ(out.rfind("Bad move in book: e7\n", 0), 0u) << out;
    EXPECT_EQ(tallyhash(), 1);
}

// Read as one line, g1f3 would be tried for Black after e2e4 and fail. Read as a new line it
// starts from the initial position, which gives three marks: one for e2e4 and two for the knight
// moves.
TEST(Book, LongLineIsReadInPieces) {
    engine_init();
    ScratchDir dir;
    // The first 1789 characters end in blanks; the rest, read as its own line, is a move line.
    const std::string line = "e2e4" + std::string(1785, ' ') + "g1f3 g8f6\n";
    EXPECT_EQ(load_book(dir, line), "");
    EXPECT_EQ(tallyhash(), 3);
}

TEST(Book, LineEndsWhenPly64IsReached) {
    engine_init();
    ScratchDir dir;
    // 63 knight moves, then a 64th move that must not be played.
    std::string line;
    for (int i = 0; i < 15; ++i) line += "g1f3 g8f6 f3g1 f6g8 ";
    line += "g1f3 g8f6 f3g1 e7e5\n";
    EXPECT_EQ(load_book(dir, line), "");
    // Each group of four knight moves restores the start position, so the position after 63 moves
    // is also the one after three, and three moves are enough to reach it here.
    play_all("g1f3 g8f6 f3g1");
    EXPECT_TRUE(current_is_marked()) << "after move 63";
    play("e7e5");
    EXPECT_FALSE(current_is_marked()) << "after move 64";
}

TEST(Book, SharedPrefixOffersBothContinuations) {
    engine_init();
    ScratchDir dir;
    load_book(dir, "e2e4 e7e5 g1f3\ne2e4 c7c5 b1c3\n");
    const Choice first = choose();
    EXPECT_EQ(first.printed, "( e2e4=0 )\n");
    EXPECT_EQ(coordinate(first.move), "e2e4");
    play("e2e4");
    // The pick is random, so it is repeated. The list order is left open, and both orders are
    // accepted.
    for (int tries = 0; tries < 20; ++tries) {
        const Choice c = choose();
        ASSERT_TRUE(c.printed == "( e7e5=0 c7c5=0 )\n" || c.printed == "( c7c5=0 e7e5=0 )\n")
            << c.printed;
        const std::string reply = coordinate(c.move);
        EXPECT_TRUE(reply == "e7e5" || reply == "c7c5") << reply;
    }
}

// The pick passes over the candidates in list order and takes each with p = 3276 / 32768, so
// candidate k of n comes out with p (1 - p)^k / (1 - (1 - p)^n). Seeded, so the counts are fixed.
TEST(Book, DrawFavoursEarlierCandidatesInTheRulesProportions) {
    constexpr int DRAWS = 30000;
    constexpr double PICK = 3276.0 / 32768.0;
    constexpr double TOLERANCE = 0.012;  // over four standard deviations at this many draws
    engine_init();
    ScratchDir dir;
    // All three candidates are pawn moves, which are listed without a piece letter. The listed
    // text can therefore be handed straight to find_input_move below.
    load_book(dir, "e2e4\nd2d4\nc2c4\n");
    const Choice first = choose();
    // The candidates in the order the pick passes over them, as listed.
    std::vector<std::string> order;
    std::vector<uint32_t> words;
    // The list has the form of an opening bracket and blank, the items, then a closing bracket and
    // newline. Cutting two characters at each end leaves the items alone.
    std::istringstream listed(first.printed.substr(2, first.printed.size() - 4));
    for (std::string item; listed >> item;) {
        order.push_back(item.substr(0, item.find('=')));
        const Move* m = find_input_move(order.back().c_str());
        ASSERT_NE(m, nullptr) << order.back();
        words.push_back(move_word(*m));
    }
    ASSERT_EQ(order.size(), 3u) << first.printed;

    std::srand(20260101);
    std::vector<int> chosen(order.size());
    // One capture spans all the draws, because every call prints the whole list again.
    testing::internal::CaptureStdout();
    for (int i = 0; i < DRAWS; ++i) {
        // A move that is not in the list is not counted anywhere, so it shows up in the final sum
        // as a shortfall against DRAWS.
        const auto at = std::find(words.begin(), words.end(), book_choice());
        if (at != words.end()) ++chosen[at - words.begin()];
    }
    testing::internal::GetCapturedStdout();

    const int n = int(order.size());
    // With three candidates the shares come to about 0.369, 0.332 and 0.299. Each is the one
    // before it times 1 - PICK, which is how the loop steps on.
    double expected = PICK / (1 - std::pow(1 - PICK, n));
    for (int k = 0; k < n; ++k, expected *= 1 - PICK) {
        SCOPED_TRACE(order[k]);
        EXPECT_GT(chosen[k], 0);
        if (k > 0) {
            EXPECT_GT(chosen[k - 1], chosen[k]) << "an earlier candidate comes out more often";
        }
        EXPECT_NEAR(double(chosen[k]) / DRAWS, expected, TOLERANCE);
    }
    EXPECT_EQ(chosen[0] + chosen[1] + chosen[2], DRAWS) << "every draw is one of the candidates";
}

// Every cycle of four moves returns to the start position, so the same candidate is at hand after
// 60 and after 64 plies. Only the number of plies differs, and that alone silences the book.
TEST(Book, NotConsultedOnceSixtyFourPliesArePlayed) {
    engine_init();
    ScratchDir dir;
    load_book(dir, "g1f3 g8f6 f3g1 f6g8 g1f3\n");
    std::string cycle = "g1f3 g8f6 f3g1 f6g8 ";
    for (int i = 0; i < 15; ++i) play_all(cycle);
    ASSERT_EQ(plies_played(), 60);
    EXPECT_EQ(choose().printed, "( Ng1f3=0 )\n");
    play_all(cycle);
    ASSERT_EQ(plies_played(), 64);
    // Shows that the silence below does not come from an unmarked position.
    ASSERT_TRUE(current_is_marked());
    const Choice c = choose();
    EXPECT_EQ(c.printed, "");
    EXPECT_EQ(c.move, 0u);
}

TEST(Book, ShippedBookLoadsWithoutBadMoves) {
    engine_init();
    ScratchDir dir;
    std::ifstream in(TAVIK_SOURCE_DIR "/run/obook.txt");
    ASSERT_TRUE(in) << "run/obook.txt";
    std::stringstream text;
    text << in.rdbuf();
    int lines = 0;
    for (std::istringstream each(text.str()); !each.eof();) {
        std::string line;
        std::getline(each, line);
        // Blank lines, including the empty piece after a final newline, and comment lines are left
        // out of the count.
        if (!line.empty() && line[0] != '#') ++lines;
    }
    EXPECT_GE(lines, 200);
    const std::string out = load_book(dir, text.str());
    EXPECT_EQ(out.find("Bad move"), std::string::npos) << out.substr(0, 2000);
    EXPECT_GT(tallyhash(), 2000);
}

TEST(Book, BlackAnswersE4FromTheShippedBook) {
    engine_init();
    ScratchDir dir;
    std::ifstream in(TAVIK_SOURCE_DIR "/run/obook.txt");
    std::stringstream text;
    text << in.rdbuf();
    load_book(dir, text.str());
    play("e2e4");
    const Choice c = choose();
    EXPECT_EQ(c.printed.rfind("( ", 0), 0u);
    // The size is unsigned, so on a shorter text the subtraction in the next line would wrap
    // around and substr would throw.
    ASSERT_GE(c.printed.size(), 2u);
    EXPECT_EQ(c.printed.substr(c.printed.size() - 2), ")\n");
    for (const char* reply : {"e7e5=0 ", "c7c5=0 ", "e7e6=0 ", "c7c6=0 "})
        EXPECT_NE(c.printed.find(reply), std::string::npos) << reply << " in " << c.printed;
    ASSERT_NE(c.move, 0u);
    // The list may put a piece letter before a move, but the search looks for a substring, so the
    // plain coordinates still match. The =0 and blank after them tie the match to the end of an
    // item.
    EXPECT_NE(c.printed.find(coordinate(c.move) + "=0 "), std::string::npos);
}

// Chess960 games start without the book: the shipped one marks nothing and is never consulted,
// even from the standard start position.
TEST(Book, NotUsedInChess960Games) {
    engine_init();
    // The mode is switched on before the position is set up, so the start position is read as a
    // Chess960 one.
    set_chess960(1);
    ASSERT_EQ(setup(START_FEN), 1);
    ScratchDir dir;
    std::ifstream in(TAVIK_SOURCE_DIR "/run/obook.txt");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(load_book(dir, text.str()), "");
    EXPECT_EQ(tallyhash(), 0);
    play("e2e4");
    const Choice c = choose();
    EXPECT_EQ(c.printed, "");
    EXPECT_EQ(c.move, 0u);
    EXPECT_EQ(capture_stdout(show_book_moves), "\tno book move\n\n");
}
