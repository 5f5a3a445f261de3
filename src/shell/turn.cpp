// The engine's turn: book, the game-end tests, the budgeted search, resignation and draw
// offers, the announced move, and pondering on the opponent's time.
#include <cstdio>
#include <cstdlib>

#include "eval/eval.h"
#include "search/search.h"
#include "shell/shell.h"
#include "tools/tools.h"

namespace {

constexpr int FIFTY_MOVE_PLIES = 100;
constexpr int LONE_MINOR_WEIGHT = 3;     // material weight of one knight or bishop
constexpr int HOPELESS_SCORE = -600;     // resign below this, three searches running
constexpr int OPPONENT_SPARE_MS = 1000;  // resign and offer only when the opponent has time
constexpr int MAX_DRAW_OFFERS = 4;
constexpr int DRAW_OFFER_PLIES = 40;
constexpr int STEADY_VOLATILITY = 10;

void end_game(const char* result) {
    std::printf("%s", result);
    std::fflush(stdout);
    computer_side = NO_SIDE;
}

// Both conditions leave the opponent enough clock for the gesture to be worth making.
int opponent_has_time() {
    return opp_time > OPPONENT_SPARE_MS && opp_time > my_time / 4;
}

void resign_or_offer_draw(int score) {
    if (opponent_has_time() && score < HOPELESS_SCORE && score_history[0] < HOPELESS_SCORE &&
        score_history[1] < HOPELESS_SCORE)
        std::printf("resign\n");
    int volatility = record_score(score);
    if (draw_offers < MAX_DRAW_OFFERS && plies_played() > DRAW_OFFER_PLIES && opponent_has_time() &&
        volatility < STEADY_VOLATILITY) {
        std::printf("offer draw\n");
        ++draw_offers;
    }
}

// No pawns and at most one minor piece: no sequence of moves can mate. The material count
// also calls lost pawn races and wrong-bishop endings final 0, but those are no draw by rule
// and a referee that tests claims forfeits them; there the engine plays on.
int mate_is_impossible() {
    return piece_count[WHITE_PAWN] + piece_count[BLACK_PAWN] == 0 &&
           piece_material[WHITE] + piece_material[BLACK] <= LONE_MINOR_WEIGHT;
}

// The draws the engine announces before it searches; 1 when the game is over.
int game_is_drawn() {
    int final_flag = 1;
    int balance = material(&final_flag);
    if (final_flag && balance == 0 && mate_is_impossible()) {
        end_game("1/2-1/2 {Draw by Lack of Force}\n");
        return 1;
    }
    if (rep3()) {
        end_game("1/2-1/2 {Draw by Repetition}\n");
        return 1;
    }
    if (fifty == FIFTY_MOVE_PLIES) {
        end_game("1/2-1/2 {Draw by Fifty Move Rule}\n");
        return 1;
    }
    return 0;
}

// Searches the engine's move; 0 when the game ended instead.
uint32_t searched_move() {
    if (game_is_drawn()) return 0;
    const MoveClock clock = allocate_time(my_time, opp_time, moves_per_control, increment,
                                          plies_played(), black_first, score_history);
    my_time = clock.my_time_ms;
    opp_time = clock.opp_time_ms;
    const Budget b = fixed_move_ms > 0 ? fixed_time_budget(fixed_move_ms) : clock.budget;
    if (fixed_move_ms == 0) time_next_move_by_clock();
    move_time = b.budget_ms;
    last_score = protocol_think(SearchKind::MOVE, b.budget_ms, b.reserve_ms, max_depth);
    uint32_t chosen = pv[1][1];
    resign_or_offer_draw(last_score);
    if (chosen == 0) {
        if (last_score < -10000)
            end_game(computer_side == WHITE ? "0-1 {Black mates}\n" : "1-0 {White mates}\n");
        else
            end_game("1/2-1/2 {stalemate}\n");
    }
    return chosen;
}

void play_move(uint32_t word) {
    Move m = word_move(word);
    std::printf("move ");
    printmvw(m);
    std::printf("\n");
    std::fflush(stdout);
    domove(&m);
    if (console_mode) display();
    ply = 1;
    refresh_root();
}

}  // namespace

int record_score(int score) {
    int volatility = std::abs(score - score_history[0]);
    for (int i = 0; i < 15; ++i) volatility += std::abs(score_history[i + 1] - score_history[i]);
    for (int i = 15; i > 0; --i) score_history[i] = score_history[i - 1];
    score_history[0] = score;
    return volatility;
}

void engine_turn() {
    // The undo stack holds the game and one search path; refuse before it can fill.
    if (plies_played() >= MAX_GAME_PLIES - 1) {
        std::printf("Error (game too long): %d plies played\n", plies_played());
        std::fflush(stdout);
        computer_side = NO_SIDE;
        return;
    }
    uint32_t word = plies_played() < BOOK_PLIES ? book_choice() : 0;
    bool from_book = word != 0;
    if (!from_book) word = searched_move();
    if (word == 0) return;
    play_move(word);
    if (ponder && !from_book && std::abs(last_score) < MATE_BOUND) ponder_on_reply();
}
