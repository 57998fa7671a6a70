#!/usr/bin/env python3
"""Compares zorak with GHDL's analyser (`ghdl -a --std=93`) on large design files written by
GenerateVhdlFile.py: for each size, runs alternate between the two tools (zorak, ghdl, zorak,
ghdl, ...) into fresh libraries, and the median of the runs gives each tool's wall and CPU
time, lines a second and peak memory, with the spread of the runs and the machine's load.
Ends with how zorak's time grows with the file (its time per line at the largest size over
that at the smallest). With --callgrind, also counts zorak's instructions at one size. With
--cpus, both tools run pinned to those processors (taskset), as on a machine that has only
them.

  CompareZorakGhdl.py [--zorak build/root/bin/linux64/zorak] [--ghdl ghdl]
                      [--sizes 10000,50000,200000] [--runs 3] [--workdir DIR]
                      [--callgrind SIZE] [--unit-percent PERCENT] [--cpus 0,1]"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def run_measured(command, cwd):
    """Runs command in cwd; its status, wall seconds, CPU seconds and peak memory in MB.
    wait4 gives the child's own CPU time, including the processes it waited for. The peak
    memory comes from /usr/bin/time: a child forked from this script keeps the script's
    resident size as its peak across the exec, which hides a small tool's own."""
    peak_file = os.path.join(cwd, ".peak")
    start = time.perf_counter()
    process = subprocess.Popen(["/usr/bin/time", "-o", peak_file, "-f", "%M"] + command, cwd=cwd,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    output = process.stdout.read()
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    cpu = usage.ru_utime + usage.ru_stime
    with open(peak_file) as peak:
        memory = int(peak.read().split()[-1]) / 1024.0
    return process.returncode, output, wall, cpu, memory


def zorak_command(args, source):
    return [args.zorak, "-s", source]


def ghdl_command(args, source):
    return [args.ghdl, "-a", "--std=93", "--workdir=.", source]


def one_run(args, make_command, source):
    library = tempfile.mkdtemp(prefix="analyse-", dir=args.workdir)
    command = make_command(args, source)
    if args.cpus:
        command = ["taskset", "-c", args.cpus] + command
    try:
        status, output, wall, cpu, memory = run_measured(command, library)
        if status != 0:
            sys.stdout.write(output.decode(errors="replace")[-3000:])
            sys.exit(f"{make_command(args, source)[0]} refused {source} (status {status})")
        return wall, cpu, memory
    finally:
        shutil.rmtree(library, ignore_errors=True)


def load():
    return "load average %.2f %.2f %.2f" % os.getloadavg()


def spread(values):
    return f"{min(values):.3f}-{max(values):.3f}"


def compare_size(args, lines, source):
    results = {"zorak": [], "ghdl": []}
    for _ in range(args.runs):
        results["zorak"].append(one_run(args, zorak_command, source))
        results["ghdl"].append(one_run(args, ghdl_command, source))
    summary = {}
    for tool, runs in results.items():
        walls = [r[0] for r in runs]
        cpus = [r[1] for r in runs]
        memory = max(r[2] for r in runs)
        wall, cpu = statistics.median(walls), statistics.median(cpus)
        summary[tool] = (wall, cpu, memory)
        print(f"  {tool:5}  wall {wall:.3f} s ({spread(walls)})  cpu {cpu:.3f} s ({spread(cpus)})"
              f"  {lines / wall:>10,.0f} lines/s wall  {lines / cpu:>10,.0f} lines/s cpu"
              f"  peak {memory:.1f} MB")
    zorak, ghdl = summary["zorak"], summary["ghdl"]
    print(f"  zorak/ghdl lines a second: {ghdl[0] / zorak[0]:.2f}x wall, "
          f"{ghdl[1] / zorak[1]:.2f}x cpu; peak memory {zorak[2] / ghdl[2]:.2f}x ghdl's")
    return summary


def callgrind_count(args, source):
    library = tempfile.mkdtemp(prefix="callgrind-", dir=args.workdir)
    try:
        out = os.path.join(library, "callgrind.out")
        result = subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}",
                                 args.zorak, "-s", source], cwd=library,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        found = re.search(r"Collected : (\d+)", result.stderr)
        return int(found.group(1)) if found else None
    finally:
        shutil.rmtree(library, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--zorak", default="build/root/bin/linux64/zorak")
    parser.add_argument("--ghdl", default="ghdl")
    parser.add_argument("--sizes", default="10000,50000,200000")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--workdir", default=None, help="where files and libraries go")
    parser.add_argument("--callgrind", type=int, default=0, help="a size to count at")
    parser.add_argument("--unit-percent", type=float, default=None,
                        help="the generator's share of lines that start a unit")
    parser.add_argument("--cpus", default=None, help="the processors to pin both tools to")
    args = parser.parse_args()
    args.zorak = os.path.abspath(args.zorak)
    args.workdir = os.path.abspath(args.workdir or tempfile.mkdtemp(prefix="compare-"))
    os.makedirs(args.workdir, exist_ok=True)

    processors = f"pinned to processors {args.cpus}" if args.cpus else f"{os.cpu_count()} processors"
    print(f"zorak {args.zorak}; {load()}; {processors}")
    growth = []
    for size in [int(s) for s in args.sizes.split(",")]:
        density = f"_{args.unit_percent:g}pc" if args.unit_percent else ""
        source = os.path.join(args.workdir, f"design_{size}{density}.vhd")
        if not os.path.exists(source):
            generate = [sys.executable, os.path.join(HERE, "GenerateVhdlFile.py"), source,
                        "--lines", str(size)]
            if args.unit_percent:
                generate += ["--unit-percent", str(args.unit_percent)]
            subprocess.run(generate, check=True, stdout=subprocess.DEVNULL)
        with open(source) as text:
            lines = sum(1 for _ in text)
        units = int(subprocess.run(["grep", "-c", "-E", "^(package|entity|architecture) ",
                                    source], capture_output=True, text=True).stdout)
        print(f"{lines} lines, {units} design units ({100.0 * units / lines:.1f}% of the lines)"
              f"; {load()}")
        summary = compare_size(args, lines, source)
        growth.append((lines, summary["zorak"]))
        if args.callgrind == size:
            print(f"  zorak instructions (callgrind): {callgrind_count(args, source):,}")
    if len(growth) > 1:
        (small_lines, small), (large_lines, large) = growth[0], growth[-1]
        for index, name in ((0, "wall"), (1, "cpu")):
            ratio = (large[index] / large_lines) / (small[index] / small_lines)
            print(f"zorak {name} time a line at {large_lines} lines over {small_lines} lines: "
                  f"{ratio:.2f}x linear")
    print(load())


if __name__ == "__main__":
    main()
