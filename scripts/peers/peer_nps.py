#!/usr/bin/env python3
"""Search speed of Tavik against peer engines: each searches the same positions for about the same
time, one fresh engine process per search, one search at a time (or, with --simultaneous, all
engines on the same position at the same moment, each on a core of its own). Nodes and
centiseconds are read from each engine's own last thinking line before its move ("depth score
time nodes pv")."""

import argparse
import io
import os
import queue
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

# Depth may carry a trailing '.' or '&' in the protocol; hoichess writes a bare number too.
THINKING = re.compile(r"^\s*(\d+)[.&]?\s+(-?\d+)\s+(\d+)\s+(\d+)(?:\s|$)")
MOVE = re.compile(r"^move\s+(\S+)")
TICKS = os.sysconf("SC_CLK_TCK")


def engine_table(tavik, run_dir):
    """How each engine is started and fed. 'clock' gives the commands for one move that should
    take about s seconds; each engine reads the protocol's clocks its own way (see README)."""
    return {
        # One move per session: Tavik spends its whole clock less its 200 ms margin.
        "tavik": dict(cmd=[tavik], setup="setboard", init=[],
                      files=[os.path.join(run_dir, "settings.ini")],
                      clock=lambda s: [f"level 1 {s // 60}:{s % 60:02d} 0", f"time {s * 100 + 20}",
                                       f"otim {s * 100 + 20}"]),
        # Its st is a loose ceiling: it moves after a fifth to a whole of st/6.
        "fairymax": dict(cmd=["/usr/games/fairymax"], setup="edit", init=[], files=[],
                         clock=lambda s: [f"st {6 * s}"]),
        # Its st is an average: it stops early when an iteration would not finish. In the drawn
        # pawn ending it searches on to depth 35 past st and sd alike, so it sits that one out.
        "phalanx": dict(cmd=["/usr/games/phalanx", "-l-", "-b-"], setup="setboard", init=[],
                        files=[], clock=lambda s: [f"st {2 * s}"], left_out={"end-pawn"}),
        # Its book would answer the start position without a search; st is exact.
        "hoichess": dict(cmd=["/usr/games/hoichess", "-x"], setup="setboard",
                         init=["book close", "cores 1"], files=[],
                         clock=lambda s: [f"st {s}"]),
    }


def read_positions(path):
    positions = []
    with open(path) as f:
        for line in f:
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            name, fen = line.split("\t", 1)
            positions.append((name, fen.strip()))
    return positions


def edit_commands(fen):
    """The old 'edit' way of setting up a position, for engines without setboard. Edit mode
    keeps the side to move, so a black-to-move position first plays a2a3 from the start."""
    placement, side = fen.split()[:2]
    white, black = [], []
    for rank_index, row in enumerate(placement.split("/")):
        file_index = 0
        for c in row:
            if c.isdigit():
                file_index += int(c)
                continue
            square = "abcdefgh"[file_index] + str(8 - rank_index)
            (white if c.isupper() else black).append(c.upper() + square)
            file_index += 1
    cmds = ["a2a3"] if side == "b" else []
    return cmds + ["edit", "#"] + white + ["c"] + black + ["."]


def cpu_ticks(pid):
    """User plus system time of a process and all its threads, in clock ticks."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])
    except OSError:
        return None


def thread_count(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("Threads:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


class Engine:
    """One engine process over pipes; a reader thread stamps every line on arrival."""

    def __init__(self, cmd, cwd, log):
        env = dict(os.environ, OMP_NUM_THREADS="1", OMP_WAIT_POLICY="passive")
        self.proc = subprocess.Popen(cmd, cwd=cwd, env=env, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                     text=True, bufsize=1, errors="replace")
        self.lines = queue.Queue()
        self.log = log
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put((time.monotonic(), line.rstrip("\n")))
        self.lines.put((time.monotonic(), None))

    def send(self, *cmds):
        for c in cmds:
            self.log.write("> " + c + "\n")
            try:
                self.proc.stdin.write(c + "\n")
                self.proc.stdin.flush()
            except (BrokenPipeError, OSError):
                return

    def next_line(self, deadline):
        """The next (arrival time, line); None at the deadline; line None when the pipe closed."""
        wait = deadline - time.monotonic()
        if wait <= 0:
            return None
        try:
            stamp, line = self.lines.get(timeout=wait)
        except queue.Empty:
            return None
        if line is not None:
            self.log.write(f"< {line}\n")
        return stamp, line

    def close(self):
        self.send("quit")
        try:
            self.proc.stdin.close()
        except OSError:
            pass
        try:
            self.proc.wait(timeout=3)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


def search_once(peer, fen, seconds, work, log, start_together=None):
    """Start the engine, set up FEN, let it search one move of `seconds`; returns a result dict
    (or one with 'error'). With start_together (a barrier), the search starts when every engine
    of the barrier is set up."""
    e = Engine(peer["cmd"], work, log)
    result = {}
    try:
        e.send("xboard", "protover 2")
        # Wait for the end of the feature list; engines that never send done=1 get 2 s.
        deadline = time.monotonic() + 2.0
        while True:
            got = e.next_line(deadline)
            if got is None or got[1] is None or "done=1" in got[1]:
                break
        if got is not None and got[1] is None:
            return dict(error="exited at start")
        e.send("new", "force", *peer["init"])
        if peer["setup"] == "edit":
            e.send(*edit_commands(fen))
        else:
            e.send("setboard " + fen)
        clock = peer["clock"](seconds)
        e.send("post", *clock)
        if start_together is not None:
            start_together.wait()
        ticks0 = cpu_ticks(e.proc.pid)
        t0 = time.monotonic()
        e.send("go")
        # No engine is given more than 6 s per second asked for; a hung one is cut off.
        deadline = t0 + 6 * seconds + 10
        last = None
        threads = thread_count(e.proc.pid)
        while True:
            got = e.next_line(min(deadline, time.monotonic() + 0.5))
            threads = max(threads, thread_count(e.proc.pid))
            if got is None:
                if time.monotonic() >= deadline:
                    return dict(error="no move in time")
                continue
            stamp, line = got
            if line is None:
                return dict(error="exited while searching")
            m = THINKING.match(line)
            if m:
                last = dict(depth=int(m[1]), score=int(m[2]), cs=int(m[3]), nodes=int(m[4]),
                            arrival_cs=round((stamp - t0) * 100))
                continue
            m = MOVE.match(line)
            if m:
                ticks1 = cpu_ticks(e.proc.pid)
                wall = stamp - t0
                result = dict(move=m[1], wall=wall, threads=threads)
                if ticks0 is not None and ticks1 is not None and wall > 0:
                    result["cpu"] = (ticks1 - ticks0) / TICKS / wall
                break
        if last is None:
            result["error"] = "no thinking line"
        else:
            result.update(last)
        return result
    finally:
        e.close()


def nps(r):
    return r["nodes"] * 100 / r["cs"] if "error" not in r and r["cs"] > 0 else None


def fmt_knps(v):
    return f"{v / 1000:8.0f}" if v is not None else "     n/a"


def fmt_cell(r):
    return "     out" if r.get("left_out") else fmt_knps(nps(r))


def summary(names, positions, results):
    """Median and total (all nodes over all centiseconds) of each engine's rates."""
    med, tot = {}, {}
    for n in names:
        ok = [results[(n, p)] for p, _ in positions if nps(results[(n, p)]) is not None]
        med[n] = statistics.median(nps(r) for r in ok) if ok else None
        cs = sum(r["cs"] for r in ok)
        tot[n] = sum(r["nodes"] for r in ok) * 100 / cs if cs else None
    return med, tot


def over_each(numerator, values, names):
    """numerator / each engine's value, as a row of the table."""
    return " ".join(f"{numerator / values[n]:9.2f}" if values[n] else "      n/a" for n in names)


def report(names, positions, results, out):
    w = max(len(p[0]) for p in positions + [("position",)])
    out.write("\nNodes per second, in thousands (last thinking line before the move):\n\n")
    out.write(f"{'position':<{w}} " + " ".join(f"{n:>9}" for n in names) + "\n")
    for pname, _ in positions:
        out.write(f"{pname:<{w}} " + " ".join(
            " " + fmt_cell(results[(n, pname)]) for n in names) + "\n")
    med, tot = summary(names, positions, results)
    out.write(f"{'median':<{w}} " + " ".join(" " + fmt_knps(med[n]) for n in names) + "\n")
    out.write(f"{'total':<{w}} " + " ".join(" " + fmt_knps(tot[n]) for n in names) + "\n")
    if "tavik" in names and med["tavik"]:
        out.write(f"{'median/tavik':<{w}} " + " ".join(
            f"{med[n] / med['tavik']:9.2f}" if med[n] else "      n/a" for n in names) + "\n")
        out.write(f"{'tavik/median':<{w}} {over_each(med['tavik'], med, names)}\n")
    if "tavik" in names and tot["tavik"]:
        out.write(f"{'tavik/total':<{w}} {over_each(tot['tavik'], tot, names)}\n")

    out.write("\nDetails: depth, nodes, reported cs, cs at arrival of that line, seconds to the"
              " move, CPU use, most threads seen:\n\n")
    for n in names:
        for pname, _ in positions:
            r = results[(n, pname)]
            if r.get("left_out"):
                out.write(f"{n:<9} {pname:<{w}} left out\n")
                continue
            if "error" in r:
                out.write(f"{n:<9} {pname:<{w}} ERROR {r['error']}\n")
                continue
            cpu = f"{r['cpu'] * 100:4.0f}%" if "cpu" in r else "  n/a"
            out.write(f"{n:<9} {pname:<{w}} d{r['depth']:<3} {r['nodes']:>10} "
                      f"{r['cs']:>5}cs {r['arrival_cs']:>5}cs {r['wall']:5.2f}s {cpu} "
                      f"{r['threads']}t {r['move']}" + (f" core {r['core']}" if "core" in r else "")
                      + "\n")


def scratch_folder(tmp, peer, name):
    """A scratch folder per engine: Tavik's logs and no book, the peers' own files."""
    work = os.path.join(tmp, name)
    os.makedirs(work, exist_ok=True)
    for f in peer["files"]:
        shutil.copy(f, work)
    return work


def progress(n, pname, r):
    v = nps(r)
    sys.stderr.write(f"{n:<9} {pname:<14} "
                     + ("left out" if r.get("left_out") else r.get("error") or f"{v / 1000:.0f} knps")
                     + "\n")


def run_in_turn(names, table, positions, seconds, tmp, log):
    results = {}
    for pname, fen in positions:
        for n in names:
            if pname in table[n].get("left_out", ()):
                results[(n, pname)] = dict(error="left out", left_out=True)
            else:
                work = scratch_folder(tmp, table[n], n)
                log.write(f"\n=== {n} {pname} {fen}\n")
                results[(n, pname)] = search_once(table[n], fen, seconds, work, log)
            progress(n, pname, results[(n, pname)])
    return results


def run_together(names, table, positions, seconds, tmp, log, cores):
    """Every engine on each position at the same moment, engine i on cores[i]."""
    results = {}
    for pname, fen in positions:
        taking_part = [n for n in names if pname not in table[n].get("left_out", ())]
        barrier = threading.Barrier(len(taking_part))
        logs = {}

        def search(n, core):
            peer = dict(table[n], cmd=["taskset", "-c", str(core)] + table[n]["cmd"])
            buf = io.StringIO()
            buf.write(f"\n=== {n} {pname} {fen} (core {core})\n")
            r = search_once(peer, fen, seconds, scratch_folder(tmp, peer, n), buf, barrier)
            r["core"] = core
            results[(n, pname)] = r
            logs[n] = buf.getvalue()

        threads = [threading.Thread(target=search, args=(n, cores[names.index(n)]))
                   for n in taking_part]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        for n in names:
            if n in taking_part:
                log.write(logs[n])
            else:
                results[(n, pname)] = dict(error="left out", left_out=True)
            progress(n, pname, results[(n, pname)])
    return results


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(os.path.dirname(here))
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--tavik", default=os.path.join(root, "build", "tavik"))
    ap.add_argument("--positions", default=os.path.join(here, "positions.tsv"))
    ap.add_argument("--seconds", type=int, default=5, help="search time aimed at (s)")
    ap.add_argument("--engines", default="tavik,fairymax,phalanx,hoichess")
    ap.add_argument("--log", help="file for the full protocol transcript")
    ap.add_argument("--rounds", type=int, default=1, help="runs of the whole table")
    ap.add_argument("--simultaneous", action="store_true",
                    help="all engines on a position at the same moment, one core each; the "
                         "cores pass on to the next engine each round")
    ap.add_argument("--cores", help="the cores for --simultaneous, one per engine (default: "
                                    "the last ones this process may use)")
    args = ap.parse_args()

    table = engine_table(os.path.abspath(args.tavik), os.path.join(root, "run"))
    names = args.engines.split(",")
    for n in names:
        if n not in table:
            sys.exit(f"peer_nps: unknown engine {n}")
        if not os.access(table[n]["cmd"][0], os.X_OK):
            sys.exit(f"peer_nps: {table[n]['cmd'][0]} is missing")
    cores = None
    if args.simultaneous:
        if not shutil.which("taskset"):
            sys.exit("peer_nps: --simultaneous needs taskset")
        cores = ([int(c) for c in args.cores.split(",")] if args.cores
                 else sorted(os.sched_getaffinity(0))[-len(names):])
        if len(cores) != len(names):
            sys.exit("peer_nps: --cores needs one core per engine")
    positions = read_positions(args.positions)
    log = open(args.log, "w") if args.log else open(os.devnull, "w")
    rounds = []
    with tempfile.TemporaryDirectory(prefix="tavik-peers.") as tmp:
        for k in range(args.rounds):
            log.write(f"\n##### round {k + 1}\n")
            if args.simultaneous:
                shifted = cores[k % len(cores):] + cores[:k % len(cores)]
                results = run_together(names, table, positions, args.seconds, tmp, log, shifted)
            else:
                results = run_in_turn(names, table, positions, args.seconds, tmp, log)
            if args.rounds > 1:
                sys.stdout.write(f"\nRound {k + 1} of {args.rounds}"
                                 + (f", cores {shifted}" if args.simultaneous else "") + ":\n")
            report(names, positions, results, sys.stdout)
            sys.stdout.flush()
            rounds.append(summary(names, positions, results))
    log.close()
    if args.rounds > 1 and "tavik" in names:
        sys.stdout.write("\nTavik's rate over each engine's, by round (median, then total):\n\n"
                         + " " * 9 + " ".join(f"{n:>9}" for n in names) + "\n")
        for k, (med, tot) in enumerate(rounds):
            if med["tavik"] and tot["tavik"]:
                sys.stdout.write(f"{k + 1:>2} median {over_each(med['tavik'], med, names)}\n"
                                 f"{k + 1:>2} total  {over_each(tot['tavik'], tot, names)}\n")


if __name__ == "__main__":
    main()
