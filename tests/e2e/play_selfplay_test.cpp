// A whole game of the engine against itself under xboard, headless (about a minute).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

TEST(DeepSelfPlay, GameUnderXboardEndsCleanly) {
    std::string script = std::string("TAVIK_ENGINE=") + TAVIK_BINARY + " " + TAVIK_SOURCE_DIR +
                         "/scripts/selfplay.sh";
    int status = std::system(script.c_str());
    ASSERT_NE(status, -1);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "see the script's output above";
}
