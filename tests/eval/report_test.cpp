/*
 * Checks the printed tables and the evaluation report as a user would see them, by capturing
 * standard output and comparing its text. The report is filled by evaluate() in the global
 * eval_report and printed by show_eval, so what appears depends on whether the position was
 * already in the cache. The last test looks at the report directly, with the cache taken away so
 * that each call does the full work.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

namespace {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // Empty lines are kept, so indexes into the result count them; the newline that ends the text
    // adds no extra line.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(ShowPst, PrintsSevenWhiteTablesRankEightFirst) {
    init_pst();
    testing::internal::CaptureStdout();
    show_pst();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string pawn_table =
        "    6   12   18   18   18   18   12    6\n"
        "    5   10   16   16   16   16   10    5\n"
        "    4    8   14   14   14   14    8    4\n"
        "    3    6    9   14   14    8    6    3\n"
        "    2    4    7   12   12    6    4    2\n"
        "    1    2    5    8   10    5    2    1\n"
        "    0    0    0    0    0    0    0    0\n"
        "   -1   -2   -2   -2   -2   -2   -2   -1\n\n";
    EXPECT_EQ(out.substr(0, pawn_table.size()), pawn_table);
    // Values are five characters wide, which makes each table 8 * 41 + 1 = 329 characters whatever
    // its numbers are.
    EXPECT_EQ(out.size(), 7 * pawn_table.size());
    // The knight table follows: White's g1 square (rank 1, file g) is -15.
    EXPECT_EQ(lines_of(out)[9 + 7].substr(30, 5), "  -15");
}

TEST(ShowEval, StartPositionIsBalancedInEveryLine) {
    engine_init(START_FEN);
    testing::internal::CaptureStdout();
    show_eval();
    const std::vector<std::string> lines = lines_of(testing::internal::GetCapturedStdout());
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "\t\tWHITE\t\tBLACK\t\tDIFF");
    EXPECT_EQ(lines[1], std::string(60, '='));
    const std::vector<std::string> labels = {"Raw",    "Pst",     "Weak",  "Mobility", "Menace",
                                             "Shield", "Attacks", "Total", "Base",     "Total"};
    // Counts the labelled rows in order, which is what tells the two rows named Total apart.
    size_t next = 0;
    for (const std::string& line : lines) {
        // Value rows start with exactly one tab; the heading starts with two and the rulers with
        // none.
        if (line.empty() || line[0] != '\t' || line[1] == '\t') continue;
        ASSERT_LT(next, labels.size());
        SCOPED_TRACE(line);
        // Including the tab after the label rules out a longer label that merely begins the same
        // way.
        EXPECT_EQ(line.substr(1, labels[next].size() + 1), labels[next] + "\t");
        EXPECT_EQ(line.substr(line.rfind('\t')), "\t0");
        ++next;
    }
    // Rows missing at the end would go unnoticed in the loop; this count catches them.
    EXPECT_EQ(next, labels.size());
    EXPECT_EQ(lines[4], "\tRaw\t4089\t\t4089\t\t0");
}

// A cached value skips the evaluation, so the reset fields print 0; mobility keeps the last
// full evaluation's values.
TEST(ShowEval, CachedPositionPrintsZeroesButMobility) {
    engine_init("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3");
    evaluate(-10001, 10001);
    // Read before show_eval runs, so the printed number is compared with what the full evaluation
    // left behind.
    const int mobility_w = eval_report.mobility[WHITE];
    testing::internal::CaptureStdout();
    show_eval();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("\tRaw\t0\t\t0\t\t0\n"), std::string::npos);
    EXPECT_NE(out.find("\tPst\t0\t\t0\t\t0\n"), std::string::npos);
    EXPECT_NE(out.find("\tMobility\t" + std::to_string(mobility_w) + "\t\t"), std::string::npos);
}

// Each full evaluation sets the report's passers afresh: a long search must not add them up.
TEST(EvalReport, PassersAreSetByEachEvaluation) {
    engine_init("r3k3/pp6/8/3P4/8/8/PP6/R3K3 w - -");
    // With the table in place the repeated calls would be hits and would not reach the passer
    // term. Count and memory are taken away together and both put back before the checks.
    const int64_t entries = std::exchange(ecache_entries, 0);
    TableMemory<EvalCacheEntry> saved = std::move(eval_cache);
    eval_report.passers[WHITE] = eval_report.passers[BLACK] = 0;
    evaluate(-10001, 10001);
    const int white = eval_report.passers[WHITE], black = eval_report.passers[BLACK];
    for (int i = 0; i < 3; ++i) evaluate(-10001, 10001);
    eval_cache = std::move(saved);
    ecache_entries = entries;
    // The pawn on d5 must score, or the equality below would hold trivially with zeroes.
    EXPECT_GT(white, 0);
    EXPECT_EQ(eval_report.passers[WHITE], white);
    EXPECT_EQ(eval_report.passers[BLACK], black);
}

}  // namespace
