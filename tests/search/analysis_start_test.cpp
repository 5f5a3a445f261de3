// The start of an analysis that resumes from the table: quick shallow passes over its lines,
// then the table's line, in an order of depths that a front end keeps, and the table's move for
// the root left as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "search/search.h"
#include "search/search_fixture.h"
#include "shell/shell.h"
#include "test_support.h"

namespace {

constexpr int PLANTED_DEPTH = 10;  // the depth the analysis resumes at
constexpr int PLANTED_SCORE = 5;
// Past the shallow passes, and far short of a depth-10 iteration's first move.
constexpr int64_t SEARCH_NODES = 400000;

struct Thinking {
    int depth;
    int score;
    std::string first;
};

std::vector<Thinking> thinking_lines(const std::string& out) {
    std::vector<Thinking> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        Thinking t;
        int time_cs;
        long long n;
        char move[16];
        if (std::sscanf(line.c_str(), "%d %d %d %lld %15s", &t.depth, &t.score, &time_cs, &n,
                        move) != 5)
            continue;
        t.first = move;
        lines.push_back(t);
    }
    return lines;
}

class AnalysisStart : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(quiet_search_start()); }
    void TearDown() override {
        output_view = {};
        clear_search_limits();
        set_multipv_lines(1);
    }
};

}  // namespace

// A root entry whose move no shallow search prefers: the passes' own best lines come first, from
// depth 3 up, and the entry's line last, at the depth it proved; the entry keeps its move.
TEST_F(AnalysisStart, ShallowPassesThenTheTablesLine) {
    for (int k : {1, 3}) {
        SCOPED_TRACE("lines " + std::to_string(k));
        engine_init(MIDDLE_GAME);
        set_multipv_lines(k);
        const uint32_t planted = move_word(find_move("a2a3"));
        store(EXACT, PLANTED_DEPTH, PLANTED_SCORE, planted, 0);
        output_view = {0, 0, 0, 1};
        search_limits.nodes = SEARCH_NODES;
        testing::internal::CaptureStdout();
        think(LONG_BUDGET_MS, 0, MAX_SEARCH_PLY);
        const std::string out = testing::internal::GetCapturedStdout();

        const std::vector<Thinking> lines = thinking_lines(out);
        ASSERT_GE(lines.size(), size_t(k) + 1) << out;
        EXPECT_EQ(lines[0].depth, 3) << out;
        int shown_at_three = 0;
        size_t table_line = lines.size();
        for (size_t i = 0; i < lines.size(); ++i) {
            if (i > 0) {
                EXPECT_GE(lines[i].depth, lines[i - 1].depth) << out;
            }
            shown_at_three += lines[i].depth == 3;
            if (lines[i].depth == PLANTED_DEPTH - 1 && lines[i].score == PLANTED_SCORE &&
                lines[i].first == "a2a3" && table_line == lines.size())
                table_line = i;
        }
        EXPECT_EQ(shown_at_three, k) << out;
        ASSERT_LT(table_line, lines.size()) << out;
        for (size_t i = 0; i < table_line; ++i) EXPECT_LT(lines[i].depth, PLANTED_DEPTH - 1);
        const HashEntry* e = find_entry();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->move, planted);
        EXPECT_EQ(pv[1][1], planted);
    }
}
