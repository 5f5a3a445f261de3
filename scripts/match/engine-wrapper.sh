#!/usr/bin/env bash
# Runs one engine for xboard and notes in a status file how it ended, so that a match can tell a
# crash (a signal, a non-zero status, an exit nobody asked for) from a loss on time.
# Usage: engine-wrapper.sh STATUS_FILE STDERR_FILE COMMAND [ARGUMENT...]
status_file=$1
stderr_file=$2
shift 2
# Messages of this script itself (such as a crash report) stay out of the protocol stream.
exec 2>>"$stderr_file"

# A background command would read /dev/null unless its input is given explicitly.
"$@" <&0 &
child=$!
echo "start $child $(date +%s)" >>"$status_file"

# xboard signals the process it started, which is this script: pass the signal on and note it, so
# that an engine ended by the front end's own SIGTERM is not taken for a crash.
noted=""
pass_on() {
    if [[ $noted != *"$1"* ]]; then
        echo "signal $child $1" >>"$status_file"
        noted+=" $1"
    fi
    kill -"$1" "$child" 2>/dev/null
}
trap 'pass_on INT' INT
trap 'pass_on TERM' TERM

# wait returns early when a trapped signal arrives; bash keeps the child's status for the last wait.
while wait "$child"; kill -0 "$child" 2>/dev/null; do :; done
wait "$child"
rc=$?
echo "end $child $rc $(date +%s)" >>"$status_file"
exit "$rc"
