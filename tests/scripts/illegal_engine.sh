#!/bin/sh
# An xboard engine that answers every turn with an illegal move, for the match script's counts.
while read -r line; do
    case $line in
    protover*) echo "feature ping=1 setboard=1 usermove=1 sigint=0 sigterm=0 done=1" ;;
    ping*) echo "pong ${line#ping }" ;;
    go | usermove*) echo "move a1a8" ;;
    quit) exit 0 ;;
    esac
done
