// A whole game of the engine against itself under xboard, headless (about a minute).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Runnable threads per hardware thread over the last minute.
double machine_load() {
    double load = 0;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = 0;
        std::fclose(f);
    }
    long threads = sysconf(_SC_NPROCESSORS_ONLN);
    return load / double(threads > 0 ? threads : 1);
}

constexpr double MAX_LOAD_PER_THREAD = 4.0;

}  // namespace

TEST(DeepSelfPlay, GameUnderXboardEndsCleanly) {
    // On a machine this busy a 20-second game is decided by the scheduler, not the engine.
    if (double load = machine_load(); load > MAX_LOAD_PER_THREAD)
        GTEST_SKIP() << "machine load " << load << " per hardware thread";
    std::string script = std::string("TAVIK_ENGINE=") + TAVIK_BINARY + " " + TAVIK_SOURCE_DIR +
                         "/scripts/selfplay.sh";
    int status = std::system(script.c_str());
    ASSERT_NE(status, -1);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "see the script's output above";
}
