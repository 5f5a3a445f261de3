// The engine started in a folder that holds none of its files, as front ends do: settings.ini,
// the book and the test files found beside the program or in its install's share folder, and
// the logs moved to the state folder when the working folder takes none.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "e2e/engine_process.h"

namespace fs = std::filesystem;

namespace {

constexpr int TIMEOUT_MS = 20000;
constexpr const char* GOOD_SETTINGS = "hashsize=1\nehashsize=1\n";
constexpr const char* BAD_SETTINGS = "hashsize=0\nehashsize=1\n";
constexpr const char* RANGE_MESSAGE = "Please choose value between 1 & 1024\n";

// A copy of the engine in PREFIX/bin with an empty PREFIX/share/tavik, as an install lays it
// out. A copy, not a link: the engine finds its folders from its own file.
class Install {
public:
    Install() {
        fs::create_directories(bin());
        fs::create_directories(share() + "/tests");
        fs::copy_file(TAVIK_BINARY, binary());
    }
    std::string bin() const { return prefix_.file("bin"); }
    std::string share() const { return prefix_.file("share/tavik"); }
    std::string binary() const { return bin() + "/tavik"; }
    void write(const std::string& folder, const std::string& name, const char* text) const {
        if (text == nullptr) return;
        RunDir::write_to(folder + "/" + name, text);
    }

private:
    RunDir prefix_{false};
};

}  // namespace

TEST(InstalledFiles, SettingsFromTheFirstFolderThatHoldsThem) {
    struct Case {
        const char* label;
        const char* working;  // settings.ini in each folder; nullptr: none there
        const char* beside;
        const char* share;
        const char* output;  // what the engine writes before it stops; nullptr when it runs
    };
    const Case cases[] = {
        {"share folder only", nullptr, nullptr, GOOD_SETTINGS, nullptr},
        {"beside the program only", nullptr, GOOD_SETTINGS, nullptr, nullptr},
        {"working folder wins over the install", BAD_SETTINGS, GOOD_SETTINGS, GOOD_SETTINGS,
         RANGE_MESSAGE},
        {"working folder's good file wins", GOOD_SETTINGS, BAD_SETTINGS, BAD_SETTINGS, nullptr},
        {"beside the program wins over the share folder", nullptr, BAD_SETTINGS, GOOD_SETTINGS,
         RANGE_MESSAGE},
        {"nowhere", nullptr, nullptr, nullptr,
         "Cannot open settings.ini \nPlease choose value between 1 & 1024\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Install install;
        RunDir dir(false);
        install.write(dir.path(), "settings.ini", c.working);
        install.write(install.bin(), "settings.ini", c.beside);
        install.write(install.share(), "settings.ini", c.share);
        const RunOutcome run = start_and_close(dir.path(), {}, install.binary());
        if (c.output) {
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.output, c.output);
        } else {
            EXPECT_EQ(run.status, 0) << run.output;
        }
        EXPECT_FALSE(fs::exists(install.share() + "/debug.log")) << "nothing is written there";
    }
}

TEST(InstalledFiles, BookFromTheWorkingFolderElseTheInstall) {
    struct Case {
        const char* label;
        const char* working;  // obook.txt in each folder; nullptr: none there
        const char* share;
        const char* list;  // the candidate list after 1 e4
    };
    const Case cases[] = {
        {"share folder only", nullptr, "e2e4 e7e5\n", "( e7e5=0 )"},
        {"working folder wins, even when empty", "# no lines\n", "e2e4 e7e5\n", "( )"},
        {"working folder's line", "e2e4 c7c5\n", "e2e4 e7e5\n", "( c7c5=0 )"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Install install;
        RunDir dir(false);
        install.write(install.share(), "settings.ini", GOOD_SETTINGS);
        install.write(dir.path(), "obook.txt", c.working);
        install.write(install.share(), "obook.txt", c.share);
        EngineProcess engine(dir.path(), {}, 0, install.binary());
        engine.send("xboard");
        engine.send("new");
        engine.send("sd 2");
        engine.send("e2e4");
        EXPECT_EQ(engine.expect_line_starting("( ", TIMEOUT_MS), c.list) << engine.transcript();
        engine.send("quit");
        EXPECT_EQ(engine.wait_exit(TIMEOUT_MS), 0);
    }
}

TEST(InstalledFiles, TestFilesFromTheInstall) {
    Install install;
    RunDir dir(false);
    install.write(install.share(), "settings.ini", GOOD_SETTINGS);
    // The material term's floor makes this position evaluate one centipawn apart when flipped.
    install.write(install.share(), "tests/flip.epd", "4k3/5b2/8/8/8/8/8/R3K3 w - -\n");
    install.write(install.share(), "tests/mini.epd", "4k3/8/8/8/8/8/4P3/4K3 w - -\n");
    EngineProcess engine(dir.path(), {}, 0, install.binary());
    engine.send("xboard");
    engine.send("test");
    EXPECT_EQ(engine.expect_line_starting("\a 1:", TIMEOUT_MS), "\a 1: 75 != 76")
        << engine.transcript();
    engine.send("runsuite mini 100 1");
    EXPECT_EQ(engine.expect_line_starting("4k3", TIMEOUT_MS), "4k3/8/8/8/8/8/4P3/4K3 w - -")
        << engine.transcript();
    EXPECT_NE(engine.expect_line_starting("\a\aAverage BF", TIMEOUT_MS), "") << engine.transcript();
    engine.send("runsuite absent 100 1");
    EXPECT_EQ(engine.expect_line_starting("Read error", TIMEOUT_MS),
              "Read error occurred: could not open ../tests/absent.epd")
        << "the message names the working folder's path";
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(TIMEOUT_MS), 0);
}

TEST(InstalledFiles, LogsGoToTheStateFolderWhenTheWorkingFolderTakesNone) {
    struct Case {
        const char* label;
        const char* xdg_state_home;  // relative to the scratch home; nullptr: unset
        bool absolute;               // an XDG value that is not absolute is ignored
        const char* folder;          // where the logs must appear, relative to the scratch home
    };
    const Case cases[] = {
        {"XDG_STATE_HOME", "state", true, "state/tavik"},
        {"default under HOME", nullptr, true, ".local/state/tavik"},
        {"relative XDG_STATE_HOME ignored", "state", false, ".local/state/tavik"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RunDir home(false);
        RunDir dir;
        // A folder in each log's place takes the working folder's logs away, whoever runs this.
        ASSERT_EQ(mkdir(dir.file("debug.log").c_str(), 0755), 0);
        ASSERT_EQ(mkdir(dir.file("blunders.epd").c_str(), 0755), 0);
        const std::string xdg =
            c.xdg_state_home ? (c.absolute ? home.file(c.xdg_state_home) : c.xdg_state_home) : "";
        ScopedEnv home_env("HOME", home.path().c_str());
        ScopedEnv state_env("XDG_STATE_HOME", c.xdg_state_home ? xdg.c_str() : nullptr);
        EngineProcess engine(dir.path());
        engine.send("xboard");
        engine.send("new");
        engine.send("quit");
        EXPECT_EQ(engine.wait_exit(TIMEOUT_MS), 0) << engine.transcript();
        const std::string logs = home.file(c.folder);
        const std::string debug = RunDir::read_from(logs + "/debug.log");
        EXPECT_NE(debug.find("------New Instance-----"), std::string::npos) << logs;
        EXPECT_NE(debug.find("------New Game-----"), std::string::npos) << logs;
        EXPECT_NE(RunDir::read_from(logs + "/blunders.epd").find("F  P  D  fen"),
                  std::string::npos);
    }
}

TEST(InstalledFiles, LogsInTheWorkingFolderWhenItTakesThem) {
    RunDir home(false);
    RunDir dir;
    ScopedEnv home_env("HOME", home.path().c_str());
    ScopedEnv state_env("XDG_STATE_HOME", home.file("state").c_str());
    EngineProcess engine(dir.path());
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(TIMEOUT_MS), 0);
    EXPECT_NE(dir.read_file("debug.log"), "");
    EXPECT_FALSE(fs::exists(home.file("state"))) << "the state folder is made only when needed";
}
