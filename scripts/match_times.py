#!/usr/bin/env python3
"""Time use of both engines in matches of scripts/match.sh, read from xboard-debug.txt.

usage: scripts/match_times.py DIR [DIR ...]   (the -o folders of match.sh)

For each engine: the number of moves it was asked for, the time from the moment xboard handed
it the turn (the opponent's move or "go") to its move (median, smallest, largest), and the
smallest clock xboard reported to it ("time") before one of its moves. Book moves are among the
moves, so the count of answers within 0.1 s is shown beside them.
"""
import re
import statistics
import sys

# xboard writes "<ms> >first : text" and "<ms> <second: text"; lines can run together.
RECORD = re.compile(r"(\d+) ([<>])(first |second): ")
COORDINATE = re.compile(r"^(usermove )?[a-h][1-8][a-h][1-8][qrbnk]?$")


def records(path):
    with open(path, errors="replace") as f:
        for line in f:
            found = list(RECORD.finditer(line))
            for i, m in enumerate(found):
                end = found[i + 1].start() if i + 1 < len(found) else len(line)
                yield int(m.group(1)), m.group(2), m.group(3).strip(), line[m.end():end].strip()


def scan(path, used, clocks):
    turn_since = {}
    for ms, way, who, text in records(path):
        if way == ">":
            if text == "go" or COORDINATE.match(text):
                turn_since[who] = ms
            elif text.startswith("time "):
                clocks[who].append(int(text.split()[1]) * 10)
            elif text in ("new", "force") or text.startswith("result"):
                turn_since.pop(who, None)
        elif text.startswith("move ") and who in turn_since:
            used[who].append(ms - turn_since.pop(who))


def main(dirs):
    used = {"first": [], "second": []}
    clocks = {"first": [], "second": []}
    for d in dirs:
        scan(d.rstrip("/") + "/xboard-debug.txt", used, clocks)
    print("| engine | moves | within 0.1 s | median s | smallest s | largest s "
          "| smallest clock before a move s |")
    print("|---|---|---|---|---|---|---|")
    for who in ("first", "second"):
        t = used[who]
        if not t:
            continue
        print("| %s | %d | %d | %.2f | %.2f | %.2f | %.2f |" % (
            who, len(t), sum(1 for ms in t if ms <= 100), statistics.median(t) / 1000, min(t) / 1000, max(t) / 1000,
            min(clocks[who]) / 1000 if clocks[who] else float("nan")))


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    main(sys.argv[1:])
