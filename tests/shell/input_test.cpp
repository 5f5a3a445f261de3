// Standard input as a front end drives it: whole lines from a pipe, and the input test that
// never consumes. Each test runs in its own process, so fd 0 can be replaced freely.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "shell/shell.h"

namespace {

// Puts the read end of a fresh pipe on fd 0 and returns the write end.
int pipe_on_stdin() {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    dup2(fds[0], 0);
    close(fds[0]);
    return fds[1];
}

void write_text(int fd, const std::string& text) {
    ASSERT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size()));
}

}  // namespace

TEST(Input, BioskeySeesPipeWithoutConsuming) {
    for (int mode : {1, 0}) {
        SCOPED_TRACE(mode ? "console mode" : "xboard mode");
        console_mode = mode;
        int writer = pipe_on_stdin();
        ASSERT_GE(writer, 0);
        EXPECT_EQ(Bioskey(), 0);
        write_text(writer, "usermove e2e4\n");
        EXPECT_GT(Bioskey(), 0);
        EXPECT_GT(Bioskey(), 0) << "the test must leave the line waiting";
        std::string line;
        ASSERT_TRUE(read_line(line));
        EXPECT_EQ(line, "usermove e2e4");
        EXPECT_EQ(Bioskey(), 0);
        close(writer);
        EXPECT_GT(Bioskey(), 0) << "a closed pipe counts as input";
        EXPECT_FALSE(read_line(line));
        EXPECT_GT(Bioskey(), 0);
    }
}

TEST(Input, LineReadAheadStillCountsAsWaiting) {
    int writer = pipe_on_stdin();
    write_text(writer, "ping 1\nping 2\n");
    std::string line;
    ASSERT_TRUE(read_line(line));
    EXPECT_EQ(line, "ping 1");
    // Both lines came in one read; the second sits in the buffer, not in the pipe.
    EXPECT_GT(Bioskey(), 0);
    ASSERT_TRUE(read_line(line));
    EXPECT_EQ(line, "ping 2");
    EXPECT_EQ(Bioskey(), 0);
    close(writer);
}

TEST(Input, PartialLineCountsAndIsReadWhenComplete) {
    int writer = pipe_on_stdin();
    write_text(writer, "pi");
    EXPECT_GT(Bioskey(), 0);
    write_text(writer, "ng 3\n");
    std::string line;
    ASSERT_TRUE(read_line(line));
    EXPECT_EQ(line, "ping 3");
    write_text(writer, "quit");
    close(writer);
    ASSERT_TRUE(read_line(line)) << "the last line may lack its line break";
    EXPECT_EQ(line, "quit");
    EXPECT_FALSE(read_line(line));
}

TEST(Input, LongLinesAreReadWhole) {
    int writer = pipe_on_stdin();
    const std::string long_line(200000, 'x');
    // The writer would block on a full pipe, so it runs in a child.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(0);
        std::string text = "a\n" + long_line + "\nb\n";
        ssize_t done = write(writer, text.data(), text.size());
        _exit(done == ssize_t(text.size()) ? 0 : 1);
    }
    close(writer);
    std::string line;
    ASSERT_TRUE(read_line(line));
    EXPECT_EQ(line, "a");
    ASSERT_TRUE(read_line(line));
    EXPECT_EQ(line.size(), long_line.size());
    EXPECT_EQ(line, long_line);
    ASSERT_TRUE(read_line(line));
    EXPECT_EQ(line, "b");
    EXPECT_FALSE(read_line(line));
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(status, 0);
}

TEST(Clock, TickCountsWallTimeNotProcessorTime) {
    int64_t first = _tick();
    usleep(20000);
    int64_t second = _tick();
    EXPECT_GE(first, 0);
    EXPECT_GE(second, first + 20);
}
