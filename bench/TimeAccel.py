#!/usr/bin/env python3
"""Times maxel on a std_logic_1164 datapath with and without -noaccel 1164: a package function
runs STEPS steps of a shift register and vector logic while the packages are elaborated. Reports
the best wall time of each mode, the time a step takes and the speed-up, and checks that both
modes report the same result. Then simulates the clocked datapath of the maxel tests
(tests/fixtures/Maxel/stdlogic_datapath.vhd: registers, vector logic, a resolved bus, two
clocks) for SIMULATE of simulated time both ways, and reports the time a clock cycle of 10 ns
takes and the speed-up.

  TimeAccel.py [--bin build/root/bin/linux64] [--steps 20000] [--runs 3] [--simulate 2ms]"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

DESIGN = """library ieee;
use ieee.std_logic_1164.all;
package datapath is
  function run(steps : natural) return std_logic_vector;
  constant result : std_logic_vector(31 downto 0);
end package datapath;
package body datapath is
  function image(v : std_logic_vector) return string is
    constant codes : string(1 to 9) := "UX01ZWLH-";
    alias value : std_logic_vector(1 to v'length) is v;
    variable text : string(1 to v'length);
  begin
    for i in value'range loop
      text(i) := codes(std_logic'pos(value(i)) + 1);
    end loop;
    return text;
  end function;
  function run(steps : natural) return std_logic_vector is
    variable shift : std_logic_vector(31 downto 0) := (0 => '1', others => '0');
    variable acc, mask : std_logic_vector(31 downto 0) := (others => '0');
    variable feedback, carry : std_logic;
  begin
    for i in 1 to steps loop
      feedback := shift(31) xor shift(21) xor shift(1) xor shift(0);
      shift := shift(30 downto 0) & feedback;
      mask := shift and not acc;
      acc := (acc xor mask) or (shift nor acc);
      carry := (acc(0) and shift(0)) or (not acc(1) and feedback);
      acc(0) := carry xnor To_X01(shift(5));
    end loop;
    report "result " & image(acc);
    return acc;
  end function;
  constant result : std_logic_vector(31 downto 0) := run(%(steps)d);
end package body datapath;
library ieee;
use ieee.std_logic_1164.all;
use work.datapath.all;
entity top is
end entity top;
architecture rtl of top is
  signal held : std_logic_vector(31 downto 0) := result;
begin
end architecture rtl;
"""


def run_once(maxel, work, options, top="top"):
    start = time.perf_counter()
    result = subprocess.run([maxel, "-s"] + options + [top], cwd=work, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, timeout=600, text=True)
    return time.perf_counter() - start, result.stdout


def best_of(maxel, work, options, runs):
    best, output = None, ""
    for _ in range(runs):
        wall, output = run_once(maxel, work, options)
        best = wall if best is None else min(best, wall)
    found = re.search(r"result ([UX01ZWLH-]{32})", output)
    if not found:
        sys.exit("no result in the output of maxel %s:\n%s" % (" ".join(options), output))
    return best, found.group(1)


SIMULATED = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures",
                         "Maxel", "stdlogic_datapath.vhd")
CYCLE_NS = 10


def simulated_ns(text):
    number, unit = re.fullmatch(r"([0-9]+)(fs|ps|ns|us|ms)", text).groups()
    return int(number) * {"fs": 1e-6, "ps": 1e-3, "ns": 1, "us": 1e3, "ms": 1e6}[unit]


def time_simulation(zorak, maxel, until, runs):
    """The best wall times of the datapath simulated to until and to 1 ns, by mode."""
    work = tempfile.mkdtemp(prefix="accel-sim-")
    try:
        shutil.copy(SIMULATED, os.path.join(work, "datapath.vhd"))
        subprocess.run([zorak, "-s", "datapath.vhd"], cwd=work, check=True, timeout=600)
        walls = {}
        for name, options in (("accelerated", []), ("noaccel 1164", ["-noaccel", "1164"])):
            for end in ("1ns", until):
                best = None
                for _ in range(runs):
                    wall, output = run_once(maxel, work, options + ["-t", end], "datapath_tb")
                    if "Simulation stopped at" not in output:
                        sys.exit("maxel %s did not run to %s:\n%s" % (name, end, output))
                    best = wall if best is None else min(best, wall)
                walls[(name, end)] = best
        return walls
    finally:
        shutil.rmtree(work, ignore_errors=True)


def report_simulation(walls, until):
    cycles = simulated_ns(until) / CYCLE_NS
    per_cycle = {}
    for name in ("accelerated", "noaccel 1164"):
        total, base = walls[(name, until)], walls[(name, "1ns")]
        per_cycle[name] = (total - base) / cycles
        print("%-13s %8.3f s simulating %s (%.3f s to 1 ns), %7.2f us a clock cycle"
              % (name, total, until, base, per_cycle[name] * 1e6))
    print("speed-up of the simulated datapath: %.2fx" %
          (per_cycle["noaccel 1164"] / per_cycle["accelerated"]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", default="build/root/bin/linux64")
    parser.add_argument("--steps", type=int, default=20000)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--simulate", default="2ms")
    args = parser.parse_args()
    zorak, maxel = (os.path.abspath(os.path.join(args.bin, p)) for p in ("zorak", "maxel"))
    work = tempfile.mkdtemp(prefix="accel-bench-")
    try:
        times = {}
        for steps in (0, args.steps):
            shutil.rmtree(os.path.join(work, "work.kvl"), ignore_errors=True)
            with open(os.path.join(work, "datapath.vhd"), "w") as out:
                out.write(DESIGN % {"steps": steps})
            subprocess.run([zorak, "-s", "datapath.vhd"], cwd=work, check=True, timeout=600)
            for name, options in (("accelerated", []), ("noaccel 1164", ["-noaccel", "1164"])):
                times[(steps, name)] = best_of(maxel, work, options, args.runs)
        results = {times[(args.steps, name)][1] for name in ("accelerated", "noaccel 1164")}
        if len(results) != 1:
            sys.exit("the two modes disagree: %s" % sorted(results))
        per_step = {}
        for name in ("accelerated", "noaccel 1164"):
            total = times[(args.steps, name)][0]
            base = times[(0, name)][0]
            per_step[name] = (total - base) / args.steps
            print("%-13s %8.3f s for %d steps (%.3f s without), %7.2f us a step"
                  % (name, total, args.steps, base, per_step[name] * 1e6))
        print("speed-up of the datapath steps: %.1fx" %
              (per_step["noaccel 1164"] / per_step["accelerated"]))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    report_simulation(time_simulation(zorak, maxel, args.simulate, args.runs), args.simulate)


if __name__ == "__main__":
    main()
