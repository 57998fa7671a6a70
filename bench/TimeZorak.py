#!/usr/bin/env python3
"""Times zorak on a design written by GenerateVhdlDesign.py: all files in one run into a fresh
work library, repeated, reporting the best wall and CPU time, lines a second and the peak
resident memory of the zorak process.

  TimeZorak.py DESIGNDIR [--zorak build/root/bin/linux64/zorak] [--runs 3]"""
import argparse
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time


def run_once(zorak, design, files):
    work = tempfile.mkdtemp(prefix="zorak-bench-")
    try:
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.perf_counter()
        result = subprocess.run([zorak] + [os.path.join(design, f) for f in files], cwd=work,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=600)
        wall = time.perf_counter() - start
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
        return result, wall, cpu
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("design")
    parser.add_argument("--zorak", default="build/root/bin/linux64/zorak")
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    with open(os.path.join(args.design, "files.txt")) as listing:
        files = [line.strip() for line in listing if line.strip()]
    lines = 0
    for name in files:
        with open(os.path.join(args.design, name)) as source:
            lines += sum(1 for _ in source)

    best_wall = best_cpu = None
    for _ in range(args.runs):
        result, wall, cpu = run_once(os.path.abspath(args.zorak), args.design, files)
        if result.returncode != 0:
            sys.stdout.write(result.stdout.decode(errors="replace")[-4000:])
            sys.exit(f"zorak failed with status {result.returncode}")
        best_wall = wall if best_wall is None else min(best_wall, wall)
        best_cpu = cpu if best_cpu is None else min(best_cpu, cpu)
    # ru_maxrss of the children is the largest of any child, in kilobytes on Linux.
    peak_mb = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024.0
    print(f"lines {lines} files {len(files)} runs {args.runs}")
    print(f"wall {best_wall:.3f} s  cpu {best_cpu:.3f} s  "
          f"{lines / best_wall:,.0f} lines/s (wall)  {lines / best_cpu:,.0f} lines/s (cpu)")
    print(f"peak memory {peak_mb:.1f} MB")


if __name__ == "__main__":
    main()
