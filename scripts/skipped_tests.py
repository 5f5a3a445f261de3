#!/usr/bin/env python3
"""Prints one line per test that a CTest run skipped, with the reason its output gives.

Usage: scripts/skipped_tests.py JUNIT_FILE   (the file of ctest --output-junit)
A test that skips says why: GoogleTest's GTEST_SKIP puts its message on the line after
"...: Skipped", a script says it on a line of its own with the word "skipped" in it.
"""
import sys
import xml.etree.ElementTree as ElementTree


def reason(output):
    lines = [line.strip() for line in output.splitlines() if line.strip()]
    for index, line in enumerate(lines[:-1]):
        if line.endswith(": Skipped"):
            return lines[index + 1]
    for line in reversed(lines):
        if "skip" in line.lower() and not line.startswith("["):
            return line
    return lines[-1] if lines else "no reason given"


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip().splitlines()[2])
    try:
        suite = ElementTree.parse(sys.argv[1]).getroot()
    except (OSError, ElementTree.ParseError) as error:
        sys.exit(f"skipped_tests: cannot read {sys.argv[1]}: {error}")
    for case in suite.iter("testcase"):
        if case.find("skipped") is not None:
            print(f"{case.get('name')}: {reason(case.findtext('system-out') or '')}")


if __name__ == "__main__":
    main()
