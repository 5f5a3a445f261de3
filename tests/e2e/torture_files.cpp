// Broken positions and files: FENs and EPD lines for setboard, the flip self-test file, a suite for
// runsuite, settings.ini and the opening book. Each one may be refused, never crash the engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "e2e/torture_support.h"

namespace {

// A broken text as one line of the protocol: line breaks (and the other given character)
// become blanks.
std::string one_line(std::string text, char also = '\n') {
    for (char& c : text)
        if (c == '\n' || c == also) c = ' ';
    return text;
}

struct BrokenText {
    const char* name;
    std::string text;
};

std::string junk_bytes(unsigned seed, size_t length) {
    std::mt19937 rng(seed);
    std::string s;
    for (size_t i = 0; i < length; ++i) s += char(rng() & 0xff);
    return s;
}

// Positions that a FEN reader may refuse or must at least survive.
std::vector<BrokenText> broken_fens() {
    return {
        {"empty", ""},
        {"blank", " "},
        {"one letter", "x"},
        {"placement only", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR"},
        {"no kings", "8/8/8/8/8/8/8/8 w - -"},
        {"white king missing", "4k3/8/8/8/8/8/8/8 w - -"},
        {"three kings", "k1k5/8/8/8/8/8/8/4K3 w - -"},
        {"rank of nine", "rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"},
        {"digit nine", "4k3/9/8/8/8/8/8/4K3 w - -"},
        {"eight and a piece", "4k3/8p/8/8/8/8/8/4K3 w - -"},
        {"nine ranks", "4k3/8/8/8/8/8/8/8/4K3 w - -"},
        {"many ranks", "8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/4k3/4K3 w - -"},
        {"slashes only", "//////////////////////////////// w - -"},
        {"unknown letter", "4k3/8/8/8/8/8/8/3XK3 w - -"},
        {"board letter #", "4k3/8/8/8/8/8/8/3#K3 w - -"},
        {"board letter ?", "4k3/8/8/8/8/8/8/3?K3 w - -"},
        {"bad side", "4k3/8/8/8/8/8/8/4K3 x - -"},
        {"bad castling", "4k3/8/8/8/8/8/8/4K3 w KX -"},
        {"castling without rooks", "4k3/8/8/8/8/8/8/4K3 w KQkq -"},
        {"bad en passant", "4k3/8/8/8/8/8/8/4K3 w - z9"},
        {"en passant off the board", "4k3/8/8/8/8/8/8/4K3 w - e9"},
        {"en passant on the wrong rank", "4k3/8/8/8/3pP3/8/8/4K3 b - e4"},
        {"en passant without a pawn", "4k3/8/8/8/8/8/8/4K3 w - e6"},
        {"pawns on the back ranks", "P3k3/8/8/8/8/8/8/p3K3 w - -"},
        {"side not to move in check", "4k3/4R3/8/8/8/8/8/4K3 w - -"},
        {"both kings in check", "4k3/4R3/8/8/8/8/4r3/4K3 w - -"},
        {"kings side by side", "8/8/8/3kK3/8/8/8/8 w - -"},
        {"negative counters", "4k3/8/8/8/8/8/8/4K3 w - - -5 -7"},
        {"huge counters", "4k3/8/8/8/8/8/8/4K3 w - - 99999999999 99999999999"},
        {"fifty at 100", "4k3/8/8/8/8/8/8/4K3 w - - 100 80"},
        {"leading blank", " 4k3/8/8/8/8/8/8/4K3 w - -"},
        {"semicolons", "4k3;/8/8/8/8/8/8/4K3; w; -; -;"},
        {"epd operations", "4k3/8/8/8/8/8/8/4K3 w - - bm Kd2; id \"x\";"},
        {"long digits", std::string(400, '1') + " w - -"},
        {"long letters", std::string(400, 'p') + " w - -"},
        {"binary junk", junk_bytes(1, 200)},
    };
}

// A file of broken lines among good ones, for the flip test and for a suite.
std::string broken_epd_file() {
    std::string text = "# comment\n\n   \n";
    text += std::string(KIWIPETE) + " bm e2a6;\n";
    const std::vector<BrokenText> rows = broken_fens();
    // Every second row is enough here: each line costs a setup, a flip or a search.
    for (size_t i = 0; i < rows.size(); i += 2) {
        const std::string line = one_line(rows[i].text, '\0');
        text += line + "\n";
    }
    text += std::string(1000, '8') + "\n";
    text += std::string(START_POSITION) + "\n";
    text += junk_bytes(2, 600);
    return text;
}

}  // namespace

TEST(TortureFiles, BrokenFenInSetboard) {
    TortureDir dir;
    EngineProcess engine(dir.run());
    engine.send("xboard");
    for (const BrokenText& row : broken_fens()) {
        SCOPED_TRACE(row.name);
        const std::string text = one_line(row.text);
        ASSERT_TRUE(engine.send("setboard " + std::string(KIWIPETE)));
        ASSERT_TRUE(engine.send("setboard " + text)) << "engine gone";
        ASSERT_TRUE(engine_answers_ping(engine)) << transcript_tail(engine);
        expect_position_sound(engine);
    }
    expect_engine_healthy(engine);
}

// A search from each broken position: a move, a result or an error, never a crash.
TEST(TortureFiles, SearchAfterBrokenFen) {
    TortureDir dir;
    EngineProcess engine(dir.run());
    engine.send("xboard");
    engine.send("sd 3");
    for (const BrokenText& row : broken_fens()) {
        SCOPED_TRACE(row.name);
        const std::string text = one_line(row.text);
        engine.send("force");
        engine.send("setboard " + std::string(START_POSITION));
        engine.send("setboard " + text);
        engine.send("go");
        ASSERT_TRUE(engine_answers_ping(engine)) << transcript_tail(engine);
    }
    expect_engine_healthy(engine);
}

TEST(TortureFiles, BrokenFlipFile) {
    TortureDir dir;
    dir.write("run/tests/flip.epd", broken_epd_file());
    EngineProcess engine(dir.run());
    engine.send("xboard");
    engine.send("test");
    ASSERT_TRUE(engine_answers_ping(engine, 30000)) << transcript_tail(engine);
    expect_engine_healthy(engine);
}

TEST(TortureFiles, BrokenSuite) {
    TortureDir dir;
    dir.write("tests/broken.epd", broken_epd_file());
    EngineProcess engine(dir.run());
    engine.send("xboard");
    // Depth 0 evaluates, 1 runs the quiescence search, 2 searches.
    for (const char* line :
         {"runsuite broken 100 0", "runsuite broken 100 1", "runsuite broken 100 2",
          "runsuite broken -5 2", "runsuite missing 100 2", "runsuite ../tests/broken 100 1"}) {
        SCOPED_TRACE(line);
        ASSERT_TRUE(engine.send(line));
        ASSERT_TRUE(engine_answers_ping(engine, 30000)) << transcript_tail(engine);
    }
    expect_engine_healthy(engine);
}

// settings.ini that cannot be used: the engine either starts or stops with status 1 and its
// message, never with a signal.
TEST(TortureFiles, BrokenSettings) {
    const std::vector<BrokenText> rows = {
        {"binary junk", junk_bytes(3, 4000)},
        {"line of 5000 characters", std::string(5000, 'h')},
        {"number of 5000 digits", "hashsize=" + std::string(5000, '9') + "\nehashsize=1\n"},
        {"zero", "hashsize=0\nehashsize=1\n"},
        {"negative", "hashsize=-1\nehashsize=-1\n"},
        {"too large", "hashsize=1\nehashsize=2000\n"},
        {"keys swapped", "ehashsize=1\nhashsize=1\n"},
        {"no numbers", "hashsize=\nehashsize=\n"},
        {"second missing", "hashsize=1\n"},
        {"empty", ""},
        {"one line", "hashsize=1 ehashsize=1 trailing junk"},
    };
    for (const BrokenText& row : rows) {
        SCOPED_TRACE(row.name);
        TortureDir dir;
        dir.write("run/settings.ini", row.text);
        EngineProcess engine(dir.run());
        engine.send("xboard");
        if (engine_answers_ping(engine)) {
            EXPECT_EQ(engine_perft_3(engine), START_PERFT_3);
            engine.send("quit");
            EXPECT_EQ(engine.wait_exit(REPLY_MS), 0);
        } else {
            engine.read_rest(REPLY_MS);
            EXPECT_EQ(engine.wait_exit(REPLY_MS), 1) << engine.transcript();
            EXPECT_NE(engine.transcript().find("Please choose value between 1 & 1024"),
                      std::string::npos)
                << engine.transcript();
        }
    }
    TortureDir dir;
    std::filesystem::remove(dir.path("run/settings.ini"));
    EngineProcess engine(dir.run());
    engine.read_rest(REPLY_MS);
    EXPECT_EQ(engine.wait_exit(REPLY_MS), 1);
}

// Broken books: the reader pauses for one character after a bad move, so every start and every
// "new" is followed by spare empty lines.
TEST(TortureFiles, BrokenBook) {
    std::string shuffle;
    while (shuffle.size() < 5000) shuffle += "g1f3 g8f6 f3g1 f6g8 ";
    const std::vector<BrokenText> rows = {
        {"binary junk", junk_bytes(4, 4000)},
        {"line of 5000 characters", std::string(5000, 'e')},
        {"knights past the ply limit", shuffle + "\n"},
        {"moves off the board", "e2e9 e7e5\ni1i2\na0a1\nz9z9\n"},
        {"illegal moves", "e2e5\ne2e4 e2e4\ne1g1\n"},
        {"promotion letters", "e2e4q e7e5\n"},
        {"no separators", "e2e4e7e5g1f3\n"},
        {"no final line break", "e2e4 e7e5"},
    };
    const std::string spare(64, '\n');
    for (const BrokenText& row : rows) {
        SCOPED_TRACE(row.name);
        TortureDir dir;
        dir.write("run/obook.txt", row.text);
        EngineProcess engine(dir.run());
        engine.send_raw(spare);
        engine.send("xboard");
        engine.send("st 1");
        engine.send("new");
        engine.send_raw(spare);
        ASSERT_TRUE(engine_answers_ping(engine)) << transcript_tail(engine);
        engine.send("e2e4");
        EXPECT_NE(engine.expect_line_starting("move ", REPLY_MS), "") << transcript_tail(engine);
        expect_engine_healthy(engine);
    }
}
