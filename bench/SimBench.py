#!/usr/bin/env python3
"""The simulator's benchmark suite: five self-checking VHDL-93 designs of bench/sim/, sized
by their generics, each simulated by maxel and by every installed GHDL backend (mcode, llvm,
gcc) side by side, runs interleaved, reporting the median of --repeat runs, the spread, the
peak memory and the ratios of maxel to each backend.

  compute   one process of integer loops, array element access, calls and recursion
            (interpreter-bound); generic rounds
  ring      n one-line flip-flop processes on one clock (kernel-bound), at every size of
            --sizes; generic cycles
  datapath  std_logic_1164 and numeric_std: LFSR, 16x16 multiply, multiply-accumulate and a
            resolved bus, in `lanes` copies; generic cycles
  torus     a 16x16 torus of instances, each with two sub-instances (hierarchy); generic
            cycles
  textio    TEXTIO: lines of an integer, a string and a time written, read back and checked

  SimBench.py [--bin build/root/bin/linux64] [--designs compute,ring,...] [--sizes
              2000,4000,8000] [--scale 1.0] [--repeat 3] [--simulators maxel,mcode,llvm,gcc]
              [--maxel-options "-noaccel ALL"] [--baseline OTHER/bin/linux64] [--work DIR]
              [--keep]

Analysis (zorak; ghdl -a, and -e for the backends that build a program) is done once, outside
the timing. A run is timed from the start of the simulating program to its end: maxel (which
elaborates as it starts), `ghdl -r` for mcode (which compiles as it starts) and the program
that `ghdl -e` built for llvm and gcc (run with an unlimited stack, which llvm's large
variables need). Every run must end with status 0 and print the design's "<name> passed";
each design's expected checksum is computed here with the design's own arithmetic. The runs
of one round go design by design, simulator by simulator, so that the load of the machine
falls on all simulators alike; --repeat rounds are made and the median of each time is
reported with the smallest and largest. CPU time (user + system) is the figure to compare on
a loaded machine; peak memory is the largest resident set of the runs. --scale multiplies
every design's amount of work (rounds, cycles, lines) for quick runs. The ring's scaling
ratio of a size is (its time / the first size's) / (its size / the first size): 1.0 is
linear. --baseline names the programs of another build of maxel (an earlier commit's, say),
run as the simulator "base" beside the others, so that a change is measured before and after
in one run under one load."""
import argparse
import os
import re
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCES = os.path.join(HERE, "sim")


# The designs' own arithmetic, for their expected checksums.

def compute_checksum(rounds):
    size = 64
    seed = 1
    total = 0
    for round_number in range(1, rounds + 1):
        data = []
        for _ in range(size):
            seed = (seed * 1103 + 12345) % 65536
            data.append(seed)
        data.sort()
        for i in range(1, size):
            total = (total * 31 + data[i] - data[i - 1]) % 1000003
        for k in range(20):
            a, b = k * 7 + round_number, 1001
            while b:
                a, b = b, a % b
            total = (total + a) % 1000003
        fib_a, fib_b = 0, 1
        for _ in range(10 + round_number % 4):
            fib_a, fib_b = fib_b, fib_a + fib_b
        total = (total + fib_a) % 1000003
    return total


def datapath_checksum(lanes, cycles):
    total = 0
    for lane in range(lanes):
        lfsr = 19088743 + lane * 7919
        product = acc = sel = check = 0
        for _ in range(cycles):
            bus = (acc >> (4 * sel)) & 0xFFFF
            lfsr, product, acc, sel, check = (
                (lfsr >> 1) ^ (0x80200003 if lfsr & 1 else 0),
                (lfsr & 0xFFFF) * (lfsr >> 16),
                (acc + product) % (1 << 40),
                (sel + 1) % 4,
                (((check << 1) | (check >> 15)) & 0xFFFF) ^ bus)
        total = (total * 7 + (acc & ((1 << 30) - 1))) % 1000003
        total = (total * 7 + check) % 1000003
    return total


def torus_checksum(side, cycles):
    values = [(i * 37) % 65521 for i in range(side * side)]
    for _ in range(cycles):
        values = [(values[((i - 1) % side) * side + j] + values[i * side + (j - 1) % side]
                   + values[i * side + j] + i * side + j) % 65521
                  for i in range(side) for j in range(side)]
    total = 0
    for value in values:
        total = (total * 31 + value) % 1000003
    return total


class Case:
    """One design at one size: its top entity, generics and label."""

    def __init__(self, design, top, label, generics):
        self.design = design
        self.top = top
        self.label = label
        self.generics = generics  # name -> value, passed on the command line


def cases(designs, scale, sizes):
    """The cases of the chosen designs, their amounts of work multiplied by scale."""
    def scaled(amount):
        return max(1, int(amount * scale))

    made = []
    if "compute" in designs:
        rounds = scaled(40000)
        made.append(Case("compute", "bench_compute", "compute",
                         {"rounds": rounds, "expected": compute_checksum(rounds)}))
    if "ring" in designs:
        for size in sizes:
            made.append(Case("ring", "bench_ring", f"ring {size}",
                             {"n": size, "cycles": scaled(10000)}))
    if "datapath" in designs:
        lanes, cycles = 8, scaled(5000)
        made.append(Case("datapath", "bench_datapath", "datapath",
                         {"lanes": lanes, "cycles": cycles,
                          "expected": datapath_checksum(lanes, cycles)}))
    if "torus" in designs:
        cycles = scaled(20000)
        made.append(Case("torus", "bench_torus", "torus",
                         {"side": 16, "cycles": cycles, "expected": torus_checksum(16, cycles)}))
    if "textio" in designs:
        made.append(Case("textio", "bench_textio", "textio", {"lines": scaled(200000)}))
    return made


def generic_words(case):
    return [f"-g{name}={value}" for name, value in case.generics.items()]


def unlimited_stack():
    resource.setrlimit(resource.RLIMIT_STACK, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))


def run_timed(command, cwd, stack_unlimited=False):
    """Runs a command; its output, status, wall time, CPU time (user + system) and peak
    resident set (KiB). The command runs under /usr/bin/time, which reports them of the
    command alone: a child forked from this script would count the script's own resident
    set into its peak."""
    with tempfile.NamedTemporaryFile(mode="r") as usage, tempfile.TemporaryFile() as output:
        start = time.perf_counter()
        child = subprocess.Popen(["/usr/bin/time", "-q", "-o", usage.name, "-f", "%e %U %S %M"]
                                 + command, cwd=cwd, stdout=output, stderr=subprocess.STDOUT,
                                 preexec_fn=unlimited_stack if stack_unlimited else None)
        try:
            status = child.wait(timeout=3600)
        except subprocess.TimeoutExpired:
            child.kill()
            status = child.wait()
        wall = time.perf_counter() - start
        output.seek(0)
        text = output.read().decode(errors="replace")
        fields = usage.read().split()
    if len(fields) < 4:
        return text, status if status else -1, wall, 0.0, 0
    return text, status, float(fields[0]), float(fields[1]) + float(fields[2]), int(fields[3])


class Simulator:
    """One simulator: how a design is prepared (untimed) and how a case is run."""

    def __init__(self, name, program, kind):
        self.name = name
        self.program = program
        self.kind = kind  # "maxel", "mcode" or "build" (a backend that builds a program)

    def folder(self, work, design):
        return os.path.join(work, self.name, design)

    def prepare(self, work, design, top, source):
        """Analyses (and for a building backend elaborates) a design; an error text or None."""
        folder = self.folder(work, design)
        os.makedirs(folder, exist_ok=True)
        if self.kind == "maxel":
            steps = [[self.program["zorak"], source]]
        else:
            steps = [[self.program, "-a", "--std=93", source]]
            if self.kind == "build":
                steps.append([self.program, "-e", "--std=93", top])
        for step in steps:
            result = subprocess.run(step, cwd=folder, stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT, timeout=3600)
            if result.returncode != 0:
                lines = result.stdout.decode(errors="replace").splitlines()
                return f"{' '.join(step[:2])} failed: " + " | ".join(lines[:3])
        return None

    def command(self, case, maxel_options):
        if self.kind == "maxel":
            return [self.program["maxel"], "-p"] + maxel_options + generic_words(case) + [case.top]
        if self.kind == "mcode":
            return [self.program, "-r", "--std=93", case.top] + generic_words(case)
        return ["./" + case.top] + generic_words(case)


def measure(simulator, work, case, maxel_options):
    """One run of a case: (wall, cpu, peak KiB, maxel's elaboration and simulation times) or an
    error text."""
    output, status, wall, cpu, peak = run_timed(simulator.command(case, maxel_options),
                                                simulator.folder(work, case.design),
                                                stack_unlimited=simulator.kind == "build")
    if status != 0 or f"{case.top} passed" not in output:
        lines = [line for line in output.splitlines() if line.strip()]
        return f"status {status}: " + " | ".join(lines[-3:])
    return wall, cpu, peak, maxel_phases(output)


# maxel's elapsed-time lines: "<what> Elapsed Time: 00h:00m:01s:558ms".
PHASE_TIME = re.compile(r"(Design Load/Elaboration|Simulation) Elapsed Time: "
                        r"(\d+)h:(\d+)m:(\d+)s:(\d+)ms")


def maxel_phases(output):
    phases = {}
    for match in PHASE_TIME.finditer(output):
        hours, minutes, seconds, millis = (int(group) for group in match.groups()[1:])
        phases[match.group(1)] = hours * 3600 + minutes * 60 + seconds + millis / 1000
    return phases.get("Design Load/Elaboration"), phases.get("Simulation")


def maxel_build(name, bindir):
    """The maxel of the build whose programs are in bindir, or None."""
    programs = {tool: os.path.join(bindir, tool) for tool in ("zorak", "maxel")}
    if all(os.access(path, os.X_OK) for path in programs.values()):
        return Simulator(name, programs, "maxel")
    print(f"{name}: no zorak or maxel in {bindir}")
    return None


def simulators(bindir, wanted, baseline=None):
    """The chosen simulators that are installed, in the order maxel, the baseline build of
    maxel, mcode, llvm, gcc."""
    found = []
    for name in wanted:
        if name == "maxel":
            found += [sim for sim in (maxel_build("maxel", bindir),
                                      baseline and maxel_build("base", baseline)) if sim]
            continue
        program = shutil.which(f"ghdl-{name}")
        if program:
            found.append(Simulator(name, program, "mcode" if name == "mcode" else "build"))
        else:
            print(f"{name}: ghdl-{name} is not installed")
    return found


def spread(values, digits=2):
    """The median, with the smallest and largest of the runs."""
    return (f"{statistics.median(values):.{digits}f} "
            f"({min(values):.{digits}f}-{max(values):.{digits}f})")


def report(case_list, sims, results):
    """The table of each case: per simulator the median wall and CPU times with their spread
    and the peak memory; then maxel's ratios to every other simulator."""
    for case in case_list:
        print(f"\n{case.label}  ({' '.join(generic_words(case))})")
        for sim in sims:
            runs = results.get((case.label, sim.name), [])
            if isinstance(runs, str):
                print(f"  {sim.name:6} {runs}")
                continue
            if not runs:
                continue
            walls, cpus, peaks, phases = zip(*runs)
            line = (f"  {sim.name:6} wall {spread(walls)} s, CPU {spread(cpus)} s, "
                    f"peak {max(peaks) / 1024:.1f} MiB")
            elaborations = [p[0] for p in phases if p[0] is not None]
            simulations = [p[1] for p in phases if p[1] is not None]
            if elaborations and simulations:
                line += (f" (elaboration {statistics.median(elaborations):.2f} s, "
                         f"simulation {statistics.median(simulations):.2f} s)")
            print(line)
        ours = results.get((case.label, "maxel"))
        if not ours or isinstance(ours, str):
            continue
        for sim in sims:
            theirs = results.get((case.label, sim.name))
            if sim.name == "maxel" or not theirs or isinstance(theirs, str):
                continue
            ratio = [statistics.median(r[i] for r in ours) / statistics.median(r[i] for r in theirs)
                     for i in range(3)]
            print(f"  maxel / {sim.name}: wall x{ratio[0]:.2f}, CPU x{ratio[1]:.2f}, "
                  f"peak memory x{ratio[2]:.2f}")


def report_scaling(case_list, sims, results):
    """The ring's CPU time at each size against its first size, per simulator."""
    rings = [case for case in case_list if case.design == "ring"]
    if len(rings) < 2:
        return
    print()
    base = rings[0]
    for sim in sims:
        first = results.get((base.label, sim.name))
        if not first or isinstance(first, str):
            continue
        first_cpu = statistics.median(r[1] for r in first)
        parts = []
        for case in rings[1:]:
            runs = results.get((case.label, sim.name))
            if not runs or isinstance(runs, str) or first_cpu <= 0:
                continue
            growth = statistics.median(r[1] for r in runs) / first_cpu
            size_growth = case.generics["n"] / base.generics["n"]
            parts.append(f"{case.generics['n']}: CPU x{growth:.2f} ({growth / size_growth:.2f} "
                         f"of linear)")
        print(f"ring scaling, {sim.name}, from {base.generics['n']}: " + ", ".join(parts))


def load():
    with open("/proc/loadavg") as loadavg:
        return " ".join(loadavg.read().split()[:3])


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin", default="build/root/bin/linux64")
    parser.add_argument("--designs", default="compute,ring,datapath,torus,textio")
    parser.add_argument("--sizes", default="2000,4000,8000")
    parser.add_argument("--scale", type=float, default=1.0)
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--simulators", default="maxel,mcode,llvm,gcc")
    parser.add_argument("--maxel-options", default="")
    parser.add_argument("--baseline")
    parser.add_argument("--work")
    parser.add_argument("--keep", action="store_true")
    args = parser.parse_args()
    designs = args.designs.split(",")
    sizes = [int(size) for size in args.sizes.split(",")]
    if any(size % 4 for size in sizes):
        parser.error("the ring's sizes must be multiples of 4 (its pattern repeats every 4 bits)")
    case_list = cases(designs, args.scale, sizes)
    sims = simulators(os.path.abspath(args.bin), args.simulators.split(","),
                      args.baseline and os.path.abspath(args.baseline))
    work = os.path.abspath(args.work) if args.work else tempfile.mkdtemp(prefix="simbench-")
    print(f"load average at the start: {load()}")
    results = {}
    try:
        for sim in sims:
            for design in dict.fromkeys(case.design for case in case_list):
                top = next(case.top for case in case_list if case.design == design)
                error = sim.prepare(work, design, top, os.path.join(SOURCES, top + ".vhd"))
                if error:
                    for case in case_list:
                        if case.design == design:
                            results[(case.label, sim.name)] = error
        for round_number in range(args.repeat):
            for case in case_list:
                for sim in sims:
                    key = (case.label, sim.name)
                    if isinstance(results.get(key), str):
                        continue
                    outcome = measure(sim, work, case, args.maxel_options.split())
                    if isinstance(outcome, str):
                        results[key] = outcome
                    else:
                        results.setdefault(key, []).append(outcome)
            print(f"round {round_number + 1} done, load average {load()}", flush=True)
        report(case_list, sims, results)
        report_scaling(case_list, sims, results)
        print(f"\nload average at the end: {load()}")
    finally:
        if args.keep or args.work:
            print(f"designs kept in {work}")
        else:
            shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
