// The console views of the evaluation: its terms side by side, and White's piece-square tables.
#include <cstdio>

#include "eval/eval.h"

namespace {

// Values shown as they are: a positive difference favours White.
void line(const char* label, const int v[2]) {
    std::printf("\t%s\t%d\t\t%d\t\t%d\n", label, v[WHITE], v[BLACK], v[WHITE] - v[BLACK]);
}

// Penalties shown negative: a positive difference means White suffers less.
void penalty_line(const char* label, const int v[2]) {
    std::printf("\t%s\t%d\t\t%d\t\t%d\n", label, -v[WHITE], -v[BLACK], v[BLACK] - v[WHITE]);
}

void clear(int v[2]) {
    v[0] = v[1] = 0;
}

}  // namespace

void show_eval() {
    EvalReport& r = eval_report;
    // Mobility is left alone: after a cache hit it still shows the last full evaluation.
    clear(r.raw), clear(r.pawn_pst), clear(r.weakness), clear(r.menace);
    clear(r.shield), clear(r.attack), clear(r.king_danger), clear(r.passers);
    evaluate(-10001, 10001);

    std::printf(
        "\t\tWHITE\t\tBLACK\t\tDIFF\n"
        "============================================================\n");
    std::printf("Material:\n\n");
    line("Raw", r.raw);
    std::printf("\n");
    std::printf("Pawns:\n\n");
    line("Pst", r.pawn_pst);
    penalty_line("Weak", r.weakness);
    std::printf("\n");
    std::printf("Activity:\n\n");
    line("Mobility", r.mobility);
    line("Menace", r.menace);
    std::printf("\n");
    std::printf("King:\n\n");
    penalty_line("Shield", r.shield);
    penalty_line("Attacks", r.attack);
    penalty_line("Total", r.king_danger);
    std::printf("\n");
    std::printf("Passers:\n\n");
    line("Base", r.passers);
    std::printf("\n");
    std::printf("Positional:\n\n");
    line("Total", r.positional);
    std::printf("\n");
}

void show_pst() {
    constexpr int white_rows[7] = {3, 5, 7, 9, 11, 13, 15};
    for (int code : white_rows) {
        for (int row = 0; row < 8; ++row) {
            for (int file = 0; file < 8; ++file)
                std::printf("%5d", pst[code][square_of(row, file)]);
            std::printf(row < 7 ? "\n" : "\n\n");
        }
    }
}
