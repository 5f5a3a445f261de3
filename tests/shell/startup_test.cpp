// Table sizes from settings.ini: megabytes become power-of-two entry counts.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "eval/eval.h"
#include "search/search.h"
#include "shell/shell.h"

// Runs the engine's start-up on settings files written for the test and checks the table sizes
// that result, then checks that random seeds differ between nearby starts. Each settings row gets
// its own temporary directory, which becomes the working directory so that startup finds
// settings.ini there. The table sizes and pointers are globals, so they are read before
// shutdown_engine, and the old directory is restored before the temporary one is removed.
TEST(Settings, TableEntryCounts) {
    struct Case {
        int hash_mb, ecache_mb;
        int64_t hash_entries, ecache_entries;
    };
    // Sizes between powers of two round up: 100 MB gives the same 8388608 hash entries as 128 MB,
    // and 3 MB gives 262144, four times the count for 1 MB.
    const Case cases[] = {
        {1, 1, 65536, 131072},
        {100, 100, 8388608, 16777216},
        {128, 16, 8388608, 2097152},
        {3, 5, 262144, 1048576},
    };
    const std::filesystem::path home = std::filesystem::current_path();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hash_mb) + " / " + std::to_string(c.ecache_mb));
        std::string dir = (std::filesystem::temp_directory_path() / "tavik-settings-XXXXXX");
        // mkdtemp replaces the X characters in place, so dir holds the real name afterwards.
        ASSERT_NE(mkdtemp(dir.data()), nullptr);
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before startup reads it.
        std::ofstream(dir + "/settings.ini")
            << "hashsize=" << c.hash_mb << "\nehashsize=" << c.ecache_mb << "\n";
        std::filesystem::current_path(dir);
        testing::internal::CaptureStdout();
        int status = startup();
        std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, 0) << output;
        EXPECT_EQ(output, "");
        EXPECT_EQ(hash_entries, c.hash_entries);
        EXPECT_EQ(ecache_entries, c.ecache_entries);
        EXPECT_NE(hash_table, nullptr);
        EXPECT_NE(eval_cache, nullptr);
        shutdown_engine();
        std::filesystem::current_path(home);
        std::filesystem::remove_all(dir);
    }
    // The largest size is only counted here, not allocated.
    EXPECT_EQ(hash_entries_for_mb(1024), 67108864);
    EXPECT_EQ(ecache_entries_for_mb(1024), 134217728);
}

// Engines started in the same second, by one front end or in quick succession, must not draw
// the same book line: the seed follows the clock below the second and the process id.
TEST(RandomSeed, DiffersWithinOneSecond) {
    constexpr int64_t SECOND_NS = 1000000000;
    constexpr int64_t NOW_NS = 1798156800 * SECOND_NS;  // a whole second
    struct Start {
        const char* label;
        int64_t clock_ns;
        int pid;
    };
    // A plain sum of clock and pid would fail here: one nanosecond later with pid 4000 adds up to
    // the same value as NOW_NS with pid 4001.
    const Start starts[] = {
        {"first engine", NOW_NS, 4000},
        {"its neighbour pid", NOW_NS, 4001},
        {"a pid far away", NOW_NS, 31000},
        {"one nanosecond later", NOW_NS + 1, 4000},
        {"one microsecond later", NOW_NS + 1000, 4000},
        {"one millisecond later", NOW_NS + 1000000, 4000},
        {"half a second later", NOW_NS + SECOND_NS / 2, 4000},
        {"later and the next pid", NOW_NS + 1000, 4001},
    };
    for (size_t i = 0; i < std::size(starts); ++i) {
        // Stopping below i compares each pair once and no row with itself, 28 pairs for the eight
        // starts.
        for (size_t j = 0; j < i; ++j) {
            SCOPED_TRACE(std::string(starts[i].label) + " against " + starts[j].label);
            EXPECT_NE(random_seed(starts[i].clock_ns, starts[i].pid),
                      random_seed(starts[j].clock_ns, starts[j].pid));
        }
    }
    EXPECT_EQ(random_seed(NOW_NS, 4000), random_seed(NOW_NS, 4000)) << "a seed, not a draw";
}
