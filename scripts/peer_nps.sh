#!/usr/bin/env bash
# Nodes per second of Tavik and of the peer engines fairymax, phalanx and hoichess (Debian's
# packages, single thread), each searching the positions of scripts/peers/positions.tsv for
# about the same time; prints a table. Installs the peers when missing.
# Usage: scripts/peer_nps.sh [--tavik PATH] [--seconds N] [--engines tavik,fairymax,...]
#                            [--positions FILE] [--log TRANSCRIPT] [--rounds N]
#                            [--simultaneous [--cores C1,C2,...]]
set -euo pipefail
cd "$(dirname "$0")/.."
need=()
[ -x /usr/games/fairymax ] || need+=(fairymax)
[ -x /usr/games/phalanx ] || need+=(phalanx)
[ -x /usr/games/hoichess ] || need+=(hoichess)
if [ ${#need[@]} -gt 0 ]; then
  apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${need[@]}"
fi
# Each search is bounded inside the helper; this bounds the whole run.
exec timeout 3600 python3 scripts/peers/peer_nps.py "$@"
