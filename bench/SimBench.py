#!/usr/bin/env python3
"""The simulator's benchmark: writes two VHDL-93 designs, analyses each with zorak into a fresh
work library and simulates it with maxel in batch mode, reporting the wall and CPU times of
both programs, maxel's elaboration and simulation (kernel) times apart, and the scaling of
each with the design's size.

  kernel-bound: N one-line flip-flop processes in a FOR GENERATE, a ring shift register
                whose contents repeat every four bits, so that about N/2 flip-flops change
                in each clock cycle; run at N = 2000, 4000 and 8000 (--sizes).
  interpreter-bound: one process of integer loops, function calls and recursion, which
                reports its checksum and waits for ever.

  SimBench.py [--bin build/root/bin/linux64] [--cycles 2000] [--sizes 2000,4000,8000]
              [--repeat 3] [--work DIR] [--keep] [--write-only]

Each design is simulated --repeat times and the smallest of each time is reported: other
work on the machine only ever adds to a run's times. "--write-only" writes the designs into
--work (default: a temporary folder), analyses them and stops, for checking the generated
VHDL without simulating. The scaling ratio of a size is
(its time / the first size's) / (its size / the first size): 1.0 is linear. It is given for
maxel's CPU time and for the elapsed times of elaboration and simulation that maxel prints."""
import argparse
import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile
import time

CLOCK_PERIOD_NS = 10


def kernel_design(size):
    """A ring of size flip-flops, each a process of one line, clocked every 10 ns."""
    return f"""-- {size} flip-flops in a ring; the pattern 0011 repeats, so half of them change a cycle.
entity ring_{size} is
end entity ring_{size};

architecture bench of ring_{size} is
    constant n : natural := {size};
    function pattern(length : natural) return bit_vector is
        variable bits : bit_vector(0 to length - 1);
    begin
        for i in bits'range loop
            if i mod 4 >= 2 then
                bits(i) := '1';
            else
                bits(i) := '0';
            end if;
        end loop;
        return bits;
    end function pattern;
    signal clk : bit := '0';
    signal q : bit_vector(0 to n - 1) := pattern(n);
begin
    clk <= not clk after {CLOCK_PERIOD_NS // 2} ns;
    ring : for i in 0 to n - 1 generate
        ff : process (clk) begin if clk = '1' then q(i) <= q((i + 1) mod n); end if; end process ff;
    end generate ring;
end architecture bench;
"""


def interpreter_design(rounds):
    """One process that computes for rounds rounds, then reports its checksum."""
    return f"""-- Integer loops, function calls and recursion in one process.
entity compute is
end entity compute;

architecture bench of compute is
    function fib(n : natural) return natural is
    begin
        if n < 2 then
            return n;
        end if;
        return fib(n - 1) + fib(n - 2);
    end function fib;

    function mix(a, b : integer) return integer is
    begin
        return (a * 31 + b) mod 1000003;
    end function mix;

    function gcd(a, b : natural) return natural is
    begin
        if b = 0 then
            return a;
        end if;
        return gcd(b, a mod b);
    end function gcd;
begin
    run : process
        variable sum : integer := 0;
        variable k : integer;
    begin
        for round in 1 to {rounds} loop
            for i in 1 to 200 loop
                sum := mix(sum, i * round);
            end loop;
            k := 0;
            while k < 50 loop
                sum := (sum + gcd(k * 7 + round, 1001)) mod 1000003;
                k := k + 1;
            end loop;
            sum := (sum + fib(12)) mod 1000003;
        end loop;
        report "checksum " & integer'image(sum);
        wait;
    end process run;
end architecture bench;
"""


def timed(command, cwd):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    result = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            timeout=3600)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return result, wall, cpu


# maxel's elapsed-time lines: "<what> Elapsed Time: 00h:00m:01s:558ms".
PHASE_TIME = re.compile(r"(Design Load/Elaboration|Simulation) Elapsed Time: "
                        r"(\d+)h:(\d+)m:(\d+)s:(\d+)ms")


def phase_times(output):
    """maxel's elaboration and simulation elapsed times in seconds; None for a phase whose
    line is missing."""
    phases = {}
    for match in PHASE_TIME.finditer(output.decode(errors="replace")):
        hours, minutes, seconds, millis = (int(group) for group in match.groups()[1:])
        phases[match.group(1)] = hours * 3600 + minutes * 60 + seconds + millis / 1000
    return phases.get("Design Load/Elaboration"), phases.get("Simulation")


def first_lines(output, count=3):
    lines = output.decode(errors="replace").splitlines()
    return " | ".join(lines[:count])


def run_design(bindir, folder, name, text, top, stop, write_only, repeat):
    """Analyses and simulates one design in a folder of its own, maxel repeat times; the
    smallest of each time over the runs, or None."""
    os.makedirs(folder, exist_ok=True)
    source = os.path.join(folder, name + ".vhd")
    with open(source, "w") as out:
        out.write(text)
    result, wall, cpu = timed([os.path.join(bindir, "zorak"), name + ".vhd"], folder)
    if result.returncode != 0:
        print(f"{name}: zorak failed ({result.returncode}): {first_lines(result.stdout)}")
        return None
    print(f"{name}: zorak {wall:.2f} s wall, {cpu:.2f} s CPU")
    if write_only:
        return None
    runs = []
    for _ in range(repeat):
        result, wall, cpu = timed([os.path.join(bindir, "maxel"), "-t", stop, top], folder)
        if result.returncode != 0:
            print(f"{name}: maxel failed ({result.returncode}): {first_lines(result.stdout)}")
            return None
        elaboration, simulation = phase_times(result.stdout)
        if elaboration is None or simulation is None:
            print(f"{name}: maxel printed no elaboration or simulation time")
            return None
        runs.append((wall, cpu, elaboration, simulation))
    wall, cpu, elaboration, simulation = (min(times) for times in zip(*runs))
    best = f"best of {repeat} runs: " if repeat > 1 else ""
    print(f"{name}: maxel {best}{wall:.2f} s wall, {cpu:.2f} s CPU: elaboration "
          f"{elaboration:.2f} s, simulation {simulation:.2f} s")
    return cpu, elaboration, simulation


def print_scaling(sizes, times):
    """Each size against the first: the growth of CPU, elaboration and simulation time and
    that growth against linear."""
    base = sizes[0]
    for size in sizes[1:]:
        parts = []
        for label, index in (("CPU", 0), ("elaboration", 1), ("simulation", 2)):
            first = times[base][index]
            if first <= 0:
                parts.append(f"{label} not measurable")
                continue
            growth = times[size][index] / first
            parts.append(f"{label} x{growth:.2f} ({growth / (size / base):.2f} of linear)")
        print(f"scaling {base} -> {size}: " + ", ".join(parts))


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin", default="build/root/bin/linux64")
    parser.add_argument("--cycles", type=int, default=2000)
    parser.add_argument("--sizes", default="2000,4000,8000")
    parser.add_argument("--rounds", type=int, default=2000)
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--work")
    parser.add_argument("--keep", action="store_true")
    parser.add_argument("--write-only", action="store_true")
    args = parser.parse_args()
    bindir = os.path.abspath(args.bin)
    sizes = [int(size) for size in args.sizes.split(",")]
    work = os.path.abspath(args.work) if args.work else tempfile.mkdtemp(prefix="simbench-")
    stop = f"{args.cycles * CLOCK_PERIOD_NS}ns"
    try:
        kernel = {}
        for size in sizes:
            times = run_design(bindir, os.path.join(work, f"ring_{size}"), f"ring_{size}",
                               kernel_design(size), f"ring_{size}", stop, args.write_only,
                               args.repeat)
            if times:
                kernel[size] = times
        run_design(bindir, os.path.join(work, "compute"), "compute",
                   interpreter_design(args.rounds), "compute", "1ns", args.write_only, args.repeat)
        if len(kernel) == len(sizes) and len(sizes) > 1:
            print_scaling(sizes, kernel)
    finally:
        if args.keep or args.work:
            print(f"designs kept in {work}")
        else:
            shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
