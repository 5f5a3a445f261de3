#!/usr/bin/env bash
# The makefile as OpenBench's client runs it: a clean clone, `make -j EXE=PATH CXX=g++` in the
# makefile's folder, then `PATH bench`, whose last line it reads. EXE is an absolute path first,
# then a relative one (the second run reuses the first one's build folder).
# Usage: tests/scripts/makefile_test.sh SOURCE_DIR   (status 77, skipped, outside a git checkout)
set -uo pipefail
source_dir=${1:?usage: makefile_test.sh SOURCE_DIR}
jobs=4
command -v git >/dev/null && command -v make >/dev/null || { echo "skipped: no git or make"; exit 77; }
head=$(git -C "$source_dir" rev-parse HEAD 2>/dev/null) || { echo "skipped: not a git checkout"; exit 77; }
scratch=$(mktemp -d /tmp/tavik-make.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "makefile_test: $*"
    [ -s "$scratch/make.log" ] && tail -n 20 "$scratch/make.log"
    exit 1
}

clone=$scratch/clone
git clone -q --no-checkout "$source_dir" "$clone" && git -C "$clone" checkout -q "$head" ||
    fail "cannot clone $source_dir"
# The tracked files as they stand in the checkout under test, committed or not.
if ! git -C "$source_dir" diff --quiet HEAD; then
    git -C "$source_dir" diff --binary HEAD | git -C "$clone" apply || fail "cannot apply the checkout's changes"
fi

# label | EXE as given | where the engine must land
rows=(
    "absolute|$scratch/out/Tavik-0123abcd|$scratch/out/Tavik-0123abcd"
    "relative|tavik-relative|$clone/tavik-relative"
)
mkdir -p "$scratch/out"
failures=0
for row in "${rows[@]}"; do
    IFS='|' read -r label exe engine <<<"$row"
    if ! (cd "$clone" && make -j EXE="$exe" CXX=g++ JOBS=$jobs >"$scratch/make.log" 2>&1); then
        echo "FAIL $label: make EXE=$exe"
        tail -n 5 "$scratch/make.log"
        failures=$((failures + 1))
        continue
    fi
    last=$("$engine" bench 2 2>&1 | tail -n 1)
    if [[ $last =~ ^[0-9]+\ nodes\ [0-9]+\ nps$ ]]; then
        echo "ok   $label: make EXE=$exe, then $engine bench: $last"
    else
        echo "FAIL $label: $engine bench ended with '$last'"
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ] || exit 1
echo "makefile_test: passed"
