// The README's tables of the protocols and of the console commands against what the engine says
// of itself (its feature line, its uci reply, its help list), so that they cannot drift apart.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/engine_process.h"

namespace {

constexpr int TIMEOUT_MS = 20000;

using Row = std::vector<std::string>;

std::string trimmed(const std::string& text) {
    const size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) return "";
    return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

// A cell's text without the backticks of a code span.
std::string code(const std::string& cell) {
    if (cell.size() >= 2 && cell.front() == '`' && cell.back() == '`')
        return cell.substr(1, cell.size() - 2);
    return cell;
}

// The body rows of the table under a README heading (the line itself, such as "### UCI
// options"), each split into its trimmed cells; none when the heading is missing.
std::vector<Row> readme_table(const std::string& heading) {
    const std::string text = RunDir::read_from(TAVIK_SOURCE_DIR "/README.md");
    const size_t at = text.find("\n" + heading + "\n");
    if (at == std::string::npos) return {};
    std::istringstream in(text.substr(at + heading.size() + 2));
    std::vector<Row> rows;
    for (std::string line; std::getline(in, line) && line.rfind("#", 0) != 0;) {
        if (line.rfind("|", 0) != 0) {
            if (!rows.empty()) break;
            continue;
        }
        Row cells;
        std::istringstream row(line.substr(1));
        for (std::string cell; std::getline(row, cell, '|');) cells.push_back(trimmed(cell));
        if (cells.empty() || cells[0].rfind("---", 0) != 0) rows.push_back(cells);
    }
    if (!rows.empty()) rows.erase(rows.begin());  // the header
    return rows;
}

// Blanks in runs count as one, so that the help list's padding does not matter.
std::string single_spaced(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
    return trimmed(out);
}

// The words of a feature line, a quoted value kept whole.
std::vector<std::string> feature_words(const std::string& line) {
    static const std::regex word(R"([^ =]+(=("[^"]*"|[^ ]*))?)");
    std::vector<std::string> words;
    for (auto w = std::sregex_iterator(line.begin(), line.end(), word); w != std::sregex_iterator();
         ++w)
        words.push_back(w->str());
    return words;
}

// The lines an engine writes between a command and the pong of a ping sent after it.
std::vector<std::string> reply_lines(EngineProcess& engine, const std::string& command) {
    engine.send(command);
    engine.send("ping 99");
    std::vector<std::string> lines;
    for (std::string line; engine.read_line(line, TIMEOUT_MS) && line != "pong 99";)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace

TEST(ReadmeTables, ConsoleCommandsAreTheHelpList) {
    std::vector<std::string> documented;
    for (const Row& row : readme_table("## Console commands")) {
        ASSERT_EQ(row.size(), 2u) << row[0];
        documented.push_back(code(row[0]) + " " + row[1]);
    }
    RunDir dir;
    EngineProcess engine(dir.path());
    std::vector<std::string> listed;
    for (const std::string& line : reply_lines(engine, "help"))
        listed.push_back(single_spaced(line));
    EXPECT_GT(listed.size(), 40u) << engine.transcript();
    EXPECT_EQ(documented, listed);
}

TEST(ReadmeTables, XboardFeaturesAreTheFeatureLine) {
    std::vector<std::string> documented;
    for (const Row& row : readme_table("### xboard features")) documented.push_back(code(row[0]));
    RunDir dir;
    EngineProcess engine(dir.path());
    engine.send("xboard");
    engine.send("protover 2");
    std::vector<std::string> declared =
        feature_words(engine.expect_line_starting("feature ", TIMEOUT_MS));
    ASSERT_FALSE(declared.empty()) << engine.transcript();
    declared.erase(declared.begin());  // the word "feature"
    EXPECT_EQ(documented, declared);
}

TEST(ReadmeTables, UciOptionsAreTheUciReply) {
    std::vector<std::string> documented;
    for (const Row& row : readme_table("### UCI options")) {
        ASSERT_EQ(row.size(), 4u) << row[0];
        std::string line = "option name " + code(row[0]) + " type " + row[1];
        if (!row[2].empty()) line += " default " + row[2];
        if (const size_t dash = row[3].find('-'); dash != std::string::npos)
            line += " min " + row[3].substr(0, dash) + " max " + row[3].substr(dash + 1);
        documented.push_back(line);
    }
    RunDir dir;
    EngineProcess engine(dir.path());
    engine.send("uci");
    std::vector<std::string> declared;
    for (std::string line; engine.read_line(line, TIMEOUT_MS) && line != "uciok";)
        if (line.rfind("option ", 0) == 0) declared.push_back(line);
    EXPECT_EQ(documented, declared) << engine.transcript();
}
