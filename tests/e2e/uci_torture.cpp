// The torture tests' UCI twin: every command with absurd arguments, random lines with a fixed
// seed, hostile go lines, a whole game sent as one position, and the input closing during go
// infinite. The engine must survive all of it, answer isready and still play sound moves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "board/board.h"
#include "e2e/torture_support.h"
#include "e2e/uci_support.h"

namespace {

// Starts the engine as a separate process for each test, sends it malformed UCI lines and checks
// that it neither hangs nor dies. Replies take one of two paths: bulk input goes through feed,
// which throws them away, and settle later marks where they end, while tests that count replies
// use send and sync. The tests that keep the input open finish with expect_uci_healthy, which asks
// for real moves and then quits the engine, so nothing may be sent after it.
const std::vector<std::string> COMMANDS = {"uci",
                                           "isready",
                                           "ucinewgame",
                                           "position",
                                           "position startpos",
                                           "position startpos moves",
                                           "position fen",
                                           "go",
                                           "go depth",
                                           "go nodes",
                                           "go movetime",
                                           "go wtime",
                                           "go mate",
                                           "go searchmoves",
                                           "go ponder",
                                           "go infinite",
                                           "stop",
                                           "ponderhit",
                                           "setoption",
                                           "setoption name Hash value",
                                           "setoption name",
                                           "setoption name Move Overhead value",
                                           "setoption name Clear Hash value",
                                           "debug",
                                           "register"};

// The torture's absurd arguments, and some that only a UCI command reads.
std::vector<std::string> uci_arguments() {
    std::vector<std::string> args = absurd_arguments();
    // The leading space belongs to the argument because it is glued straight onto a command: "go"
    // with the third entry becomes "go wtime -5 btime -5" and so on.
    for (const char* extra :
         {" e2e4 e7e5", " moves e2e4 e2e4", " wtime -5 btime -5 winc -5 binc -5 movestogo -5",
          " depth 1000 nodes -1 mate -1 movetime -1", " searchmoves e2e5 zzzz h2h3"})
        args.push_back(extra);
    // After "position" this makes a game whose single move is a word of 300 letters, far longer
    // than any real move.
    args.push_back(" startpos moves " + std::string(300, 'e'));
    return args;
}
const std::vector<std::string> ARGUMENTS = uci_arguments();

// Ends whatever search runs and reads everything written before: the random lines hold
// isready too, so only a line nothing else can cause marks the end of their replies.
bool settle(UciEngine& uci) {
    // Counts across all engines of this test program, so a mark is not used twice and the reply to
    // an earlier one cannot end a later wait.
    static int next_mark = 1;
    const std::string mark = "settle-" + std::to_string(next_mark++);
    // A go infinite among the lines has no end of its own, so the search is stopped before the
    // mark goes out.
    uci.send("stop");
    uci.send(mark);
    // The mark is no command, and the engine's complaint repeats it: settle-1 is answered by "info
    // string unknown command settle-1". An empty result means that this line did not come.
    return !uci.read_until("info string unknown command " + mark).empty();
}

// Checks that the engine answers and plays sound moves: the only legal move of a position,
// and a move in a position full of tactics.
void expect_uci_healthy(UciEngine& uci) {
    // A failing ASSERT leaves this function but not the test that called it. That is enough as
    // long as the call stays the last statement of the test.
    ASSERT_TRUE(settle(uci)) << transcript_tail(uci.process());
    ASSERT_FALSE(uci.sync().empty()) << transcript_tail(uci.process());
    // The white king on b6 covers a7 and b7, and the rook on h1 does not reach b8, so a8b8 is the
    // one legal move whatever the search thinks.
    uci.send("position fen k7/8/1K6/8/8/8/8/7R b - -");
    std::vector<std::string> lines = uci.search("go depth 3");
    ASSERT_FALSE(lines.empty()) << transcript_tail(uci.process());
    // "bestmove a8b8" has 13 characters; cutting there ignores a ponder move that may follow.
    EXPECT_EQ(lines.back().substr(0, 13), "bestmove a8b8") << transcript_tail(uci.process());
    uci.send(std::string("position fen ") + KIWIPETE);
    lines = uci.search("go depth 4");
    ASSERT_FALSE(lines.empty()) << transcript_tail(uci.process());
    const std::string best = word_after(lines.back(), "bestmove");
    // Two squares make four characters, a promotion letter the fifth. The move itself is left
    // open, since tuning the engine may change it.
    EXPECT_TRUE(best.size() == 4 || best.size() == 5) << lines.back();
    uci.send("quit");
    EXPECT_EQ(uci.process().wait_exit(REPLY_MS), 0);
}

// Keeps the engine's output drained so that neither side blocks on a full pipe.
void feed(UciEngine& uci, const std::string& line) {
    uci.send(line);
    // The text read is dropped, so a test that has to count replies must not send its lines
    // through feed.
    uci.process().read_rest(0);
}

// Chooses evenly among six kinds of line: raw bytes, a command with an absurd argument, a game of
// shuffled moves, a shallow go depth, a go nodes with a possibly negative count, and a jumble of
// UCI words. below(n) has to stay under n, as its result is used as an index.
class RandomUciLines : public RandomInput {
public:
    explicit RandomUciLines(unsigned seed) : RandomInput(seed, {"quit"}) {}

private:
    std::string pick() override {
        switch (below(6)) {
            case 0:
                // The length runs from 0 to 199, so an empty line can come up too.
                return random_bytes(below(200));
            case 1:
                return COMMANDS[below(int(COMMANDS.size()))] +
                       ARGUMENTS[below(int(ARGUMENTS.size()))];
            case 2: {
                std::string s = "position startpos moves";
                static const std::vector<std::string> moves = {"e2e4", "e7e5", "g1f3", "b8c6",
                                                               "f1c4", "g8f6", "e1g1", "e8g8",
                                                               "d2d4", "a7a8q"};
                // Draws 0 to 11 moves in any order and with repeats, so most games turn illegal on
                // the way: e2e4 twice, or a7a8q from the start position. With 0 the line ends at
                // the word moves.
                for (int i = below(12); i > 0; --i) s += " " + moves[below(int(moves.size()))];
                return s;
            }
            case 3:
                // Depths 0 to 3 keep the searches short; about half of them are also limited to
                // two first moves, which may not be legal in the position then set.
                return "go depth " + std::to_string(below(4)) +
                       (below(2) ? " searchmoves e2e4 d2d4" : "");
            case 4:
                // Gives -100 to 4899, so about one line in fifty has a negative node count.
                return "go nodes " + std::to_string(below(5000) - 100);
            default: {
                static const std::vector<std::string> words = {
                    "go",   "stop",  "isready", "ponderhit", "position", "fen",   "moves",
                    "name", "value", "-1",      "e2e4",      "8/8",      "wtime", "infinite"};
                std::string s;
                for (int i = 1 + below(6); i > 0; --i) s += words[below(int(words.size()))] + " ";
                return s;
            }
        }
    }
};

std::string repeated(const std::string& text, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += text;
    return s;
}

}  // namespace

TEST(UciTorture, EveryCommandWithBadArguments) {
    TortureDir dir;
    UciEngine uci(dir.run());
    for (const std::string& command : COMMANDS) {
        // Nothing waits for a search to end here. After a go infinite the next lines arrive while
        // it may still be running, which tests commands during a search as well.
        for (const std::string& arg : ARGUMENTS) feed(uci, command + arg);
        ASSERT_TRUE(settle(uci)) << "no answer after " << command << ":\n"
                                 << transcript_tail(uci.process());
    }
    expect_uci_healthy(uci);
}

// Each go ends with exactly one bestmove, by itself or at the stop that follows.
TEST(UciTorture, AbsurdGoArguments) {
    // Black is to move after e2e4 in all of these, so e7e5 and d7d5 are legal while e2e5 and zzzz
    // are not. The twenty nines of the third line exceed 64 bits, and the eleven nines of
    // movestogo exceed 32.
    const std::vector<std::string> lines = {
        "go wtime -5 btime -5",
        "go wtime 0 btime 0 winc 0 binc 0",
        "go wtime 99999999999999999999 btime 1",
        "go wtime 10 btime 10 movestogo 0",
        "go wtime 100 btime 100 movestogo -1",
        "go wtime 100 btime 100 movestogo 99999999999",
        "go winc 999999999 wtime 10 btime 10",
        "go movetime 0",
        "go movetime -1",
        "go depth 0",
        "go depth -3",
        "go depth 1",
        "go nodes 0",
        "go nodes 1",
        "go mate 0 depth 4",
        "go mate -1 depth 4",
        "go searchmoves",
        "go searchmoves e2e5 zzzz",
        "go searchmoves e7e5 depth 3",
        "go depth 2 searchmoves" + repeated(" e7e5 d7d5", 300),
        "go wtime",
        "go depth",
        "go infinite depth 2",
        "go ponder",
        "go ponder infinite",
        "go %s%n%s%n",
        "go " + std::string(3000, '9'),
    };
    TortureDir dir;
    UciEngine uci(dir.run());
    // With the book on, the reply to e2e4 could come from there without the limits being put to
    // use.
    uci.send("setoption name OwnBook value false");
    for (const std::string& line : lines) {
        SCOPED_TRACE(line.substr(0, 60));
        uci.send("position startpos moves e2e4");
        uci.send(line);
        // Ends the searches without a limit, such as go ponder. For those already over it must not
        // bring a second bestmove, which the count below would show.
        uci.send("stop");
        std::vector<std::string> replies = uci.sync();
        ASSERT_FALSE(replies.empty()) << transcript_tail(uci.process());
        EXPECT_EQ(lines_starting(replies, "bestmove").size(), 1u) << transcript_tail(uci.process());
    }
    expect_uci_healthy(uci);
}

TEST(UciTorture, RandomLinesWithFixedSeed) {
    constexpr int LINES = 1500;
    constexpr int SYNC_EVERY = 250;
    TortureDir dir;
    UciEngine uci(dir.run());
    const char* seed = std::getenv("TAVIK_TORTURE_SEED");
    // The variable replaces the fixed seed to repeat or vary a run. It is read as decimal, and
    // text without leading digits gives seed 0.
    RandomUciLines random(seed ? unsigned(std::strtoul(seed, nullptr, 10)) : 20261225u);
    for (int i = 1; i <= LINES; ++i) {
        feed(uci, random.next());
        // 1500 lines make six checkpoints, the last one right after the final line, so a failure
        // is narrowed down to 250 lines.
        if (i % SYNC_EVERY == 0) {
            ASSERT_TRUE(settle(uci)) << "no answer after line " << i << ":\n"
                                     << transcript_tail(uci.process());
        }
    }
    expect_uci_healthy(uci);
}

// A game as long as the engine takes, sent whole, then one move more than it takes.
TEST(UciTorture, LongestGameInOnePosition) {
    TortureDir dir;
    UciEngine uci(dir.run());
    std::string line = "position startpos moves";
    // Both knights go out and come back, so the position repeats after four plies and the game can
    // grow to any length with legal moves.
    const char* cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int i = 0; i < MAX_GAME_PLIES - 1; ++i) line += std::string(" ") + cycle[i % 4];
    uci.send(line);
    std::vector<std::string> lines = uci.sync();
    // The one line is the answer to sync itself; a second would be a complaint about the position.
    ASSERT_EQ(lines.size(), 1u) << transcript_tail(uci.process());
    EXPECT_EQ(lines_starting(uci.search("go depth 3"), "bestmove").size(), 1u);
    uci.send(line + " g1f3");
    lines = uci.sync();
    ASSERT_EQ(lines.size(), 2u) << transcript_tail(uci.process());
    // rfind with position 0 tests whether the line starts with this text. The complaint comes
    // first and the answer to sync after it.
    EXPECT_EQ(lines[0].rfind("info string game too long", 0), 0u) << lines[0];
    expect_uci_healthy(uci);
}

TEST(UciTorture, InputClosedDuringGoInfinite) {
    TortureDir dir;
    UciEngine uci(dir.run());
    uci.send("position startpos");
    uci.send("go infinite");
    // Waits until the search has reported a depth, so that the input closes while it is really
    // running.
    ASSERT_FALSE(uci.read_until("info depth").empty()) << transcript_tail(uci.process());
    // No stop or quit is sent: the end of input alone has to end the search, bring out the
    // bestmove and let the process exit with 0.
    uci.process().close_stdin();
    EXPECT_FALSE(uci.read_until("bestmove").empty()) << transcript_tail(uci.process());
    EXPECT_EQ(uci.process().wait_exit(REPLY_MS), 0);
}
