#!/usr/bin/env bash
# Installs a build to a temporary prefix and drives the installed engine over pipes from a
# folder that holds none of its files, as a front end starts it.
#   xboard  a few moves in the xboard protocol; the first reply comes from the installed book
#   uci     the same in UCI mode
#   logs    a working folder the engine cannot write to: the logs go to $XDG_STATE_HOME/tavik
# Usage: scripts/install_test.sh BUILD_DIR xboard|uci|logs   (TAVIK_KEEP=1 keeps the scratch folder)
set -uo pipefail

build=${1:?usage: install_test.sh BUILD_DIR xboard|uci|logs}
mode=${2:?usage: install_test.sh BUILD_DIR xboard|uci|logs}
reply_s=30

scratch=$(mktemp -d /tmp/tavik-install.XXXXXX)
# Another user may have to reach the installed program (the logs case runs it as nobody).
chmod 755 "$scratch"
prefix=$scratch/prefix
work=$scratch/work
engine_pid=""
cleanup() {
    [ -n "$engine_pid" ] && kill "$engine_pid" 2>/dev/null
    if [ "${TAVIK_KEEP:-0}" = 1 ]; then echo "install_test: files kept in $scratch"; else rm -rf "$scratch"; fi
}
trap cleanup EXIT

fail() {
    echo "install_test ($mode): $*"
    [ -s "$scratch/transcript" ] && { echo "--- transcript"; cat "$scratch/transcript"; }
    exit 1
}

cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
    { cat "$scratch/install.log"; fail "cmake --install failed"; }
for f in bin/tavik share/tavik/settings.ini share/tavik/obook.txt share/tavik/tests/flip.epd \
    share/games/plugins/xboard/tavik.eng share/games/plugins/uci/tavik.eng; do
    [ -e "$prefix/$f" ] || fail "not installed: $f"
done
# xboard turns a plugin file's "cd DIR;NAME -fcp ..." line into the engine-list entry
# "NAME -fd DIR -fcp ...": each protocol's entry shows its own name and runs the installed program.
# The plugin format's header and variant lines are the template's; the install fills in the rest.
template=$(dirname "$0")/xboard/tavik.eng.in
for entry in "xboard|Tavik" "uci|Tavik (UCI)"; do
    IFS='|' read -r protocol name <<<"$entry"
    plugin=$prefix/share/games/plugins/$protocol/tavik.eng
    expected=$(sed "s|@tavik_command@|$prefix/bin/tavik|; s|@tavik_name@|$name|" "$template")
    [ "$(sed -n 2p "$plugin")" = "cd . -fcp $prefix/bin/tavik;$name" ] ||
        fail "the $protocol plugin file's engine line is '$(sed -n 2p "$plugin")'"
    [ "$(cat "$plugin")" = "$expected" ] ||
        fail "the $protocol plugin file holds '$(cat "$plugin")', not '$expected'"
done
mkdir -p "$work"

# The engine behind two named pipes (a coprocess's pipes vanish with it, and its last words
# with them); every line both ways goes to the transcript.
start_engine() {
    : >"$scratch/transcript"
    rm -f "$scratch/to-engine" "$scratch/from-engine"
    mkfifo "$scratch/to-engine" "$scratch/from-engine"
    (cd "$work" && exec "$@" <"$scratch/to-engine" >"$scratch/from-engine" 2>&1) &
    engine_pid=$!
    exec 3>"$scratch/to-engine" 4<"$scratch/from-engine"
}
send() {
    echo "> $1" >>"$scratch/transcript"
    echo "$1" >&3 2>/dev/null || fail "the engine no longer reads its input"
}
# Reads lines until one starts with one of the given prefixes; sets reply and prev (the line
# before it). Fails on a timeout or the end of the output.
expect() {
    local line
    prev=""
    while IFS= read -r -t "$reply_s" line <&4; do
        echo "< $line" >>"$scratch/transcript"
        for p in "$@"; do
            if [[ $line == "$p"* ]]; then
                reply=$line
                return 0
            fi
        done
        prev=$line
    done
    fail "no line starting with '$*' (the output ended or ${reply_s}s passed)"
}
finish_engine() {
    send quit
    local status
    exec 3>&-
    wait "$engine_pid"
    status=$?
    engine_pid=""
    exec 4<&-
    [ "$status" -eq 0 ] || fail "the engine ended with status $status"
}
# The share folder is read, never written.
check_share_untouched() {
    local written
    written=$(find "$prefix/share/tavik" -newer "$scratch/install.log" -type f)
    [ -z "$written" ] || fail "written into the share folder: $written"
}

# The xboard protocol: the engine answers 1 e4 from the book (it lists the candidates first),
# then plays on with "go" for whichever side is to move.
play_xboard() {
    start_engine "$prefix/bin/tavik"
    send xboard
    send "protover 2"
    expect "feature "
    send new
    send "st 1"
    send e2e4
    expect "( "
    local list=$reply
    [ "$list" != "( )" ] || fail "no book candidates after 1 e4: the book was not found"
    expect "move "
    local first=${reply#move }
    # Candidates are printed like "Ng8f6=0" or "e4xd5=0"; compare the squares only.
    [[ " ${list//[NBRQKx]/} " == *" $first="* ]] || fail "move $first is not among $list"
    for _ in 1 2 3 4; do
        send go
        expect "move "
    done
    finish_engine
}

case $mode in
xboard)
    play_xboard
    [ -s "$work/debug.log" ] || fail "no debug.log in the working folder"
    check_share_untouched
    ;;
uci)
    start_engine "$prefix/bin/tavik"
    send uci
    # A refusal ends the wait at once.
    expect "uciok" "Error"
    [ "$reply" = uciok ] || fail "the engine answers uci with: $reply"
    for option in Hash Ponder OwnBook "Move Overhead" Threads; do
        grep -q "^< option name $option type" "$scratch/transcript" || fail "no option $option"
    done
    # The book is off by default in UCI; on, the reply to 1 e4 shows the installed book is found.
    send "setoption name OwnBook value true"
    send isready
    expect readyok
    # The replies to 1 e4 that the installed book holds.
    replies=" $(awk '$1 == "e2e4" && NF > 1 { print $2 }' "$prefix/share/tavik/obook.txt" | sort -u | tr '\n' ' ') "
    moves="e2e4"
    send "position startpos moves $moves"
    send "go wtime 10000 btime 10000"
    expect "bestmove "
    read -r _ best _ <<<"$reply"
    [[ $replies == *" $best "* ]] || fail "bestmove $best after 1 e4 is not a book move ($replies)"
    [[ $prev == info* ]] || fail "no info line before the book move"
    moves="$moves $best"
    for _ in 1 2 3 4; do
        send "position startpos moves $moves"
        send "go wtime 10000 btime 10000"
        expect "bestmove "
        read -r _ best _ <<<"$reply"
        [ "$best" != 0000 ] || fail "no move in the opening"
        moves="$moves $best"
    done
    finish_engine
    check_share_untouched
    ;;
logs)
    state=$scratch/state
    mkdir -p "$state"
    chmod 777 "$state"
    if [ "$(id -u)" -eq 0 ]; then
        # Root writes anywhere; an ordinary user gets a folder it cannot write, as in "/".
        command -v setpriv >/dev/null || { echo "install_test: skipped, no setpriv"; exit 77; }
        as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    else
        chmod 555 "$work"
        as_user=()
    fi
    start_engine env XDG_STATE_HOME="$state" "${as_user[@]}" "$prefix/bin/tavik"
    send xboard
    send new
    send "st 1"
    send e2e4
    expect "move "
    finish_engine
    chmod 755 "$work"
    [ ! -e "$work/debug.log" ] || fail "debug.log was written into the read-only folder"
    grep -q -- "------New Instance-----" "$state/tavik/debug.log" 2>/dev/null ||
        fail "no debug.log in $state/tavik"
    grep -q -- "------New Game-----" "$state/tavik/blunders.epd" 2>/dev/null ||
        fail "no blunders.epd in $state/tavik"
    check_share_untouched
    echo "install_test: logs in $state/tavik:"
    ls -l "$state/tavik"
    ;;
*)
    fail "unknown mode $mode (xboard, uci, logs)"
    ;;
esac
echo "install_test ($mode): passed"
