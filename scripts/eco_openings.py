#!/usr/bin/env python3
"""Balanced opening positions from a public ECO list, kept apart from a set already in use.

Reads Scid's ECO file (Debian's scid-data: /usr/share/scid/data/scid.eco), takes each line of
MIN_PLIES to MAX_PLIES plies, drops positions that an excluded FEN file holds, has stockfish
score the rest at a fixed depth and keeps those within the margin, then takes an even spread of
them over the ECO order. Stockfish serves only as the referee here: its `d` gives the position,
`go perft 1` the legal moves that the SAN names are matched against, `go depth` the score.

Usage: scripts/eco_openings.py [--eco FILE] [--exclude FEN_FILE] [--count N] [--depth D]
                               [--margin CP] [--jobs J] > OUT.fen
Prints one FEN a line; the ECO code and line of each go to standard error.
"""
import argparse
import multiprocessing
import re
import subprocess
import sys

MIN_PLIES, MAX_PLIES = 6, 10
STOCKFISH = "/usr/games/stockfish"
PIECE_LETTERS = "NBRQK"


class Referee:
    def __init__(self):
        self.p = subprocess.Popen([STOCKFISH], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  text=True, bufsize=1)
        self.send("uci")
        self.until("uciok")
        self.send("setoption name Hash value 16")
        self.send("setoption name Threads value 1")

    def send(self, line):
        self.p.stdin.write(line + "\n")

    def until(self, start):
        lines = []
        while True:
            line = self.p.stdout.readline()
            if not line:
                raise RuntimeError("stockfish closed its output")
            lines.append(line.rstrip("\n"))
            if line.startswith(start):
                return lines

    def position(self, moves):
        self.send("position startpos moves " + " ".join(moves) if moves else "position startpos")

    def fen(self, moves):
        self.position(moves)
        self.send("d")
        for line in self.until("Checkers"):
            if line.startswith("Fen: "):
                return line[5:]
        raise RuntimeError("no Fen line")

    def legal_moves(self, moves):
        self.position(moves)
        self.send("go perft 1")
        out = self.until("Nodes searched")
        return [l.split(":")[0] for l in out if re.match(r"^[a-h][1-8][a-h][1-8][qrbn]?:", l)]

    def score(self, moves, depth):
        self.send("ucinewgame")
        self.position(moves)
        self.send("go depth %d" % depth)
        cp = None
        for line in self.until("bestmove"):
            m = re.search(r" score (cp|mate) (-?\d+)", line)
            if m:
                cp = int(m.group(2)) if m.group(1) == "cp" else 100000
        return cp


def board_of(fen):
    """Square name -> piece letter (upper case white)."""
    squares = {}
    for r, row in enumerate(fen.split()[0].split("/")):
        f = 0
        for ch in row:
            if ch.isdigit():
                f += int(ch)
            else:
                squares["abcdefgh"[f] + str(8 - r)] = ch
                f += 1
    return squares


def uci_of_san(san, fen, legal):
    san = san.rstrip("+#!?")
    white = fen.split()[1] == "w"
    if san in ("O-O", "O-O-O"):
        rank = "1" if white else "8"
        want = "e" + rank + ("g" if san == "O-O" else "c") + rank
        return want if want in legal else None
    board = board_of(fen)
    m = re.match(r"^([NBRQK]?)([a-h]?)([1-8]?)x?([a-h][1-8])(=?[NBRQ])?$", san)
    if not m:
        return None
    piece, from_file, from_rank, to, promo = m.groups()
    piece = piece or "P"
    letter = piece if white else piece.lower()
    found = []
    for u in legal:
        if u[2:4] != to or board.get(u[:2]) != letter:
            continue
        if from_file and u[0] != from_file or from_rank and u[1] != from_rank:
            continue
        if (u[4:] or None) != (promo[-1].lower() if promo else None):
            continue
        found.append(u)
    return found[0] if len(found) == 1 else None


def eco_lines(path):
    text = "\n".join(l for l in open(path, encoding="latin-1") if not l.startswith("#"))
    for entry in text.split("*"):
        m = re.match(r'\s*(\S+)\s+"[^"]*"\s*(.*)', entry, re.S)
        if not m:
            continue
        sans = [re.sub(r"^\d+\.+", "", w) for w in m.group(2).split()]
        sans = [w for w in sans if w]
        if MIN_PLIES <= len(sans) <= MAX_PLIES:
            yield m.group(1), sans


def key_of(fen):
    return " ".join(fen.split()[:4])


referee = None


def start_worker():
    global referee
    referee = Referee()


def resolve(item):
    code, sans = item
    moves = []
    for san in sans:
        fen = referee.fen(moves)
        u = uci_of_san(san, fen, referee.legal_moves(moves))
        if u is None:
            return None
        moves.append(u)
    return code, sans, moves, referee.fen(moves)


def judge(item):
    code, sans, moves, fen = item
    return code, sans, fen, referee.score(moves, judge.depth)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--eco", default="/usr/share/scid/data/scid.eco")
    ap.add_argument("--exclude", default="tests/data/balanced_openings.fen")
    ap.add_argument("--count", type=int, default=120)
    ap.add_argument("--depth", type=int, default=15)
    ap.add_argument("--margin", type=int, default=40)
    ap.add_argument("--jobs", type=int, default=8)
    a = ap.parse_args()
    excluded = {key_of(l) for l in open(a.exclude) if l.strip()}
    judge.depth = a.depth
    with multiprocessing.Pool(a.jobs, initializer=start_worker) as pool:
        resolved = [r for r in pool.map(resolve, list(eco_lines(a.eco)), chunksize=16) if r]
        seen, fresh = set(), []
        for r in resolved:
            k = key_of(r[3])
            if k not in excluded and k not in seen:
                seen.add(k)
                fresh.append(r)
        scored = pool.map(judge, fresh, chunksize=4)
    balanced = [s for s in scored if s[3] is not None and abs(s[3]) <= a.margin]
    print("%d lines, %d fresh positions, %d balanced" % (len(resolved), len(fresh), len(balanced)),
          file=sys.stderr)
    step = max(len(balanced) / a.count, 1.0)
    chosen = [balanced[int(i * step)] for i in range(min(a.count, len(balanced)))]
    for code, sans, fen, cp in chosen:
        print(fen)
        print("%s %+d %s" % (code, cp, " ".join(sans)), file=sys.stderr)


if __name__ == "__main__":
    main()
