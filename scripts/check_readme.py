#!/usr/bin/env python3
"""Runs the commands shown in README.md as a reader would type them.

Every command line of an indented code block or of a ``` / ```sh / ```bash fence is taken; a
```text fence shows output and is left alone. Each program a line starts (after &&, ||, ;, |)
must resolve: a builtin, a program on PATH (with /usr/games), or a file that exists and has its
run bit. Then the line itself runs, word for word, through bash in a scratch copy of the checkout
whose build/ is the build folder under test and whose run/ is a private copy, with standard
input closed and TAVIK_DRY_RUN=1 (scripts/match.sh then checks its options and engines and plays
nothing). Programs too slow or too far-reaching to run here (builds, installers, the whole test
suite) are replaced by a no-op of the same name, so the rest of their line still runs.

Usage: scripts/check_readme.py [--readme FILE] [--build DIR] [--list]
Exits 1 when a command does not resolve or fails; prints one line per command.
"""
import argparse
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
HANG_GUARD_S = 900  # only a hung command gets near this; the slowest shown takes about 30 s

# Resolved but not run, each with the reason.
HELD = {
    "cmake": "a build of its own",
    "ctest": "a test run of its own",
    "apt-get": "changes the machine",
    "apt": "changes the machine",
    "sudo": "changes the machine",
    "pip": "changes the machine",
    "npm": "changes the machine",
    "git": "changes the checkout",
    "xboard": "opens a window on a desktop",
    "scripts/test.sh": "the whole test suite, which runs this check",
    "scripts/pgo_build.sh": "a separate profile-guided build",
    "scripts/peer_nps.sh": "minutes of searches by four engines",
}
BUILTINS = {"cd", "export", "echo", "true", "false", ":", "test", "[", "source", ".", "set",
            "printf", "pwd", "exit", "unset", "time", "env"}
OPERATORS = {"&&", "||", ";", "|", "&", "|&"}
COMMAND_FENCES = {"", "sh", "bash", "shell"}


def readme_commands(text):
    """Yields (line number, command) for each command line of the code blocks."""
    fence = None
    previous_blank = True
    in_indented = False
    pending, pending_line = "", 0
    for number, line in enumerate(text.splitlines(), 1):
        stripped = line.strip()
        fence_match = re.match(r"^\s*```\s*(\S*)", line)
        if fence_match:
            fence = None if fence is not None else fence_match.group(1).lower()
            in_indented = False
            previous_blank = False
            continue
        if fence is not None:
            is_command = fence in COMMAND_FENCES
        else:
            indented = line.startswith("    ") or line.startswith("\t")
            in_indented = indented and stripped != "" and (in_indented or previous_blank)
            is_command = in_indented
            previous_blank = stripped == "" or (in_indented and previous_blank)
            if stripped == "":
                previous_blank = True
        if not is_command or stripped == "" or stripped.startswith("#"):
            continue
        if not pending:
            pending_line = number
        if stripped.endswith("\\"):
            pending += stripped[:-1].rstrip() + " "
            continue
        yield pending_line, pending + stripped
        pending = ""


def simple_commands(command):
    """Splits a command line into its simple commands, each a list of words."""
    lexer = shlex.shlex(command, posix=True, punctuation_chars="&|;")
    lexer.whitespace_split = True
    lexer.commenters = "#"
    words, result = [], []
    for token in lexer:
        if token in OPERATORS:
            result.append(words)
            words = []
        else:
            words.append(token)
    result.append(words)
    return [w for w in result if w]


def program_of(words):
    """The program word of a simple command, after any NAME=VALUE assignments."""
    for index, word in enumerate(words):
        if not re.match(r"^[A-Za-z_][A-Za-z0-9_]*=", word):
            return index, word
    return len(words), None


def resolve(command, root, search_path):
    """Checks each program of a command line run in root; returns (problems, held programs)."""
    problems, held, cwd = [], [], root
    built = False  # a build earlier in the line may make the program a later part runs
    for words in simple_commands(command):
        index, program = program_of(words)
        if program is None:
            continue
        args = words[index + 1:]
        key = program
        if "/" in program:
            key = os.path.relpath(os.path.normpath(os.path.join(cwd, program)), root)
        if key in HELD and (program, HELD[key]) not in held:
            held.append((program, HELD[key]))
        if program == "cd":
            target = os.path.normpath(os.path.join(cwd, os.path.expanduser(args[0] if args else "~")))
            if not os.path.isdir(target):
                problems.append(f"cd {args[0] if args else ''}: no such folder")
            else:
                cwd = target
        elif program in BUILTINS:
            continue
        elif "/" in program:
            path = os.path.join(cwd, os.path.expanduser(program))
            if not os.path.exists(path):
                if not built:
                    problems.append(f"{program}: no such file")
            elif not os.path.isfile(path) or not os.access(path, os.X_OK):
                problems.append(f"{program}: not executable (Permission denied)")
        elif shutil.which(program, path=search_path) is None:
            problems.append(f"{program}: command not found")
        built = built or program in ("make", "cmake")
    return problems, held


def make_sandbox(source, build):
    """A scratch checkout: links to the source entries, build/ the build under test, a private run/."""
    root = tempfile.mkdtemp(prefix="tavik-readme.")
    for entry in os.listdir(source):
        if entry in (".git", "build", "run"):
            continue
        os.symlink(os.path.join(source, entry), os.path.join(root, entry))
    if build and os.path.isdir(build):
        os.symlink(os.path.abspath(build), os.path.join(root, "build"))
    if os.path.isdir(os.path.join(source, "run")):
        shutil.copytree(os.path.join(source, "run"), os.path.join(root, "run"), symlinks=True)
    return root


def held_prelude(held):
    """Shell functions of the held programs' names: a no-op that says what it stands for."""
    lines = []
    for program, _ in held:
        lines.append(f"{program}() {{ echo 'check_readme: not run here: {program}' >&2; }}")
    return "\n".join(lines) + "\n" if lines else ""


def check(readme, source, build, listing):
    with open(readme, encoding="utf-8") as handle:
        commands = list(readme_commands(handle.read()))
    if not commands:
        print(f"check_readme: no commands found in {readme}")
        return 1
    root = make_sandbox(source, build)
    search_path = os.environ.get("PATH", "") + ":/usr/games"
    env = dict(os.environ, PATH=search_path, TAVIK_DRY_RUN="1")
    failures = 0
    try:
        for number, command in commands:
            where = f"{os.path.basename(readme)}:{number}"
            try:
                problems, held = resolve(command, root, search_path)
            except ValueError as error:
                problems, held = [f"cannot be parsed: {error}"], []
            if problems:
                failures += 1
                print(f"FAIL {where}: {command}\n     " + "\n     ".join(problems))
                continue
            note = f" (not run: {'; '.join(f'{p}: {why}' for p, why in held)})" if held else ""
            if listing:
                print(f"ok   {where}: {command}{note}")
                continue
            try:
                run = subprocess.run(["bash", "-c", held_prelude(held) + command], cwd=root, env=env,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT, timeout=HANG_GUARD_S)
                status, output = run.returncode, run.stdout.decode(errors="replace")
            except subprocess.TimeoutExpired as expired:
                status = "hung"
                output = (expired.stdout or b"").decode(errors="replace")
            if status != 0:
                failures += 1
                tail = "\n     ".join(output.strip().splitlines()[-8:])
                print(f"FAIL {where}: {command}\n     exit status {status}\n     {tail}")
            else:
                print(f"ok   {where}: {command}{note}")
    finally:
        shutil.rmtree(root, ignore_errors=True)
    print(f"{len(commands) - failures} passed, {failures} failed")
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description="Runs the commands shown in README.md.")
    parser.add_argument("--readme", default=os.path.join(ROOT, "README.md"))
    parser.add_argument("--build", default=os.path.join(ROOT, "build"),
                        help="the build folder that build/ in the commands stands for")
    parser.add_argument("--list", action="store_true", help="resolve the commands, run none")
    options = parser.parse_args()
    source = os.path.dirname(os.path.abspath(options.readme))
    return check(options.readme, source, options.build, options.list)


if __name__ == "__main__":
    sys.exit(main())
