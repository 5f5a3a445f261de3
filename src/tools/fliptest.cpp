// The colour-flip self-test: every position of ./tests/flip.epd must evaluate the same for the
// side to move after the board is turned over and the colours exchanged.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "board/board.h"
#include "eval/eval.h"
#include "shell/shell.h"
#include "tools/tools.h"

namespace {

constexpr const char* FLIP_FILE = "./tests/flip.epd";
constexpr const char* INSTALLED_FLIP_FILE = "tests/flip.epd";

// Comments, lines starting with a blank and empty lines carry no position.
bool skipped(const char* line) {
    return line[0] == '#' || line[0] == ' ' || line[0] == '\n' || line[0] == '\r' ||
           line[0] == '\0';
}

}  // namespace

void test() {
    FILE* f = open_data_file(FLIP_FILE, INSTALLED_FLIP_FILE);
    if (!f) {
        std::printf("Read error occurred: could not open %s\n", FLIP_FILE);
        return;
    }
    char line[128];
    int count = 0, differ = 0, largest = 0;
    while (std::fgets(line, sizeof line, f)) {
        if (skipped(line)) continue;
        ++count;
        // The reader's message has no line break; the next reply must start a line of its own.
        if (!setup(line)) std::printf("\n");
        const int a = evaluate(-10001, 10001);
        flip_board();
        const int b = evaluate(-10001, 10001);
        if (a != b) {
            std::printf("\a %d: %d != %d\n", count, a, b);
            ++differ;
            largest = std::max(largest, std::abs(a - b));
        }
    }
    std::fclose(f);
    // The lines above name the position (its number in the file) and its two values.
    std::printf("%d positions, %d evaluate differently after the flip (largest difference %d)\n",
                count, differ, largest);
    std::fflush(stdout);
}
