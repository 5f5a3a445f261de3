// The square-difference tables: king distance and the lines a queen or knight can use.
#include <algorithm>
#include <cstdlib>

#include "board/board.h"

int distance_data[240];
int aligned_data[240];

// 15 row differences of 16 columns each; d = 16 * dr + df sits at 119 + d.
static_assert(sizeof distance_data / sizeof(int) == 15 * 16);

void init_delta_table() {
#pragma omp parallel for schedule(static)
    for (int dr = -7; dr <= 7; ++dr) {
        for (int df = -7; df <= 8; ++df) {
            const int index = 16 * (dr + 7) + (df + 7);
            const int r = std::abs(dr), f = std::abs(df);
            distance_data[index] = std::max(r, f);
            aligned_data[index] = r == 0 || f == 0 || r == f || r + f == 3;
        }
    }
}
