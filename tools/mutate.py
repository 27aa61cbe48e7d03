#!/usr/bin/python3
"""Mutation check: does the test suite notice small, realistic faults?

Reads a list of mutations (tools/mutations.txt by default), applies each in turn to a scratch copy of
the repository, rebuilds it incrementally in one reused build folder, runs the unit and host tests and
prints a table: mutation, caught/survived, and the first test that failed.

Not part of CI (a rebuild and a test run per mutation). Run from anywhere:

    tools/mutate.py                    # every mutation in tools/mutations.txt
    tools/mutate.py -k haas -k meter   # only those whose name contains one of the words
    tools/mutate.py --list other.txt --scratch /path/to/scratch

A line of the list is four fields separated by " ;; ":

    name ;; file ;; where ;; replacement

where `where` is either a line number (the whole line is replaced) or a text that occurs exactly once
in the file (that text is replaced, so a mutation still finds its place after code moves). In both
texts \\n stands for a line break; the replacement may be empty. Lines
starting with # and blank lines are ignored. A mutation whose place cannot be found, or that does not
compile, is reported as such rather than as caught.

The scratch copy defaults to <repo>/build-mutate/ (ignored by git) so that ccache, with CCACHE_BASEDIR
set to a folder above the repository, sees the same relative paths as the ordinary build and the first
build is mostly cache hits. Where builds must wait for a free slot, name a wrapper command in the
environment variable MUTATE_BUILD_WRAPPER: every build and test run is started through it.
"""

import argparse
import re
import filecmp
import os
import shutil
import subprocess
import sys
import time

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def parse_list(path):
    mutations = []
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            fields = re.split(r"\s;;(?:\s|$)", line)
            if len(fields) != 4:
                sys.exit(f"{path}:{number}: expected 'name ;; file ;; line-or-text ;; replacement'")
            name, file, where, replacement = (f.strip().replace("\\n", "\n") for f in fields)
            mutations.append(dict(name=name, file=file, where=where, replacement=replacement))
    return mutations


def mutate_text(text, where, replacement):
    """Returns the mutated text, or None with a reason when the place is not found exactly once."""
    if where.isdigit():
        lines = text.split("\n")
        index = int(where) - 1
        if not 0 <= index < len(lines):
            return None, f"line {where} out of range"
        indent = lines[index][: len(lines[index]) - len(lines[index].lstrip())]
        lines[index] = indent + replacement
        return "\n".join(lines), None
    count = text.count(where)
    if count != 1:
        return None, f"text found {count} times"
    return text.replace(where, replacement), None


def tracked_files(repo):
    out = subprocess.run(["git", "-C", repo, "ls-files", "-co", "--exclude-standard", "-z"],
                         check=True, capture_output=True).stdout.decode()
    return [p for p in out.split("\0") if p]


def sync_scratch(repo, scratch):
    """Copies the repository's files into the scratch folder, touching only files that differ so that
    the build stays incremental."""
    for rel in tracked_files(repo):
        src = os.path.join(repo, rel)
        dst = os.path.join(scratch, rel)
        if not os.path.isfile(src):
            continue
        if os.path.exists(dst) and filecmp.cmp(src, dst, shallow=False):
            continue
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        shutil.copy(src, dst)   # a fresh modification time, so the build sees the change


def slot():
    wrapper = os.environ.get("MUTATE_BUILD_WRAPPER", "").strip()
    return wrapper.split() if wrapper else []


def run(cmd, log, timeout=None, cwd=None):
    with open(log, "a") as f:
        f.write("\n$ " + " ".join(cmd) + "\n")
        f.flush()
        try:
            return subprocess.run(cmd, stdout=f, stderr=subprocess.STDOUT, timeout=timeout, cwd=cwd).returncode
        except subprocess.TimeoutExpired:
            f.write("\n(timed out)\n")
            return -1


def build(scratch, build_dir, log):
    if not os.path.exists(os.path.join(build_dir, "build.ninja")):
        rc = run(slot() + ["cmake", "-S", scratch, "-B", build_dir, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release"], log)
        if rc != 0:
            return rc
    return run(slot() + ["cmake", "--build", build_dir], log)


def run_tests(build_dir, log, labels, timeout):
    failed_log = os.path.join(build_dir, "Testing", "Temporary", "LastTestsFailed.log")
    if os.path.exists(failed_log):
        os.remove(failed_log)
    rc = run(slot() + ["ctest", "--test-dir", build_dir, "-L", labels, "--timeout", str(timeout),
                       "--stop-on-failure", "--output-on-failure"], log, timeout=timeout * 20)
    failed = []
    if os.path.exists(failed_log):
        with open(failed_log) as f:
            failed = [line.strip().split(":", 1)[-1] for line in f if line.strip()]
    return rc, failed


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--list", default=os.path.join(REPO, "tools", "mutations.txt"))
    parser.add_argument("--scratch", default=os.path.join(REPO, "build-mutate"))
    parser.add_argument("--labels", default="unit|host")
    parser.add_argument("--timeout", type=int, default=300, help="seconds per test")
    parser.add_argument("-k", action="append", default=[], help="only mutations whose name contains this")
    parser.add_argument("--check", action="store_true", help="only check that every mutation finds its place")
    args = parser.parse_args()

    mutations = parse_list(args.list)
    if args.k:
        mutations = [m for m in mutations if any(k.lower() in m["name"].lower() for k in args.k)]

    if args.check:
        bad = 0
        for m in mutations:
            try:
                with open(os.path.join(REPO, m["file"]), encoding="utf-8") as f:
                    mutated, reason = mutate_text(f.read(), m["where"], m["replacement"])
            except OSError as e:
                mutated, reason = None, str(e)
            if mutated is None:
                bad += 1
                print(f"{m['name']}: {reason}")
        print(f"{len(mutations) - bad} of {len(mutations)} mutations find their place")
        return 1 if bad else 0

    scratch = os.path.abspath(args.scratch)
    build_dir = os.path.join(scratch, "build")
    log = os.path.join(scratch, "mutate.log")
    os.makedirs(scratch, exist_ok=True)
    open(log, "w").close()
    print(f"scratch: {scratch}  (log: {log})", flush=True)

    sync_scratch(REPO, scratch)
    if build(scratch, build_dir, log) != 0:
        sys.exit("the unmutated copy does not build; see the log")
    rc, failed = run_tests(build_dir, log, args.labels, args.timeout)
    if rc != 0:
        sys.exit(f"the unmutated copy fails tests ({', '.join(failed)}); fix those first")

    results = []
    for m in mutations:
        path = os.path.join(scratch, m["file"])
        started = time.time()
        try:
            with open(path, encoding="utf-8") as f:
                original = f.read()
        except OSError as e:
            results.append((m["name"], "NOT APPLIED", str(e)))
            continue
        mutated, reason = mutate_text(original, m["where"], m["replacement"])
        if mutated is None or mutated == original:
            results.append((m["name"], "NOT APPLIED", reason or "no change"))
            print(f"{m['name']}: not applied ({reason or 'no change'})", flush=True)
            continue
        with open(log, "a") as f:
            f.write(f"\n===== {m['name']} ({m['file']})\n")
        try:
            with open(path, "w", encoding="utf-8") as f:
                f.write(mutated)
            if build(scratch, build_dir, log) != 0:
                outcome = ("NO BUILD", "does not compile")
            else:
                rc, failed = run_tests(build_dir, log, args.labels, args.timeout)
                if rc == 0:
                    outcome = ("SURVIVED", "")
                else:
                    outcome = ("caught", failed[0] if failed else f"ctest exit {rc}")
        finally:
            with open(path, "w", encoding="utf-8") as f:
                f.write(original)
        results.append((m["name"], *outcome))
        print(f"{m['name']}: {outcome[0]} {outcome[1]} ({time.time() - started:.0f} s)", flush=True)

    # Leave the scratch build matching the repository again.
    build(scratch, build_dir, log)

    width = max([len(r[0]) for r in results] + [8])
    print()
    print(f"| {'mutation'.ljust(width)} | result      | caught by")
    print(f"|-{'-' * width}-|-------------|----------")
    for name, result, detail in results:
        print(f"| {name.ljust(width)} | {result.ljust(11)} | {detail}")
    survivors = [r for r in results if r[1] != "caught"]
    print(f"\n{len(results) - len(survivors)} of {len(results)} caught")
    return 1 if survivors else 0


if __name__ == "__main__":
    sys.exit(main())
