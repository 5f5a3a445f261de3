#!/usr/bin/env python3
"""Every test of a build folder has a CTest timeout, so that none can hang the test command.

Usage: tests/scripts/ctest_timeouts_test.py BUILD_DIR
"""
import json
import subprocess
import sys


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip().splitlines()[-1])
    listing = subprocess.run(["ctest", "--test-dir", sys.argv[1], "--show-only=json-v1"],
                             capture_output=True, text=True, check=True)
    tests = json.loads(listing.stdout)["tests"]
    missing = []
    for test in tests:
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        if not properties.get("TIMEOUT", 0) > 0:
            missing.append(test["name"])
    for name in missing:
        print(f"FAIL {name}: no TIMEOUT")
    print(f"{len(tests) - len(missing)} passed, {len(missing)} failed")
    sys.exit(1 if missing or not tests else 0)


if __name__ == "__main__":
    main()
