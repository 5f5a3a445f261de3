// The test-suite runner: which names it accepts, what a depth-0 run logs, the empty report, and
// that the shipped suites hold only positions the FEN reader takes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "eval/eval.h"
#include "shell/shell.h"
#include "test_support.h"
#include "tools/scratch_dir.h"
#include "tools/tools.h"

namespace {

// debug.log replaced by a temporary file whose text the test reads back.
class LogCapture {
public:
    LogCapture() : saved_(debug_log) { debug_log = std::tmpfile(); }
    ~LogCapture() {
        std::fclose(debug_log);
        // The pointer must not keep naming the closed file, because the reset before the next test
        // closes whatever debug_log holds.
        debug_log = saved_;
    }
    std::string text() const {
        // What the runner wrote may still be buffered, so it is flushed before reading from the
        // top. Reading on to the end leaves the stream where later log output can follow.
        std::fflush(debug_log);
        std::rewind(debug_log);
        std::string out;
        // The character is held in an int so that EOF stays distinct from every byte value.
        for (int c; (c = std::fgetc(debug_log)) != EOF;) out += char(c);
        return out;
    }

private:
    FILE* saved_;
};

// The full window lets the evaluation return its exact value, which is from the view of the side
// to move. It also leaves fen as the current position.
int evaluation_of(const char* fen) {
    engine_init(fen);
    return evaluate(-INF_SCORE, INF_SCORE);
}

constexpr const char* WHITE_FEN = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -";
constexpr const char* BLACK_FEN = "rnbqkb1r/pppppppp/5n2/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq -";

}  // namespace

// The table fixes the rule: 1 to 50 characters, with letters, digits, hyphen, underscore and
// single dots accepted, and slashes, blanks, percent signs and double dots refused. The scratch
// folder has no suite files, so an accepted name shows itself by the failed open that follows.
TEST(RunSuite, SuiteNamesThatCouldLeaveTheFolderAreRefused) {
    struct Case {
        std::string name;
        bool accepted;
    };
    const Case cases[] = {
        {"wac", true},
        {"my-suite_2.v1", true},
        {std::string(50, 'a'), true},
        {std::string(51, 'a'), false},
        {"", false},
        {"../etc/passwd", false},
        {"..", false},
        {"a..b", false},
        {"sub/suite", false},
        {"/tmp/suite", false},
        {"two words", false},
        {"%s%n", false},
        {"tab\there", false},
    };
    engine_init();
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE("name \"" + c.name + "\"");
        const std::string out = capture_stdout([&] { runsuite(c.name.c_str(), 1000, 0); });
        if (c.accepted)
            EXPECT_EQ(out, "Read error occurred: could not open ../tests/" + c.name + ".epd\n");
        else
            EXPECT_EQ(out, "Error (bad suite name): " + c.name + "\n");
    }
}

TEST(RunSuite, DepthZeroLogsEachValueAndSumsFromWhitesView) {
    // Both values are taken before the run, since each call replaces the current position.
    const int white_value = evaluation_of(WHITE_FEN);
    const int black_value = evaluation_of(BLACK_FEN);
    ScratchDir dir;
    const std::string white_line = std::string(WHITE_FEN) + "\n";
    const std::string black_line = std::string(BLACK_FEN) + " bm e6;\n";
    // The comment and the blank line between the positions must be skipped without being counted.
    // The second line carries a best-move operation to show that lines are echoed whole.
    dir.write("../tests/pair.epd", "# two positions\n" + white_line + "\n" + black_line);
    LogCapture log;
    QuietInput no_input;
    const std::string out = capture_stdout([] { runsuite("pair", 0, 0); });

    // Black is to move in the second position, so its value is negated to get White's view: values
    // of 30 and 20 would sum to 10.
    const long sum = long(white_value) - long(black_value);
    const std::string log_text = log.text();
    // Each echoed line keeps its own line break and gets another, which leaves a blank line
    // between log entries.
    const std::string values = std::to_string(white_value) + "  " + white_line + "\n" +
                               std::to_string(black_value) + "  " + black_line + "\n";
    EXPECT_EQ(log_text.rfind(values, 0), 0u) << log_text;
    EXPECT_NE(log_text.find("../tests/pair.epd "), std::string::npos);
    EXPECT_NE(log_text.find("Avg Depth = 0.0 Avg Selec = 0.0 Avg Quies = 0.0 SUM Score= " +
                            std::to_string(sum) + " Avg EBF = 0.0\n"),
              std::string::npos)
        << log_text;

    // The last number of each progress line is the running sum, 0 before the first position and
    // the first value before the second.
    const std::string progress = "0 0 0\n" + white_line + "\n" + "1 1 " +
                                 std::to_string(white_value) + "\n" + black_line + "\n";
    EXPECT_EQ(out.rfind(progress, 0), 0u) << out;
    EXPECT_NE(out.find("Avg Depth = 0.0 Avg Selec = 0.0 Avg Quies = 0.0 SUM = " +
                       std::to_string(sum) + "\n\a\aAverage BF = 0.0\n"),
              std::string::npos)
        << out;
}

TEST(RunSuite, DepthOneSumsQuiescenceResultsAndDeeperRunsAverageTheSearch) {
    constexpr const char* HANGING = "4k3/8/8/3q4/8/2N5/8/4K3 b - -";  // Black's queen hangs
    engine_init(HANGING);
    // The depth 1 run has to arrive at this value. Black is to move, so the sum from White's view
    // is its negative.
    const int quiet_value = squies(-INF_SCORE, INF_SCORE);
    ScratchDir dir;
    dir.write("../tests/one.epd", std::string(HANGING) + "\n");
    LogCapture log;
    QuietInput no_input;
    const std::string shallow = capture_stdout([] { runsuite("one", 1000, 1); });
    EXPECT_NE(shallow.find("SUM = " + std::to_string(-quiet_value) + "\n"), std::string::npos)
        << shallow;
    // A real search reaches some depth, so the average may no longer print as 0.0.
    const std::string deep = capture_stdout([] { runsuite("one", 100000, 3); });
    EXPECT_EQ(deep.find("Avg Depth = 0.0 "), std::string::npos) << deep;
    EXPECT_EQ(log.text().find("  " + std::string(HANGING)), std::string::npos)
        << "only depth 0 echoes lines to the log";
}

TEST(RunSuite, WaitingInputEndsTheRunAfterThePosition) {
    engine_init();
    ScratchDir dir;
    dir.write("../tests/three.epd",
              std::string(WHITE_FEN) + "\n" + BLACK_FEN + "\n" + WHITE_FEN + "\n");
    LogCapture log;
    QuietInput input;
    // The input is waiting before the run starts, so the first poll finds it. The first position
    // is still finished, but the "1 1 " line that would announce the second must not appear, while
    // the closing report must.
    input.send("?\n");
    const std::string out = capture_stdout([] { runsuite("three", 1000, 0); });
    EXPECT_EQ(out.find("1 1 "), std::string::npos) << out;
    EXPECT_NE(out.find("Average BF = 0.0\n"), std::string::npos) << out;
    EXPECT_NE(log.text().find("Total tree size = "), std::string::npos);
}

TEST(RunSuite, EmptySuiteStillReportsWithZeroAverages) {
    engine_init();
    ScratchDir dir;
    // With only a comment and a blank line, no position is counted. The averages must then print
    // as 0.0 although there is nothing to divide by.
    dir.write("../tests/empty.epd", "# nothing to run\n\n");
    LogCapture log;
    QuietInput no_input;
    const std::string out = capture_stdout([] { runsuite("empty", 1000, 5); });
    EXPECT_EQ(out,
              "Avg Depth = 0.0 Avg Selec = 0.0 Avg Quies = 0.0 SUM = 0\n\a\a"
              "Average BF = 0.0\n");
    const std::string log_text = log.text();
    EXPECT_NE(log_text.find("Total tree size = 0K KNPS = 0 Avg Depth = 0.0 "), std::string::npos)
        << log_text;
    // The path, the start time as ctime writes it (24 characters and its own line break), then
    // a blank line.
    const std::string path = "../tests/empty.epd ";
    // The path with its space has 19 characters, so the line break of ctime falls at index 19 + 24
    // = 43. The 17 characters from there are two line breaks and the 15 of "Total tree size".
    const size_t ctime_end = path.size() + 24;
    EXPECT_EQ(log_text.rfind(path, 0), 0u) << log_text;
    EXPECT_EQ(log_text.find('\n'), ctime_end) << log_text;
    EXPECT_EQ(log_text.substr(ctime_end, 17), "\n\nTotal tree size") << log_text;
}

TEST(RunSuite, ShippedSuitesHoldOnlyReadablePositions) {
    engine_init();
    int suites = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TAVIK_SOURCE_DIR "/tests")) {
        if (entry.path().extension() != ".epd") continue;
        ++suites;
        std::ifstream in(entry.path());
        int positions = 0;
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '#' || line[0] == ' ') continue;
            SCOPED_TRACE(entry.path().filename().string() + ": " + line);
            // A line of 126 characters plus its line break just fills one read; a longer one would
            // be split.
            EXPECT_LT(line.size(), 127u);  // the runner reads 127 characters at a time
            EXPECT_EQ(setup(line.c_str()), 1);
            ++positions;
        }
        // A suite with nothing but skipped lines would otherwise pass unnoticed.
        EXPECT_GT(positions, 0) << entry.path();
    }
    // Guards against a folder where the loop finds no suites and so checks nothing.
    EXPECT_GE(suites, 2);
}
