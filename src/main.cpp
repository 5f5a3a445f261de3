// Program entry: start-up, the command loop, and release of everything on return.
#include <cstring>

#include "shell/shell.h"
#include "tools/tools.h"

int main(int argc, char** argv) {
    prefer_passive_thread_wait(argv);
    if (argc > 1 && std::strcmp(argv[1], "bench") == 0) return bench_command(argc, argv);
    if (int status = startup(); status != 0) return status;
    // The first command chooses the protocol for the whole run; nothing of xboard's greeting
    // reaches a UCI front end.
    if (first_command_is_uci()) {
        uci();
    } else {
        echo_arguments(argc, argv);
        xboard();
    }
    shutdown_engine();
    return 0;
}
