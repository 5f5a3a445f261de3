// Start-up of the real binary: settings.ini, the log files, the instance header and the echo
// of the arguments, each failure with its message and exit status.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "e2e/engine_process.h"

namespace {

constexpr int TIMEOUT_MS = 20000;
constexpr const char* RANGE_MESSAGE = "Please choose value between 1 & 1024\n";

}  // namespace

TEST(Startup, SettingsFile) {
    struct Case {
        const char* label;
        const char* settings;  // nullptr: no settings.ini at all
        const char* output;    // what the engine writes before it stops; nullptr when it runs
        int status;
    };
    const Case cases[] = {
        {"two lines", "hashsize=1\nehashsize=1\n", nullptr, 0},
        {"one line", "hashsize=2 ehashsize=1", nullptr, 0},
        {"no blank between", "hashsize=1ehashsize=1", nullptr, 0},
        {"trailing text ignored", "hashsize=1\nehashsize=1\nanything else\n", nullptr, 0},
        {"rounded up", "hashsize=3\nehashsize=3\n", nullptr, 0},
        {"missing file", nullptr,
         "Cannot open settings.ini \nPlease choose value between 1 & 1024\n", 1},
        {"hash size 0", "hashsize=0\nehashsize=16\n", RANGE_MESSAGE, 1},
        {"hash size 1025", "hashsize=1025\nehashsize=16\n", RANGE_MESSAGE, 1},
        {"cache size 2000", "hashsize=1\nehashsize=2000\n", RANGE_MESSAGE, 1},
        {"cache size missing", "hashsize=1\n", RANGE_MESSAGE, 1},
        {"malformed", "hash=1\nehashsize=1\n", RANGE_MESSAGE, 1},
        {"empty file", "", RANGE_MESSAGE, 1},
        {"negative", "hashsize=-5\nehashsize=1\n", RANGE_MESSAGE, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RunDir dir;
        if (c.settings)
            dir.write_file("settings.ini", c.settings);
        else
            std::remove(dir.file("settings.ini").c_str());
        RunOutcome run = start_and_close(dir.path());
        EXPECT_EQ(run.status, c.status) << run.output;
        if (c.output) {
            EXPECT_EQ(run.output, c.output);
            EXPECT_EQ(dir.read_file("debug.log"), "") << "logs open only after the tables";
        } else {
            // The empty echo line, then the command loop's opening line break.
            EXPECT_EQ(run.output.substr(0, 2), "\n\n") << run.output;
        }
    }
}

TEST(Startup, LogFileThatCannotBeOpened) {
    struct Case {
        const char* blocked;
        const char* output;
    };
    const Case cases[] = {
        {"debug.log", "Cannot open debug.log\n"},
        {"blunders.epd", "Cannot open blunders.epd \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blocked);
        RunDir dir;
        // A folder in its place cannot be opened for appending, whoever runs the test; the
        // state folder, the logs' second place, cannot be made under a plain file.
        ASSERT_EQ(mkdir(dir.file(c.blocked).c_str(), 0755), 0);
        dir.write_file("not-a-folder", "");
        ScopedEnv state("XDG_STATE_HOME", dir.file("not-a-folder").c_str());
        RunOutcome run = start_and_close(dir.path());
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output, c.output);
    }
}

TEST(Startup, EachInstanceAppendsItsHeader) {
    const std::string header =
        "\n------New Instance-----\n"
        "Time   Reserv Mo   Depth    Knodes evals FH1   BF   Extend   Checks   recap    etd    "
        "rtd     pawn     end   seekT   1reps   mate   dangT    null   delta  futile xfutile   "
        "razor    hist  reducT hash  WW P BB P   move  score fen\n";
    RunDir dir;
    dir.write_file("debug.log", "kept\n");
    dir.write_file("blunders.epd", "also kept\n");
    ASSERT_EQ(start_and_close(dir.path()).status, 0);
    ASSERT_EQ(start_and_close(dir.path()).status, 0);
    EXPECT_EQ(dir.read_file("debug.log"), "kept\n" + header + header);
    EXPECT_EQ(dir.read_file("blunders.epd"), "also kept\n");
}

TEST(Startup, EchoesFirstWordOfLastArgument) {
    struct Case {
        const char* label;
        std::vector<std::string> args;
        const char* first_line;
    };
    const Case cases[] = {
        {"none", {}, "\n"},
        {"two", {"first one", "second word"}, "second\n"},
        {"leading blanks", {"  spaced out"}, "spaced\n"},
        {"blank last keeps the one before", {"kept", "   "}, "kept\n"},
        {"long", {std::string(600, 'a')}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RunDir dir;
        RunOutcome run = start_and_close(dir.path(), c.args);
        EXPECT_EQ(run.status, 0);
        std::string expected = c.first_line ? c.first_line : c.args.back() + "\n";
        EXPECT_EQ(run.output.substr(0, expected.size()), expected);
    }
}

// An address-space cap would stop the sanitizers' own start-up, so these run without them.
#if !defined(__SANITIZE_ADDRESS__)
TEST(Startup, TableThatCannotBeAllocated) {
    constexpr int MEMORY_CAP_MB = 600;
    struct Case {
        const char* settings;
        const char* output;
    };
    const Case cases[] = {
        {"hashsize=1024\nehashsize=1\n",
         "Error (out of memory): cannot allocate 1024 MB for the hash table\n"},
        {"hashsize=1\nehashsize=1024\n",
         "Error (out of memory): cannot allocate 1024 MB for the evaluation cache\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        RunDir dir;
        dir.write_file("settings.ini", c.settings);
        EngineProcess engine(dir.path(), {}, MEMORY_CAP_MB);
        engine.close_stdin();
        EXPECT_EQ(engine.read_rest(TIMEOUT_MS), c.output);
        EXPECT_EQ(engine.wait_exit(TIMEOUT_MS), 1);
    }
}

TEST(Startup, ResizeThatFailsKeepsTheOldTable) {
    constexpr int MEMORY_CAP_MB = 600;
    RunDir dir;
    dir.write_file("settings.ini", "hashsize=1\nehashsize=1\n");
    EngineProcess engine(dir.path(), {}, MEMORY_CAP_MB);
    engine.send("xboard");
    // The book lives in the table, so its used entries show which table is in place.
    engine.send("tally");
    std::string line;
    while (engine.read_line(line, TIMEOUT_MS) && line.empty()) {
    }
    const std::string book_entries = line;
    engine.send("hashsize 1024");
    EXPECT_EQ(engine.expect_line_starting("Error", TIMEOUT_MS),
              "Error (out of memory): cannot allocate 1024 MB for the hash table");
    engine.send("ehashsize 1024");
    EXPECT_EQ(engine.expect_line_starting("Error", TIMEOUT_MS),
              "Error (out of memory): cannot allocate 1024 MB for the evaluation cache");
    engine.send("tally");
    ASSERT_TRUE(engine.read_line(line, TIMEOUT_MS));
    EXPECT_EQ(line, book_entries);
    engine.send("hashsize 2");
    engine.send("tally");
    ASSERT_TRUE(engine.read_line(line, TIMEOUT_MS));
    EXPECT_EQ(line, "0") << "a new table starts empty";
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(TIMEOUT_MS), 0) << engine.transcript();
}
#endif
