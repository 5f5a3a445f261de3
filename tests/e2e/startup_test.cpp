// Start-up of the real binary: settings.ini, the log files, the instance header and the echo
// of the arguments, each failure with its message and exit status, and play without logs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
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

// The logs are a convenience: with no folder to take them the engine says so once on standard
// error and plays a whole game without them, suite runs included.
TEST(Startup, PlaysWithoutLogsWhenNoFolderTakesThem) {
    struct Case {
        const char* label;
        bool debug_log_blocked;  // blunders.epd is blocked in every case
        const char* home;        // relative to the scratch folder; nullptr: unset
        const char* xdg_state_home;
        const char* message;  // standard error; @ stands for the scratch folder
    };
    const Case cases[] = {
        {"state folder under a plain file", true, "home", "file/state",
         "Cannot write debug.log and blunders.epd in the working folder or @/file/state/tavik: "
         "playing without them\n"},
        {"home under a plain file", true, "file/home", nullptr,
         "Cannot write debug.log and blunders.epd in the working folder or "
         "@/file/home/.local/state/tavik: playing without them\n"},
        {"no HOME", true, nullptr, nullptr,
         "Cannot write debug.log and blunders.epd in the working folder (no HOME for a state "
         "folder): playing without them\n"},
        {"blunders.epd only", false, "home", "file/state",
         "Cannot write blunders.epd in the working folder or @/file/state/tavik: playing "
         "without it\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // DIR/run is the working folder, so that DIR/tests holds the suite of runsuite. A folder
        // in a log's place and a state folder under a plain file cannot be written by anyone,
        // root included.
        RunDir dir;
        const std::string run = dir.file("run");
        ASSERT_EQ(mkdir(run.c_str(), 0755), 0);
        ASSERT_EQ(mkdir(dir.file("tests").c_str(), 0755), 0);
        for (const std::string name : {"settings.ini", "obook.txt"})
            ASSERT_EQ(rename(dir.file(name).c_str(), (run + "/" + name).c_str()), 0);
        dir.write_file("tests/mini.epd", "4k3/8/8/8/8/8/4P3/4K3 w - -\n");
        dir.write_file("file", "");
        if (c.debug_log_blocked) {
            ASSERT_EQ(mkdir((run + "/debug.log").c_str(), 0755), 0);
        }
        ASSERT_EQ(mkdir((run + "/blunders.epd").c_str(), 0755), 0);
        const std::string home = c.home ? dir.file(c.home) : "";
        const std::string state = c.xdg_state_home ? dir.file(c.xdg_state_home) : "";
        ScopedEnv home_env("HOME", c.home ? home.c_str() : nullptr);
        ScopedEnv state_env("XDG_STATE_HOME", c.xdg_state_home ? state.c_str() : nullptr);

        // sh sends the engine's standard error, shared with the test otherwise, to a file.
        const std::string errors = dir.file("stderr.txt");
        EngineProcess engine(run, {"-c", "exec \"$0\" 2>\"$1\"", TAVIK_BINARY, errors}, 0,
                             "/bin/sh");
        engine.send("xboard");
        engine.send("new");
        engine.send("sd 3");
        engine.send("e2e4");
        EXPECT_NE(engine.expect_line_starting("move ", TIMEOUT_MS), "") << engine.transcript();
        for (int i = 0; i < 6; ++i) {
            engine.send("go");
            EXPECT_NE(engine.expect_line_starting("move ", TIMEOUT_MS), "") << engine.transcript();
        }
        // The end of the game: a mate in one, then the mated side's turn.
        engine.send("setboard 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1");
        engine.send("go");
        EXPECT_EQ(engine.expect_line_starting("move ", TIMEOUT_MS), "move a1a8");
        engine.send("go");
        EXPECT_EQ(engine.expect_line_starting("1-0", TIMEOUT_MS), "1-0 {White mates}");
        for (const char* suite : {"runsuite mini 100 0", "runsuite mini 100 2"}) {
            engine.send(suite);
            EXPECT_NE(engine.expect_line_starting("\a\aAverage BF", TIMEOUT_MS), "")
                << suite << "\n"
                << engine.transcript();
        }
        engine.send("quit");
        EXPECT_EQ(engine.wait_exit(TIMEOUT_MS), 0) << engine.transcript();

        std::string message = c.message;
        if (const size_t at = message.find('@'); at != std::string::npos)
            message.replace(at, 1, dir.path());
        EXPECT_EQ(RunDir::read_from(errors), message);
        EXPECT_EQ(engine.transcript().find("Cannot"), std::string::npos) << engine.transcript();
        if (!c.debug_log_blocked) {
            const std::string log = RunDir::read_from(run + "/debug.log");
            EXPECT_NE(log.find("------New Game-----"), std::string::npos) << log;
            EXPECT_NE(log.find("Total tree size"), std::string::npos) << log;
        }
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

// Every record reaches its file when it is written, so an engine that is killed, or whose
// front end hangs, keeps its logs.
TEST(Startup, LogRecordsReachTheirFilesAtOnce) {
    RunDir dir;
    dir.write_file("obook.txt", "# no book: the answer is searched\n");
    EngineProcess engine(dir.path());
    engine.send("xboard");
    engine.send("new");
    engine.send("sd 3");
    engine.send("e2e4");
    ASSERT_NE(engine.expect_line_starting("move ", TIMEOUT_MS), "") << engine.transcript();
    std::string said;
    ASSERT_TRUE(lines_until_pong(engine, 1, TIMEOUT_MS, said)) << engine.transcript();
    const std::string debug = dir.read_file("debug.log");
    EXPECT_NE(debug.find("------New Instance-----"), std::string::npos) << debug;
    EXPECT_NE(debug.find("------New Game-----"), std::string::npos) << debug;
    // The search's statistics line ends with the position it searched.
    EXPECT_NE(debug.find("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq"), std::string::npos)
        << debug;
    EXPECT_NE(dir.read_file("blunders.epd").find("F  P  D  fen"), std::string::npos);
    engine.signal_child(SIGKILL);
}

// The engine restarts itself once to choose its threads' wait policy; ps, pgrep and front ends
// still find it by the program's name.
TEST(Startup, RestartKeepsTheProgramsName) {
    ScopedEnv no_policy("OMP_WAIT_POLICY", nullptr);
    RunDir dir;
    EngineProcess engine(dir.path());
    engine.send("xboard");
    std::string said;
    ASSERT_TRUE(lines_until_pong(engine, 1, TIMEOUT_MS, said)) << engine.transcript();
    const std::string environment =
        RunDir::read_from("/proc/" + std::to_string(engine.pid()) + "/environ");
    ASSERT_NE(environment.find("OMP_WAIT_POLICY=PASSIVE"), std::string::npos)
        << "the engine did not restart itself";
    const std::string program = TAVIK_BINARY;
    const std::string name = program.substr(program.rfind('/') + 1).substr(0, 15);
    EXPECT_EQ(RunDir::read_from("/proc/" + std::to_string(engine.pid()) + "/comm"), name + "\n");
}
