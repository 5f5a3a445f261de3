#include <gtest/gtest.h>
#include <omp.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "test_support.h"
#include "tools/tools.h"

namespace {

namespace fs = std::filesystem;

// Runs test() with the working directory set to dir and returns what it printed.
std::string run_flip_test_in(const fs::path& dir) {
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    testing::internal::CaptureStdout();
    test();
    const std::string out = testing::internal::GetCapturedStdout();
    fs::current_path(before);
    return out;
}

// A scratch run folder holding tests/flip.epd with the given text (none when text is null).
fs::path scratch_run_dir(const char* text) {
    const fs::path dir = fs::temp_directory_path() / ("tavik_flip_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "tests");
    if (text) std::ofstream(dir / "tests" / "flip.epd") << text;
    return dir;
}

struct Report {
    int a, b;
};

// The closing line of a run over count positions of which differ evaluate differently.
std::string verdict(int count, int differ, int largest) {
    return std::to_string(count) + " positions, " + std::to_string(differ) +
           " evaluate differently after the flip (largest difference " + std::to_string(largest) +
           ")\n";
}

// The lines "\a N: a != b" by position number, before the closing line.
std::map<int, Report> parse_reports(const std::string& out) {
    std::map<int, Report> reports;
    size_t pos = 0;
    const size_t closing = out.rfind('\n', out.size() - 2);
    while (closing != std::string::npos && pos <= closing) {
        const size_t end = out.find('\n', pos);
        const std::string line = out.substr(pos, end - pos);
        int n, a, b;
        EXPECT_EQ(std::sscanf(line.c_str(), "\a %d: %d != %d", &n, &a, &b), 3) << line;
        reports[n] = {a, b};
        pos = end == std::string::npos ? out.size() : end + 1;
    }
    return reports;
}

TEST(FlipTest, SmallFiles) {
    const std::string rook_against_bishop =
        std::string("# comment\n\n 4k3/8/8/8/8/8/8/4K3 w - -\n") + START_FEN +
        "\n4k3/5b2/8/8/8/8/8/R3K3 w - -\n";
    struct Row {
        const char* label;
        const char* text;  // nullptr: no file
        std::string printed;
    };
    const Row rows[] = {
        {"a missing file is reported", nullptr,
         "Read error occurred: could not open ./tests/flip.epd\n"},
        {"an empty file prints its verdict alone", "", verdict(0, 0, 0)},
        // Skipped lines do not count, so the rook against bishop line is position 2.
        {"rook against bishop shows the material floor", rook_against_bishop.c_str(),
         "\a 2: 75 != 76\n" + verdict(2, 1, 1)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        engine_init();
        const fs::path dir = scratch_run_dir(r.text);
        EXPECT_EQ(run_flip_test_in(dir), r.printed);
        fs::remove_all(dir);
    }
}

// The shipped file: every position must evaluate the same after the flip, except where the
// material difference is shifted right with a remainder; the shift floors the negative side,
// so the two values differ by exactly one centipawn, in the stronger side's favour.
TEST(FlipTest, ShippedPositionsDifferOnlyByTheMaterialFloor) {
    // Thousands of setups and flips each clear the small test tables in a parallel loop; a
    // thread team costs far more than that work, above all on a busy machine.
    omp_set_num_threads(1);
    engine_init();
    const fs::path run_dir = fs::path(TAVIK_SOURCE_DIR) / "run";
    const std::string printed = run_flip_test_in(run_dir);
    const std::map<int, Report> reports = parse_reports(printed);

    std::ifstream in(run_dir / "tests" / "flip.epd");
    ASSERT_TRUE(in);
    int count = 0, floored = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#' || line[0] == ' ') continue;
        ++count;
        SCOPED_TRACE(line);
        ASSERT_LT(line.size(), 128u);
        ASSERT_EQ(setup(line.c_str()), 1);
        const int to_move = side == WHITE ? 1 : -1;
        const int a = evaluate(-10001, 10001);
        int final_1 = 1;
        const int m1 = material(&final_1);
        const int d1 = eval_report.raw[WHITE] - eval_report.raw[BLACK];
        flip_board();
        const int b = evaluate(-10001, 10001);
        int final_2 = 1;
        const int m2 = material(&final_2);
        const int d2 = eval_report.raw[WHITE] - eval_report.raw[BLACK];

        ASSERT_EQ(final_1, final_2);
        const int asymmetry = m1 + m2;
        if (final_1 || asymmetry == 0) {
            EXPECT_EQ(a, b);
            EXPECT_EQ(reports.count(count), 0u);
            continue;
        }
        ++floored;
        EXPECT_EQ(d2, -d1);
        bool shifted_with_remainder = false;
        for (int shift : {2, 8})
            shifted_with_remainder |=
                (d1 & ((1 << shift) - 1)) != 0 && m1 == (d1 >> shift) && m2 == (d2 >> shift);
        EXPECT_TRUE(shifted_with_remainder) << d1 << " gives " << m1 << " and " << m2;
        EXPECT_EQ(asymmetry, -1);
        EXPECT_EQ(b - a, to_move);
        ASSERT_EQ(reports.count(count), 1u);
        EXPECT_EQ(reports.at(count).a, a);
        EXPECT_EQ(reports.at(count).b, b);
    }
    EXPECT_GE(count, 1000);
    EXPECT_GE(floored, 1);
    EXPECT_EQ(int(reports.size()), floored);
    EXPECT_TRUE(printed.ends_with(verdict(count, floored, 1))) << printed;
}

}  // namespace
