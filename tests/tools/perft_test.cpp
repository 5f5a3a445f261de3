/*
 * Tests move generation, making and taking back together by counting the leaves of move trees with
 * perft and comparing them with known totals. Rows of position, depth and expected count all go
 * through expect_counts, which sets up each position anew and checks that the walk left it as it
 * was. The Chess960 rows are read from a data file, filtered by depth and label, and converted to
 * the same row type after which the Chess960 mode is switched on. The longest walks form the
 * DeepPerft suite, which a test filter can select apart from the rest.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <type_traits>
#include <vector>

#include "test_support.h"
#include "tools/tools.h"

namespace {

// Both strings are borrowed. For Chess960 rows they point into Chess960Row objects, which must
// outlive the row.
struct PerftRow {
    const char* name;
    const char* fen;
    int depth;
    int64_t leaves;
};

constexpr const char* KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";
constexpr const char* POSITION_3 = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -";
constexpr const char* POSITION_4 =
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1";
constexpr const char* POSITION_5 = "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8";
constexpr const char* POSITION_6 =
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10";

void expect_counts(const PerftRow* rows, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(rows[i].name);
        engine_init(rows[i].fen);
        EXPECT_EQ(perft(rows[i].depth), rows[i].leaves);
        // Every move made during the walk must have been taken back, leaving no plies played and
        // the ply at 1, where setup put it.
        EXPECT_EQ(plies_played(), 0);
        EXPECT_EQ(ply, 1);
        EXPECT_TRUE(position_is_consistent());
    }
}

// A position of tests/data/chess960_perft.epd: "FEN ;D4 n ;D5 n ;id label", counted by a
// referee engine.
struct Chess960Row {
    std::string fen, label;
    int64_t leaves[6];  // by depth; -1 when the file gives none
};

std::vector<Chess960Row> chess960_rows() {
    std::ifstream in(TAVIK_SOURCE_DIR "/tests/data/chess960_perft.epd");
    std::vector<Chess960Row> rows;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        Chess960Row r{line.substr(0, line.find(';')), "", {-1, -1, -1, -1, -1, -1}};
        // Each step lands on a semicolon. In ";D4 n " the digit is at offset 2 and the number
        // starts at offset 4, where stoll reads up to the next space. The digit indexes leaves
        // directly, so depths in the file must lie between 0 and 5.
        for (size_t at = line.find(';'); at != std::string::npos; at = line.find(';', at + 1)) {
            if (line.compare(at, 4, ";id ") == 0) r.label = line.substr(at + 4);
            if (line[at + 1] == 'D') r.leaves[line[at + 2] - '0'] = std::stoll(line.substr(at + 4));
        }
        rows.push_back(r);
    }
    return rows;
}

// The rows with a count at depth whose label starts with prefix (or, with others, does not).
void expect_chess960_counts(int depth, const std::string& prefix, bool others) {
    const std::vector<Chess960Row> rows = chess960_rows();
    std::vector<PerftRow> chosen;
    // The comparison with others inverts the prefix test. An empty prefix matches every label, so
    // with others false it selects all rows that have a count at this depth.
    for (const Chess960Row& r : rows)
        if (r.leaves[depth] >= 0 && (r.label.rfind(prefix, 0) == 0) != others)
            chosen.push_back({r.label.c_str(), r.fen.c_str(), depth, r.leaves[depth]});
    // A file that could not be opened gives no rows, and the loop over them would then pass
    // without testing anything.
    ASSERT_FALSE(chosen.empty());
    // Must precede the setups in expect_counts. The reset before the next test puts the mode back.
    set_chess960(1);
    expect_counts(chosen.data(), chosen.size());
}

}  // namespace

TEST(Perft, Chess960CountsToDepthFour) {
    expect_chess960_counts(4, "", false);
}

// The start position gives an easy check: each of White's 20 first moves leaves Black 20 replies,
// hence 400 at depth 2.
TEST(Perft, KnownCounts) {
    const PerftRow rows[] = {
        {"start 1", START_FEN, 1, 20},
        {"start 2", START_FEN, 2, 400},
        {"start 3", START_FEN, 3, 8902},
        {"start 5", START_FEN, 5, 4865609},
        {"kiwipete 4", KIWIPETE, 4, 4085603},
        {"position 3 depth 6", POSITION_3, 6, 11030083},
        {"position 4 depth 5", POSITION_4, 5, 15833292},
        {"position 5 depth 3", POSITION_5, 3, 62379},
        {"position 6 depth 4", POSITION_6, 4, 3894594},
        {"black to move, mirrored position 4",
         "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 4, 422333},
    };
    expect_counts(rows, std::size(rows));
}

// Depth 7 from the start has 3195901860 leaves, past the range of an int.
TEST(Perft, CountsInSixtyFourBits) {
    // The width is checked on the return type at compile time, so no depth 7 walk is needed. The
    // space after 20 in the output rules out a longer number.
    static_assert(std::is_same_v<decltype(perft(1)), int64_t>);
    engine_init();
    testing::internal::CaptureStdout();
    run_command("perft 1");
    EXPECT_EQ(testing::internal::GetCapturedStdout().substr(0, 3), "20 ");
}

TEST(Perft, DepthZeroCountsOneNode) {
    engine_init();
    // Cleared so the count below comes from this call alone: the root is itself the leaf and is
    // still counted.
    nodes = 0;
    EXPECT_EQ(perft(0), 1);
    EXPECT_EQ(nodes, 1);
}

TEST(DeepPerft, StartDepth6) {
    const PerftRow rows[] = {{"start 6", START_FEN, 6, 119060324}};
    expect_counts(rows, std::size(rows));
}

TEST(DeepPerft, KiwipeteDepth5) {
    const PerftRow rows[] = {{"kiwipete 5", KIWIPETE, 5, 193690690}};
    expect_counts(rows, std::size(rows));
}

TEST(DeepPerft, Position5Depth5) {
    const PerftRow rows[] = {{"position 5 depth 5", POSITION_5, 5, 89941194}};
    expect_counts(rows, std::size(rows));
}

TEST(DeepPerft, Position6Depth5) {
    const PerftRow rows[] = {{"position 6 depth 5", POSITION_6, 5, 164075551}};
    expect_counts(rows, std::size(rows));
}

TEST(DeepPerft, Chess960StartPositionsDepth5) {
    expect_chess960_counts(5, "start", false);
}

// Takes the depth 5 rows the previous test leaves out, so the two together cover all of them.
TEST(DeepPerft, Chess960GamesAndRulesDepth5) {
    expect_chess960_counts(5, "start", true);
}
