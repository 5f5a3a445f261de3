#!/usr/bin/env python3
"""The README check: which lines count as commands, what resolves, and what a run reports."""
import io
import os
import shutil
import sys
import tempfile
import unittest
from contextlib import redirect_stdout

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(SOURCE, "scripts"))
import check_readme  # noqa: E402


class CommandLines(unittest.TestCase):
    def test_code_blocks_give_their_command_lines(self):
        rows = [
            ("indented block", "text\n\n    scripts/a.sh -x\n    build/b 5\n\nmore\n",
             ["scripts/a.sh -x", "build/b 5"]),
            ("bare and sh fences", "```\nls\n```\n\n```sh\necho 1 && echo 2\n```\n",
             ["ls", "echo 1 && echo 2"]),
            ("text fence is output", "```text\ntavik vs fairymax: games 4\n```\n", []),
            ("indented text inside a text fence", "```text\n    not a command\n```\n", []),
            ("comment lines and blank lines", "    # a note\n\n    cmd one   # why\n", ["cmd one   # why"]),
            ("backslash continuation", "    scripts/a.sh \\\n        --two\n", ["scripts/a.sh --two"]),
            ("indented line glued to a paragraph", "para\n    still para\n", []),
        ]
        for label, text, expected in rows:
            with self.subTest(label):
                self.assertEqual([c for _, c in check_readme.readme_commands(text)], expected)

    def test_line_numbers_point_at_the_command(self):
        found = list(check_readme.readme_commands("# t\n\n    one\n\n```sh\ntwo\n```\n"))
        self.assertEqual(found, [(3, "one"), (6, "two")])


class Sandbox(unittest.TestCase):
    """A made-up checkout with scripts of each kind."""

    def setUp(self):
        self.source = tempfile.mkdtemp(prefix="tavik-readme-test.")
        os.makedirs(os.path.join(self.source, "scripts"))
        os.makedirs(os.path.join(self.source, "run"))
        scripts = {"good.sh": ("exit 0", 0o755), "no_bit.sh": ("exit 0", 0o644),
                   "test.sh": ("exit 3", 0o755), "writes.sh": ("echo x > written.txt", 0o755)}
        for name, (body, mode) in scripts.items():
            path = os.path.join(self.source, "scripts", name)
            with open(path, "w") as handle:
                handle.write(f"#!/bin/sh\n{body}\n")
            os.chmod(path, mode)
        self.root = check_readme.make_sandbox(self.source, None)

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)
        shutil.rmtree(self.source, ignore_errors=True)

    def run_check(self, readme_text):
        readme = os.path.join(self.source, "README.md")
        with open(readme, "w") as handle:
            handle.write(readme_text)
        output = io.StringIO()
        with redirect_stdout(output):
            status = check_readme.check(readme, self.source, None, False)
        return status, output.getvalue()

    def test_each_program_must_resolve(self):
        path = os.environ.get("PATH", "")
        rows = [
            ("script with its run bit", "scripts/good.sh -x", [], []),
            ("script without its run bit", "scripts/no_bit.sh",
             ["scripts/no_bit.sh: not executable (Permission denied)"], []),
            ("missing script", "scripts/gone.sh", ["scripts/gone.sh: no such file"], []),
            ("program not on PATH", "nosuch-program-xyz --help", ["nosuch-program-xyz: command not found"], []),
            ("program after &&", "true && scripts/no_bit.sh",
             ["scripts/no_bit.sh: not executable (Permission denied)"], []),
            ("path after cd", "cd run && ../scripts/good.sh", [], []),
            ("cd into a missing folder", "cd nowhere", ["cd nowhere: no such folder"], []),
            ("assignment before the program", "X=1 scripts/good.sh", [], []),
            ("held program, by path after cd", "cd run && ../scripts/test.sh", [],
             [("../scripts/test.sh", check_readme.HELD["scripts/test.sh"])]),
            ("held program twice, named once", "cmake -S . && cmake --build b", [],
             [("cmake", check_readme.HELD["cmake"])]),
        ]
        for label, command, problems, held in rows:
            with self.subTest(label):
                self.assertEqual(check_readme.resolve(command, self.root, path), (problems, held))

    def test_run_fails_on_an_unrunnable_or_failing_command(self):
        rows = [
            ("lost run bit", "    scripts/no_bit.sh\n", 1, "Permission denied"),
            ("failing command", "    false\n", 1, "exit status 1"),
            ("held test suite stands in as a no-op", "    scripts/test.sh && scripts/good.sh\n", 0, "not run"),
            ("output in a text fence is left alone", "    scripts/good.sh\n\n```text\nfalse\n```\n", 0, "1 passed, 0 failed"),
            ("no commands at all", "just words\n", 1, "no commands found"),
        ]
        for label, text, status, seen in rows:
            with self.subTest(label):
                got_status, output = self.run_check(text)
                self.assertEqual(got_status, status, output)
                self.assertIn(seen, output)

    def test_commands_run_in_a_scratch_copy(self):
        status, output = self.run_check("    scripts/writes.sh\n\n    cd run && touch made.txt\n")
        self.assertEqual(status, 0, output)
        self.assertFalse(os.path.exists(os.path.join(self.source, "written.txt")))
        self.assertFalse(os.path.exists(os.path.join(self.source, "run", "made.txt")))


if __name__ == "__main__":
    unittest.main()
