// Hostile command lines: every command with missing, extra and absurd arguments, random bytes,
// random words and moves, long and empty lines. The engine must survive all of it and still hold
// a sound position. The random streams use fixed seeds, so a failure repeats.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "e2e/torture_support.h"

namespace {

// Every command word except quit and q, which would end the run.
const std::vector<std::string> COMMANDS = {
    "time",     "otim",   "new",   "force",  "white",    "black",  "st",       "sd",
    "go",       "g",      "?",     ".",      "result",   "xboard", "hint",     "analyze",
    "undo",     "remove", "post",  "nopost", "protover", "ping",   "computer", "random",
    "accepted", "level",  "hard",  "easy",   "eval",     "d",      "setboard", "flip",
    "bench",    "list",   "perft", "hist",   "tally",    "hash",   "hashsize", "ehashsize",
    "runsuite", "stress", "test",  "pst",    "name",     "exit"};

// The list is a local static inside absurd_arguments(), so it is built on the first call and this
// reference is valid even when it is bound before the globals of torture_support.cpp are ready.
const std::vector<std::string>& ARGUMENTS = absurd_arguments();

// Costly commands get only cheap arguments: a deep perft never ends, and each megabyte of table
// is cleared again at every new position.
const std::vector<std::string> CHEAP_ARGUMENTS = {"",
                                                  " ",
                                                  " 0",
                                                  " 1",
                                                  " 2",
                                                  " -1",
                                                  " -2147483648",
                                                  " abc",
                                                  " 1 2 3",
                                                  " 2147483647",
                                                  " 1025",
                                                  " 99999999999999999999",
                                                  " %n%n",
                                                  " " + std::string(300, 'x')};

// Both the exhaustive test and RandomLines ask this before they pick an argument list. A command
// whose cost grows with its number belongs here, or one large argument can outlast the ping
// timeout.
bool argument_is_costly(const std::string& command) {
    return command == "perft" || command == "hashsize" || command == "ehashsize";
}

// Sends lines and keeps the engine's output drained, so neither side blocks on a full pipe.
class Feeder {
public:
    explicit Feeder(EngineProcess& engine) : engine_(engine) {}

    // The line is remembered before it is written, so recent() also shows the line that made the
    // write fail. True only means that the write succeeded: a crash while the engine handles the
    // line shows up at a later send or ping.
    bool send(const std::string& line) {
        // Lines of up to 120 characters are kept whole. A line of 5000 characters is kept as its
        // first 120 and "...", which keeps failure messages readable.
        last_.push_back(line.size() > 120 ? line.substr(0, 120) + "..." : line);
        // Only the latest 12 lines stay. A failure found by a ping after a longer batch therefore
        // shows the end of the batch, not its start.
        if (last_.size() > 12) last_.pop_front();
        const bool ok = engine_.send(line);
        engine_.read_rest(0);
        return ok;
    }

    // The last lines sent, with unprintable bytes escaped.
    std::string recent() const {
        std::string text;
        for (const std::string& line : last_) {
            // The bytes are read as unsigned char because a negative char would be widened before
            // printing: byte 0xe9 must come out as \xe9, not \xffffffe9.
            for (unsigned char c : line) {
                // Codes 32 to 126 are printed as they are, so a tab becomes \x09 and a NUL \x00. A
                // backslash is printable and is not escaped itself.
                if (c >= 32 && c < 127) {
                    text += char(c);
                } else {
                    char hex[8];
                    snprintf(hex, sizeof hex, "\\x%02x", c);
                    text += hex;
                }
            }
            text += "\n";
        }
        return text;
    }

private:
    EngineProcess& engine_;
    std::deque<std::string> last_;
};

// Starts the engine as a front end would, with short searches.
void start_session(Feeder& feeder) {
    // The limits are only a starting point: "st", "sd" and "level" are among the commands sent
    // later and can change them. The results of these sends are ignored, since the first checked
    // send or ping of the test reports a dead engine.
    for (const char* line : {"xboard", "protover 2", "st 1", "sd 3"}) feeder.send(line);
}

// Mixes nearly valid input with noise, because pure noise would seldom get past the lookup of the
// command word. The base class redraws a line whose first word is "quit" or "q", so the session
// does not end by request.
class RandomLines : public RandomInput {
public:
    explicit RandomLines(unsigned seed) : RandomInput(seed, {"quit", "q"}) {}

private:
    std::string pick() override {
        // Each number is one tenth of the draws: two tenths each for random words, commands and
        // moves, one each for raw bytes, FENs and blanks. The last tenth gives a long line once in
        // twenty, which is about 7 or 8 long lines in a run of 1500.
        switch (below(10)) {
            case 0:
                return random_bytes(below(300));
            case 1:
            case 2:
                return random_words();
            case 3:
            case 4:
                return command_line();
            case 5:
                return "setboard " + broken_fen();
            case 6:
            case 7:
                return random_move();
            case 8:
                // Zero to three copies of one blank character, so about a quarter of these draws
                // give an empty line.
                return std::string(below(4), " \t"[below(2)]);
            default:
                return below(20) == 0 ? long_line() : command_line();
        }
    }

    std::string command_line() {
        const std::string& command = COMMANDS[below(int(COMMANDS.size()))];
        const std::vector<std::string>& args =
            argument_is_costly(command) ? CHEAP_ARGUMENTS : ARGUMENTS;
        // No separator is added here, because the entries of both lists are either empty or start
        // with their own space.
        return command + args[below(int(args.size()))];
    }

    // Joins one to six words, each with even odds a real command or junk. Commands thus also turn
    // up as arguments of other commands, as in "level ping %n".
    std::string random_words() {
        static const std::vector<std::string> junk = {
            "e2e4", "e7e8q", "-1", "0",    "99999999999", "KQkq", "/",    "8/8",  "level", "xyzzy",
            "%s",   "%n",    "\t", "move", "usermove",    "ping", "e9e4", "a0a1", "O-O",   "Nf3"};
        std::string s;
        const int n = 1 + below(6);
        for (int i = 0; i < n; ++i) {
            if (i) s += ' ';
            s += below(2) ? COMMANDS[below(int(COMMANDS.size()))] : junk[below(int(junk.size()))];
        }
        return s;
    }

    std::string random_move() {
        static const std::vector<std::string> common = {
            "e2e4", "d2d4", "g1f3", "c2c4", "b1c3", "e7e5", "d7d5",  "g8f6",  "b8c6", "c7c5",
            "f1c4", "f8c5", "e1g1", "e8g8", "e4e5", "d5d4", "a7a8q", "h2h1n", "E2E4", "e2e4q"};
        // Half of the moves come from the list, so that some are legal and the game gets past the
        // first position. Squares drawn at random would rarely give a legal move.
        if (below(2)) return common[below(int(common.size()))];
        std::string s;
        for (int i = 0; i < 2; ++i) {
            // One file letter in ten comes from the whole alphabet and one rank digit in ten from
            // 0 to 9. The rest lie on the board, so a typical result is "c2h5" and a rarer one
            // "t2e9".
            s += char(below(10) == 0 ? 'a' + below(26) : 'a' + below(8));
            s += char(below(10) == 0 ? '0' + below(10) : '1' + below(8));
        }
        // A quarter of the moves get a fifth character. Only the first four letters are promotion
        // pieces in lower case; the others test how a bad suffix is handled.
        if (below(4) == 0) s += "qrbnkpQx"[below(8)];
        return s;
    }

    std::string broken_fen() {
        static const std::vector<std::string> good = {
            START_POSITION, KIWIPETE, "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
            "4k3/8/8/8/8/8/8/4K3 w - -",
            "rnbqkbnr/pp1ppppp/8/2pP4/8/8/PPP1PPPP/RNBQKBNR w KQkq c6"};
        std::string fen = good[below(int(good.size()))];
        // Zero to three edits: about one FEN in four stays intact, so that the engine also changes
        // position during the run and later lines meet different boards.
        const int edits = below(4);
        // The check for an empty string protects below(), which needs an argument of at least 1.
        for (int i = 0; i < edits && !fen.empty(); ++i) {
            const size_t at = size_t(below(int(fen.size())));
            // The bound 34 is the length of the literal. Change both together: a larger bound
            // would reach the terminating NUL or beyond, a smaller one would leave out the last
            // characters.
            const char c = "pnbrqkPNBRQK12345678/ wb-KQkqa9xe3"[below(34)];
            switch (below(3)) {
                case 0:
                    fen[at] = c;
                    break;
                case 1:
                    fen.insert(at, 1, c);
                    break;
                default:
                    fen.erase(at, 1);
                    break;
            }
        }
        return fen;
    }

    std::string long_line() {
        switch (below(4)) {
            case 0:
                return std::string(5000, ' ');
            case 1:
                return "ping 5" + std::string(5000, 'x');
            case 2: {
                std::string s;
                while (s.size() < 5000) s += "e2e4 ";
                return s;
            }
            default: {
                // next() looks only at the first word of the whole line, so a "q" further along,
                // where a new piece might begin, has to be removed here.
                std::string s = random_bytes(5000);
                // Past 255 characters a line may be read in pieces: no piece may start with "q".
                for (char& c : s)
                    if (c == 'q') c = 'Q';
                return s;
            }
        }
    }
};

}  // namespace

// All commands share one engine, so the settings and position left by one carry over to the next.
// The ping follows each command's whole batch, 22 lines or 14 for a costly command, and recent()
// shows the last 12 of them.
TEST(TortureInput, EveryCommandWithBadArguments) {
    TortureDir dir;
    EngineProcess engine(dir.run());
    Feeder feeder(engine);
    start_session(feeder);
    for (const std::string& command : COMMANDS) {
        const std::vector<std::string>& args =
            argument_is_costly(command) ? CHEAP_ARGUMENTS : ARGUMENTS;
        for (const std::string& arg : args)
            ASSERT_TRUE(feeder.send(command + arg)) << "engine gone after:\n" << feeder.recent();
        ASSERT_TRUE(engine_answers_ping(engine)) << "no pong after:\n"
                                                 << feeder.recent() << "output:\n"
                                                 << transcript_tail(engine);
    }
    expect_engine_healthy(engine);
}

// There is a ping after every line here, so a failure belongs to the last line shown.
TEST(TortureInput, EmptyBlankAndLongLines) {
    TortureDir dir;
    EngineProcess engine(dir.run());
    Feeder feeder(engine);
    start_session(feeder);
    std::string moves;
    while (moves.size() < 5000) moves += "g1f3 ";
    // The last two entries sit on the 255-character boundary. Read in pieces of 255, the first
    // leaves "ping 2" as a command of its own and the second leaves "xnew". A stray "pong 2"
    // cannot pass for the awaited answer, because the health ping uses numbers from 7000 up.
    const std::vector<std::string> lines = {"",
                                            " ",
                                            "\t",
                                            "   \t  ",
                                            "\r",
                                            std::string(5000, ' '),
                                            std::string(5000, '\t'),
                                            "ping 1" + std::string(5000, ' '),
                                            std::string(5000, 'x'),
                                            moves,
                                            "setboard " + std::string(5000, '1'),
                                            "setboard " + std::string(5000, '/'),
                                            "name " + std::string(5000, 'n'),
                                            "runsuite " + std::string(5000, 'r') + " 1 1",
                                            std::string(3000, '\0'),
                                            std::string(255, 'x') + "ping 2",
                                            std::string(256, 'x') + "new"};
    for (const std::string& line : lines) {
        ASSERT_TRUE(feeder.send(line)) << "engine gone after:\n" << feeder.recent();
        ASSERT_TRUE(engine_answers_ping(engine)) << "no pong after:\n" << feeder.recent();
    }
    expect_engine_healthy(engine);
}

// 1500 lines with a ping every 250 give six checks, the last one after the final line.
TEST(TortureInput, RandomLinesWithFixedSeed) {
    constexpr int LINES = 1500;
    constexpr int PING_EVERY = 250;
    TortureDir dir;
    EngineProcess engine(dir.run());
    Feeder feeder(engine);
    start_session(feeder);
    // TAVIK_TORTURE_SEED explores other streams; the default keeps failures repeatable.
    const char* seed = std::getenv("TAVIK_TORTURE_SEED");
    // Text that does not start with a number parses as 0, which is a seed like any other.
    RandomLines random(seed ? unsigned(std::strtoul(seed, nullptr, 10)) : 20261222u);
    for (int i = 1; i <= LINES; ++i) {
        ASSERT_TRUE(feeder.send(random.next())) << "engine gone after:\n" << feeder.recent();
        if (i % PING_EVERY == 0) {
            ASSERT_TRUE(engine_answers_ping(engine)) << "no pong after line " << i << ":\n"
                                                     << feeder.recent();
        }
    }
    expect_engine_healthy(engine);
}

// The largest tables and back: the old block goes, the new one works.
TEST(TortureInput, HashSizeExtremes) {
    TortureDir dir;
    EngineProcess engine(dir.run());
    Feeder feeder(engine);
    start_session(feeder);
    // Each "new" after a size change makes the engine start a game with the tables it now has. The
    // sizes 0 and 1025 lie just outside the range from 1 to 1024 used before them.
    for (const char* line : {"hashsize 1024", "new", "hashsize 1", "ehashsize 1024", "new",
                             "ehashsize 1", "hashsize 0", "ehashsize 1025", "new"}) {
        ASSERT_TRUE(feeder.send(line)) << "engine gone after:\n" << feeder.recent();
        // The wait is 30 seconds instead of the usual 10, since clearing a table of the largest
        // size takes time on a busy machine.
        ASSERT_TRUE(engine_answers_ping(engine, 30000)) << "no pong after:\n" << feeder.recent();
    }
    // The last line sent was "new", so the count must be that of the starting position. A missing
    // count comes back as -1 and fails as well.
    EXPECT_EQ(engine_perft_3(engine), START_PERFT_3);
    // Sent past the feeder, which drains the output: a book move can come back at once.
    engine.send("e2e4");
    EXPECT_NE(engine.expect_line_starting("move ", 30000), "") << transcript_tail(engine);
    expect_engine_healthy(engine);
}
