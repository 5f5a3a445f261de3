// The test-suite runner: searches every position of ../tests/NAME.epd and reports tree size,
// speed, depths, the score sum and the branching factor on the console and in debug.log.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "eval/eval.h"
#include "search/search.h"
#include "shell/shell.h"
#include "tools/tools.h"

namespace {

constexpr const char* SUITE_FOLDER = "../tests/";
constexpr const char* INSTALLED_SUITE_FOLDER = "tests/";  // in the share folder
constexpr const char* SUITE_SUFFIX = ".epd";
constexpr int SUITE_PATH_BYTES = 64;
constexpr int SUITE_NAME_MAX = 50;  // folder + name + suffix + terminator fill the path buffer
constexpr int SUITE_LINE_BYTES = 128;
constexpr int TIME_MAX_MS = 360000;

// Letters, digits, '_', '-' and '.', without "..": the name cannot leave the suites folder.
bool suite_name_is_valid(const char* name) {
    const size_t length = std::strlen(name);
    if (length == 0 || length > size_t(SUITE_NAME_MAX)) return false;
    if (std::strstr(name, "..") != nullptr) return false;
    for (const char* c = name; *c != 0; ++c) {
        const bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') ||
                           (*c >= '0' && *c <= '9') || *c == '_' || *c == '-' || *c == '.';
        if (!plain) return false;
    }
    return true;
}

bool line_is_skipped(const char* line) {
    return line[0] == '#' || line[0] == ' ' || line[0] == '\n' || line[0] == '\r' || line[0] == 0;
}

struct SuiteTotals {
    int count = 0;
    int side_balance = 0;
    long score_sum = 0;
    long node_total = 1;  // both start at 1 so the speed figure never divides by zero
    long second_total = 1;
    float depth_sum = 0, selective_sum = 0, quiescence_sum = 0, ebf_sum = 0;
};

// Searches the position just set up and returns its result for the side to move.
int run_position(const char* line, int time_ms, int depth, SuiteTotals& totals) {
    if (depth > 1) {
        const int result = think(time_ms, 0, depth);
        totals.depth_sum += float(iteration_depth);
        totals.selective_sum += float(search_stats.max_ply);
        totals.quiescence_sum += float(search_stats.max_qply);
        totals.ebf_sum += float(ebf);
        return result;
    }
    if (depth == 1) return squies(-INF_SCORE, INF_SCORE);
    const int result = evaluate(-INF_SCORE, INF_SCORE);
    if (debug_log) {
        std::fprintf(debug_log, "%d  %s\n", result, line);
        std::fflush(debug_log);
    }
    return result;
}

// An empty suite has no averages; it reports them as 0.0.
float average(float sum, int count) {
    return count == 0 ? 0.0f : sum / float(count);
}

struct SuiteAverages {
    float depth, selective, quiescence, branching;
};

void log_report(const char* path, std::time_t start, const SuiteTotals& t, const SuiteAverages& a) {
    // ctime's text ends with its own line break; the format adds the second.
    std::fprintf(debug_log, "%s %s\n", path, std::ctime(&start));
    std::fprintf(debug_log, "Total tree size = %ldK ", t.node_total / 1024);
    if (t.second_total != 0)
        std::fprintf(debug_log, "KNPS = %ld ", t.node_total / t.second_total / 1024);
    std::fprintf(debug_log, "Avg Depth = %1.1f ", a.depth);
    std::fprintf(debug_log, "Avg Selec = %1.1f ", a.selective);
    std::fprintf(debug_log, "Avg Quies = %1.1f ", a.quiescence);
    std::fprintf(debug_log, "SUM Score= %ld ", t.score_sum);
    std::fprintf(debug_log, "Avg EBF = %1.1f\n", a.branching);
    std::fflush(debug_log);
}

void report(const char* path, std::time_t start, const SuiteTotals& t) {
    const SuiteAverages a{average(t.depth_sum, t.count), average(t.selective_sum, t.count),
                          average(t.quiescence_sum, t.count), average(t.ebf_sum, t.count)};
    // An engine with nowhere to write its log still reports on the console.
    if (debug_log) log_report(path, start, t, a);
    std::printf("Avg Depth = %1.1f ", a.depth);
    std::printf("Avg Selec = %1.1f ", a.selective);
    std::printf("Avg Quies = %1.1f ", a.quiescence);
    std::printf("SUM = %ld\n\a\a", t.score_sum);
    std::printf("Average BF = %1.1f\n", a.branching);
    std::fflush(stdout);
}

}  // namespace

void runsuite(const char* name, int time_ms, int depth) {
    const std::time_t start = std::time(nullptr);
    if (!suite_name_is_valid(name)) {
        std::printf("Error (bad suite name): %s\n", name);
        std::fflush(stdout);
        return;
    }
    char path[SUITE_PATH_BYTES];
    std::snprintf(path, sizeof path, "%s%s%s", SUITE_FOLDER, name, SUITE_SUFFIX);
    if (time_ms < 1 || time_ms > TIME_MAX_MS) time_ms = TIME_MAX_MS;
    char installed[SUITE_PATH_BYTES];
    std::snprintf(installed, sizeof installed, "%s%s%s", INSTALLED_SUITE_FOLDER, name,
                  SUITE_SUFFIX);
    FILE* suite = open_data_file(path, installed);
    if (suite == nullptr) {
        std::printf("Read error occurred: could not open %s\n", path);
        std::fflush(stdout);
        return;
    }
    SuiteTotals totals;
    char line[SUITE_LINE_BYTES];
    while (std::fgets(line, sizeof line, suite) != nullptr) {
        if (line_is_skipped(line)) continue;
        // setup reports a line it rejects; running on would count the previous position twice.
        if (!setup(line)) {
            std::printf("\n");  // ends the reader's message, which has no line break
            continue;
        }
        std::printf("%d %d %ld\n", totals.count, totals.side_balance, totals.score_sum);
        std::printf("%s\n", line);
        const int mover = side;
        const int64_t t0 = _tick();
        const int result = run_position(line, time_ms, depth, totals);
        totals.second_total += long((_tick() - t0) / 1000);
        totals.node_total += long(nodes);
        totals.score_sum += mover == WHITE ? result : -result;
        totals.count += 1;
        totals.side_balance += mover == WHITE ? 1 : -1;
        if (Bioskey()) break;
    }
    report(path, start, totals);
    std::fclose(suite);
}
