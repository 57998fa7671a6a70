#!/usr/bin/env python3
"""Times maxel on a gate-level netlist of CELLS VITAL primitive cells with the built-in VITAL
objects and with the VITAL packages' VHDL bodies (-noaccel vital), each analysed for the 1995
packages. Every cell is a two-input gate (NAND2, NOR2, XOR2, AND2 in turn) with wire delays on
its inputs and a transition-dependent output delay; the cells form a feed-forward network
over 64 primary inputs that a process changes every 10 ns. Reports the best wall time of each
mode for elaboration alone (1 ns) and for SIMULATE of simulated time, the time a 10 ns step
takes, and the speed-up, in wall time and in CPU time (user + system, less touched by the
machine's load); both modes must report the same signature of the network.

  TimeVital.py [--bin build/root/bin/linux64] [--cells 10000] [--runs 3] [--simulate 2us]"""
import argparse
import os
import resource
import re
import shutil
import subprocess
import sys
import tempfile
import time

CELL = """library ieee;
use ieee.std_logic_1164.all;
use ieee.vital_timing.all;
use ieee.vital_primitives.all;
entity gate2 is
  generic (kind : natural := 0;
           tipd_a, tipd_b : VitalDelayType01 := VitalZeroDelay01;
           tpd_a_y : VitalDelayType01 := (100 ps, 120 ps));
  port (a, b : in std_ulogic;
        y : out std_ulogic);
  attribute VITAL_LEVEL0 of gate2 : entity is true;
end entity gate2;
architecture vital of gate2 is
  signal a_ipd, b_ipd : std_ulogic := 'X';
begin
  VitalWireDelay(a_ipd, a, tipd_a);
  VitalWireDelay(b_ipd, b, tipd_b);
  process (a_ipd, b_ipd)
    variable y_zd : std_ulogic;
    variable last : std_ulogic := 'X';
  begin
    case kind is
      when 0 => y_zd := VitalNAND2(a_ipd, b_ipd);
      when 1 => y_zd := VitalNOR2(a_ipd, b_ipd);
      when 2 => y_zd := VitalXOR2(a_ipd, b_ipd);
      when others => y_zd := VitalAND2(a_ipd, b_ipd);
    end case;
    y <= y_zd after VitalCalcDelay(y_zd, last, tpd_a_y);
    last := y_zd;
  end process;
end architecture vital;
"""

NETWORK = """library ieee;
use ieee.std_logic_1164.all;
entity network is
end entity network;
architecture a of network is
  constant Inputs : natural := 64;
  constant Cells : natural := %(cells)d;
  signal node : std_logic_vector(0 to Inputs + Cells - 1) := (others => '0');
begin
  cells_g : for i in 0 to Cells - 1 generate
    u : entity work.gate2
      generic map (kind => i mod 4)
      port map (a => node((i * 37 + 11) mod (Inputs + i)),
                b => node((i * 91 + 13) mod (Inputs + i)),
                y => node(Inputs + i));
  end generate;
  stimulus : process
    variable lfsr : std_logic_vector(0 to 63) := (0 => '1', others => '0');
  begin
    loop
      node(0 to Inputs - 1) <= lfsr;
      lfsr := lfsr(1 to 63) & (lfsr(0) xor lfsr(1) xor lfsr(3) xor lfsr(4));
      wait for 10 ns;
    end loop;
  end process;
  signature : process
    variable ones : natural;
  begin
    wait for %(until_ns)d ns - 1 ps;
    ones := 0;
    for i in node'range loop
      if node(i) = '1' then
        ones := ones + i;
      end if;
    end loop;
    report "signature " & integer'image(ones);
    wait;
  end process;
end architecture a;
"""

MODES = (("accelerated", []), ("noaccel vital", ["-noaccel", "vital"]))


def simulated_ns(text):
    number, unit = re.fullmatch(r"([0-9]+)(fs|ps|ns|us|ms)", text).groups()
    return int(number) * {"fs": 1e-6, "ps": 1e-3, "ns": 1, "us": 1e3, "ms": 1e6}[unit]


def cpu_of_children():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def run_once(maxel, work, options, until):
    """The wall time, the CPU time and the output of one run."""
    cpu = cpu_of_children()
    start = time.perf_counter()
    result = subprocess.run([maxel, "-s"] + options + ["-t", until, "network"], cwd=work,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=3600,
                            text=True)
    wall = time.perf_counter() - start
    cpu = cpu_of_children() - cpu
    if "Simulation stopped at" not in result.stdout:
        sys.exit("maxel %s did not run to %s:\n%s" % (" ".join(options), until, result.stdout))
    return {"wall": wall, "cpu": cpu}, result.stdout


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", default="build/root/bin/linux64")
    parser.add_argument("--cells", type=int, default=10000)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--simulate", default="2us")
    args = parser.parse_args()
    zorak, maxel = (os.path.abspath(os.path.join(args.bin, p)) for p in ("zorak", "maxel"))
    until_ns = int(simulated_ns(args.simulate))
    work = tempfile.mkdtemp(prefix="vital-bench-")
    try:
        with open(os.path.join(work, "network.vhd"), "w") as out:
            out.write(CELL + NETWORK % {"cells": args.cells, "until_ns": until_ns})
        subprocess.run([zorak, "-s", "network.vhd"], cwd=work, check=True, timeout=600)
        best, signatures = {}, set()
        # The modes take turns, so that a change of the machine's load touches both alike.
        for _ in range(args.runs):
            for name, options in MODES:
                for end in ("1ns", args.simulate):
                    times, output = run_once(maxel, work, options, end)
                    for clock, value in times.items():
                        key = (name, end, clock)
                        best[key] = min(best.get(key, value), value)
                    found = re.search(r"signature ([0-9]+)", output)
                    if end != "1ns":
                        if not found:
                            sys.exit("no signature from %s:\n%s" % (name, output))
                        signatures.add(found.group(1))
        if len(signatures) != 1:
            sys.exit("the modes disagree: %s" % sorted(signatures))
        steps = until_ns / 10
        for clock in ("wall", "cpu"):
            per_step = {}
            for name, _ in MODES:
                total, base = best[(name, args.simulate, clock)], best[(name, "1ns", clock)]
                per_step[name] = (total - base) / steps
                print("%-4s %-13s %8.3f s elaborating %d cells, %8.3f s to %s, "
                      "%8.2f us a 10 ns step" % (clock, name, base, args.cells, total,
                                                 args.simulate, per_step[name] * 1e6))
            print("%-4s speed-up of the simulation: %.2fx" %
                  (clock, per_step["noaccel vital"] / per_step["accelerated"]))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
