// The opening book as a front end sees it: a book that is missing or faulty.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/engine_process.h"

namespace {

constexpr int REPLY_MS = 20000;

}  // namespace

TEST(BookE2E, MissingBookIsNamed) {
    RunDir dir;
    std::filesystem::remove(dir.file("obook.txt"));
    EngineProcess engine(dir.path());
    EXPECT_EQ(engine.expect_line_starting("Cannot open", REPLY_MS), "Cannot open obook.txt ")
        << engine.transcript();
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(REPLY_MS), 0);
}

TEST(BookE2E, BadBookLineDoesNotEatProtocolInput) {
    RunDir dir;
    dir.write_file("obook.txt", "e2e4 e2e4\ng1f3 g8f6\n");
    EngineProcess engine(dir.path());
    engine.send("ping 1");
    EXPECT_FALSE(engine.expect_line_starting("Bad move in book: e2e4", REPLY_MS).empty())
        << engine.transcript();
    EXPECT_EQ(engine.expect_line_starting("pong", REPLY_MS), "pong 1") << engine.transcript();
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(REPLY_MS), 0);
}
