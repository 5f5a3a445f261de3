#!/usr/bin/env bash
# Profile-guided Release build in build-pgo/: an instrumented build runs the search and perft
# benches, then everything is rebuilt with their profile. Usage: scripts/pgo_build.sh [extra
# cmake arguments, e.g. -DTAVIK_NATIVE=ON]. The engine is build-pgo/tavik.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-pgo
rm -rf "$dir"
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DCMAKE_CXX_FLAGS="-fprofile-generate -fprofile-update=atomic" "$@"
cmake --build "$dir" -j8 --target tavik bench
OMP_NUM_THREADS=1 "$dir/bench" search
"$dir/bench" perft
# Same directory and object names, so every object finds its own profile.
cmake -S . -B "$dir" -DCMAKE_CXX_FLAGS="-fprofile-use -fprofile-correction -Wno-missing-profile" "$@"
cmake --build "$dir" -j8 --target tavik bench
