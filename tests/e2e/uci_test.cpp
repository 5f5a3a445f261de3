// The engine as a UCI front end drives it: the handshake and options, positions, every go
// limit, ponder and stop, isready during a search, bestmove exactly once, and nothing on the
// wire that is not UCI.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/uci_support.h"
#include "search/search.h"

namespace {

constexpr const char* ONLY_MOVE = "k7/8/1K6/8/8/8/8/7R b - -";            // a8b8, then Rh8 mates
constexpr const char* MATE_IN_ONE = "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -";  // d1d8
constexpr const char* CHECKMATED = "k7/1Q6/1K6/8/8/8/8/8 b - -";
constexpr const char* STALEMATED = "k7/8/1Q6/8/8/8/8/7K b - -";

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

std::string bestmove_of(const std::vector<std::string>& lines) {
    return lines.empty() ? "<none>" : word_after(lines.back(), "bestmove");
}

using Session = UciSession;

// A fresh engine with a small book of its own, which it uses only when asked to.
struct BookDir : RunDir {
    explicit BookDir(const char* book) { write_file("obook.txt", book); }
};
struct BookSession {
    BookDir dir;
    UciEngine uci{dir.path()};
    explicit BookSession(const char* book) : dir(book) {}
};

}  // namespace

TEST(Uci, HandshakeNamesTheEngineAndItsOptions) {
    RunDir dir;
    UciEngine uci(dir.path());
    std::vector<std::string> lines;
    for (const std::string& l : uci.handshake())
        if (!l.empty()) lines.push_back(l);
    const std::vector<std::string> expected = {
        "id name Tavik 080209 QX",
        "id author the Tavik developers",
        "option name Hash type spin default 64 min 1 max 1024",
        "option name Clear Hash type button",
        "option name Ponder type check default false",
        "option name OwnBook type check default false",
        "option name Move Overhead type spin default 30 min 0 max 5000",
        "option name Threads type spin default 1 min 1 max 1",
        "option name MultiPV type spin default 1 min 1 max 16",
        "option name UCI_LimitStrength type check default false",
        "option name UCI_Elo type spin default 2000 min 1000 max 2000",
        "option name UCI_Chess960 type check default false",
        "uciok",
    };
    EXPECT_EQ(lines, expected) << uci.transcript();
    EXPECT_EQ(uci.sync(), std::vector<std::string>{"readyok"});
    uci.send("quit");
    EXPECT_EQ(uci.process().wait_exit(UCI_REPLY_MS), 0);
}

TEST(Uci, OptionsTakeGoodValuesAndNameBadOnes) {
    Session s;
    struct Case {
        const char* line;
        const char* reply;  // nullptr: taken without a word
    };
    const Case cases[] = {
        {"setoption name Hash value 16", nullptr},
        {"setoption name hash value 1", nullptr},
        {"setoption name Clear Hash", nullptr},
        {"setoption name Ponder value true", nullptr},
        {"setoption name OwnBook value false", nullptr},
        {"setoption name move overhead value 100", nullptr},
        {"setoption name Threads value 1", nullptr},
        {"setoption name UCI_Elo value 1000", nullptr},
        {"setoption name UCI_Elo value 2000", nullptr},
        {"setoption name UCI_LimitStrength value true", nullptr},
        {"setoption name UCI_Elo value 999", "info string bad value for UCI_Elo: 999"},
        {"setoption name UCI_Elo value 2101", "info string bad value for UCI_Elo: 2101"},
        {"setoption name UCI_Elo value strong", "info string bad value for UCI_Elo: strong"},
        {"setoption name UCI_LimitStrength value 1",
         "info string bad value for UCI_LimitStrength: 1"},
        {"setoption name Hash value 0", "info string bad value for Hash: 0"},
        {"setoption name Hash value 2000", "info string bad value for Hash: 2000"},
        {"setoption name Hash value lots", "info string bad value for Hash: lots"},
        {"setoption name Hash", "info string bad value for Hash: "},
        {"setoption name Threads value 2", "info string bad value for Threads: 2"},
        {"setoption name Ponder value maybe", "info string bad value for Ponder: maybe"},
        {"setoption name Move Overhead value -5", "info string bad value for Move Overhead: -5"},
        {"setoption name Contempt value 10", "info string unknown option Contempt"},
        {"setoption", "info string setoption needs a name"},
        {"setoption value 3", "info string setoption needs a name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        s.uci.send(c.line);
        std::vector<std::string> expected;
        if (c.reply) expected.push_back(c.reply);
        expected.push_back("readyok");
        EXPECT_EQ(s.uci.sync(), expected);
    }
    // The engine still plays after all of them.
    EXPECT_NE(bestmove_of(s.uci.search("go depth 3")), "<none>") << s.uci.transcript();
}

TEST(Uci, EveryGoLimitEndsWithOneBestmove) {
    struct Case {
        const char* label;
        std::string position;
        const char* go;
        std::vector<std::string> allowed;  // empty: any move
    };
    const Case cases[] = {
        {"depth", "position startpos moves e2e4", "go depth 4", {}},
        {"move time", "position startpos", "go movetime 300", {}},
        {"nodes", "position startpos moves d2d4 d7d5", "go nodes 20000", {}},
        {"clock", "position startpos", "go wtime 2000 btime 2000", {}},
        {"clock, increments, one move to go",
         "position startpos moves e2e4",
         "go wtime 3000 btime 3000 winc 100 binc 100 movestogo 1",
         {}},
        {"clock of the side to move only", "position startpos moves e2e4", "go btime 500", {}},
        {"mate", std::string("position fen ") + MATE_IN_ONE, "go mate 1", {"d1d8"}},
        {"searchmoves", "position startpos", "go depth 5 searchmoves a2a3 h2h3", {"a2a3", "h2h3"}},
        {"single legal move", std::string("position fen ") + ONLY_MOVE, "go depth 5", {"a8b8"}},
        {"checkmated", std::string("position fen ") + CHECKMATED, "go depth 5", {"0000"}},
        {"stalemated", std::string("position fen ") + STALEMATED, "go wtime 1000", {"0000"}},
    };
    Session s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        s.uci.send(c.position);
        std::vector<std::string> lines = s.uci.search(c.go);
        ASSERT_FALSE(lines.empty()) << s.uci.transcript();
        const std::string best = bestmove_of(lines);
        if (!c.allowed.empty()) {
            EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), best), c.allowed.end())
                << joined(lines);
        }
        // No second bestmove follows.
        EXPECT_EQ(s.uci.sync(), std::vector<std::string>{"readyok"});
    }
}

TEST(Uci, InfoLinesCarryTheirFields) {
    Session s;
    s.uci.send("position startpos moves e2e4 e7e5");
    std::vector<std::string> pv_lines = lines_starting(s.uci.search("go depth 6"), "info depth");
    ASSERT_FALSE(pv_lines.empty());
    for (const std::string& l : pv_lines) {
        SCOPED_TRACE(l);
        for (const char* field :
             {"seldepth", "multipv", "score", "nodes", "nps", "time", "hashfull", "pv"})
            EXPECT_NE(word_after(l, field), "") << field;
        EXPECT_EQ(word_after(l, "multipv"), "1");
        EXPECT_EQ(word_after(l, "score"), "cp");
    }
    // The principal variation is coordinate moves, the first one the move played.
    s.uci.send("position startpos moves d2d4");
    std::vector<std::string> lines = s.uci.search("go depth 5");
    pv_lines = lines_starting(lines, "info depth");
    ASSERT_FALSE(pv_lines.empty()) << joined(lines);
    EXPECT_EQ(word_after(pv_lines.back(), "pv"), bestmove_of(lines)) << joined(lines);
}

TEST(Uci, MateScoresCountMoves) {
    struct Case {
        const char* fen;
        const char* score;  // the last score of the search
    };
    const Case cases[] = {{MATE_IN_ONE, "mate 1"}, {ONLY_MOVE, "mate -1"}};
    Session s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        s.uci.send(std::string("position fen ") + c.fen);
        std::vector<std::string> pv_lines =
            lines_starting(s.uci.search("go depth 5"), "info depth");
        ASSERT_FALSE(pv_lines.empty()) << s.uci.transcript();
        const std::string& last = pv_lines.back();
        EXPECT_EQ("mate " + word_after(last, "mate"), c.score) << last;
    }
}

TEST(Uci, NodeLimitIsDeterministic) {
    std::vector<std::string> results;
    for (int run = 0; run < 2; ++run) {
        Session s;
        s.uci.send("ucinewgame");
        s.uci.send("position startpos moves e2e4 c7c5 g1f3");
        std::vector<std::string> lines = s.uci.search("go nodes 50000");
        ASSERT_GE(lines.size(), 2u) << s.uci.transcript();
        const std::string summary = lines[lines.size() - 2];
        long long counted = std::stoll(word_after(summary, "nodes"));
        EXPECT_GT(counted, 50000) << summary;
        EXPECT_LT(counted, 60000) << summary;
        results.push_back(word_after(summary, "nodes") + " " + lines.back());
    }
    EXPECT_EQ(results[0], results[1]);
}

// A level plays from its short search (a poll past its node limit); go infinite is analysis at
// full strength at any level.
TEST(Uci, StrengthLevelLimitsOnlyTheMoveSearch) {
    constexpr long long POLL_NODES = 2048;
    Session s;
    s.uci.send("setoption name OwnBook value false");
    s.uci.send("setoption name UCI_LimitStrength value true");
    s.uci.send("setoption name UCI_Elo value 1000");
    s.uci.send("position startpos moves e2e4");
    const std::vector<std::string> played = s.uci.search("go movetime 10000");
    ASSERT_GE(played.size(), 2u) << joined(played);
    const std::string& last = played[played.size() - 2];  // with the search's totals
    EXPECT_LE(std::stoll(word_after(last, "nodes")), strength_level(1000).nodes + POLL_NODES)
        << last;
    EXPECT_NE(bestmove_of(played), "<none>");
    s.uci.send("go infinite");
    ASSERT_FALSE(s.uci.read_until("info depth 8").empty()) << s.uci.transcript();
    EXPECT_EQ(lines_starting(s.uci.search("stop"), "bestmove").size(), 1u);
}

// A full-strength search leaves a deep entry for the position in the table; a level's move
// search of it afterwards still stops at the level's node limit.
TEST(Uci, LevelAfterAFullStrengthSearchHoldsItsNodeLimit) {
    constexpr long long POLL_NODES = 2048;
    constexpr int ELO = 1400;
    Session s;
    s.uci.send("setoption name OwnBook value false");
    s.uci.send("position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6");
    ASSERT_NE(bestmove_of(s.uci.search("go depth 10")), "<none>") << s.uci.transcript();
    s.uci.send("setoption name UCI_LimitStrength value true");
    s.uci.send("setoption name UCI_Elo value " + std::to_string(ELO));
    s.uci.send("position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6");
    const std::vector<std::string> played = s.uci.search("go wtime 60000 btime 60000");
    ASSERT_GE(played.size(), 2u) << joined(played);
    const std::string& last = played[played.size() - 2];  // with the search's totals
    EXPECT_LE(std::stoll(word_after(last, "nodes")), strength_level(ELO).nodes + POLL_NODES)
        << joined(played);
}

TEST(Uci, IsReadyDuringASearchLeavesItRunning) {
    Session s;
    s.uci.send("position startpos");
    s.uci.send("go infinite");
    ASSERT_FALSE(s.uci.read_until("info depth").empty()) << s.uci.transcript();
    for (int i = 0; i < 3; ++i) {
        std::vector<std::string> lines = s.uci.sync();
        ASSERT_FALSE(lines.empty()) << s.uci.transcript();
        EXPECT_TRUE(lines_starting(lines, "bestmove").empty()) << joined(lines);
    }
    std::vector<std::string> rest = s.uci.search("stop");
    ASSERT_FALSE(rest.empty()) << s.uci.transcript();
    EXPECT_EQ(lines_starting(rest, "bestmove").size(), 1u);
    EXPECT_EQ(s.uci.sync(), std::vector<std::string>{"readyok"});
}

// A line too long for any command is refused whole whether a search runs or not: an over-long
// isready gets no readyok, an over-long stop or ponderhit stops nothing.
TEST(Uci, OverlongLinesAreRefusedWheneverTheyCome) {
    Session s;
    const std::string blanks(13000, ' ');
    const std::vector<std::string> overlong = {"isready" + blanks, "stop" + blanks,
                                               "ponderhit" + blanks};
    for (const std::string& line : overlong) s.uci.send(line);
    std::vector<std::string> idle = s.uci.sync();
    EXPECT_EQ(lines_starting(idle, "info string line too long").size(), 3u) << joined(idle);
    EXPECT_EQ(idle.size(), 4u) << joined(idle);

    s.uci.send("position startpos");
    s.uci.send("go infinite");
    ASSERT_FALSE(s.uci.read_until("info depth").empty()) << s.uci.transcript();
    for (const std::string& line : overlong) s.uci.send(line);
    std::vector<std::string> searching = s.uci.sync();
    EXPECT_EQ(lines_starting(searching, "info string line too long").size(), 3u)
        << joined(searching);
    EXPECT_EQ(lines_starting(searching, "readyok").size(), 1u) << joined(searching);
    EXPECT_TRUE(lines_starting(searching, "bestmove").empty()) << joined(searching);
    const std::vector<std::string> rest = s.uci.search("stop");
    EXPECT_EQ(lines_starting(rest, "bestmove").size(), 1u) << s.uci.transcript();
}

// With no book in the folder the reply to uci is the identity and nothing else; the missing
// book is named once the book is asked for.
TEST(Uci, MissingBookIsNamedOnlyWhenAskedFor) {
    RunDir dir;
    std::remove(dir.file("obook.txt").c_str());
    UciEngine uci(dir.path());
    ASSERT_FALSE(uci.handshake().empty()) << uci.transcript();
    EXPECT_EQ(uci.handshake().front().rfind("id name Tavik", 0), 0u) << uci.transcript();
    for (const std::string& line : uci.handshake()) EXPECT_TRUE(is_uci_output(line)) << line;
    uci.send("setoption name OwnBook value true");
    const std::vector<std::string> lines = uci.sync();
    EXPECT_EQ(lines, (std::vector<std::string>{"info string Cannot open obook.txt", "readyok"}));
}

// A search that ends by itself must still keep its bestmove for the stop or the ponderhit.
TEST(Uci, InfiniteAndPonderWaitForTheirEnd) {
    struct Case {
        const char* go;
        const char* end;
    };
    const Case cases[] = {
        {"go infinite depth 3", "stop"},
        {"go ponder depth 3", "ponderhit"},
        {"go ponder depth 3 wtime 1000 btime 1000", "stop"},
    };
    Session s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.go);
        s.uci.send("position startpos moves e2e4");
        s.uci.send(c.go);
        for (int i = 0; i < 2; ++i) {
            std::vector<std::string> lines = s.uci.sync();
            ASSERT_FALSE(lines.empty()) << s.uci.transcript();
            EXPECT_TRUE(lines_starting(lines, "bestmove").empty()) << joined(lines);
        }
        std::vector<std::string> rest = s.uci.search(c.end);
        ASSERT_FALSE(rest.empty()) << s.uci.transcript();
        EXPECT_EQ(s.uci.sync(), std::vector<std::string>{"readyok"});
    }
}

TEST(Uci, PonderhitTurnsThePonderSearchIntoATimedOne) {
    Session s;
    s.uci.send("setoption name Ponder value true");
    s.uci.send("position startpos moves e2e4 e7e5");
    s.uci.send("go ponder wtime 1000 btime 1000");
    ASSERT_FALSE(s.uci.read_until("info depth").empty()) << s.uci.transcript();
    std::vector<std::string> lines = s.uci.sync();
    EXPECT_TRUE(lines_starting(lines, "bestmove").empty()) << joined(lines);
    // No stop: the clock of the go line ends the search.
    s.uci.send("ponderhit");
    std::vector<std::string> rest = s.uci.read_until("bestmove");
    ASSERT_FALSE(rest.empty()) << s.uci.transcript();
    EXPECT_EQ(s.uci.sync(), std::vector<std::string>{"readyok"});
}

TEST(Uci, BestmoveNamesAPonderMoveFromThePrincipalVariation) {
    Session s;
    s.uci.send("position startpos moves e2e4 e7e5 g1f3");
    std::vector<std::string> lines = s.uci.search("go depth 6");
    ASSERT_FALSE(lines.empty());
    const std::string ponder = word_after(lines.back(), "ponder");
    EXPECT_EQ(ponder.size(), 4u) << lines.back();
    // The reply is legal: the engine takes the two moves as a position.
    s.uci.send("position startpos moves e2e4 e7e5 g1f3 " + bestmove_of(lines) + " " + ponder);
    EXPECT_EQ(s.uci.sync(), std::vector<std::string>{"readyok"});
}

TEST(Uci, SequencesOfCommandsStayInStep) {
    Session s;
    s.uci.send("position startpos");
    // go twice: the second go stops the first, and each ends with its own bestmove.
    s.uci.send("go infinite");
    ASSERT_FALSE(s.uci.read_until("info depth").empty());
    s.uci.send("go depth 3");
    std::vector<std::string> lines = s.uci.read_until("bestmove");
    ASSERT_FALSE(lines.empty());
    lines = s.uci.read_until("bestmove");
    ASSERT_FALSE(lines.empty()) << s.uci.transcript();
    EXPECT_EQ(s.uci.sync(), std::vector<std::string>{"readyok"});
    // stop and ponderhit with nothing running.
    for (const char* line : {"stop", "ponderhit", "stop"}) s.uci.send(line);
    EXPECT_EQ(s.uci.sync(), std::vector<std::string>{"readyok"});
    // A position during a search ends it; the search after it plays in the new position.
    s.uci.send("go infinite");
    ASSERT_FALSE(s.uci.read_until("info depth").empty());
    s.uci.send(std::string("position fen ") + ONLY_MOVE);
    ASSERT_FALSE(s.uci.read_until("bestmove").empty());
    EXPECT_EQ(bestmove_of(s.uci.search("go depth 4")), "a8b8");
}

TEST(Uci, BadPositionsKeepTheLastGoodOne) {
    struct Case {
        std::string line;
        std::string reply;
    };
    const Case cases[] = {
        {"position fen 8/8/8/8/8/8/8/8 w - -",
         "info string illegal position (error in fen: placement): fen 8/8/8/8/8/8/8/8 w - -"},
        {"position fen rnbqkbnr/pppppppp w KQkq - 0 1 moves e2e4",
         "info string illegal position (error in fen: placement): fen rnbqkbnr/pppppppp w KQkq - 0 "
         "1"},
        {"position fen k7/8/1K6/8/8/8/8/7R x - -",
         "info string illegal position (error in fen: no stm): fen k7/8/1K6/8/8/8/8/7R x - -"},
        {"position startpos moves e2e4 e7e5 e1e3", "info string illegal move e1e3"},
        {"position startpos moves e2e4 e2e4", "info string illegal move e2e4"},
        {"position startpos moves e7e8q", "info string illegal move e7e8q"},
        {"position startpos moves E2E4", "info string illegal move E2E4"},
        {"position startpos moves 0000", "info string illegal move 0000"},
        {"position startpos e2e4", "info string position: expected moves, not e2e4"},
        {"position fen", "info string illegal position (error in fen: placement): fen"},
        {"position fen moves e2e4", "info string illegal position (error in fen: placement): fen"},
        {"position", "info string position needs startpos or fen"},
        {"position moves e2e4", "info string position needs startpos or fen"},
        {std::string("position fen ") + ONLY_MOVE + " moves a8a7", "info string illegal move a8a7"},
        {std::string("position fen ") + ONLY_MOVE + " moves a8b8 h1h8 b8b7",
         "info string illegal move b8b7"},
    };
    Session s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        s.uci.send(std::string("position fen ") + ONLY_MOVE);
        s.uci.send(c.line);
        std::vector<std::string> lines = s.uci.sync();
        ASSERT_EQ(lines.size(), 2u) << joined(lines);
        EXPECT_EQ(lines[0], c.reply);
        // Only the king move is legal in the position kept.
        EXPECT_EQ(bestmove_of(s.uci.search("go depth 3")), "a8b8") << s.uci.transcript();
    }
}

// A base FEN may leave out the side to move, which it then takes from the game of the moment;
// set up again, after a refused command or a new table, it keeps the side it was first read
// with, and a refused command leaves the game as it was.
TEST(Uci, BaseWithoutItsSideIsSetUpAgainAsFirstRead) {
    const std::string base = "position fen 4k3/8/8/8/8/8/4P3/4K3";
    struct Case {
        const char* label;
        std::vector<std::string> lines;  // the base is first read with White to move
        std::vector<std::string> replies;
    };
    const Case cases[] = {
        {"a refused command after it",
         {base, "position fen 7k/8/8/8/8/8/8/K7 b - - 0 1 moves a1a2"},
         {"info string illegal move a1a2"}},
        {"a refused move after it",
         {base, base + " moves e1d2 e8d7 e1e2"},
         {"info string illegal move e1e2"}},
        {"read with Black to move, then the table resized",
         {"position startpos moves b1c3", base + " moves e8d7", "setoption name Hash value 2",
          base + " moves e8d7"},
         {}},
        {"read with Black to move, then the table cleared",
         {"position startpos moves b1c3", base + " moves e8d7", "setoption name Clear Hash",
          base + " moves e8d7"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Session s;
        std::vector<std::string> replies;
        for (const std::string& line : c.lines) {
            s.uci.send(line);
            for (const std::string& l : s.uci.sync())
                if (l != "readyok") replies.push_back(l);
        }
        EXPECT_EQ(replies, c.replies);
        // White to move: its king or its pawn moves.
        const std::string best = bestmove_of(s.uci.search("go depth 1"));
        EXPECT_TRUE(best.rfind("e1", 0) == 0 || best.rfind("e2", 0) == 0) << best;
    }
}

// searchmoves holds for its own go: the next go searches every move again, with the book and
// all the lines.
TEST(Uci, SearchmovesHoldsForItsOwnGoOnly) {
    BookSession s("e2e4 e7e5\n");
    UciEngine& uci = s.uci;
    uci.send("setoption name OwnBook value true");
    uci.send("position startpos");
    EXPECT_EQ(bestmove_of(uci.search("go depth 3 searchmoves a2a3")), "a2a3");
    std::vector<std::string> lines = uci.search("go wtime 10000 btime 10000");
    EXPECT_EQ(lines.front(), "info string book move e2e4") << joined(lines);
    uci.send("setoption name OwnBook value false");
    EXPECT_EQ(bestmove_of(uci.search("go depth 3 searchmoves a2a3")), "a2a3");
    lines = uci.search("go depth 3 searchmoves e2e4");
    EXPECT_TRUE(lines_starting(lines, "info string").empty()) << joined(lines);
    EXPECT_EQ(bestmove_of(lines), "e2e4");
    uci.send("setoption name MultiPV value 3");
    lines = uci.search("go depth 3");
    EXPECT_NE(joined(lines).find(" multipv 3 "), std::string::npos) << joined(lines);
}

TEST(Uci, PositionsFollowEachOtherInAnyOrder) {
    struct Case {
        std::string moves;  // after the base
        const char* best;   // the only legal move there, "0000" when none; nullptr: not tested
    };
    const std::string base = std::string("position fen ") + ONLY_MOVE;
    // Each position is reached from the last by moves on, moves back, a changed move or a new
    // base.
    const Case cases[] = {
        {"", "a8b8"},
        {" moves a8b8 h1h8", "0000"},
        {" moves a8b8", nullptr},
        {"", "a8b8"},
        {"startpos", nullptr},
        {" moves a8b8 h1h8", "0000"},
        {" moves a8b8 h1h7", nullptr},
        {" moves a8b8 h1h8", "0000"},
    };
    Session s;
    for (const Case& c : cases) {
        const std::string line = c.moves == "startpos" ? "position startpos" : base + c.moves;
        SCOPED_TRACE(line);
        s.uci.send(line);
        EXPECT_EQ(s.uci.sync(), std::vector<std::string>{"readyok"});
        if (c.best) {
            EXPECT_EQ(bestmove_of(s.uci.search("go depth 3")), c.best);
        }
    }
}

// Off by default, as front ends and match runners bring their own openings; when asked for, a
// book move comes at once, with a scored line of its own for the front end's record.
TEST(Uci, BookMovesAreSentAtOnceWhenAskedFor) {
    BookSession s("e2e4 e7e5 g1f3\n");
    UciEngine& uci = s.uci;
    uci.send("ucinewgame");
    uci.send("position startpos");
    std::vector<std::string> lines = uci.search("go depth 3");
    EXPECT_TRUE(lines_starting(lines, "info string book move").empty()) << joined(lines);
    EXPECT_FALSE(lines_starting(lines, "info depth 3").empty()) << joined(lines);
    uci.send("setoption name OwnBook value true");
    uci.send("ucinewgame");  // the search has written over the book's positions in the table
    struct Case {
        const char* position;
        const char* move;
    };
    const Case cases[] = {{"position startpos", "e2e4"}, {"position startpos moves e2e4", "e7e5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        uci.send(c.position);
        lines = uci.search("go wtime 10000 btime 10000");
        ASSERT_EQ(lines.size(), 3u) << joined(lines);
        EXPECT_EQ(lines[0], std::string("info string book move ") + c.move);
        EXPECT_EQ(lines[1].rfind("info depth 1 ", 0), 0u) << lines[1];
        EXPECT_EQ(word_after(lines[1], "score"), "cp") << lines[1];
        EXPECT_EQ(word_after(lines[1], "pv"), c.move) << lines[1];
        EXPECT_EQ(lines[2], std::string("bestmove ") + c.move);
    }
    // Out of the book, and with the book off again, the engine searches.
    uci.send("position startpos moves d2d4");
    EXPECT_FALSE(lines_starting(uci.search("go depth 3"), "info depth 3").empty());
    uci.send("setoption name OwnBook value false");
    uci.send("position startpos");
    EXPECT_FALSE(lines_starting(uci.search("go depth 3"), "info depth 3").empty());
}

TEST(Uci, NothingButUciReachesTheFrontEnd) {
    RunDir dir;
    UciEngine uci(dir.path());
    const std::vector<std::string> lines = {
        "ucinewgame", "position startpos", "go wtime 500 btime 500",
        // A game end, a draw by repetition and a lost position: no result lines, no offers.
        std::string("position fen ") + CHECKMATED, "go wtime 500 btime 500",
        "position startpos moves g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8", "go depth 4",
        "position fen 7k/8/8/8/8/8/qq6/7K w - -", "go wtime 300 btime 300",
        "go wtime 300 btime 300", "go wtime 300 btime 300", "xboard", "new", "protover 2", "e2e4",
        "quit"};
    for (const std::string& line : lines) uci.send(line);
    uci.process().read_rest(60000);
    EXPECT_EQ(uci.process().wait_exit(UCI_REPLY_MS), 0);
    std::istringstream out(uci.transcript());
    std::string line;
    int bestmoves = 0;
    while (std::getline(out, line)) {
        EXPECT_TRUE(is_uci_output(line)) << line;
        bestmoves += line.rfind("bestmove", 0) == 0;
    }
    EXPECT_EQ(bestmoves, 6);
    // The logs are written as in the xboard loop.
    EXPECT_NE(dir.read_file("debug.log").find("------New Game-----"), std::string::npos);
    EXPECT_NE(dir.read_file("blunders.epd").find("F  P  D  fen"), std::string::npos);
}

// The console's commands for a person at a terminal after uci: the board and a FEN to paste
// back, the evaluation, perft by root move, the search bench and the help list.
TEST(Uci, ConsoleCommandsAnswerAPersonAtATerminal) {
    Session s;
    s.uci.send("position startpos moves e2e4");
    s.uci.send("d");
    const std::string board = joined(s.uci.sync());
    EXPECT_NE(board.find("FEN: rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"),
              std::string::npos)
        << board;
    EXPECT_NE(board.find("1   R  N  B  Q  K  B  N  R"), std::string::npos) << board;

    s.uci.send("eval");
    EXPECT_GT(s.uci.sync().size(), 5u) << s.uci.transcript();

    s.uci.send("position startpos");
    s.uci.send("go perft 5");
    const std::vector<std::string> perft = s.uci.read_until("Nodes searched:");
    ASSERT_FALSE(perft.empty()) << s.uci.transcript();
    EXPECT_EQ(perft.back(), "Nodes searched: 4865609");
    EXPECT_EQ(lines_starting(perft, "e2e4: ").size(), 1u);
    EXPECT_EQ(lines_starting(perft, "e2e4: ")[0], "e2e4: 405385");
    EXPECT_EQ(perft.size(), 22u) << joined(perft);  // 20 moves, an empty line, the total
    s.uci.send("go perft 0");
    EXPECT_EQ(lines_starting(s.uci.sync(), "info string go perft needs a depth").size(), 1u);

    // The bench on its own tables counts what it counts on the command line; the game is set up
    // again after it.
    s.uci.send("bench 3");
    const std::vector<std::string> bench = s.uci.sync(300000);
    ASSERT_GE(bench.size(), 2u) << s.uci.transcript();
    EXPECT_EQ(lines_starting(bench, "search ").size(), 42u) << joined(bench);
    long long nodes = 0, nps = 0, cli_nodes = -1;
    EXPECT_EQ(std::sscanf(bench[bench.size() - 2].c_str(), "%lld nodes %lld nps", &nodes, &nps), 2)
        << joined(bench);
    RunDir cli_dir;
    EngineProcess cli(cli_dir.path(), {"bench", "3"});
    const std::string cli_out = cli.read_rest(300000);
    std::sscanf(cli_out.substr(cli_out.rfind('\n', cli_out.size() - 2) + 1).c_str(), "%lld nodes",
                &cli_nodes);
    EXPECT_EQ(nodes, cli_nodes) << cli_out;
    s.uci.send("position startpos moves e2e4");
    const std::vector<std::string> search = s.uci.search("go depth 3");
    ASSERT_FALSE(search.empty()) << s.uci.transcript();
    EXPECT_NE(word_after(search.back(), "bestmove"), "0000");

    s.uci.send("help");
    const std::string help = "\n" + joined(s.uci.sync());
    for (const char* word : {"uci", "isready", "position", "go", "setoption", "d", "eval", "bench"})
        EXPECT_NE(help.find(std::string("\n") + word + " "), std::string::npos) << word << help;
}

TEST(Uci, QuitEndsASearchAtOnce) {
    Session s;
    s.uci.send("go infinite");
    ASSERT_FALSE(s.uci.read_until("info depth").empty());
    s.uci.send("quit");
    EXPECT_EQ(s.uci.process().wait_exit(UCI_REPLY_MS), 0);
}

// Any other first command keeps the xboard loop; uci later in a run is an unknown command there.
TEST(Uci, OnlyTheFirstCommandChoosesUci) {
    RunDir dir;
    EngineProcess engine(dir.path());
    engine.send("");
    engine.send("xboard");
    engine.send("uci");
    EXPECT_EQ(engine.expect_line_starting("Error", UCI_REPLY_MS), "Error (unknown command): uci");
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(UCI_REPLY_MS), 0);
}

TEST(UciBench, BenchArgumentRunsTheSearchBench) {
    RunDir dir;
    EngineProcess engine(dir.path(), {"bench"});
    const std::string out = engine.read_rest(300000);
    EXPECT_EQ(engine.wait_exit(UCI_REPLY_MS), 0);
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_FALSE(lines.empty());
    long long nodes = 0, nps = 0;
    ASSERT_EQ(std::sscanf(lines.back().c_str(), "%lld nodes %lld nps", &nodes, &nps), 2)
        << lines.back();
    EXPECT_EQ(nodes, 14533519);  // the bench signature
    EXPECT_EQ(lines_starting(lines, "search ").size(), 42u);
    // Another depth, and a depth out of range.
    EngineProcess shallow(dir.path(), {"bench", "2"});
    EXPECT_NE(shallow.read_rest(60000).find(" nodes "), std::string::npos);
    EXPECT_EQ(shallow.wait_exit(UCI_REPLY_MS), 0);
    EngineProcess refused(dir.path(), {"bench", "99"});
    EXPECT_EQ(refused.wait_exit(UCI_REPLY_MS), 1);
}
