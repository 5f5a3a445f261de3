#!/usr/bin/env python3
"""How often each strength level plays a given move from a given position.

Each level gets its own engine over UCI (book off) and searches the position afresh COUNT
times: a new game and an empty table before each search, so every search draws its blind spots
anew. The search has a move time of its own, well beyond what a level's node limit needs, so it
ends at the level's limit and takes no time from a clock.

Usage: scripts/level_probe.py [--binary build/tavik] [--count 100] [--levels 1000,1400,...]
                              MOVES BAD_MOVE
       scripts/level_probe.py [--binary ...] [--count RUNS] [--levels ...] --suite EPD_FILE
MOVES are the coordinate moves from the start position, BAD_MOVE the move counted, e.g.
  scripts/level_probe.py "d2d4 d7d5 c2c4 e7e6 b1c3 g8f6 c1g5 f8e7 g5f6 e7f6" c3d5
Prints one line per level: "level 1400: c3d5 3 of 100" and the most played moves. With --suite,
each level searches every position of the EPD file RUNS times and the line gives the positions
solved in each run; level 2000 is full strength. The bm moves in SAN are matched to coordinate
moves once, with stockfish's list of legal moves (scripts/eco_openings.py).
"""
import argparse
import collections
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MOVE_TIME_MS = 20000  # never reached: the level's node limit ends its search first
FULL_STRENGTH = 2000
FULL_STRENGTH_MOVE_MS = 500


def start(binary, level):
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
    return send, until, engine


def best_move(send, until, position, move_time_ms):
    send("ucinewgame")
    send("position " + position)
    send("go movetime %d" % move_time_ms)
    return until("bestmove")[1]


def probe(binary, level, moves, count):
    send, until, engine = start(binary, level)
    played = collections.Counter()
    for _ in range(count):
        played[best_move(send, until, "startpos moves " + moves, MOVE_TIME_MS)] += 1
    send("quit")
    engine.wait()
    return played


def suite_positions(path):
    """(position command, solving moves in coordinates) for each position of the EPD file."""
    from eco_openings import Referee, uci_of_san
    referee = Referee()
    for line in open(path):
        if line.startswith("#") or " bm " not in line:
            continue
        fen = " ".join(line.split()[:4]) + " 0 1"
        referee.send("position fen " + fen)
        referee.send("go perft 1")
        legal = [l.split(":")[0] for l in referee.until("Nodes searched") if ": " in l]
        sans = line.split(" bm ")[1].split(";")[0].split()
        yield "fen " + fen, [uci_of_san(san, fen, legal) for san in sans]
    referee.send("quit")


def solve_suite(binary, level, path, runs):
    send, until, engine = start(binary, level)
    # Full strength has no node limit: it gets the suite's usual time a position.
    move_time = FULL_STRENGTH_MOVE_MS if level >= FULL_STRENGTH else MOVE_TIME_MS
    positions = list(suite_positions(path))
    solved = []
    for _ in range(runs):
        solved.append(sum(best_move(send, until, fen, move_time) in bm for fen, bm in positions))
    send("quit")
    engine.wait()
    return solved


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "tavik"))
    ap.add_argument("--count", type=int, default=100)
    ap.add_argument("--levels", default="1000,1400,1550,1700,1850")
    ap.add_argument("--suite")
    ap.add_argument("moves", nargs="?")
    ap.add_argument("bad_move", nargs="?")
    a = ap.parse_args()
    if a.suite:
        for level in (int(x) for x in a.levels.split(",")):
            solved = solve_suite(os.path.abspath(a.binary), level, a.suite, a.count)
            total = sum(1 for l in open(a.suite) if " bm " in l and not l.startswith("#"))
            print("level %d: solved %s of %d" % (level, " ".join(map(str, solved)), total))
            sys.stdout.flush()
        return
    if not a.moves or not a.bad_move:
        ap.error("MOVES and BAD_MOVE, or --suite")
    for level in (int(x) for x in a.levels.split(",")):
        played = probe(os.path.abspath(a.binary), level, a.moves, a.count)
        common = ", ".join("%s %d" % kv for kv in played.most_common(4))
        print("level %d: %s %d of %d (%s)" % (level, a.bad_move, played[a.bad_move], a.count,
                                              common))
        sys.stdout.flush()


if __name__ == "__main__":
    main()
