// The Windows engine's files under Wine: data files beside tavik.exe in a folder whose name has
// spaces and letters outside ASCII, the logs in %LOCALAPPDATA%\Tavik when the working folder
// takes none, and play without logs when neither does. Run only where TAVIK_WINDOWS_ENGINE
// names a tavik.exe (the wine label); each case changes the Wine user's own folder, so they run
// in turn.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e/engine_process.h"

namespace fs = std::filesystem;

namespace {

constexpr int TIMEOUT_MS = 30000;

std::string windows_engine() {
    const char* exe = std::getenv("TAVIK_WINDOWS_ENGINE");
    return exe ? exe : "";
}

// Wine names the user's folder after the account.
fs::path wine_local_app_data() {
    const char* prefix = std::getenv("WINEPREFIX");
    const passwd* user = getpwuid(getuid());
    return fs::path(prefix ? prefix : "") / "drive_c/users" / (user ? user->pw_name : "") /
           "AppData/Local";
}

// Runs the program copied to program through wine in dir; standard error goes to errors.
struct WineRun {
    std::string output;
    int status;
};
WineRun run_wine(const std::string& dir, const std::string& program, const std::string& errors) {
    EngineProcess engine(dir, {"-c", "exec wine \"$0\" 2>\"$1\"", program, errors}, 0, "/bin/sh");
    engine.send("xboard");
    engine.send("protover 2");
    engine.send("new");
    engine.send("go");
    std::string said;
    const bool pong = lines_until_pong(engine, 7, TIMEOUT_MS, said);
    engine.send("quit");
    WineRun run{engine.transcript(), engine.wait_exit(TIMEOUT_MS)};
    if (!pong) run.status = -2;
    return run;
}

}  // namespace

TEST(WindowsFiles, DataBesideTheProgramAndLogsInTheUsersFolder) {
    if (windows_engine().empty()) GTEST_SKIP() << "no TAVIK_WINDOWS_ENGINE";
    const fs::path logs = wine_local_app_data() / "Tavik";
    ASSERT_TRUE(fs::is_directory(logs.parent_path())) << logs.parent_path();
    struct Case {
        const char* label;
        bool logs_blocked;  // a plain file where the log folder would be
        const char* errors;
    };
    const Case cases[] = {
        {"logs in the user's folder", false, ""},
        {"nowhere to write logs", true,
         "Cannot write debug.log and blunders.epd in the working folder or "
         "C:\\users\\@\\AppData\\Local\\Tavik: playing without them\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RunDir dir(false);
        const fs::path folder = fs::path(dir.path()) / "Prögram Fïles" / "Tavik Engine";
        const fs::path working = fs::path(dir.path()) / "Wörking Földer";
        fs::create_directories(folder);
        fs::create_directories(working);
        const fs::path program = folder / "tavik.exe";
        fs::copy_file(windows_engine(), program);
        for (const char* name : {"settings.ini", "obook.txt"})
            fs::copy_file(fs::path(TAVIK_SOURCE_DIR) / "run" / name, folder / name);
        // Folders in the logs' places: the working folder takes no log.
        fs::create_directories(working / "debug.log");
        fs::create_directories(working / "blunders.epd");
        std::error_code ignored;
        fs::remove_all(logs, ignored);
        if (c.logs_blocked) RunDir::write_to(logs.string(), "");

        const std::string errors = dir.file("stderr.txt");
        const WineRun run = run_wine(working.string(), program.string(), errors);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output.find("Cannot open"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("move "), std::string::npos) << "the book's move\n" << run.output;
        std::string expected = c.errors;
        const size_t at = expected.find('@');
        if (at != std::string::npos) expected.replace(at, 1, getpwuid(getuid())->pw_name);
        EXPECT_EQ(dir.read_file("stderr.txt"), expected);
        if (!c.logs_blocked) {
            EXPECT_NE(RunDir::read_from((logs / "debug.log").string()).find("New Instance"),
                      std::string::npos);
            EXPECT_TRUE(fs::exists(logs / "blunders.epd"));
        }
        fs::remove_all(logs, ignored);
    }
}
