#!/usr/bin/env bash
# Harnesses whose front end hangs on TERM, as xboard can: the match script at its watchdog and
# the self-play game at its limit end it, hard after a grace period, with everything it started,
# the engine included (Tavik ignores TERM in xboard mode). tests/scripts/deaf_front_end.sh stands
# in for xboard.
# Usage: tests/scripts/front_end_hang_test.sh TAVIK_BINARY
set -uo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
tavik=${1:?usage: front_end_hang_test.sh TAVIK_BINARY}
tavik=$(cd "$(dirname "$tavik")" && pwd)/$(basename "$tavik")
hang_s=60  # far beyond the limits and the grace period: only a hang reaches it
scratch=$(mktemp -d /tmp/tavik-hang.XXXXXX)
export DEAF_FRONT_END_PIDS=$scratch/front-end.pids

# label | harness command | expected status | text it prints (fixed string)
rows=(
    "match.sh at its watchdog|$source_dir/scripts/match.sh -e fairymax -g 1 -t 0:10 -w 2 -b $tavik -o $scratch/out|1|match.sh: watchdog: match still running after 2 s"
    "selfplay.sh at its limit|env TAVIK_ENGINE=$tavik TAVIK_SELFPLAY_LIMIT_S=2 $source_dir/scripts/selfplay.sh|1|selfplay: the match did not finish in time"
)

# What still runs of the front end's process group, of what it started and of the engines the
# match's wrappers noted; zombies left out (nobody may reap them here).
left_behind() {
    local pgid pids pid
    read -r pgid pids <"$DEAF_FRONT_END_PIDS" 2>/dev/null || return 0
    ps -e -o pid=,pgid=,stat= | awk -v g="$pgid" '$2 == g && $3 !~ /^Z/ { print $1 }'
    for pid in $pids $(awk '$1 == "start" { print $2 }' "$scratch"/out/*.status 2>/dev/null); do
        ps -o stat= -p "$pid" 2>/dev/null | grep -qv '^Z' && echo "$pid"
    done
}
end_left_behind() {
    local pids
    pids=$(left_behind | sort -u)
    [ -n "$pids" ] && kill -KILL $pids 2>/dev/null
}
trap 'end_left_behind; rm -rf "$scratch"' EXIT

failed=0 passed=0
mkdir -p "$scratch/bin"
ln -s "$source_dir/tests/scripts/deaf_front_end.sh" "$scratch/bin/xboard"
for row in "${rows[@]}"; do
    IFS='|' read -r label command want_status want_text <<<"$row"
    rm -rf "$scratch/out" "$DEAF_FRONT_END_PIDS"
    problems=()
    start_s=$SECONDS
    PATH=$scratch/bin:$PATH timeout -k 5 "$hang_s" $command >"$scratch/printed" 2>&1
    status=$?
    took_s=$((SECONDS - start_s))
    # A failed self-play keeps its folder.
    kept=$(sed -n 's/^selfplay: files kept in //p' "$scratch/printed")
    [ -n "$kept" ] && rm -rf "$kept"
    if [ ! -s "$DEAF_FRONT_END_PIDS" ]; then
        problems+=("the stand-in front end never started")
    elif [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
        problems+=("still running after $hang_s s")
    else
        [ "$status" -eq "$want_status" ] || problems+=("status $status, not $want_status")
        grep -q -F -- "$want_text" "$scratch/printed" || problems+=("expected to see: $want_text")
    fi
    sleep 0.5  # KILL is delivered, not waited for
    left=$(left_behind | sort -u | tr '\n' ',')
    [ -z "$left" ] || problems+=("processes left behind:"$'\n'"$(ps -o pid=,stat=,args= -p "${left%,}")")
    end_left_behind
    if [ ${#problems[@]} -eq 0 ]; then
        passed=$((passed + 1))
        echo "ok   $label: ended after $took_s s, nothing left behind"
    else
        failed=$((failed + 1))
        printf "FAIL $label: %s\n" "${problems[@]}"
        sed 's/^/     /' "$scratch/printed"
    fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
