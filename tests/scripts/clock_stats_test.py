#!/usr/bin/env python3
"""Clock statistics of a match folder: the parsing of xboard's extended PGN info and transcript."""
import io
import os
import subprocess
import sys
import tempfile
import unittest
from contextlib import redirect_stdout

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(SOURCE, "scripts", "match"))
import clock_stats  # noqa: E402

SCRIPT = os.path.join(SOURCE, "scripts", "match", "clock_stats.py")
SAMPLE = os.path.join(SOURCE, "tests", "data", "match-sample")


class CommentTime(unittest.TestCase):
    def test_comment_forms(self):
        rows = [
            ("+0.25/12 1.3", 1.3),
            ("-1000.04/9 0.1", 0.1),
            ("+99.91/51", 0.0),  # xboard drops a time that rounds to zero
            ("+0.10/20 1:05", 65.0),
            ("+0.10/20 12.5s", 12.5),
            ("Xboard adjudication: Checkmate", None),
            ("White wins on time", None),
            ("book", None),
        ]
        for comment, seconds in rows:
            with self.subTest(comment=comment):
                self.assertEqual(clock_stats.comment_seconds(comment), seconds)


class MoveOwners(unittest.TestCase):
    def test_moves_go_to_the_side_that_made_them(self):
        rows = [
            ("white starts, book moves without info",
             {"White": "a", "Black": "b"},
             "1. e4 e5 {+0.10/5 0.4} 2. Nf3 {+0.20/6 0.5} Nc6 {-0.1/6 0.6} 1-0",
             [("b", 0.4), ("a", 0.5), ("b", 0.6)]),
            ("black to move from a FEN",
             {"White": "a", "Black": "b", "FEN": "8/8/8/8/8/8/8/K6k b - - 0 1"},
             "1... Kg2 {+0.00/3 0.2} 2. Kb1 {+0.00/4 0.3} 1/2-1/2",
             [("b", 0.2), ("a", 0.3)]),
            ("a result comment after the last move belongs to nobody",
             {"White": "a", "Black": "b"},
             "1. e4 {+0.1/2 0.1} {Black resigns} 1-0",
             [("a", 0.1)]),
            ("a NAG between move and comment",
             {"White": "a", "Black": "b"},
             "1. e4 $1 {+0.1/2 0.7} e5 {+0.0/2 0.2} *",
             [("a", 0.7), ("b", 0.2)]),
        ]
        for label, tags, movetext, expected in rows:
            with self.subTest(label):
                self.assertEqual(list(clock_stats.move_times(tags, movetext)), expected)


class MatchFolder(unittest.TestCase):
    def run_script(self, folder):
        return subprocess.run([SCRIPT, folder], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              text=True)

    def test_sample_folder_gives_its_recorded_table(self):
        run = self.run_script(SAMPLE)
        self.assertEqual(run.returncode, 0, run.stderr)
        with open(os.path.join(SAMPLE, "clock_stats.txt")) as handle:
            self.assertEqual(run.stdout, handle.read())

    def test_clock_left_is_the_smallest_time_sent_to_each_slot(self):
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "engines.txt"), "w") as handle:
                handle.write("first\ttavik\nsecond\tsjeng\n")
            with open(os.path.join(folder, "games.pgn"), "w") as handle:
                handle.write('[White "tavik"]\n[Black "sjeng"]\n\n1. e4 {+0.1/2 0.4} e5 {+0.0/3 2.0} 1-0\n')
            with open(os.path.join(folder, "xboard-debug.txt"), "w") as handle:
                handle.write("10 >first : time 1000\n11 >first : otim 1000\n12 >second: time 950\n"
                             "13 >first : time 35\n14 >second: otim 35\n15 <first : move e2e4\n")
            buffer = io.StringIO()
            sys.argv = ["clock_stats.py", folder]
            with redirect_stdout(buffer):
                self.assertEqual(clock_stats.main(), 0)
            lines = buffer.getvalue().splitlines()
            self.assertEqual(lines[1].split(), ["tavik", "1", "0.40", "0.40", "0.40", "0.35"])
            self.assertEqual(lines[2].split(), ["sjeng", "1", "2.00", "2.00", "2.00", "9.50"])

    def test_missing_folder_is_an_error(self):
        run = self.run_script(os.path.join(SAMPLE, "no-such-folder"))
        self.assertEqual(run.returncode, 1)
        self.assertIn("cannot read", run.stderr)


if __name__ == "__main__":
    unittest.main()
