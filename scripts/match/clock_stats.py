#!/usr/bin/env python3
"""Time use per engine in a match folder written by scripts/match.sh.

The time each move took comes from games.pgn's extended info (xboard writes "{score/depth time}"
after each move an engine searched, without the time when it rounds to zero; book moves have
none), the clock left before a move from
the "time" lines xboard sends each engine in xboard-debug.txt (centiseconds, sent before every
move the engine is to make). engines.txt names the engine of each transcript slot.

Usage: scripts/match/clock_stats.py MATCH_FOLDER
Prints per engine: moves with a time, median, smallest and largest time per move, and the
smallest clock left before a move, all in seconds.
"""
import os
import re
import statistics
import sys

# "{+0.25/12 1.3}"; xboard leaves the time out when it rounds to zero ("{+99.91/51}").
COMMENT_TIME = re.compile(r"^\s*[-+#M\d.]+/\d+(?:\s+(?:(\d+):)?(\d+(?:\.\d+)?)s?)?\s*$")
TOKEN = re.compile(r"\{[^}]*\}|\d+\.(?:\.\.)?|\$\d+|\S+")
RESULTS = {"1-0", "0-1", "1/2-1/2", "*"}
TIME_LINE = re.compile(r"^\d+ >(first|second)\s*: time (-?\d+)\s*$")


def comment_seconds(comment):
    """The time of an extended-info comment in seconds, or None for any other comment."""
    found = COMMENT_TIME.match(comment)
    if not found:
        return None
    return int(found.group(1) or 0) * 60 + float(found.group(2) or 0)


def pgn_games(text):
    """Yields (tags, movetext) for each game of a PGN file."""
    tags, moves, in_moves = {}, [], False
    for line in text.splitlines():
        tag = re.match(r'^\[(\w+)\s+"(.*)"\]\s*$', line)
        if tag:
            if in_moves:
                yield tags, " ".join(moves)
                tags, moves, in_moves = {}, [], False
            tags[tag.group(1)] = tag.group(2)
        elif line.strip():
            in_moves = True
            moves.append(line)
    if tags:
        yield tags, " ".join(moves)


def move_times(tags, movetext):
    """Yields (engine, seconds) for each move of a game that has extended info."""
    side = 1 if tags.get("FEN", "").split(" ")[1:2] == ["b"] else 0
    names = (tags.get("White", "?"), tags.get("Black", "?"))
    mover = None
    for token in TOKEN.findall(movetext):
        if token.startswith("{"):
            seconds = comment_seconds(token[1:-1])
            if mover is not None and seconds is not None:
                yield names[mover], seconds
            mover = None
        elif re.match(r"^\d+\.\.\.$", token):
            side = 1
        elif re.match(r"^\d+\.$", token):
            side = 0
        elif token in RESULTS or token.startswith("$"):
            continue
        else:
            mover, side = side, 1 - side


def slot_names(folder):
    names = {"first": "first", "second": "second"}
    try:
        with open(os.path.join(folder, "engines.txt")) as handle:
            for line in handle:
                slot, _, name = line.rstrip("\n").partition("\t")
                if slot in names and name:
                    names[slot] = name
    except OSError:
        pass
    return names


def clock_minimums(folder):
    """The smallest clock in seconds sent to each engine before a move, from the transcript."""
    names, smallest = slot_names(folder), {}
    try:
        with open(os.path.join(folder, "xboard-debug.txt"), errors="replace") as handle:
            for line in handle:
                found = TIME_LINE.match(line)
                if found:
                    name, seconds = names[found.group(1)], int(found.group(2)) / 100
                    smallest[name] = min(smallest.get(name, seconds), seconds)
    except OSError:
        pass
    return smallest


def main():
    if len(sys.argv) != 2 or sys.argv[1] in ("-h", "--help"):
        print(__doc__.strip())
        return 0 if len(sys.argv) == 2 else 2
    folder = sys.argv[1]
    try:
        with open(os.path.join(folder, "games.pgn"), errors="replace") as handle:
            pgn = handle.read()
    except OSError as error:
        print(f"clock_stats: cannot read the games: {error}", file=sys.stderr)
        return 1
    times = {}
    for tags, movetext in pgn_games(pgn):
        for name, seconds in move_times(tags, movetext):
            times.setdefault(name, []).append(seconds)
    clocks = clock_minimums(folder)
    engines = list(dict.fromkeys(list(slot_names(folder).values()) + list(times) + list(clocks)))
    engines = [e for e in engines if e in times or e in clocks]
    print(f"{'engine':<16} {'moves':>5} {'median_s':>9} {'min_s':>7} {'max_s':>7} {'min_clock_s':>11}")
    for name in engines:
        used = times.get(name, [])
        stats = (f"{statistics.median(used):9.2f} {min(used):7.2f} {max(used):7.2f}" if used
                 else f"{'-':>9} {'-':>7} {'-':>7}")
        clock = f"{clocks[name]:11.2f}" if name in clocks else f"{'-':>11}"
        print(f"{name:<16} {len(used):5d} {stats} {clock}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
