// The piece-square tables, computed once at start-up from per-piece rules written in Black's
// frame; White's row of each piece is Black's read upside down.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "eval/eval.h"

// The first index is a piece code whose low bit is the colour, the second a board square. Squares
// step by 16 per row, so the entries between rows belong to no square.
int8_t pst[16][192];

namespace {

constexpr int king_row_value[8] = {-20, -5, 0, 5, 10, 10, 10, 0};
constexpr int king_file_value[8] = {-10, 0, 5, 5, 5, 5, 0, -10};
constexpr int rook_row_value[8] = {1, 2, 0, 0, 0, 0, 3, 3};
constexpr int rook_file_value[8] = {-1, -1, 5, 6, 6, 5, -1, -1};

// j is the row in Black's frame (0 = Black's back rank), m the file.
constexpr bool is(int j, int m, int row, int file) {
    return j == row && m == file;
}
constexpr int flag(bool c) {
    return c ? 1 : 0;
}

int pawn_value(int j, int m) {
    const bool rim = m == 0 || m == 7;
    int v = rim ? j - 1 : 2 * (j - 1);
    // The d- and e-files drop into the second branch from row 5 on: an e-pawn scores 6 + 8 = 14 on
    // row 4, 8 + 6 = 14 on row 5 and 16 on row 6.
    if ((m == 3 || m == 4) && j >= 2 && j <= 4)
        v += 8;
    else if (m >= 2 && m <= 5 && j >= 2)
        v += j >= 5 ? 6 : 2;
    v -= 2 * flag(is(j, m, 2, 3));
    v += flag(is(j, m, 2, 2) || is(j, m, 2, 5) || is(j, m, 3, 2) || is(j, m, 4, 2));
    return v;
}

int knight_value(int j, int m) {
    // A home corner loses 4 * 2 = 8 on top of the back row's 11; a far corner loses 4.
    const int near = is(j, m, 0, 0) || is(j, m, 0, 7)                                       ? 2
                     : is(j, m, 0, 1) || is(j, m, 0, 6) || is(j, m, 1, 0) || is(j, m, 1, 7) ? 1
                                                                                            : 0;
    const int far = is(j, m, 7, 0) || is(j, m, 7, 7)                                       ? 2
                    : is(j, m, 7, 1) || is(j, m, 7, 6) || is(j, m, 6, 0) || is(j, m, 6, 7) ? 1
                                                                                           : 0;
    // The two boxes nest, so files c to f collect 13 on rows 2 to 6, and files b and g only 5.
    return (j == 0 ? -11 : 0) + outpost_black[8 * j + m] / 3 +
           8 * flag(m >= 2 && m <= 5 && j >= 2 && j <= 6) +
           5 * flag(m >= 1 && m <= 6 && j >= 2 && j <= 6) + flag(is(j, m, 1, 3)) +
           flag(is(j, m, 1, 4)) + 2 * (flag(is(j, m, 2, 2)) + flag(is(j, m, 2, 5))) - 4 * near -
           2 * far;
}

// Ranges from -30 in a home corner to 15 on files c to f in rows 4 to 6.
int king_value(int j, int m) {
    return king_row_value[j] + king_file_value[m];
}

int bishop_value(int j, int m) {
    const int long_diagonal = std::min(std::abs(8 - j - m), std::abs(m - j + 1));
    return (j == 0 ? -8 : 0) + outpost_black[8 * j + m] / 12 - 1 +
           flag(m >= 2 && m <= 5 && j >= 3 && j <= 6) + flag(m >= 1 && m <= 6 && j >= 2 && j <= 6) +
           4 * flag(long_diagonal < 3) + flag(is(j, m, 1, 6));
}

int rook_value(int j, int m) {
    return rook_row_value[j] + rook_file_value[m];
}

int queen_value(int j, int m) {
    // Calls the two rules rather than reading their tables, so the order of the fills does not
    // matter. The halving truncates towards zero and leaves the queen's own terms whole.
    return (bishop_value(j, m) + rook_value(j, m)) / 2 - 4 * flag(j == 0) +
           2 * (flag(is(j, m, 1, 2)) + flag(is(j, m, 1, 3)) + flag(is(j, m, 1, 4))) -
           4 * (flag(is(j, m, 0, 0)) + flag(is(j, m, 0, 1)) + flag(is(j, m, 0, 6)) +
                flag(is(j, m, 0, 7)));
}

// Stores Black's value on its square and White's on the mirrored one.
template <typename Rule>
void fill(int black_code, Rule rule) {
    for (int j = 0; j < 8; ++j) {
        for (int m = 0; m < 8; ++m) {
            const int v = rule(j, m);
            // Each rule must stay within -128 to 127, or the cast changes the value.
            pst[black_code][square_of(j, m)] = int8_t(v);
            // Only the row flips: Black's value for row 1, file 4 serves White on row 6, file 4.
            pst[black_code + 1][square_of(7 - j, m)] = int8_t(v);
        }
    }
}

}  // namespace

void init_pst() {
    // The fills write 64 of the 192 entries per code; the rest stay zero.
    std::memset(pst, 0, sizeof pst);
    fill(PAWN, pawn_value);
    fill(KNIGHT, knight_value);
    fill(KING, king_value);
    fill(KING_ENDGAME_PST, king_value);
    fill(BISHOP, bishop_value);
    fill(ROOK, rook_value);
    fill(QUEEN, queen_value);
}
