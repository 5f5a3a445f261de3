// The opening book as a front end sees it: the candidate list before a book reply, and a book
// that is missing or faulty.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "e2e/engine_process.h"

namespace {

// Limit in milliseconds for a single wait on the engine.
constexpr int REPLY_MS = 20000;

// The candidates of a list line "( e7e5=0 Ng8f6=0 )" in coordinate form: "e7e5 g8f6".
std::string candidate_moves(const std::string& list) {
    // Cuts off the two brackets, so the list needs at least two characters; the caller checks both
    // ends first.
    std::istringstream in(list.substr(1, list.size() - 2));
    std::string out;
    for (std::string item; in >> item;) {
        std::string move = item.substr(0, item.find('='));
        // A capital in front is the piece letter: "Ng8f6" becomes "g8f6".
        if (!move.empty() && move[0] >= 'A' && move[0] <= 'Z') move.erase(0, 1);
        // The blank after each move, the last included, lets callers search for a move as a whole
        // word.
        out += move + " ";
    }
    return out;
}

}  // namespace

TEST(BookE2E, BlackAnswersE4FromTheBookAfterListingCandidates) {
    RunDir dir;
    EngineProcess engine(dir.path());
    engine.send("xboard");
    engine.send("protover 2");
    engine.send("new");
    engine.send("e2e4");
    const std::string list = engine.expect_line_starting("( ", REPLY_MS);
    ASSERT_FALSE(list.empty()) << engine.transcript();
    ASSERT_EQ(list.back(), ')') << list;
    const std::string candidates = candidate_moves(list);
    EXPECT_NE(candidates.find("e7e5 "), std::string::npos) << list;
    EXPECT_NE(candidates.find("c7c5 "), std::string::npos) << list;
    const std::string move = engine.expect_line_starting("move ", REPLY_MS);
    ASSERT_FALSE(move.empty()) << engine.transcript();
    // Skips the five characters of "move " and adds the blank, so the reply has to match a
    // complete candidate.
    EXPECT_NE(candidates.find(move.substr(5) + " "), std::string::npos)
        << move << " not among " << list;
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(REPLY_MS), 0);
}

TEST(BookE2E, MissingBookIsNamed) {
    RunDir dir;
    std::filesystem::remove(dir.file("obook.txt"));
    EngineProcess engine(dir.path());
    // The greeting waits for the first command, which chooses the protocol.
    engine.send("xboard");
    EXPECT_EQ(engine.expect_line_starting("Cannot open", REPLY_MS), "Cannot open obook.txt ")
        << engine.transcript();
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(REPLY_MS), 0);
}

TEST(BookE2E, BadBookLineDoesNotEatProtocolInput) {
    RunDir dir;
    // The second e2e4 on the first line is impossible, as it is Black's turn.
    dir.write_file("obook.txt", "e2e4 e2e4\ng1f3 g8f6\n");
    EngineProcess engine(dir.path());
    engine.send("ping 1");
    EXPECT_FALSE(engine.expect_line_starting("Bad move in book: e2e4", REPLY_MS).empty())
        << engine.transcript();
    // Pong shows that the ping waiting on the input survived the handling of the bad line.
    EXPECT_EQ(engine.expect_line_starting("pong", REPLY_MS), "pong 1") << engine.transcript();
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(REPLY_MS), 0);
}
