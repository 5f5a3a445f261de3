// Console dumps for a person at the keyboard: the board, the move list in picking order, the
// history counters of the side to move and the number of used transposition-table entries.
#include <cstdio>
#include <utility>

#include "search/search.h"
#include "shell/shell.h"
#include "tools/tools.h"

namespace {

// Unlike the FEN letters, pawns show as '#' (black) and 'o' (white) so they stand out.
constexpr char display_letters[] = ".?#onNkK#?bBrRqQ";
static_assert(sizeof(display_letters) == 17);

constexpr int EPD_BUFFER = 128;

}  // namespace

void display() {
    std::printf("                           \n8  ");
    for (int row = 0; row < 8; ++row) {
        for (int file = 0; file < 8; ++file)
            std::printf(" %c ", display_letters[board[square_of(row, file)]]);
        if (row < 7) std::printf(" \n%c  ", '7' - row);
    }
    std::printf(" \n                           ");
    std::printf("\n    a  b  c  d  e  f  g  h\n");
    char epd[EPD_BUFFER];
    buildepd(epd);
    std::printf("%s ", epd);
    // Right after a setup there is no last move; the empty word prints as NULL.
    Move last{};
    if (undo_top > undo_stack) last = word_move(undo_top[-1].move);
    printmv(last);
    std::printf("\n");
}

void printmoves() {
    int number = 1;
    for (Move* slot = list_start[ply]; slot < list_start[ply + 1]; ++slot, ++number) {
        std::printf("%d.", number);
        pick_best(slot);
        printmv(*slot);
        std::printf("=%d\t", hget(move_word(*slot)) + slot->score);
    }
    std::printf("\n");
}

// Neighbour-swap passes until a pass swaps nothing: stable, so equal scores keep their order.
void sort_moves_by_score(int at_ply) {
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (Move* m = list_start[at_ply]; m + 1 < list_start[at_ply + 1]; ++m)
            if (m[0].score < m[1].score) {
                std::swap(m[0], m[1]);
                swapped = true;
            }
    }
}

void histograph() {
    const int s = side;
    for (int to = 0; to < 64; ++to) {
        if (to > 0 && to % 8 == 0) std::printf("\n");
        int sum = 0;
        for (int from = 0; from < 64; ++from) sum += history[s][from][to];
        std::printf("%d\t", sum);
    }
    std::printf("\n");
}

int tallyhash() {
    int used = 0;
    for (int64_t i = 0; i < hash_entries; ++i)
        if (hash_table[i].check != 0) ++used;
    return used;
}
