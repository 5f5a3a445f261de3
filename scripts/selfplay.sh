#!/usr/bin/env bash
# One game of the engine against itself, with xboard as the referee on a private headless
# display. Passes when the game has a result and nobody lost by an illegal move, a false
# claim or the clock (a crashed engine shows up as a loss on time).
# Usage: [TAVIK_ENGINE=path] scripts/selfplay.sh [OUT.pgn]   (keeps its scratch folder on failure)
# TAVIK_SELFPLAY_LIMIT_S: the hard limit for the game (170 s).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
engine=${TAVIK_ENGINE:-$root/build/tavik}
[ -x "$engine" ] || { echo "selfplay: $engine is missing; build first"; exit 2; }

export PATH=$PATH:/usr/games
if ! command -v xboard >/dev/null || ! command -v Xvfb >/dev/null; then
  apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q xboard xvfb
fi

work=$(mktemp -d /tmp/tavik-selfplay.XXXXXX)
pgn=${1:-$work/game.pgn}
xvfb_pid=
keep=0
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  if [ "$keep" = 0 ]; then rm -rf "$work"; else echo "selfplay: files kept in $work"; fi
}
trap cleanup EXIT

# Each engine runs in its own folder, so their logs do not mix.
for d in first second; do
  mkdir -p "$work/$d"
  cp run/settings.ini run/obook.txt "$work/$d/"
done
mkdir -p "$work/home"

Xvfb -displayfd 5 -nolisten tcp -screen 0 800x600x24 5>"$work/display" 2>"$work/xvfb.err" &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "selfplay: Xvfb did not start"; keep=1; exit 1; }
export DISPLAY=:$(head -1 "$work/display")

# Between its short parallel loops libgomp's workers spin by default; with two engines on a
# loaded machine the spinning starves the searching threads and turns 10 ms budgets into
# 100 ms. Sleeping workers keep the clocks honest. Override by setting OMP_WAIT_POLICY.
export OMP_WAIT_POLICY=${OMP_WAIT_POLICY:-passive}
# 40 moves in 20 s; a game still open after 80 moves is called a draw to bound the run. At the
# limit xboard and the engines (its process group) get TERM, and KILL 5 s later: xboard can hang
# on TERM, and the engines ignore it in xboard mode.
status=0
HOME=$work/home timeout -k 5 "${TAVIK_SELFPLAY_LIMIT_S:-170}" xboard -noGUI \
  -fcp "$engine" -fd "$work/first" -scp "$engine" -sd "$work/second" \
  -mg 1 -mps 40 -tc 0:20 -sgf "$pgn" -autoflag -matchPause 500 \
  -testLegality true -testClaims true -adjudicateDrawMoves 80 \
  -saveSettingsOnExit false -xexit \
  -debug -nameOfDebugFile "$work/xboard.debug" -engineDebugOutput 1 \
  >"$work/xboard.out" 2>&1 || status=$?

fail() { echo "selfplay: $1"; keep=1; exit 1; }
[ "$status" = 124 ] && fail "the match did not finish in time"
# The KILL reaches timeout itself too, in the same process group.
[ "$status" = 137 ] && fail "the match did not finish in time, and xboard did not end on TERM"
[ -s "$pgn" ] || fail "no game was saved"
result=$(sed -n 's/^\[Result "\(.*\)"\]/\1/p' "$pgn" | head -1)
case "$result" in 1-0|0-1|1/2-1/2) ;; *) fail "no result (\"$result\")" ;; esac
if grep -qi -e 'illegal' -e 'on time' -e 'forfeit' -e 'false .*claim' "$pgn"; then
  fail "the game ended badly: $(grep -io -e '{[^}]*}' "$pgn" | tail -1)"
fi
moves=$(tr '\n' ' ' <"$pgn" | sed 's/{[^}]*}//g' | grep -oE '[0-9]+\.' | tail -1 | tr -d .)
echo "selfplay: $result after ${moves:-0} moves: $(grep -o '{[^}]*}' "$pgn" | tail -1)"
