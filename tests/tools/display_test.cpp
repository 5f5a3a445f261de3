// The console dumps: the board, the move list, the history board and the table tally.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "search/search.h"
#include "test_support.h"
#include "tools/scratch_dir.h"
#include "tools/tools.h"

namespace {

// A newline at the very end adds no empty last element, so eight terminated rows give a vector of
// eight.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

TEST(Display, StartPositionByteForByte) {
    engine_init();
    const std::string expected =
        "                           \n"
        "8   r  n  b  q  k  b  n  r  \n"
        "7   #  #  #  #  #  #  #  #  \n"
        "6   .  .  .  .  .  .  .  .  \n"
        "5   .  .  .  .  .  .  .  .  \n"
        "4   .  .  .  .  .  .  .  .  \n"
        "3   .  .  .  .  .  .  .  .  \n"
        "2   o  o  o  o  o  o  o  o  \n"
        "1   R  N  B  Q  K  B  N  R  \n"
        "                           \n"
        "    a  b  c  d  e  f  g  h\n"
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 00 NULL\n";
    EXPECT_EQ(capture_stdout(display), expected);
}

TEST(PrintMoves, StartPositionListsTwentyNumberedEntries) {
    engine_init();
    const std::string out = capture_stdout(printmoves);
    // Must stop the test here: back() and size() - 1 below need at least one character.
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), '\n');
    std::vector<std::string> entries;
    // The final newline is cut off first, since splitting on tabs alone would leave it in the last
    // piece.
    std::istringstream in(out.substr(0, out.size() - 1));
    for (std::string entry; std::getline(in, entry, '\t');) entries.push_back(entry);
    ASSERT_EQ(entries.size(), 20u);
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(entries[i]);
        // rfind with position 0 can match only at the start, so this is a prefix test: entry 0
        // must begin with "1.".
        EXPECT_EQ(entries[i].rfind(std::to_string(i + 1) + ".", 0), 0u);
        EXPECT_NE(entries[i].find('='), std::string::npos);
    }
}

TEST(PrintMoves, LeavesTheListInPickedOrder) {
    engine_init();
    // Called for its effect on the move list; the printed text is dropped.
    capture_stdout(printmoves);
    // Each move is the one the picker would take from the rest of the list.
    for (Move* m = list_start[ply]; m + 1 < list_start[ply + 1]; ++m) {
        // Read before pick_best, which may put another move in this slot; an unchanged word means
        // the list was already in picked order.
        const uint32_t shown = move_word(*m);
        pick_best(m);
        EXPECT_EQ(move_word(*m), shown);
    }
}

TEST(Histograph, SumsTheOriginsOfEachDestination) {
    engine_init();
    // Rows count down from rank 8, so row 6 is rank 2 and row 4 is rank 4.
    constexpr int e2 = square_of(6, 4), d2 = square_of(6, 3), e4 = square_of(4, 4);
    history[WHITE][sq64(e2)][sq64(e4)] = 5;
    history[WHITE][sq64(d2)][sq64(e4)] = 7;
    history[BLACK][sq64(e2)][sq64(d2)] = 99;  // the side not to move stays out of the sums
    const std::vector<std::string> lines = split_lines(capture_stdout(histograph));
    ASSERT_EQ(lines.size(), 8u);
    for (int row = 0; row < 8; ++row) {
        SCOPED_TRACE("rank " + std::to_string(8 - row));
        std::string expected;
        // Both white origins lead to e4, so row 4, file 4 shows 5 + 7 = 12; a tab follows every
        // cell, the last one included.
        for (int file = 0; file < 8; ++file) expected += (row == 4 && file == 4) ? "12\t" : "0\t";
        EXPECT_EQ(lines[row], expected);
    }
}

TEST(Tallyhash, EmptyAfterSetupAndCountsUsedEntries) {
    engine_init();
    EXPECT_EQ(tallyhash(), 0);
    hash_table[3].check = 1;
    // The last slot is used so that a scan ending one entry short would count 1, not 2.
    hash_table[hash_entries - 1].check = 0xffffffffu;
    EXPECT_EQ(tallyhash(), 2);
}

TEST(SortMoves, HighestScoreFirstKeepingEqualScoresInOrder) {
    engine_init("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
    // Copied before the call because the sort works in place; the copy keeps the generated order
    // and scores.
    std::vector<Move> before(list_start[1], list_start[2]);
    sort_moves_by_score(1);
    std::vector<Move> after(list_start[1], list_start[2]);
    ASSERT_EQ(after.size(), before.size());
    // The stable sort is the reference: moves with equal scores keep their generated order, so a
    // swapped tie shows up as a different move word below.
    std::stable_sort(before.begin(), before.end(),
                     [](const Move& a, const Move& b) { return a.score > b.score; });
    for (size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(move_word(after[i]), move_word(before[i]));
    }
}
