// The search bench's node total is the fingerprint of every search decision: a change that is
// meant to be pure speed must leave it exactly as pinned here.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

// The total of `bench search`; a commit that changes it on purpose names the new one.
constexpr long long BENCH_SIGNATURE = 14533519;

int count_positions(const std::string& path) {
    int n = 0;
    if (FILE* f = std::fopen(path.c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, f))
            if (line[0] != '\n') ++n;
        std::fclose(f);
    }
    return n;
}

}  // namespace

TEST(DeepBench, SearchSignatureIsPinned) {
    FILE* out = popen(TAVIK_BENCH " search", "r");
    ASSERT_NE(out, nullptr);
    long long signature = -1;
    int searched = 0;
    char line[512];
    while (std::fgets(line, sizeof line, out)) {
        std::string s(line);
        if (s.rfind("search ", 0) == 0 && s.find(" depth ") != std::string::npos) ++searched;
        std::sscanf(line, "Bench: %lld", &signature);
    }
    int status = pclose(out);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(searched, count_positions(std::string(TAVIK_SOURCE_DIR) + "/tests/data/bench.epd"));
    EXPECT_EQ(signature, BENCH_SIGNATURE);
}
