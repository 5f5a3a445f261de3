// The pipe harness itself: a run folder, a child on pipes, its exit status, and no process left.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "e2e/engine_process.h"

TEST(Harness, RunDirHoldsDefaultFiles) {
    RunDir dir;
    EXPECT_NE(dir.read_file("settings.ini").find("hashsize="), std::string::npos);
    EXPECT_FALSE(dir.read_file("obook.txt").empty());
}

TEST(Harness, EngineExitsWhenInputCloses) {
    RunDir dir;
    EngineProcess engine(dir.path());
    engine.close_stdin();
    engine.read_rest(10000);
    EXPECT_EQ(engine.wait_exit(10000), 0) << engine.transcript();
}

namespace {

// Running and not a zombie: a zombie whose parent is gone may never be reaped here.
bool process_runs(pid_t pid) {
    const std::string stat = RunDir::read_from("/proc/" + std::to_string(pid) + "/stat");
    const size_t name_end = stat.rfind(')');
    return name_end != std::string::npos && name_end + 2 < stat.size() && stat[name_end + 2] != 'Z';
}

bool process_ends_within(pid_t pid, int timeout_ms) {
    for (int waited_ms = 0; process_runs(pid); waited_ms += 10) {
        if (waited_ms >= timeout_ms) return false;
        usleep(10000);
    }
    return true;
}

}  // namespace

// A child that ignores TERM and starts one that ignores it too, as a hung front end with its
// engine: the harness leaves neither behind, whether the child still runs when the harness goes
// or has exited by itself.
TEST(Harness, LeavesNoProcessBehind) {
    constexpr int GONE_MS = 5000;
    const struct {
        const char* label;
        const char* script;  // prints the pids of the child and of the one it starts
        bool child_exits;
    } cases[] = {
        {"child still running", "trap '' TERM; sleep 600 & echo $$ $!; wait", false},
        {"child exited", "trap '' TERM; sleep 600 & echo $$ $!", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        RunDir dir(false);
        int child = 0, grandchild = 0;
        {
            EngineProcess process(dir.path(), {"-c", c.script}, 0, "/bin/sh");
            std::string line;
            ASSERT_TRUE(process.read_line(line, 10000)) << process.transcript();
            ASSERT_EQ(std::sscanf(line.c_str(), "%d %d", &child, &grandchild), 2) << line;
            EXPECT_TRUE(process_runs(grandchild));
            if (c.child_exits) {
                EXPECT_EQ(process.wait_exit(10000), 0);
            }
        }
        EXPECT_TRUE(process_ends_within(child, GONE_MS)) << "pid " << child;
        EXPECT_TRUE(process_ends_within(grandchild, GONE_MS)) << "pid " << grandchild;
    }
}
