#!/usr/bin/env python3
"""How often each strength level plays a given move from a given position.

Each level gets its own engine over UCI (book off) and searches the position afresh COUNT
times: a new game and an empty table before each search, so every search draws its blind spots
anew. The search has a move time of its own, well beyond what a level's node limit needs, so it
ends at the level's limit and takes no time from a clock.

Usage: scripts/level_probe.py [--binary build/tavik] [--count 100] [--levels 1000,1400,...]
                              MOVES BAD_MOVE
MOVES are the coordinate moves from the start position, BAD_MOVE the move counted, e.g.
  scripts/level_probe.py "d2d4 d7d5 c2c4 e7e6 b1c3 g8f6 c1g5 f8e7 g5f6 e7f6" c3d5
Prints one line per level: "level 1400: 3 of 100" and the most played moves.
"""
import argparse
import collections
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MOVE_TIME_MS = 20000  # never reached: the level's node limit ends its search first


def probe(binary, level, moves, count):
    engine = subprocess.Popen([binary], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True, bufsize=1,
                              cwd=os.path.join(ROOT, "run"))

    def send(line):
        engine.stdin.write(line + "\n")

    def until(word):
        while True:
            line = engine.stdout.readline()
            if not line:
                sys.exit("level_probe.py: the engine closed its output")
            if line.startswith(word):
                return line.split()

    send("uci")
    until("uciok")
    send("setoption name OwnBook value false")
    send("setoption name UCI_LimitStrength value true")
    send("setoption name UCI_Elo value %d" % level)
    played = collections.Counter()
    for _ in range(count):
        send("ucinewgame")
        send("position startpos moves " + moves)
        send("go movetime %d" % MOVE_TIME_MS)
        played[until("bestmove")[1]] += 1
    send("quit")
    engine.wait()
    return played


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "tavik"))
    ap.add_argument("--count", type=int, default=100)
    ap.add_argument("--levels", default="1000,1400,1550,1700,1850")
    ap.add_argument("moves")
    ap.add_argument("bad_move")
    a = ap.parse_args()
    for level in (int(x) for x in a.levels.split(",")):
        played = probe(os.path.abspath(a.binary), level, a.moves, a.count)
        common = ", ".join("%s %d" % kv for kv in played.most_common(4))
        print("level %d: %s %d of %d (%s)" % (level, a.bad_move, played[a.bad_move], a.count,
                                              common))
        sys.stdout.flush()


if __name__ == "__main__":
    main()
