#!/usr/bin/env bash
# A match whose front end hangs on TERM, as xboard can: the match script's watchdog ends it, hard
# after the grace period, with everything it started, the engine included (Tavik ignores TERM in
# xboard mode). tests/scripts/deaf_front_end.sh stands in for xboard.
# Usage: tests/scripts/match_hang_test.sh TAVIK_BINARY
set -uo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
tavik=${1:?usage: match_hang_test.sh TAVIK_BINARY}
tavik=$(cd "$(dirname "$tavik")" && pwd)/$(basename "$tavik")
hang_s=60  # far beyond the watchdog and the grace period: only a hang reaches it
scratch=$(mktemp -d /tmp/tavik-match-hang.XXXXXX)
out=$scratch/out

# The processes of the front end's session and the engine, zombies left out (nobody may reap
# them here).
left_behind() {
    local session pid
    session=$(cat "$out/front-end.pid" 2>/dev/null)
    [ -n "$session" ] && ps -e -o pid=,sid=,stat= | awk -v sid="$session" '$2 == sid && $3 !~ /^Z/ { print $1 }'
    for pid in $(awk '$1 == "start" { print $2 }' "$out/first.status" 2>/dev/null); do
        ps -o stat= -p "$pid" 2>/dev/null | grep -qv '^Z' && echo "$pid"
    done
}
cleanup() {
    local pids
    pids=$(left_behind | sort -u)
    [ -n "$pids" ] && kill -KILL $pids 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT
problems=()
fail() { problems+=("$*"); }

mkdir -p "$scratch/bin"
ln -s "$source_dir/tests/scripts/deaf_front_end.sh" "$scratch/bin/xboard"
start_s=$SECONDS
PATH=$scratch/bin:$PATH timeout -k 5 "$hang_s" "$source_dir/scripts/match.sh" -e fairymax -g 1 \
    -t 0:10 -w 2 -b "$tavik" -o "$out" >"$scratch/printed" 2>&1
status=$?
took_s=$((SECONDS - start_s))
[ -s "$out/front-end.pid" ] || fail "the stand-in front end never started"
grep -q '^start ' "$out/first.status" 2>/dev/null || fail "the engine never started"
if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    fail "match.sh still running after $hang_s s"
else
    [ "$status" -eq 1 ] || fail "match.sh exited with status $status, not 1"
    grep -q "watchdog: match still running after 2 s" "$scratch/printed" || fail "no word of the watchdog"
fi
sleep 0.5  # KILL is delivered, not waited for
left=$(left_behind | sort -u | tr '\n' ',')
[ -z "$left" ] || fail "processes left behind:"$'\n'"$(ps -o pid=,stat=,args= -p "${left%,}")"
if [ ${#problems[@]} -gt 0 ]; then
    printf 'FAIL %s\n' "${problems[@]}"
    sed 's/^/     /' "$scratch/printed"
    exit 1
fi
echo "ok   front end deaf to TERM: match.sh ended after $took_s s (watchdog 2 s), nothing left behind"
