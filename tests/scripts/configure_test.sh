#!/usr/bin/env bash
# Configuring a build folder, as tables of rows, each in a scratch folder:
#   without-gtest: the README's first command with GoogleTest turned away, and (as root, where a
#     private mount namespace can be had) with its files hidden: the configure says how to get
#     the tests, and the engine builds and starts from run/ all the same.
#   test-command: the configure step of scripts/test.sh on a build folder that an install in the
#     checkout (BUILD_TESTING=OFF) or a configure without GoogleTest left behind: the tests are
#     on again.
# Usage: tests/scripts/configure_test.sh without-gtest|test-command SOURCE_DIR
set -uo pipefail
table=${1:-} source_dir=${2:-}
[[ $table =~ ^(without-gtest|test-command)$ ]] && [ -d "$source_dir" ] ||
    { echo "usage: configure_test.sh without-gtest|test-command SOURCE_DIR" >&2; exit 2; }
source_dir=$(cd "$source_dir" && pwd)
scratch=$(mktemp -d /tmp/tavik-configure.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
jobs=4
notice="GoogleTest was not found: the engine is built without its tests. To build them, install it (apt-get install libgtest-dev)"

# GoogleTest's headers and CMake files under empty folders, for the command given.
without_gtest_files() {
    unshare -m sh -c 'for d in /usr/include/gtest /usr/lib/x86_64-linux-gnu/cmake/GTest /usr/lib/cmake/GTest; do
        [ ! -d "$d" ] || mount -t tmpfs none "$d" || exit 125; done; exec "$@"' sh "$@"
}
can_hide_gtest() {
    [ "$(id -u)" -eq 0 ] && command -v unshare >/dev/null && without_gtest_files true 2>/dev/null
}

# label | how the configure runs (turned-away: a cache entry; hidden: files out of sight)
without_gtest_rows=(
    "GoogleTest turned away|turned-away"
    "GoogleTest's files hidden|hidden"
)
# label | what the earlier configure left in the cache
test_command_rows=(
    "after an install in the checkout|-DBUILD_TESTING=OFF"
    "after a configure without GoogleTest|-DCMAKE_DISABLE_FIND_PACKAGE_GTest=TRUE"
)

failed=0 passed=0
fail() {
    failed=$((failed + 1))
    echo "FAIL $label: $*"
    [ -s "$scratch/log" ] && tail -n 20 "$scratch/log" | sed 's/^/     /'
}

# The README's first command with its build/ and run/ in the scratch folder.
first_command() {
    local how=$1 build=$scratch/$2/build run=$scratch/$2/run
    local configure=(cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release)
    case $how in
    turned-away) "${configure[@]}" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=TRUE >"$scratch/log" 2>&1 ;;
    hidden) without_gtest_files "${configure[@]}" >"$scratch/log" 2>&1 ;;
    esac || { fail "the configure failed"; return; }
    grep -q -F "$notice" "$scratch/log" || { fail "the configure does not say how to get the tests"; return; }
    ! grep -q -w tavik_tests < <(cmake --build "$build" --target help 2>&1) ||
        { fail "tavik_tests is a target without GoogleTest"; return; }
    cmake --build "$build" -j "$jobs" >"$scratch/log" 2>&1 || { fail "the build failed"; return; }
    cp -r "$source_dir/run" "$run"
    local said
    said=$(cd "$run" && printf 'xboard\nprotover 2\nquit\n' | timeout 30 ../build/tavik 2>&1)
    [[ $said == *"feature "* ]] || { fail "the engine built does not answer protover: $said"; return; }
    passed=$((passed + 1))
    echo "ok   $label: configured with the word on GoogleTest, built, started from run/"
}

# test.sh's configure step on a build folder configured with the cached entry first.
test_command() {
    local cached=$1 build=$scratch/$2/build
    cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release "$cached" >"$scratch/log" 2>&1 ||
        { fail "the first configure failed"; return; }
    (source "$source_dir/scripts/test.sh" && configure_tests "$build" -DCMAKE_BUILD_TYPE=Release) \
        >"$scratch/log" 2>&1 || { fail "test.sh's configure step failed"; return; }
    grep -q -w tavik_tests < <(cmake --build "$build" --target help 2>&1) ||
        { fail "no tavik_tests target after test.sh's configure step"; return; }
    passed=$((passed + 1))
    echo "ok   $label: test.sh's configure step turned the tests on"
}

rows_name=${table//-/_}_rows[@]
n=0
for row in "${!rows_name}"; do
    IFS='|' read -r label how <<<"$row"
    n=$((n + 1))
    if [ "$table" = without-gtest ]; then
        if [ "$how" = hidden ] && ! can_hide_gtest; then
            echo "skip $label: hiding files needs root and a mount namespace of its own"
            continue
        fi
        first_command "$how" "$n"
    else
        test_command "$how" "$n"
    fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
