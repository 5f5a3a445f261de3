// Chess960 speed: perft and the fixed-depth searches on Chess960 positions, whose castling takes
// its own paths through generation and make/unmake. Its node total is Chess960's fingerprint.
#include <cstdio>
#include <iterator>

#include "bench/bench.h"
#include "board/board.h"

namespace {

constexpr PerftCase chess960_perft_cases[] = {
    {"start0", "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1", 5},
    {"inner", "nrbnk1qb/4p1pp/3p1r2/ppp2p2/PPPPBBP1/6Q1/4PP1P/NR1NKR2 w FBb - 0 10", 4},
    {"target", "nrb1n1kr/p1pp2pp/1p2pp2/7q/Pb4P1/3P1P1B/1PPQP2P/NRB1N1KR w HBhb - 2 8", 5},
};

// The fields of each position, then its name, as bench.epd has them.
constexpr char chess960_positions[] =
    "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - id \"start 0\";\n"
    "rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w CAca - id \"start 959\";\n"
    "nrb1n1kr/p1pp2pp/1p2pp2/7q/Pb4P1/3P1P1B/1PPQP2P/NRB1N1KR w HBhb - id \"king on target\";\n"
    "nqr1r1bn/pppk2p1/1B3p1p/2bpp3/3N1PP1/PP6/2PPP1BP/1QRKR2N w EC - id \"through rook\";\n"
    "1nbrkrqb/2n1pp1p/pp1p4/2p2Pp1/1QP5/P2P4/1P2P1PP/NNBRKR1B w FDfd g6 id \"inner rooks\";\n";

}  // namespace

void bench_chess960() {
    set_chess960(1);
    bench_perft_cases(chess960_perft_cases, int(std::size(chess960_perft_cases)),
                      "chess960 perft total");
    const BenchTotal t = search_bench_positions(BENCH_DEPTH, chess960_positions);
    print_search_total("chess960 search total", t);
    std::fflush(stdout);
    set_chess960(0);
}
