// Program start and end: settings.ini, the two hash tables, the start-up tables, the log files
// and the instance header. Owns the log streams.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/board.h"
#include "eval/eval.h"
#include "search/search.h"
#include "shell/shell.h"

FILE* debug_log;
FILE* blunder_log;

const char debug_log_columns[] =
    "Time   Reserv Mo   Depth    Knodes evals FH1   BF   Extend   Checks   recap    etd    rtd"
    "     pawn     end   seekT   1reps   mate   dangT    null   delta  futile xfutile   razor"
    "    hist  reducT hash  WW P BB P   move  score fen\n";

namespace {

// Both sizes come from one formatted read; a number that is not there keeps the value it had,
// which the range check then refuses.
void read_settings(int& hash_mb, int& ecache_mb) {
    FILE* f = open_data_file("./settings.ini", "settings.ini");
    if (!f) {
        std::printf("Cannot open settings.ini \n");
        return;
    }
    [[maybe_unused]] int fields = std::fscanf(f, "hashsize=%d ehashsize=%d", &hash_mb, &ecache_mb);
    std::fclose(f);
}

// The logs are a convenience: a service account or a sandbox may leave no folder to write
// them in, and then the engine says so once, on standard error, which no front end takes for
// protocol, and plays without them.
void open_logs() {
    debug_log = open_log_file("debug.log");
    blunder_log = open_log_file("blunders.epd");
    if (debug_log) {
        std::fprintf(debug_log, "\n------New Instance-----\n");
        std::fputs(debug_log_columns, debug_log);
        std::fflush(debug_log);
    }
    if (debug_log && blunder_log) return;
    const bool neither = !debug_log && !blunder_log;
    const char* missing = neither     ? "debug.log and blunders.epd"
                          : debug_log ? "blunders.epd"
                                      : "debug.log";
    const std::string state = log_state_folder();
    const std::string where = state.empty() ? std::string("the working folder (no ") +
                                                  STATE_FOLDER_VARIABLE + " for a state folder)"
                                            : "the working folder or " + state;
    std::fprintf(stderr, "Cannot write %s in %s: playing without %s\n", missing, where.c_str(),
                 neither ? "them" : "it");
}

// Whatever was built so far is released before the program ends.
int failed_startup() {
    shutdown_engine();
    return 1;
}

}  // namespace

// Arguments have no effect: the first word of the last one is echoed.
void echo_arguments(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        size_t start = arg.find_first_not_of(" \t\n\r\f\v");
        if (start == std::string::npos) continue;
        size_t end = arg.find_first_of(" \t\n\r\f\v", start);
        line = arg.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
    std::printf("%s\n", line.c_str());
}

int settings_hash_mb = 64;
int settings_ecache_mb = 16;

int size_table(int mb, int (*resize)(int), const char* what) {
    if (mb < MIN_TABLE_MB || mb > MAX_TABLE_MB) {
        std::printf("Please choose value between 1 & 1024\n");
        return 0;
    }
    if (!resize(mb)) {
        std::printf("Error (out of memory): cannot allocate %d MB for the %s\n", mb, what);
        std::fflush(stdout);
        return 0;
    }
    return 1;
}

// The splitmix64 finaliser: every input bit moves about half the output bits, so clocks a
// nanosecond apart or pids one apart give unrelated seeds.
unsigned random_seed(int64_t clock_ns, int pid) {
    uint64_t x = uint64_t(clock_ns) ^ uint64_t(uint32_t(pid)) << 32;
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    x ^= x >> 31;
    return unsigned(x ^ (x >> 32));
}

int startup() {
    // Before the file is read the sizes hold the tables' load-time entry counts, never in range.
    int hash_mb = int(hash_entries);
    int ecache_mb = int(ecache_entries);
    read_settings(hash_mb, ecache_mb);
    if (!size_table(hash_mb, resize_hash_table, "hash table") ||
        !size_table(ecache_mb, resize_eval_cache, "evaluation cache"))
        return failed_startup();
    settings_hash_mb = hash_mb;
    settings_ecache_mb = ecache_mb;

    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::srand(random_seed(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count(),
                           process_id()));
    init_zobrist();
    init_delta_table();
    init_pst();
    reset_move_lists();

    open_logs();
    return 0;
}

void shutdown_engine() {
    if (debug_log) std::fclose(debug_log);
    if (blunder_log) std::fclose(blunder_log);
    debug_log = blunder_log = nullptr;
    // The sizes go with the tables, so nothing later walks memory that is gone.
    hash_table.reset();
    hash_entries = 0;
    eval_cache.reset();
    ecache_entries = 0;
}
