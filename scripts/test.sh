#!/usr/bin/env bash
# Builds everything (Release) and runs every test; then builds once more with AddressSanitizer
# and UndefinedBehaviorSanitizer and runs the unit and end-to-end tests and a self-play game
# under them. Installs what it needs when missing. Extra arguments go to the Release ctest run.
# The Release test binary also runs as one process, in its own order and shuffled, so that no
# test leans on what an earlier one left behind; TAVIK_SHUFFLE_SEED picks the shuffled order.
# TAVIK_SKIP_SANITIZERS=1 leaves out the sanitizer pass.
set -euo pipefail
cd "$(dirname "$0")/.."
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
[ -f /usr/lib/x86_64-linux-gnu/libgtest.a ] || [ -f /usr/lib/libgtest.a ] || need+=(libgtest-dev)
# The README check and the match statistics are Python.
command -v python3 >/dev/null || need+=(python3)
export PATH=$PATH:/usr/games
# polyglot drives the engine in UCI mode under xboard.
for p in xboard Xvfb fairymax polyglot; do
  command -v $p >/dev/null || need+=("$(echo $p | tr 'A-Z' 'a-z')")
done
if [ ${#need[@]} -gt 0 ]; then
  apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${need[@]}"
fi
jobs=$(nproc)
# Idle OpenMP workers spin by default and slow every short parallel loop of a busy test run.
export OMP_WAIT_POLICY=${OMP_WAIT_POLICY:-passive}

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" "$@"
# The deep counts are fixed work that CTest has just run; in one process again they would add a
# third of a minute to each pass.
one_process_filter='-Deep*'
(cd build && ./tavik_tests --gtest_brief=1 --gtest_filter="$one_process_filter")
(cd build && ./tavik_tests --gtest_brief=1 --gtest_filter="$one_process_filter" \
  --gtest_shuffle --gtest_random_seed="${TAVIK_SHUFFLE_SEED:-2026}")

[ "${TAVIK_SKIP_SANITIZERS:-0}" = 1 ] && exit 0
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DTAVIK_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$jobs"
TAVIK_ENGINE=$PWD/build-asan/tavik bash scripts/selfplay.sh
# The makefile's test builds its own Release engine from a clone; once is enough.
ctest --test-dir build-asan --output-on-failure -j "$jobs" -E '^(Deep|Match|SelfPlay|Readme|Makefile)'
