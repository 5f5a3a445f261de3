// The rules of the game, standard chess or Chess960, as either protocol chooses them.
#include "board/board.h"
#include "shell/shell.h"

// The castling state belongs to the rules, so a change sets the start position up afresh; the
// following position command or setboard then names the game's own start.
int set_chess960_game(int on) {
    if ((on != 0) == (chess960 != 0)) return 0;
    set_chess960(on);
    setup(START_POSITION_FEN);
    readbook();
    return 1;
}
