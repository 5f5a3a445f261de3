#!/usr/bin/env bash
# Plays a match of Tavik (or another engine) against a peer engine, with xboard as referee and
# front end on a private virtual display, and prints one summary line. Exits non-zero when the
# first engine lost a game by an illegal move, a false claim, on time or by a crash or hang, or
# when the match did not finish through no fault of the opponent. The opponent's faults are
# counted on the same line but leave the exit status alone.
set -uo pipefail

usage() {
    cat <<'EOF'
usage: scripts/match.sh [options]
  -e ENGINE   opponent: fairymax, phalanx, gnuchess, hoichess, sjeng, stockfish or tavik
              (default fairymax); with -c any name, shown in the summary and the PGN
  -c COMMAND  the opponent's command line (an xboard engine, or a UCI one behind polyglot)
  -f ENGINE   first engine, whose faults make the exit status (default tavik); with -C any name
  -C COMMAND  the first engine's command line instead of the Tavik binary
  -F OPTIONS  options for the first engine, NAME=VALUE,... (xboard's -firstOptions), set on
              the options its feature line declares: -F UCI_LimitStrength=1,UCI_Elo=1400
  -E OPTIONS  the same for the opponent
  -g GAMES    number of games, colours alternating (default 4)
  -m MOVES    moves per time control (default 40)
  -t TIME     time per control, minutes or M:SS (default 0:30)
  -i SECONDS  increment per move, whole or not (0.6); an incremental clock instead of -m controls
  -p FILE     opening positions, one FEN a line, each played once with either colour
  -V VARIANT  the variant of every game, as xboard's -variant names it (fischerandom: Chess960,
              each game from a random start position of the 960)
  -o DIR      output folder for the PGN and the transcripts (default: a new folder in /tmp)
  -b BINARY   the Tavik binary (default: build/tavik of this checkout)
  -w SECONDS  hard limit for the whole match (default: from games and time control)
  -n          no pondering
  -s LOAD     skip (exit status 77) when the machine's load per hardware thread is above LOAD
  -d          dry run: check the options and the engines, write the launchers, print the
              xboard command and play nothing (TAVIK_DRY_RUN=1 in the environment does the same)
A command runs through sh in the engine's own folder (a copy of run/ for Tavik and for any
engine given by command), with TAVIK_BINARY set to the Tavik binary's absolute path.
The summary counts wins, losses and draws of the first engine and its losses by an illegal move
(illegal), a false claim (claim), on time (time) and by a crash, disconnect or hang (crash), then
the same four counts for the opponent's losses ("opponent illegal N claim N time N crash N").
EOF
}

root=$(cd "$(dirname "$0")/.." && pwd)
wrapper=$root/scripts/match/engine-wrapper.pl
export PATH=$PATH:/usr/games

first=tavik opponent=fairymax games=4 moves=40 tc=0:30 inc="" positions="" out="" watchdog=""
tavik_binary=$root/build/tavik ponder=1 max_load="" first_command="" opponent_command=""
first_options="" opponent_options="" variant=""
dry_run=${TAVIK_DRY_RUN:-0}
[ "$dry_run" = 1 ] || dry_run=0
while getopts "e:c:f:C:F:E:g:m:t:i:p:V:o:b:w:ns:dh" opt; do
    case $opt in
    e) opponent=$OPTARG ;;
    c) opponent_command=$OPTARG ;;
    f) first=$OPTARG ;;
    C) first_command=$OPTARG ;;
    F) first_options=$OPTARG ;;
    E) opponent_options=$OPTARG ;;
    g) games=$OPTARG ;;
    m) moves=$OPTARG ;;
    t) tc=$OPTARG ;;
    i) inc=$OPTARG ;;
    p) positions=$OPTARG ;;
    V) variant=$OPTARG ;;
    o) out=$OPTARG ;;
    b) tavik_binary=$OPTARG ;;
    w) watchdog=$OPTARG ;;
    n) ponder=0 ;;
    s) max_load=$OPTARG ;;
    d) dry_run=1 ;;
    h) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
    esac
done

fail() { echo "match.sh: $*" >&2; exit 2; }

is_number() { [[ $1 =~ ^[0-9]+$ ]]; }
is_number "$games" && [ "$games" -ge 1 ] || fail "games must be a positive number: $games"
is_number "$moves" && [ "$moves" -ge 1 ] || fail "moves must be a positive number: $moves"
[[ $tc =~ ^([0-9]+)(:([0-5][0-9]))?$ ]] || fail "time must be minutes or M:SS: $tc"
base_s=$((10#${BASH_REMATCH[1]} * 60 + 10#${BASH_REMATCH[3]:-0}))
[ "$base_s" -ge 1 ] || fail "time must be above zero: $tc"
[ -z "$inc" ] || [[ $inc =~ ^[0-9]+(\.[0-9]+)?$ ]] || fail "increment must be seconds: $inc"
[ -z "$watchdog" ] || is_number "$watchdog" || fail "watchdog must be whole seconds: $watchdog"
[ -z "$variant" ] || [[ $variant =~ ^[a-z0-9]+$ ]] || fail "variant must be one lower-case word: $variant"
[ $OPTIND -gt $# ] || fail "unexpected argument: ${!OPTIND}"
[ -n "$first" ] && [ -n "$opponent" ] || fail "engine names must not be empty"
[[ $first$opponent =~ [[:space:]] ]] && fail "engine names must not contain blanks: $first, $opponent"
if [ -n "$positions" ]; then
    [ -r "$positions" ] || fail "cannot read positions file: $positions"
    positions=$(cd "$(dirname "$positions")" && pwd)/$(basename "$positions")
fi

# Prints the packages that provide an engine (none for one given by command), and checks the
# engine name.
engine_package() {
    local name=$1 command=$2
    [ -n "$command" ] && return
    case $name in
    tavik) echo "" ;;
    fairymax | phalanx | hoichess | sjeng) echo "$name" ;;
    gnuchess) echo "gnuchess polyglot" ;;
    stockfish) echo "stockfish polyglot" ;;
    *) fail "unknown engine: $name (tavik, fairymax, phalanx, gnuchess, hoichess, sjeng, stockfish; or give -c/-C COMMAND)" ;;
    esac
}

# Prints the command that starts an engine in xboard mode, one word a line.
engine_command() {
    local name=$1 command=$2
    if [ -n "$command" ]; then
        printf '%s\n' sh -c "exec $command"
        return
    fi
    case $name in
    tavik) echo "$tavik_binary" ;;
    fairymax) echo fairymax ;;
    # No learning file (-l-) and no book (-b-): its moves come from its search alone.
    phalanx) printf '%s\n' phalanx -l- -b- ;;
    # GNU Chess's own xboard mode is unreliable on pipes; its UCI mode behind PolyGlot is not.
    gnuchess) printf '%s\n' polyglot -noini -ec "gnuchess -u" ;;
    hoichess) printf '%s\n' hoichess -x ;;
    sjeng) echo sjeng ;;
    stockfish) printf '%s\n' polyglot -noini -ec stockfish ;;
    esac
}

# Checks that the program a command starts can be found (it is not installed: any engine will
# do); a dry run only notes a missing one.
check_command() {
    local command=$1 word
    read -r word _ <<<"$command"
    [ -n "$word" ] || fail "empty engine command"
    # A word with a quote or an expansion is left to sh.
    [[ $word =~ [\"\'\$] ]] && return
    command -v "$word" >/dev/null && return
    [ "$dry_run" = 1 ] || fail "cannot find the program of engine command: $command"
    echo "match.sh: dry run: cannot find the program of engine command: $command" >&2
}

install_missing() {
    local need=() pkg
    command -v xboard >/dev/null || need+=(xboard)
    command -v Xvfb >/dev/null || need+=(xvfb)
    for pkg in $(engine_package "$first" "$first_command") $(engine_package "$opponent" "$opponent_command"); do
        command -v "$pkg" >/dev/null || need+=("$pkg")
    done
    [ ${#need[@]} -eq 0 ] && return
    [ "$(id -u)" -eq 0 ] || fail "missing packages (install them as root): ${need[*]}"
    echo "match.sh: installing ${need[*]}" >&2
    apt-get update -q >/dev/null && DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${need[@]}" >/dev/null ||
        fail "could not install ${need[*]}"
}

[ -r "$wrapper" ] || fail "missing $wrapper"
command -v perl >/dev/null || fail "perl is needed for the engine wrapper"
engine_package "$first" "$first_command" >/dev/null
engine_package "$opponent" "$opponent_command" >/dev/null
if [ -n "$max_load" ]; then
    # On a machine this busy the clocks measure the scheduler, not the engines. The threads
    # runnable now, not the load average, which still counts a burst of work that ended a minute
    # ago: the median of twenty looks over two seconds.
    load=$(for _ in $(seq 20); do awk '{ split($4, r, "/"); print r[1] - 1 }' /proc/loadavg; sleep 0.1; done |
        sort -n | awk -v threads="$(nproc)" '{ n[NR] = $1 } END { printf "%.2f", n[int((NR + 1) / 2)] / threads }')
    if awk -v l="$load" -v m="$max_load" 'BEGIN { exit !(l > m) }'; then
        echo "match.sh: skipped, machine load $load per hardware thread" >&2
        exit 77
    fi
fi
if [ "$dry_run" = 1 ]; then
    # A dry run changes nothing on the machine: it only names what a real run would install.
    for pkg in xboard Xvfb $(engine_package "$first" "$first_command") $(engine_package "$opponent" "$opponent_command"); do
        command -v "$pkg" >/dev/null || echo "match.sh: dry run: would install $pkg" >&2
    done
else
    install_missing
fi
[ -n "$first_command" ] && check_command "$first_command"
[ -n "$opponent_command" ] && check_command "$opponent_command"
if { [ "$first" = tavik ] && [ -z "$first_command" ]; } || { [ "$opponent" = tavik ] && [ -z "$opponent_command" ]; }; then
    [ -x "$tavik_binary" ] || fail "no Tavik binary at $tavik_binary (build it first)"
fi
# Commands may use it, and the engines run in other folders.
if [ -e "$tavik_binary" ]; then
    tavik_binary=$(cd "$(dirname "$tavik_binary")" && pwd)/$(basename "$tavik_binary")
fi
export TAVIK_BINARY=$tavik_binary

scratch_out=0
if [ -z "$out" ]; then
    out=$(mktemp -d /tmp/tavik-match.XXXXXX)
    # A dry run leaves no folder behind that nobody asked for.
    scratch_out=$dry_run
else
    mkdir -p "$out" || fail "cannot create $out"
    out=$(cd "$out" && pwd)
fi
# xboard splits engine commands at blanks.
[[ $out =~ [[:space:]] ]] && fail "the output folder must not contain blanks: $out"
rm -rf "$out/first" "$out/second" "$out/home"
rm -f "$out"/games.pgn "$out"/xboard-debug.txt "$out"/*.status "$out"/*.stderr "$out"/results.txt \
    "$out"/engines.txt
mkdir -p "$out/home"
echo "match.sh: output in $out" >&2

first_label=$first
second_label=$opponent
[ "$first_label" = "$second_label" ] && second_label=$opponent-2
# Names the engines of the two slots for scripts/match/clock_stats.py.
printf 'first\t%s\nsecond\t%s\n' "$first_label" "$second_label" >"$out/engines.txt"

# Each engine runs in its own folder through the wrapper; Tavik gets a private copy of run/.
make_launcher() {
    local slot=$1 engine=$2 command=$3 word
    local cmd=(perl "$wrapper" "$out/$slot.status" "$out/$slot.stderr")
    mkdir -p "$out/$slot"
    # A command may start Tavik in another mode, which needs its settings and book as much.
    if [ "$engine" = tavik ] || [ -n "$command" ]; then
        cp -r "$root/run/." "$out/$slot/"
        rm -f "$out/$slot/debug.log" "$out/$slot/blunders.epd"
    fi
    while IFS= read -r word; do cmd+=("$word"); done < <(engine_command "$engine" "$command")
    {
        echo "#!/bin/sh"
        printf 'exec'
        printf ' %q' "${cmd[@]}"
        echo
    } >"$out/$slot.sh"
    chmod +x "$out/$slot.sh"
}
make_launcher first "$first" "$first_command"
make_launcher second "$opponent" "$opponent_command"

# Bounds: a hard limit for the match, and a stall limit for a silent transcript (a hang, or a
# dead engine whose clock xboard would otherwise wait out).
if [ -n "$inc" ]; then
    inc_s=$((10#${inc%%.*} + 1))  # a fractional increment rounded up, for the bounds alone
    game_s=$((2 * (base_s + 200 * inc_s) + 30))
    stall_s=$((base_s + 100 * inc_s + 60))
else
    game_s=$((2 * base_s * ((200 + moves - 1) / moves) + 30))
    stall_s=$((base_s + 60))
fi
[ -n "$watchdog" ] || watchdog=$((games * game_s + 60))

# xboard runs in a session of its own, with the wrappers and engines it starts: their processes
# are found by the session, however deep, and ended together. xboard can hang on TERM, and Tavik
# ignores TERM in xboard mode, so whatever is left after the grace period gets KILL.
grace_s=5
xvfb_pid="" xboard_pid="" session=""
session_pids() {
    [ -n "$session" ] || return 0
    ps -e -o pid=,sid=,stat= | awk -v sid="$session" '$2 == sid && $3 !~ /^Z/ { print $1 }'
    # An engine that left the session: noted as started by its wrapper and not noted as ended.
    awk '$1 == "start" { live[$2] = 1 } $1 == "end" { delete live[$2] } END { for (p in live) print p }' \
        "$out"/*.status 2>/dev/null | while read -r pid; do
        [ -d "/proc/$pid" ] && ! grep -q '^State:[[:space:]]*Z' "/proc/$pid/status" 2>/dev/null && echo "$pid"
    done
}
end_session() {
    local pids _
    pids=$(session_pids)
    # An empty session's number may belong to another process by now.
    [ -n "$pids" ] || return 0
    kill -TERM -- -"$session" 2>/dev/null
    for _ in $(seq $((grace_s * 10))); do
        [ -z "$(session_pids)" ] && return 0
        sleep 0.1
    done
    pids=$(session_pids)
    [ -n "$pids" ] && echo "match.sh: killed what was left of the match after ${grace_s} s:" $pids >&2
    kill -KILL $pids 2>/dev/null
    return 0
}
cleanup() {
    end_session
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null
        for _ in $(seq $((grace_s * 10))); do kill -0 "$xvfb_pid" 2>/dev/null || return 0; sleep 0.1; done
        kill -KILL "$xvfb_pid" 2>/dev/null
    fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

xb=(xboard -saveSettingsOnExit false -noGUI
    -fcp "$out/first.sh" -fd "$out/first" -firstPgnName "$first_label"
    -scp "$out/second.sh" -sd "$out/second" -secondPgnName "$second_label"
    -mg "$games" -tc "$tc" -sgf "$out/games.pgn" -pgnExtendedInfo true -autoflag -matchPause 500
    -testLegality true -testClaims true -checkMates true -materialDraws true
    -usePolyglotBook false -xexit
    -debug -nameOfDebugFile "$out/xboard-debug.txt" -engineDebugOutput 1)
if [ -n "$inc" ]; then xb+=(-inc "$inc"); else xb+=(-mps "$moves"); fi
[ -n "$positions" ] && xb+=(-lpf "$positions" -lpi -2)
[ -n "$variant" ] && xb+=(-variant "$variant")
[ "$ponder" -eq 0 ] && xb+=(-xponder)
[ -n "$first_options" ] && xb+=(-firstOptions "$first_options")
[ -n "$opponent_options" ] && xb+=(-secondOptions "$opponent_options")
# Fairy-Max can crash on xboard's "computer" command.
is_fairymax() { [ "$1" = fairymax ] || [[ " $2 " =~ [[:space:]/]fairymax[[:space:]] ]]; }
is_fairymax "$first" "$first_command" && xb+=(-firstComputerString "")
is_fairymax "$opponent" "$opponent_command" && xb+=(-secondComputerString "")

if [ "$dry_run" = 1 ]; then
    echo "match.sh: dry run: $first_label: $(tail -n 1 "$out/first.sh")" >&2
    echo "match.sh: dry run: $second_label: $(tail -n 1 "$out/second.sh")" >&2
    printf 'match.sh: dry run: xboard command:' >&2
    printf ' %q' "${xb[@]}" >&2
    echo >&2
    [ "$scratch_out" = 1 ] && rm -rf "$out"
    exit 0
fi

# -displayfd lets the server pick a free display, so several matches can run side by side.
Xvfb -displayfd 5 -nolisten tcp -screen 0 800x600x24 5>"$out/display" 2>"$out/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$out/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start (see $out/xvfb.log)"
    sleep 0.1
done
display=$(head -n 1 "$out/display")
[ -n "$display" ] || fail "Xvfb gave no display number"

HOME=$out/home DISPLAY=:$display setsid "${xb[@]}" >"$out/xboard.out" 2>&1 &
xboard_pid=$!
# A background job of a script leads no process group, so setsid makes it the leader of a new
# session without a fork: the session's number is xboard's process number.
session=$xboard_pid

# Prints how an engine process ended badly ("status 1", "signal 11", "exit unasked"), one line for
# each such end recorded in its status file, or nothing.
bad_ends() {
    local slot=$1 prefix
    [ "$slot" = first ] && prefix=">first : quit" || prefix=">second: quit"
    local quits
    quits=$(grep -c -F -- "$prefix" "$out/xboard-debug.txt" 2>/dev/null)
    awk -v quits="${quits:-0}" '
        $1 == "signal" { asked[$2 " " $3] = 1 }
        $1 == "end" {
            ends++
            st = $3
            if (st > 128) {
                sig = st - 128
                if (!((sig == 15 && asked[$2 " TERM"]) || (sig == 2 && asked[$2 " INT"])))
                    print "signal " sig
            } else if (st != 0) {
                print "status " st
            } else if (ends > quits) {
                print "exit unasked"
            }
        }' "$out/$slot.status" 2>/dev/null
}

# Prints the slot (first or second) whose last ping went unanswered, or nothing.
silent_engine() {
    awk '
        $2 ~ /^>(first|second)/ && / ping [0-9]+$/ { last[$2 ~ /first/ ? "first" : "second"] = $NF }
        $2 ~ /^<(first|second)/ && / pong [0-9]+$/ { answered[$2 ~ /first/ ? "first" : "second"] = $NF }
        END {
            if (last["first"] != "" && answered["first"] != last["first"]) print "first"
            else if (last["second"] != "" && answered["second"] != last["second"]) print "second"
        }' "$out/xboard-debug.txt" 2>/dev/null
}

# Prints "slot engine ended: how" for the first bad end of either engine, or nothing. An exit
# nobody asked for only counts while xboard still runs: once it is gone, end of input is normal.
engine_failure() {
    local slot bad
    for slot in first second; do
        bad=$(bad_ends "$slot" | head -n 1)
        if [ "$bad" = "exit unasked" ]; then
            # The quit may still be on its way into the transcript: look again before judging.
            sleep 2
            kill -0 "$xboard_pid" 2>/dev/null || continue
            bad=$(bad_ends "$slot" | head -n 1)
        fi
        [ -n "$bad" ] && echo "$slot engine ended: $bad" && return
    done
}

problem="" problem_slot="" late=0
start_s=$SECONDS last_size=-1 last_change_s=$SECONDS
while kill -0 "$xboard_pid" 2>/dev/null; do
    sleep 1
    problem=$(engine_failure)
    if [ -n "$problem" ]; then
        problem_slot=${problem%% *}
        break
    fi
    size=$(stat -c %s "$out/xboard-debug.txt" 2>/dev/null || echo 0)
    if [ "$size" != "$last_size" ]; then
        last_size=$size last_change_s=$SECONDS
    elif [ $((SECONDS - last_change_s)) -ge "$stall_s" ]; then
        problem_slot=$(silent_engine)
        problem="no progress for ${stall_s} s${problem_slot:+ ($problem_slot engine silent)}"
        break
    fi
    if [ $((SECONDS - start_s)) -ge "$watchdog" ]; then
        problem_slot=$(silent_engine)
        problem="watchdog: match still running after ${watchdog} s"
        break
    fi
done
[ -n "$problem" ] && end_session
wait "$xboard_pid" 2>/dev/null
xboard_pid=""
# A crash in the last moments of the match: give the wrappers a moment to note every end.
if [ -z "$problem" ]; then
    for _ in $(seq 20); do
        [ "$(cat "$out"/*.status 2>/dev/null | grep -c '^start')" -le "$(cat "$out"/*.status 2>/dev/null | grep -c '^end')" ] && break
        sleep 0.1
    done
    for slot in first second; do
        bad=$(bad_ends "$slot" | grep -v "exit unasked" | head -n 1)
        if [ -n "$bad" ]; then
            problem="$slot engine ended after the match: $bad" problem_slot=$slot late=1
            break
        fi
    done
fi

# One line per game: round, white, black, result, last comment. Games that ended before their
# first move are missing from the PGN; the transcript's "New game" and GameEnds lines have them.
pgn_games() {
    awk '
        function flush() {
            if (!have) return
            t = text; last = ""
            while (match(t, /\{[^}]*\}/)) { last = substr(t, RSTART + 1, RLENGTH - 2); t = substr(t, RSTART + RLENGTH) }
            print round "\t" white "\t" black "\t" result "\t" last
            have = 0; text = ""
        }
        function tag(s) { sub(/^\[[A-Za-z]+ "/, "", s); sub(/"\][ \r]*$/, "", s); return s }
        /^\[Event / { flush(); have = 1; next }
        /^\[Round / { round = tag($0); next }
        /^\[White / { white = tag($0); next }
        /^\[Black / { black = tag($0); next }
        /^\[Result / { result = tag($0); next }
        /^\[/ { next }
        { text = text " " $0 }
        END { flush() }' "$out/games.pgn" 2>/dev/null
}

transcript_games() {
    awk -v fl="$first_label" -v sl="$second_label" '
        /^New game \([0-9]+\):/ {
            round = $0; sub(/^New game \(/, "", round); sub(/\).*/, "", round)
            colour = $NF; open = 1; next
        }
        open && /^GameEnds\(/ && !/\(null\)/ {
            line = $0; sub(/^GameEnds\(/, "", line)
            code = line; sub(/,.*/, "", code)
            reason = line; sub(/^[0-9]+, /, "", reason); sub(/, [0-9]+\)$/, "", reason)
            result = code == 26 ? "1-0" : code == 27 ? "0-1" : code == 28 ? "1/2-1/2" : "*"
            if (colour == "(w)") print round "\t" fl "\t" sl "\t" result "\t" reason
            else print round "\t" sl "\t" fl "\t" result "\t" reason
            open = 0
        }' "$out/xboard-debug.txt" 2>/dev/null
}

{
    pgn_games
    transcript_games | awk -F '\t' 'NR == FNR { seen[$1] = 1; next } !($1 in seen)' \
        <(pgn_games) - 
} | sort -n -k1,1 >"$out/results.txt"

# Counts from the first engine's side, and the opponent's faults beside them. A crash or hang
# noted during the match ends it: it turns a time loss of the last game into a crash, or adds the
# game the engine could not play. A crash after the last game (at quit) counts without a game.
read -r played wins losses draws unfinished illegal claim timeloss crash \
    their_illegal their_claim their_timeloss their_crash < <(
    awk -F '\t' -v fl="$first_label" -v slot="$problem_slot" -v late="$late" '
        function fault_kind(reason) {
            if (reason ~ /False illegal-move claim|False win claim|False draw claim/) return "claim"
            if (reason ~ /[Ff]orfeit|[Ii]llegal move|invalid move/) return "illegal"
            if (reason ~ /wins on time|on time/) return "time"
            if (reason ~ /exited unexpectedly|disconnect|Error (writing to|reading from)/) return "crash"
            return ""
        }
        {
            n++; res = $4; mine = ($2 == fl) ? "1-0" : "0-1"; theirs = ($2 == fl) ? "0-1" : "1-0"
            loser = ""; kind = ""
            if ($4 == mine) { w++; loser = "second" }
            else if ($4 == "1/2-1/2") d++
            else if ($4 == theirs) { l++; loser = "first" }
            else u++
            if (loser != "") {
                kind = fault_kind($5)
                if (kind != "") c[loser, kind]++
            }
        }
        END {
            if (slot != "" && late) c[slot, "crash"]++
            else if (slot != "") {
                if (loser == slot && kind == "time") { c[slot, "time"]--; c[slot, "crash"]++ }
                else if (res == "*") { u--; if (slot == "first") l++; else w++; c[slot, "crash"]++ }
                else if (!(loser == slot && kind == "crash")) {
                    n++; if (slot == "first") l++; else w++; c[slot, "crash"]++
                }
            }
            printf "%d %d %d %d %d", n, w, l, d, u
            for (i = 1; i <= 2; i++) {
                side = i == 1 ? "first" : "second"
                printf " %d %d %d %d", c[side, "illegal"], c[side, "claim"], c[side, "time"], c[side, "crash"]
            }
            print ""
        }' "$out/results.txt")

status=0
[ -n "$problem" ] && echo "match.sh: $problem" >&2
if [ -s "$out/first.stderr" ]; then
    echo "match.sh: $first_label wrote to stderr (see $out/first.stderr):" >&2
    head -n 5 "$out/first.stderr" >&2
fi
if [ "$played" -lt "$games" ] || [ "$unfinished" -gt 0 ]; then
    echo "match.sh: match incomplete: $((played - unfinished)) of $games games finished" >&2
    # A match the opponent broke off says nothing against the first engine.
    [ "$problem_slot" = second ] || status=1
fi
[ $((illegal + claim + timeloss + crash)) -gt 0 ] && status=1
echo "$first_label vs $second_label: games $played  W $wins L $losses D $draws  illegal $illegal claim $claim time $timeloss crash $crash  opponent illegal $their_illegal claim $their_claim time $their_timeloss crash $their_crash"
exit $status
