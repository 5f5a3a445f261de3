#!/usr/bin/env bash
# The match script, as tables of {options, exit status, text it prints}.
#   options: through the dry run, the command each engine is started with, the xboard options
#     that matter, and the refusals of bad options, which come before anything starts.
#   faults: an engine killed mid-game counts as that engine's crash, an illegal move as that
#     engine's illegal move, and only the first engine's faults give a non-zero status. Each row
#     plays under xboard for a few seconds with an engine given by command: one that a timeout
#     kills, or one that only plays illegal moves.
# Usage: tests/scripts/match_script_test.sh options|faults TAVIK_BINARY
set -uo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
table=${1:-} tavik=${2:-}
[[ $table =~ ^(options|faults)$ ]] && [ -n "$tavik" ] ||
    { echo "usage: match_script_test.sh options|faults TAVIK_BINARY" >&2; exit 2; }
tavik=$(cd "$(dirname "$tavik")" && pwd)/$(basename "$tavik")
export PATH=$PATH:/usr/games
scratch=$(mktemp -d /tmp/tavik-match-test.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
illegal=$(printf '%q' "sh $source_dir/tests/scripts/illegal_engine.sh")
fair="illegal 0 claim 0 time 0 crash 0"

# label | options (-d: a dry run) | expected status | text printed (fixed string)
options_rows=(
    "phalanx without learning or book|-d -e phalanx|0|wrapper.pl $scratch/out/second.status $scratch/out/second.stderr phalanx -l- -b-"
    "sjeng by name|-d -e sjeng|0|second.stderr sjeng"
    "stockfish through polyglot|-d -e stockfish|0|second.stderr polyglot -noini -ec stockfish"
    "opponent by command|-d -e sf -c 'polyglot -noini -ec stockfish'|0|second.stderr sh -c exec\\ polyglot\\ -noini\\ -ec\\ stockfish"
    "opponent name in the PGN|-d -e sf -c 'polyglot -noini -ec stockfish'|0|-secondPgnName sf"
    "first engine by command|-d -f tavik-uci -C 'polyglot -noini -ec \"\$TAVIK_BINARY\"'|0|first.stderr sh -c exec\\ polyglot\\ -noini\\ -ec\\ \\\"\\\$TAVIK_BINARY\\\""
    "first engine name in the PGN|-d -f tavik-uci -C 'polyglot -noini -ec \"\$TAVIK_BINARY\"'|0|-firstPgnName tavik-uci"
    "tavik by default|-d -e fairymax|0|first.stderr $tavik"
    "extended info in the PGN|-d -e fairymax|0|-pgnExtendedInfo true"
    "fairymax spared the computer command|-d -e x -c 'fairymax'|0|-secondComputerString ''"
    "unknown engine name|-d -e nosuch|2|unknown engine: nosuch"
    "command whose program is missing|-e x -c 'nosuch-engine -x'|2|match.sh: cannot find the program of engine command: nosuch-engine -x"
    "dry run notes a missing program|-d -e x -c 'nosuch-engine -x'|0|dry run: cannot find the program of engine command: nosuch-engine -x"
    "Chess960 by xboard's variant|-d -e fairymax -V fischerandom|0|-variant fischerandom"
    "a variant of two words|-d -e fairymax -V 'fischer random'|2|variant must be one lower-case word"
    "fractional increment|-d -e fairymax -t 1 -i 0.6|0|-inc 0.6"
    "increment not in seconds|-d -e fairymax -i 1:30|2|increment must be seconds: 1:30"
    "stray argument|-d -e fairymax extra|2|unexpected argument: extra"
    "blank in a name|-d -e 'a b' -c fairymax|2|engine names must not contain blanks"
)
faults_rows=(
    "opponent killed|-e dies -c timeout\\ -s\\ KILL\\ 6\\ fairymax|0|$fair  opponent illegal 0 claim 0 time 0 crash 1"
    "first engine killed|-f dies -C timeout\\ -s\\ KILL\\ 6\\ fairymax -e fairymax|1|illegal 0 claim 0 time 0 crash 1  opponent $fair"
    "opponent plays illegal moves|-e cheat -c $illegal|0|games 2  W 2 L 0 D 0  $fair  opponent illegal 2 claim 0 time 0 crash 0"
    "first engine plays illegal moves|-f cheat -C $illegal -e fairymax|1|games 2  W 0 L 2 D 0  illegal 2 claim 0 time 0 crash 0  opponent $fair"
)

failed=0 passed=0
rows_name=${table}_rows[@]
for row in "${!rows_name}"; do
    IFS='|' read -r label options want_status want_text <<<"$row"
    eval "extra=($options)"
    # A row that hangs ends at its watchdog, well inside the test's timeout.
    [ "$table" = faults ] && extra+=(-g 2 -m 40 -t 0:10 -w 120)
    rm -rf "$scratch/out"
    printed=$("$source_dir/scripts/match.sh" "${extra[@]}" -b "$tavik" -o "$scratch/out" 2>&1)
    status=$?
    if [ "$status" = "$want_status" ] && [[ $printed == *"$want_text"* ]]; then
        passed=$((passed + 1))
        echo "ok   $label: $(tail -n 1 <<<"$printed")"
    else
        failed=$((failed + 1))
        echo "FAIL $label: status $status (expected $want_status), expected to see: $want_text"
        sed 's/^/     /' <<<"$printed"
    fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
