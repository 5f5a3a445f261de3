#!/usr/bin/env bash
# The match script's fault counts: an engine killed mid-game counts as that engine's crash, an
# illegal move as that engine's illegal move, and only the first engine's faults give a non-zero
# exit status. Each row plays under xboard for a few seconds, with an engine given by command:
# one that a timeout kills, or one that only plays illegal moves.
# Usage: tests/scripts/match_faults_test.sh TAVIK_BINARY
set -uo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
tavik=${1:?usage: match_faults_test.sh TAVIK_BINARY}
export PATH=$PATH:/usr/games
scratch=$(mktemp -d /tmp/tavik-match-faults.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
illegal=$(printf '%q' "sh $source_dir/tests/scripts/illegal_engine.sh")

# label | expected status | expected summary text | match options
rows=(
    "opponent killed|0|illegal 0 claim 0 time 0 crash 0  opponent illegal 0 claim 0 time 0 crash 1|-e dies -c timeout\ -s\ KILL\ 6\ fairymax"
    "first engine killed|1|illegal 0 claim 0 time 0 crash 1  opponent illegal 0 claim 0 time 0 crash 0|-f dies -C timeout\ -s\ KILL\ 6\ fairymax -e fairymax"
    "opponent plays illegal moves|0|W 2 L 0 D 0  illegal 0 claim 0 time 0 crash 0  opponent illegal 2 claim 0 time 0 crash 0|-e cheat -c $illegal"
    "first engine plays illegal moves|1|W 0 L 2 D 0  illegal 2 claim 0 time 0 crash 0  opponent illegal 0 claim 0 time 0 crash 0|-f cheat -C $illegal -e fairymax"
)
failed=0 passed=0
for row in "${rows[@]}"; do
    IFS='|' read -r label want_status want_text options <<<"$row"
    eval "extra=($options)"
    out=$scratch/${label// /-}
    [[ $want_text == W* ]] && want_text="games 2  $want_text"
    summary=$("$source_dir/scripts/match.sh" "${extra[@]}" -g 2 -m 40 -t 0:10 -b "$tavik" -o "$out" 2>"$out.err")
    status=$?
    if [ "$status" = "$want_status" ] && [[ $summary == *"$want_text" ]]; then
        passed=$((passed + 1))
        echo "ok   $label: $summary (status $status)"
    else
        failed=$((failed + 1))
        echo "FAIL $label: got status $status, summary: $summary"
        echo "     expected status $want_status, summary ending: $want_text"
        sed 's/^/     /' "$out.err"
    fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
