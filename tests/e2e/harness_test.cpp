// The pipe harness itself: a run folder, a child on pipes, its exit status.
#include <gtest/gtest.h>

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
