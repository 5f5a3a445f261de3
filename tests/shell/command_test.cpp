// The command loop line by line: command arguments, replies, refusals and the opponent's moves.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "board/board_helpers.h"
#include "eval/eval.h"
#include "search/search.h"
#include "shell/shell.h"
#include "test_support.h"
#include "tools/tools.h"

namespace {

// Runs one line and returns what it printed.
std::string reply_to(const std::string& line) {
    // Everything printed during the command is collected, so a test compares the full reply and
    // sees stray output as well. The return value is dropped here; tests that need it call
    // run_command directly.
    testing::internal::CaptureStdout();
    run_command(line);
    return testing::internal::GetCapturedStdout();
}

// Commands act on global engine state, so each test begins from the same clocks, depth limit, side
// and start position. Settings outside this list, such as moves_per_control or ponder, are set by
// the tests that use them.
class Command : public testing::Test {
protected:
    void SetUp() override {
        engine_init();
        console_mode = 0;
        computer_side = NO_SIDE;
        my_time = opp_time = move_time = 10000;
        max_depth = 63;
        fixed_move_ms = 0;
    }
    // A fixed move time or a depth limit left over from st or sd would also bind searches in tests
    // that run later in the same process.
    void TearDown() override {
        fixed_move_ms = 0;
        max_depth = 63;
    }
    // Leaves no name on the heap for the exit-time destructors.
};

}  // namespace

// Replies are compared in full, including the newline. Commands are case-sensitive, so Quit is
// unknown. A move followed by more text is not taken as a move, and the error names only the first
// word. A well-formed move that cannot be played gets its own message.
TEST_F(Command, Replies) {
    struct Case {
        const char* line;
        const char* reply;
    };
    const Case cases[] = {
        {"protover 2",
         "feature sigint=0 sigterm=0 setboard=1 ping=1 name=1 analyze=1 "
         "variants=\"normal,fischerandom\" "
         "myname=\"Tavik 080209 QX\" memory=1 option=\"MultiPV -spin 1 1 16\" "
         "option=\"UCI_LimitStrength -check 0\" option=\"UCI_Elo -spin 2000 1000 2000\" done=1\n"},
        {"ping 7", "pong 7\n"},
        {"ping", "Error (missing number): ping\n"},
        {"foo", "Error (unknown command): foo\n"},
        {"e2e4 please", "Error (unknown command): e2e4\n"},
        {"Quit", "Error (unknown command): Quit\n"},
        {"e2e5", "Illegal move: e2e5\n"},
        {"", ""},
        {"   \t ", ""},
        {"hashsize 0", "Please choose value between 1 & 1024\n"},
        {"ehashsize 2000", "Please choose value between 1 & 1024\n"},
        {"hashsize", "Please choose value between 1 & 1024\n"},
        {"xboard", ""},
        {"accepted setboard", ""},
        // A declined draw offer is silence.
        {"draw", ""},
        {"rejected draw", ""},
        {"?", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(reply_to(c.line), c.reply);
    }
}

// The return value tells the loop whether to go on: 0 ends it and 1 continues. The word exit does
// not end the program.
TEST_F(Command, QuitEndsTheLoop) {
    EXPECT_EQ(run_command("quit"), 0);
    EXPECT_EQ(run_command("q"), 0);
    EXPECT_EQ(run_command("exit"), 1);
}

// Clock commands count in hundredths of a second, so time 500 becomes 5000 ms, while st counts in
// whole seconds. Missing, non-numeric and too large values leave everything unchanged. That
// includes 999999999, which fits an int itself but no longer does once multiplied by ten.
TEST_F(Command, ClockAndDepthArguments) {
    struct Case {
        const char* line;
        int my_time, opp_time, move_time, max_depth, fixed_ms;
    };
    // Each row starts from the entry values 10000, 10000, 10000, 63 and no fixed time.
    const Case cases[] = {
        {"time 500", 5000, 10000, 10000, 63, 0},
        {"otim 250", 10000, 2500, 10000, 63, 0},
        {"time", 10000, 10000, 10000, 63, 0},
        {"time abc", 10000, 10000, 10000, 63, 0},
        {"time 99999999999", 10000, 10000, 10000, 63, 0},
        {"time 999999999", 10000, 10000, 10000, 63, 0},
        {"st 5", 5000, 10000, 5000, 62, 5000},
        {"st", 10000, 10000, 10000, 63, 0},
        {"st 9999999", 10000, 10000, 10000, 63, 0},
        {"sd 7", 10000, 10000, 10000, 7, 0},
        {"sd 500", 10000, 10000, 10000, 63, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Rows change the same globals, so each one restores the entry values first. Otherwise a
        // refused value could not be told from one left by the row before.
        my_time = opp_time = move_time = 10000;
        max_depth = 63;
        fixed_move_ms = 0;
        EXPECT_EQ(reply_to(c.line), "");
        EXPECT_EQ(my_time, c.my_time);
        EXPECT_EQ(opp_time, c.opp_time);
        EXPECT_EQ(move_time, c.move_time);
        EXPECT_EQ(max_depth, c.max_depth);
        EXPECT_EQ(fixed_move_ms, c.fixed_ms);
    }
}

// st fixes the time per move until a level brings the clocks back; new ends an sd limit but
// keeps the time control.
TEST_F(Command, TimeControlAcrossStLevelSdAndNew) {
    const struct {
        const char* label;
        std::vector<const char*> lines;
        int fixed_ms, max_depth, moves_per_control;
    } cases[] = {
        {"st then level: clocks again", {"st 5", "level 40 1 0"}, 0, 62, 40},
        {"level then st: fixed time", {"level 40 1 0", "st 2"}, 2000, 62, 40},
        {"st then sd: both", {"st 2", "sd 20"}, 2000, 20, 0},
        {"sd then new: no limit", {"sd 7", "new"}, 0, 63, 0},
        {"st, sd, new: the time per move stays", {"st 3", "sd 9", "new"}, 3000, 63, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The fixture does not reset moves_per_control, so a level from an earlier row would show
        // up in the rows that expect 0.
        fixed_move_ms = moves_per_control = 0;
        max_depth = 63;
        // Order matters within a row. The depth limit of 62 set by st outlasts a later level, a
        // later sd replaces it, and new puts it back to 63.
        for (const char* line : c.lines) reply_to(line);
        EXPECT_EQ(fixed_move_ms, c.fixed_ms);
        EXPECT_EQ(max_depth, c.max_depth);
        EXPECT_EQ(moves_per_control, c.moves_per_control);
    }
}

// The base time is kept in whole minutes and seconds after the colon are dropped, so 5:30 gives 5.
// The increment is given in seconds and stored in milliseconds, 12 becoming 12000. Arguments are
// taken one by one: a line that breaks off sets those it has, and an increment too large to
// convert is ignored.
TEST_F(Command, LevelReadsIncrementAfterMinutesAndSeconds) {
    struct Case {
        const char* line;
        int moves, base, increment;
    };
    // Each row starts from 1, 1, 1.
    const Case cases[] = {
        {"level 40 5 0", 40, 5, 0},    {"level 40 5:30 0", 40, 5, 0},
        {"level 0 5:30 12", 0, 5, 12000}, {"level 0 2 12", 0, 2, 12000},
        {"level 40", 40, 1, 1},        {"level", 1, 1, 1},
        {"level 40 5:", 40, 5, 1},     {"level 0 1 9999999", 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The starting value is 1 so that a field the command left alone differs from one it set
        // to 0.
        moves_per_control = level_base = increment = 1;
        EXPECT_EQ(reply_to(c.line), "");
        EXPECT_EQ(moves_per_control, c.moves);
        EXPECT_EQ(level_base, c.base);
        EXPECT_EQ(increment, c.increment);
    }
}

// Both commands set the switch instead of toggling it, so repeating one changes nothing. The last
// row leaves pondering off for the tests that follow.
TEST_F(Command, HardAndEasySwitchPondering) {
    struct Case {
        const char* line;
        int ponder_before, ponder_after;
    };
    const Case cases[] = {
        {"hard", 0, 1},
        {"hard", 1, 1},
        {"easy", 1, 0},
        {"easy", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line) + (c.ponder_before ? " while pondering" : ""));
        ponder = c.ponder_before;
        EXPECT_EQ(reply_to(c.line), "");
        EXPECT_EQ(ponder, c.ponder_after);
    }
}

// The longest accepted line has 1000 characters: six of ping 3 and 994 blanks. One more blank gets
// the line refused. The long time command is refused as a whole rather than cut to a shorter
// number, so the clock keeps its value, and the reply quotes only the start of the line.
TEST_F(Command, OverlongLineGetsOneReplyAndChangesNothing) {
    const std::string line = "time 5" + std::string(1200, '0');
    EXPECT_EQ(reply_to(line), "Error (line too long): time 500000000000000...\n");
    EXPECT_EQ(my_time, 10000);
    // A line just inside the limit is still one command, however much of it is blank.
    EXPECT_EQ(reply_to("ping 3" + std::string(994, ' ')), "pong 3\n");
    EXPECT_EQ(reply_to("ping 3" + std::string(995, ' ')).substr(0, 23), "Error (line too long): ");
}

// The name is everything after the first blank, stored with a newline at its end. Without that
// blank the name is empty, and with nothing after it the name is the newline alone. The long name
// has to arrive uncut, and its line of 905 characters is still within the length limit.
TEST_F(Command, NameKeepsTheRestOfTheLine) {
    const std::string long_name(900, 'n');
    struct Case {
        std::string line, name;
    };
    const Case cases[] = {
        {"name Fairy-Max 4.8", "Fairy-Max 4.8\n"},
        {"name", ""},
        {"name ", "\n"},
        {"name " + long_name, long_name + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        run_command(c.line);
        EXPECT_EQ(opponent_name, c.name);
    }
}

// Squares may be typed in capitals, and a move that is played gives no reply.
TEST_F(Command, OpponentMoves) {
    EXPECT_EQ(reply_to("E2E4"), "");
    EXPECT_EQ(side, BLACK);
    EXPECT_EQ(plies_played(), 1);
    EXPECT_EQ(reply_to("e7e5"), "");
    EXPECT_EQ(side, WHITE);

    // The bishop on e2 shields its king from the rook on e7. Moving it to d3 fits how a bishop
    // moves but exposes the king, so it passes the list lookup and is refused only afterwards.
    // Key, side and ply count must then be as they were.
    engine_init("4k3/4r3/8/8/8/8/4B3/4K3 w - -");
    const uint32_t key = hash_lo;
    EXPECT_EQ(reply_to("e2d3"), "Illegal move (king in check): e2d3\n");
    EXPECT_EQ(hash_lo, key);
    EXPECT_EQ(side, WHITE);
    EXPECT_EQ(plies_played(), 0);
    EXPECT_NE(find_input_move("e2d3"), nullptr) << "the list is unchanged";
}

// The rook reaches a8 with nothing between it and the king on e8. The check flag belongs to the
// top undo record, so it has to be set for the new position by the move and be clear again after
// the take-back.
TEST_F(Command, CheckFlagFollowsTheMove) {
    engine_init("4k3/8/8/8/8/8/8/R3K3 w - -");
    run_command("a1a8");
    EXPECT_EQ(undo_top->node_flags & IN_CHECK, IN_CHECK);
    run_command("undo");
    EXPECT_EQ(undo_top->node_flags & IN_CHECK, 0u);
}

// undo takes back one move and remove takes back two. With too few moves on record they do nothing
// at all, so a remove after a single move leaves that move in place instead of taking back half a
// pair.
TEST_F(Command, UndoAndRemoveNeedEnoughMoves) {
    run_command("undo");
    EXPECT_EQ(plies_played(), 0);
    run_command("e2e4");
    run_command("remove");
    EXPECT_EQ(plies_played(), 1);
    run_command("e7e5");
    run_command("remove");
    EXPECT_EQ(plies_played(), 0);
    EXPECT_EQ(side, WHITE);
    run_command("d2d4");
    run_command("undo");
    EXPECT_EQ(plies_played(), 0);
    // A take-back must also rebuild the move list, or the next move typed would be looked up among
    // those of the old position.
    EXPECT_NE(find_input_move("e2e4"), nullptr);
}

// The knights go out and back, so the game can be stretched to any length without running out of
// legal moves. At the limit a playable move is refused for lack of room and nothing is recorded.
// One undo frees a place, and the move taken back, f6g8, can be played again.
TEST_F(Command, GameMovesStopAtTheHistoryLimit) {
    const char* shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int i = 0; i < MAX_GAME_PLIES; ++i) ASSERT_EQ(reply_to(shuffle[i % 4]), "");
    EXPECT_EQ(plies_played(), MAX_GAME_PLIES);
    EXPECT_EQ(reply_to("g1f3"), "Error (game too long): g1f3\n");
    EXPECT_EQ(plies_played(), MAX_GAME_PLIES);
    run_command("undo");
    EXPECT_EQ(reply_to("f6g8"), "");
}

// Naming a colour gives it the move and hands the other colour to the engine. The turn is part of
// the hash key: both halves are inverted when the side changes, and a second inversion restores
// them. Repeating black must therefore leave the key alone, or it would stand for the wrong side.
TEST_F(Command, SidesAndForceMode) {
    const uint32_t lo = hash_lo, hi = hash_hi;
    run_command("black");
    EXPECT_EQ(side, BLACK);
    EXPECT_EQ(computer_side, WHITE);
    EXPECT_EQ(hash_lo, ~lo);
    EXPECT_EQ(hash_hi, ~hi);
    run_command("black");
    EXPECT_EQ(hash_lo, ~lo) << "the key turns only when the side changes";
    run_command("white");
    EXPECT_EQ(side, WHITE);
    EXPECT_EQ(computer_side, BLACK);
    EXPECT_EQ(hash_lo, lo);
    // The key kept up step by step is compared with one computed afresh from the position.
    EXPECT_EQ(uint32_t(makehashkey()), hash_lo);
    run_command("force");
    EXPECT_EQ(computer_side, NO_SIDE);
    // go gives the engine whichever side is to move, White at this point.
    run_command("go");
    EXPECT_EQ(computer_side, WHITE);
}

// Move now hurries a search in progress; read by the loop afterwards it changes nothing.
TEST_F(Command, MoveNowKeepsTheEnginesSide) {
    for (int engine_side : {WHITE, BLACK, NO_SIDE}) {
        SCOPED_TRACE(engine_side);
        computer_side = engine_side;
        EXPECT_EQ(reply_to("?"), "");
        EXPECT_EQ(computer_side, engine_side);
        EXPECT_EQ(side, WHITE);
    }
}

// Hints use plain coordinates: no capture sign, castling as the king's two-square move e1c1, and a
// promotion with the piece letter at the end.
TEST_F(Command, HintIsInTheFormOfTheEnginesMoves) {
    ASSERT_TRUE(quiet_search_start());
    struct Case {
        const char* fen;
        const char* hint;
    };
    const Case cases[] = {
        {"4k3/8/8/6q1/8/5N2/8/4K3 w - -", "Hint: f3g5\n"},
        {"2rkr3/2p1p3/8/8/8/8/8/R3K3 w Q -", "Hint: e1c1\n"},
        {"4k3/1P6/8/8/8/8/8/4K3 w - -", "Hint: b7b8q\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        engine_init(c.fen);
        // Entries from the previous row's search are cleared, so each hint comes from its own
        // position. The limit of 4 keeps the search short.
        clearhash();
        max_depth = 4;
        const std::string said = reply_to("hint");
        // The search may print before the hint, so only the text from the last Hint onward is
        // compared.
        EXPECT_EQ(said.substr(said.rfind("Hint: ")), c.hint) << said;
    }
}

// The first number after the en-passant field is the half-move clock; the move number behind it
// has no effect on the values checked here. A missing or unreadable clock counts as 0, and one
// above MAX_GAME_PLIES is cut down to it. black_first is 1 when Black is to move in the given
// position.
TEST_F(Command, SetboardReadsHalfMoveClock) {
    struct Case {
        const char* line;
        int fifty, black_first, side;
    };
    const Case cases[] = {
        {"setboard 4k3/8/8/8/8/8/8/4K2R w K - 37 80", 37, 0, WHITE},
        {"setboard 4k3/8/8/8/8/8/8/4K2R b K - 12 80", 12, 1, BLACK},
        {"setboard 4k3/8/8/8/8/8/8/4K2R b K -", 0, 1, BLACK},
        {"setboard 4k3/8/8/8/8/8/8/4K2R w K - x", 0, 0, WHITE},
        {"setboard 4k3/8/8/8/8/8/8/4K2R w K - 2000 1", MAX_GAME_PLIES, 0, WHITE},
        {"setboard 4k3/8/8/8/8/8/8/4K2R w K - 2001 1", MAX_GAME_PLIES, 0, WHITE},
        {"setboard 4k3/8/8/8/8/8/8/4K2R w K - 2147483647 1", MAX_GAME_PLIES, 0, WHITE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Neither value can come out of any row, so a field that setboard failed to write would be
        // noticed.
        fifty = 99;
        black_first = 7;
        EXPECT_EQ(reply_to(c.line), "");
        EXPECT_EQ(fifty, c.fifty);
        EXPECT_EQ(black_first, c.black_first);
        EXPECT_EQ(side, c.side);
    }
    // The clamped clock goes on counting without overflowing.
    run_command("setboard 4k3/8/8/8/8/8/8/4K2R w K - 2147483647 1");
    // A quiet rook move raises the half-move clock by one, which takes it just past the value it
    // was cut to.
    EXPECT_EQ(reply_to("h1h2"), "");
    EXPECT_EQ(fifty, MAX_GAME_PLIES + 1);
}

// Front ends switch sides between any two moves; every take-back and the en-passant square
// must follow the colour of each recorded move, not the alternation of colours.
TEST_F(Command, SideSwitchesBetweenMoves) {
    // Each row plays a sequence that breaks the usual alternation of colours, then checks the
    // reply to one last command and the resulting position through the side, ply count, squares
    // and number of legal moves.
    struct Case {
        const char* label;
        const char* lines;      // one command per line
        const char* last_line;  // its reply is checked
        const char* reply;
        int side, perft_1, plies;
        const char* squares;  // square=letter pairs that must hold afterwards
    };
    // In the first row e2e4 would let Black capture on e3. Once White has the move again, that
    // square must be gone, or d2e3 would pass as a capture of White's own pawn. Six moves remain:
    // d2d3, e4e5 and four by the king. In the remove row both recorded moves are White's, so White
    // is to move after one take-back as well as after two.
    const Case cases[] = {
        {"white passes the move and drops the en-passant square",
         "setboard 4k3/8/8/8/3p4/8/3PP3/4K3 w - - 0 1\nforce\ne2e4\nwhite", "d2e3",
         "Illegal move: d2e3\n", WHITE, 6, 1, "d2=P e4=P d4=p e3=."},
        {"undo after white takes back White's move", "new\nforce\ne2e4\nf7f6\ne1e2\nwhite\nforce",
         "undo", "", WHITE, 30, 2, "e1=K e2=. f6=p e4=P"},
        {"undo after black takes back Black's move", "new\nforce\ne2e4\ne7e5\nblack\nforce", "undo",
         "", BLACK, 20, 1, "e5=. e7=p e4=P"},
        {"remove across a switch takes back two moves of one colour",
         "new\nforce\ne2e4\nwhite\nd2d4\nforce", "remove", "", WHITE, 20, 0, "e2=P d2=P e4=. d4=."},
        {"undo right after a switch", "new\nforce\ne2e4\nwhite", "undo", "", WHITE, 20, 0,
         "e2=P e4=."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        engine_init();
        std::istringstream lines(c.lines);
        for (std::string line; std::getline(lines, line);) {
            SCOPED_TRACE(line);
            reply_to(line);  // new reports the missing book
            // Checked after every command and not only at the end, so a failure points to the line
            // that upset the position.
            EXPECT_TRUE(position_is_consistent());
        }
        EXPECT_EQ(reply_to(c.last_line), c.reply);
        EXPECT_TRUE(position_is_consistent());
        EXPECT_EQ(ep_square, 0);
        EXPECT_EQ(side, c.side);
        EXPECT_EQ(plies_played(), c.plies);
        std::istringstream pairs(c.squares);
        // The first two characters of a pair name the square and the fourth is the expected
        // letter, with a dot for an empty square.
        for (std::string pair; pairs >> pair;)
            EXPECT_EQ(fen_letters[board[sq(pair.c_str())]], pair[3]) << pair;
        EXPECT_EQ(perft(1), c.perft_1);
    }
}

TEST_F(Command, SetboardRefusesABadPosition) {
    // A move is played first so that Black is to move. If the refused line had reset the board or
    // set a side, the check at the end would see it.
    run_command("e2e4");
    std::string reply = reply_to("setboard 4k3/8/8/8/8/8/8/4K3 x - -");
    EXPECT_NE(reply.find("\nError (illegal position): "), std::string::npos) << reply;
    EXPECT_EQ(side, BLACK);
}

// 8902 is the known number of move sequences three plies deep from the start position. Only this
// number and the final newline are compared; what stands between them is left open. The key is
// printed as an unsigned number.
TEST_F(Command, PerftAndHashReplies) {
    std::string reply = reply_to("perft 3");
    EXPECT_EQ(reply.substr(0, 5), "8902 ") << reply;
    EXPECT_EQ(reply.back(), '\n');
    EXPECT_EQ(reply_to("hash"), std::to_string(uint32_t(makehashkey())) + "\n");
    EXPECT_EQ(reply_to("perft"), "Error (missing number): perft\n");
}

// The options of the feature line and the memory for both tables: a good value takes effect,
// a bad one is named in an Error line and changes nothing.
TEST_F(Command, OptionAndMemoryTakeGoodValuesOnly) {
    // These sizes fix the ratio in which the first memory command divides its total: 64 to 16
    // gives the hash table four fifths.
    settings_hash_mb = 64;
    settings_ecache_mb = 16;
    struct Case {
        const char* line;
        const char* reply;
        int lines;    // multipv_lines after the line
        int hash_mb;  // the sizes it gives the tables; 0: both stay
        int ecache_mb;
    };
    // Rows build on each other, so a refused option must show the 4 set by the second row. Blanks
    // around the equals sign and at the end are allowed, but the name must match in case and the
    // whole value must be a number. memory 2 is the smallest total that works, since 1 MB cannot
    // give each table its minimum.
    const Case cases[] = {
        {"option MultiPV=3", "", 3, 0, 0},
        {"option MultiPV = 4 ", "", 4, 0, 0},
        {"option MultiPV=0", "Error (bad option value): option MultiPV=0\n", 4, 0, 0},
        {"option MultiPV=17", "Error (bad option value): option MultiPV=17\n", 4, 0, 0},
        {"option MultiPV=999", "Error (bad option value): option MultiPV=999\n", 4, 0, 0},
        {"option MultiPV=3x", "Error (bad option value): option MultiPV=3x\n", 4, 0, 0},
        {"option MultiPV=", "Error (bad option value): option MultiPV=\n", 4, 0, 0},
        {"option multipv=2", "Error (unknown option): option multipv=2\n", 4, 0, 0},
        {"option MultiPV", "Error (option needs NAME=VALUE): option MultiPV\n", 4, 0, 0},
        {"option", "Error (option needs NAME=VALUE): option\n", 4, 0, 0},
        // 10 MB in the ratio 64:16: 8 and 2.
        {"memory 10", "", 4, 8, 2},
        // The hash table's share is rounded down, and each table keeps at least 1 MB.
        {"memory 3", "", 4, 2, 1},
        {"memory 2", "", 4, 1, 1},
        {"memory 1", "Error (bad memory size): memory 1\n", 4, 0, 0},
        {"memory 0", "Error (bad memory size): memory 0\n", 4, 0, 0},
        {"memory -5", "Error (bad memory size): memory -5\n", 4, 0, 0},
        {"memory lots", "Error (bad memory size): memory lots\n", 4, 0, 0},
        {"memory 10 MB", "Error (bad memory size): memory 10 MB\n", 4, 0, 0},
        {"memory", "Error (bad memory size): memory\n", 4, 0, 0},
        {"memory 3000", "Error (memory size too large): memory 3000\n", 4, 0, 0},
    };
    // These hold the sizes expected at the moment. A row that changes the memory replaces them,
    // and the rows after it are measured against the new ones.
    int64_t hash_before = hash_entries, ecache_before = ecache_entries;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(reply_to(c.line), c.reply);
        EXPECT_EQ(multipv_lines, c.lines);
        if (c.hash_mb) {
            hash_before = hash_entries_for_mb(c.hash_mb);
            ecache_before = ecache_entries_for_mb(c.ecache_mb);
        }
        EXPECT_EQ(hash_entries, hash_before);
        EXPECT_EQ(ecache_entries, ecache_before);
    }
}

// The strength pair: a good value takes effect, a bad one is named and leaves both as they were.
TEST_F(Command, StrengthOptionsTakeGoodValuesOnly) {
    // The rows run on one state, so each refusal is checked against the last accepted pair. Both
    // ends of the range 1000 to 2000 are valid, and the values just outside are refused, not moved
    // to the nearest end. The rating can be set while the limit is off, and switching the limit
    // does not alter it. The last rows leave the limit off and the rating at 2000, the defaults
    // announced in the feature line.
    struct Case {
        const char* line;
        const char* reply;
        int limit;  // limit_strength and strength_elo after the line
        int elo;
    };
    const Case cases[] = {
        {"option UCI_Elo=1400", "", 0, 1400},
        {"option UCI_LimitStrength=1", "", 1, 1400},
        {"option UCI_Elo=1000", "", 1, 1000},
        {"option UCI_Elo=2000", "", 1, 2000},
        {"option UCI_Elo=999", "Error (bad option value): option UCI_Elo=999\n", 1, 2000},
        {"option UCI_Elo=2001", "Error (bad option value): option UCI_Elo=2001\n", 1, 2000},
        {"option UCI_Elo=-1400", "Error (bad option value): option UCI_Elo=-1400\n", 1, 2000},
        {"option UCI_Elo=1500 Elo", "Error (bad option value): option UCI_Elo=1500 Elo\n", 1,
         2000},
        {"option UCI_LimitStrength=2", "Error (bad option value): option UCI_LimitStrength=2\n",
         1, 2000},
        {"option UCI_LimitStrength=true",
         "Error (bad option value): option UCI_LimitStrength=true\n", 1, 2000},
        {"option uci_elo=1200", "Error (unknown option): option uci_elo=1200\n", 1, 2000},
        {"option UCI_LimitStrength=0", "", 0, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(reply_to(c.line), c.reply);
        EXPECT_EQ(limit_strength, c.limit);
        EXPECT_EQ(strength_elo, c.elo);
    }
}
