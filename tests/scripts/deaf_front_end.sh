#!/bin/sh
# Stands in for xboard where it hangs on TERM: it ignores TERM, starts the first engine of its
# command line in xboard mode (where Tavik ignores TERM too) and a child that ignores it as well,
# writes its process group and the processes it started to $DEAF_FRONT_END_PIDS, and waits for
# ever.
trap '' TERM
while [ $# -gt 0 ]; do
    case $1 in
    -fcp) engine=$2 ;;
    -fd) dir=$2 ;;
    esac
    shift
done
{ echo xboard; echo "protover 2"; sleep 600; } | (cd "$dir" && exec "$engine") >/dev/null &
engine_pid=$!
sleep 600 &
echo "$(ps -o pgid= -p $$) $$ $engine_pid $!" >"${DEAF_FRONT_END_PIDS:?}"
wait
