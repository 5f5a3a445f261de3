#!/usr/bin/env bash
# Builds everything (Release) and runs every test; then builds once more with AddressSanitizer
# and UndefinedBehaviorSanitizer and runs the unit and end-to-end tests and a self-play game
# under them. Installs what it needs when missing. Extra arguments go to the Release ctest runs.
# The tests held to a wall-clock bound (label clock) and the matches under xboard (label match)
# run after the others, one at a time, so that the parallel tests do not eat their clocks. The
# Release test binary also runs as one process, in its own order and shuffled, so that no test
# leans on what an earlier one left behind; TAVIK_SHUFFLE_SEED picks the shuffled order.
# Before that, tavik.exe is cross-built for Windows (MinGW-w64), and the end-to-end tests and two
# short matches run against it under Wine (label wine); after it, clang builds everything with
# warnings as errors.
# TAVIK_SKIP_SANITIZERS=1 leaves out the sanitizer passes.
# Every pass runs even when an earlier one failed (unless it needs that one's build); the closing
# lines give each pass's outcome and every test skipped, with the reason. The exit status is
# non-zero when a pass failed.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Configures a build folder for the tests, whatever it held before: an install in the checkout
# leaves BUILD_TESTING=OFF in its cache, a configure that turned GoogleTest away leaves that.
configure_tests() {
    local dir=$1
    shift
    cmake -S "$root" -B "$dir" -DBUILD_TESTING=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=OFF "$@" >/dev/null
}

# Configures and builds; a build without its test binary fails here rather than run no test.
build_tests() {
    local dir=$1
    configure_tests "$@" && cmake --build "$dir" -j "$jobs" || return 1
    [ -x "$dir/tavik_tests" ] || {
        echo "test.sh: $dir/tavik_tests was not built (is GoogleTest installed?)" >&2
        return 1
    }
}

install_missing() {
    local need=() p
    command -v cmake >/dev/null || need+=(cmake)
    command -v g++ >/dev/null || need+=(g++)
    [ -f /usr/lib/x86_64-linux-gnu/libgtest.a ] || [ -f /usr/lib/libgtest.a ] || need+=(libgtest-dev)
    # The README check, the match statistics and the skip report are Python.
    command -v python3 >/dev/null || need+=(python3)
    # polyglot drives the engine in UCI mode under xboard.
    for p in xboard Xvfb fairymax polyglot; do
        command -v $p >/dev/null || need+=("$(echo $p | tr 'A-Z' 'a-z')")
    done
    # The Windows engine is cross-built and run under Wine; clang builds everything once more.
    command -v x86_64-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-x86-64-posix)
    command -v wine >/dev/null && [ -x /usr/lib/wine/wine64 ] || need+=(wine wine64)
    command -v clang++ >/dev/null || need+=(clang)
    compgen -G '/usr/lib/llvm-*/lib/libomp.so' >/dev/null || need+=(libomp-dev)
    [ ${#need[@]} -eq 0 ] && return
    apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${need[@]}"
}

outcomes=() skipped_tests=()
log=""

# Runs one pass and notes its outcome.
run_pass() {
    local name=$1
    shift
    echo "test.sh: $name" >&2
    local start=$SECONDS status=0
    "$@" || status=$?
    local took="$(((SECONDS - start) / 60)) min $(((SECONDS - start) % 60)) s"
    if [ "$status" -eq 0 ]; then
        outcomes+=("passed   $name, $took")
    else
        outcomes+=("FAILED   $name, $took (status $status)")
    fi
}

# Notes a pass that did not run and why.
skip_pass() {
    outcomes+=("skipped  $1: $2")
}

pass_failed() {
    [[ ${outcomes[-1]} == FAILED* ]]
}

# A ctest run; the tests it skipped are noted with the reasons their output gives.
run_ctest() {
    local dir=$1 junit
    shift
    junit=$log/junit-$(date +%s%N).xml
    # With a selection given, a pass that it leaves empty is no failure.
    local no_tests=error
    [ ${#extra_args[@]} -gt 0 ] && no_tests=ignore
    ctest --test-dir "$dir" --output-on-failure --no-tests=$no_tests --output-junit "$junit" "$@"
    local status=$?
    local line
    while IFS= read -r line; do
        skipped_tests+=("$line ($dir)")
    done < <([ -s "$junit" ] && python3 "$root/scripts/skipped_tests.py" "$junit")
    return $status
}

# The Release test binary as one process; GoogleTest's own skips are noted too. Outside CTest,
# so with a limit of its own: a run takes about a minute and a quarter.
one_process_limit_s=900
one_process() {
    local out=$log/one-process-$(date +%s%N).txt line
    # The deep counts are fixed work that CTest has just run; in one process again they would add
    # a third of a minute to each pass. The Windows engine's file tests need it under Wine.
    (cd "$root/build" && timeout -k 10 "$one_process_limit_s" ./tavik_tests --gtest_brief=1 \
        --gtest_filter='-Deep*:WindowsFiles.*' "$@") 2>&1 | tee "$out"
    local status=$?
    while IFS= read -r line; do
        skipped_tests+=("$line (one process)")
    done < <(sed -n 's/^\[  SKIPPED \] \([^ ]*\) .*/\1/p' "$out" | sort -u)
    return $status
}

# The Windows engine: cross-built, statically linked (only Windows' own DLLs imported), and the
# same search as the Linux build's.
windows_build() {
    local dir=$root/build-windows dlls
    cmake -S "$root" -B "$dir" --toolchain "$root/cmake/mingw-w64-x86_64.cmake" \
        -DBUILD_TESTING=OFF >/dev/null && cmake --build "$dir" -j "$jobs" || return 1
    dlls=$(x86_64-w64-mingw32-objdump -p "$dir/tavik.exe" | sed -n 's/^\s*DLL Name: //p' | sort -u)
    echo "tavik.exe: $(stat -c %s "$dir/tavik.exe") bytes, imports" $dlls
    if grep -viqE '^(kernel32|msvcrt|advapi32|user32|shell32|ws2_32)\.dll$' <<<"$dlls"; then
        echo "test.sh: tavik.exe needs a DLL that Windows does not bring" >&2
        return 1
    fi
}

# The engine, the tests and the bench with clang, every warning an error.
clang_build() {
    cmake -S "$root" -B "$root/build-clang" -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-Werror -DBUILD_TESTING=ON \
        -DCMAKE_DISABLE_FIND_PACKAGE_GTest=OFF >/dev/null &&
        cmake --build "$root/build-clang" -j "$jobs"
}

summary() {
    local line failed=0 passed=0 skipped=0
    echo
    echo "test.sh: passes"
    for line in "${outcomes[@]}"; do
        echo "  $line"
        case $line in
        passed*) passed=$((passed + 1)) ;;
        FAILED*) failed=$((failed + 1)) ;;
        *) skipped=$((skipped + 1)) ;;
        esac
    done
    if [ ${#skipped_tests[@]} -eq 0 ]; then
        echo "test.sh: no test skipped"
    else
        echo "test.sh: ${#skipped_tests[@]} tests skipped:"
        for line in "${skipped_tests[@]}"; do echo "  $line"; done
    fi
    echo "test.sh: $((SECONDS / 60)) min $((SECONDS % 60)) s in all"
    echo "passes: $passed passed, $failed failed, $skipped skipped"
    [ "$failed" -eq 0 ]
}

main() {
    cd "$root"
    extra_args=("$@")
    export PATH=$PATH:/usr/games
    log=$(mktemp -d /tmp/tavik-test.XXXXXX)
    trap 'rm -rf "$log"' EXIT
    run_pass "packages" install_missing
    jobs=$(nproc)
    # Idle OpenMP workers spin by default and slow every short parallel loop of a busy test run.
    export OMP_WAIT_POLICY=${OMP_WAIT_POLICY:-passive}

    run_pass "Windows build (MinGW-w64)" windows_build
    local windows_engine=$root/build-windows/tavik.exe
    pass_failed && windows_engine=""
    run_pass "Release build" build_tests build -DCMAKE_BUILD_TYPE=Release \
        -DTAVIK_WINDOWS_ENGINE="$windows_engine"
    if pass_failed; then
        for pass in "Release tests" "clock tests and matches" "Windows engine under Wine" \
            "one process, in order and shuffled"; do
            skip_pass "$pass" "the Release build failed"
        done
    else
        run_pass "Release tests, in parallel" run_ctest build -j "$jobs" -LE '^(match|clock|wine)$' "$@"
        run_pass "clock tests and matches under xboard, one at a time" run_ctest build -L '^(match|clock)$' "$@"
        if [ -n "$windows_engine" ]; then
            run_pass "Windows engine under Wine: end-to-end tests in both protocols, matches" \
                run_ctest build -j "$jobs" -L '^wine$' "$@"
        else
            skip_pass "Windows engine under Wine" "the Windows build failed"
        fi
        run_pass "one process, in order" one_process
        local seed=${TAVIK_SHUFFLE_SEED:-2026}
        run_pass "one process, shuffled (seed $seed)" one_process --gtest_shuffle \
            --gtest_random_seed="$seed"
    fi

    run_pass "clang build, no warning" clang_build

    if [ "${TAVIK_SKIP_SANITIZERS:-0}" = 1 ]; then
        skip_pass "sanitizer build, self-play and tests" "TAVIK_SKIP_SANITIZERS=1"
    else
        run_pass "sanitizer build" build_tests build-asan -DCMAKE_BUILD_TYPE=Debug \
            -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DTAVIK_SANITIZE=ON
        if pass_failed; then
            skip_pass "sanitizer self-play and tests" "the sanitizer build failed"
        else
            run_pass "sanitizer self-play" env TAVIK_ENGINE="$root/build-asan/tavik" \
                bash scripts/selfplay.sh
            # The makefile's test and the configure without GoogleTest build their own Release
            # engine; once is enough.
            run_pass "sanitizer tests, in parallel (not Deep, Match, SelfPlay, Readme, Makefile, Build)" \
                run_ctest build-asan -j "$jobs" -E '^(Deep|Match|SelfPlay|Readme|Makefile|Build)'
        fi
    fi
    summary
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    main "$@"
fi
