#!/usr/bin/env bash
# The move generator and the evaluation have vector code where the compiler offers SSE2 and
# plain code where it does not (other processors, such as ARM). The plain code is built here in
# a scratch folder, with SSE2's macro taken away, and must count the same perft leaves and make
# the same search decisions (the bench's node totals) as the build under test.
# Usage: tests/scripts/plain_code_test.sh SOURCE_DIR BENCH_BINARY
set -uo pipefail
source_dir=${1:-} bench=${2:-}
[ -d "$source_dir" ] && [ -x "$bench" ] ||
    { echo "usage: plain_code_test.sh SOURCE_DIR BENCH_BINARY" >&2; exit 2; }
scratch=$(mktemp -d /tmp/tavik-plain.XXXXXX)
trap 'rm -rf "$scratch"' EXIT

cmake -S "$source_dir" -B "$scratch/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_CXX_FLAGS=-U__SSE2__ >"$scratch/log" 2>&1 &&
    cmake --build "$scratch/build" -j 4 --target bench >>"$scratch/log" 2>&1 ||
    { tail -n 20 "$scratch/log"; echo "FAIL the plain code does not build"; exit 1; }

# The node totals of a bench part: every "nodes N" of its output, without the times.
totals() {
    "$1" "$2" | grep -o 'nodes [0-9]*'
}
failed=0
for part in perft search; do
    want=$(totals "$bench" $part) got=$(totals "$scratch/build/bench" $part)
    if [ -n "$want" ] && [ "$want" = "$got" ]; then
        echo "ok   bench $part: the plain code counts the same nodes"
    else
        echo "FAIL bench $part: the plain code counts other nodes"
        diff <(echo "$want") <(echo "$got") | head -n 10
        failed=1
    fi
done
exit $failed
