#!/usr/bin/env bash
# The match script's options, mostly through its dry run: the command each engine is started
# with, the xboard options that matter, and the refusals of bad options, which come before
# anything starts. Plays nothing.
# Usage: tests/scripts/match_options_test.sh TAVIK_BINARY
set -uo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
tavik=${1:?usage: match_options_test.sh TAVIK_BINARY}
export PATH=$PATH:/usr/games
scratch=$(mktemp -d /tmp/tavik-match-options.XXXXXX)
trap 'rm -rf "$scratch"' EXIT

# label | options (-d: a dry run) | expected status | text printed (fixed string)
rows=(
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
    "stray argument|-d -e fairymax extra|2|unexpected argument: extra"
    "blank in a name|-d -e 'a b' -c fairymax|2|engine names must not contain blanks"
)
failed=0 passed=0
for row in "${rows[@]}"; do
    IFS='|' read -r label options want_status want_text <<<"$row"
    eval "extra=($options)"
    rm -rf "$scratch/out"
    printed=$("$source_dir/scripts/match.sh" "${extra[@]}" -b "$tavik" -o "$scratch/out" 2>&1 >/dev/null)
    status=$?
    if [ "$status" = "$want_status" ] && [[ $printed == *"$want_text"* ]]; then
        passed=$((passed + 1))
        echo "ok   $label"
    else
        failed=$((failed + 1))
        echo "FAIL $label: status $status (expected $want_status), expected to see: $want_text"
        sed 's/^/     /' <<<"$printed"
    fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
