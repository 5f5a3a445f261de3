// Writes the positions of the colour-flip self-test: random legal games from the start and
// from a few set positions, sampled at varied plies. The games are seeded, so the file is the
// same on every run.
// Usage: make_positions OUT.epd [COUNT]
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "board/board.h"
#include "eval/eval.h"
#include "search/search.h"
#include "shell/shell.h"

namespace {

constexpr unsigned SEED = 20090208;
constexpr int GAME_PLIES = 220;

struct Opening {
    const char* fen;
    int games;
};

// Start position, middlegames with every castling right and en-passant chances, and endings
// where material decides alone, pawn races run and the scaling shift applies.
constexpr Opening openings[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 26},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 6},
    {"r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -", 4},
    {"r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ -", 4},
    {"4k3/8/8/8/8/8/8/R3K3 w - -", 2},
    {"4kb2/8/8/8/8/8/8/R3K3 w - -", 3},
    {"8/8/4k3/8/8/4K3/4P3/8 w - -", 3},
    {"8/5k2/8/8/2p5/8/2K5/8 b - -", 3},
    {"8/2p2k2/8/1P6/8/8/5K2/8 w - -", 3},
    {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -", 3},
    {"2r3k1/5pp1/7p/8/8/7P/5PP1/2R3K1 b - -", 3},
    {"7k/8/8/8/P7/8/8/2B1K3 w - -", 2},
    {"4k3/8/8/8/8/8/3P4/1N2K3 w - -", 2},
    {"3qk3/8/8/8/8/8/8/3QK2R w K -", 2},
    {"r3k3/8/8/8/8/8/8/4KB2 b q -", 3},
    {"8/pp3k2/2p5/8/8/2P5/PP3K2/8 w - -", 3},
};

std::mt19937 rng(SEED);

int below(int n) {
    return int(rng() % unsigned(n));
}

std::string current_fen() {
    char buf[128];
    buildepd(buf);
    return buf;
}

std::vector<Move> legal_moves() {
    std::vector<Move> legal;
    for (const Move* m = list_start[ply]; m != list_start[ply + 1]; ++m) {
        const Move move = word_move(move_word(*m));
        const int mover = side;
        domove(&move);
        if (!attacked(mover, king_square[mover])) legal.push_back(move);
        unmove();
    }
    return legal;
}

// Plays one random game and keeps about one position in six, so that its opening, middlegame
// and ending all appear.
void play(const char* fen, std::set<std::string>& kept, std::vector<std::string>& order) {
    setup(fen);
    const int first_sample = below(4);
    for (int p = 0; p < GAME_PLIES; ++p) {
        const std::string here = current_fen();
        // En-passant chances are rare in random play, so every one is kept.
        const bool sampled = p >= first_sample && (ep_square != 0 || below(6) == 0);
        if (sampled && kept.insert(here.substr(0, here.rfind(' '))).second) order.push_back(here);
        const std::vector<Move> legal = legal_moves();
        if (legal.empty()) return;
        const Move m = legal[below(int(legal.size()))];
        domove(&m);
        // Each game move starts a new root, as in the command loop.
        ply = 1;
        refresh_root();
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_positions OUT.epd [COUNT]\n");
        return 1;
    }
    const size_t wanted = argc > 2 ? size_t(std::atoi(argv[2])) : 1200;
    init_zobrist();
    init_delta_table();
    init_pst();
    resize_hash_table(1);
    resize_eval_cache(1);
    reset_move_lists();

    std::set<std::string> kept;
    std::vector<std::string> order;
    // The lone pawn and the wrong bishop are final in material; rook against bishop shows the
    // one-centipawn floor of a shifted negative lead.
    for (const Opening& o : openings) {
        setup(o.fen);
        const std::string fen = current_fen();
        if (kept.insert(fen.substr(0, fen.rfind(' '))).second) order.push_back(fen);
    }
    for (int round = 0; order.size() < wanted && round < 100; ++round)
        for (const Opening& o : openings)
            for (int g = 0; g < o.games && order.size() < wanted; ++g) play(o.fen, kept, order);

    FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    std::fprintf(out, "# Positions for the colour-flip self-test, written by make_positions.\n");
    for (const std::string& line : order) std::fprintf(out, "%s\n", line.c_str());
    std::fclose(out);
    std::printf("%zu positions\n", order.size());
    return 0;
}
