#!/usr/bin/env python3
"""Times maxel on a gate-level netlist of CELLS VITAL cells with the built-in VITAL objects
and with the VITAL packages' VHDL bodies (-noaccel vital), each analysed for the 1995
packages (or with -vital2000 under --edition 2000). With --design gates every cell is a
two-input primitive gate (NAND2, NOR2, XOR2, AND2 in turn) with wire delays on its inputs and
a transition-dependent output delay, the cells forming a feed-forward network; with --design
dff every cell is a flip-flop with a VitalPathDelay01Z output over two paths, scalar and
vector setup/hold checks, recovery/removal and period/pulse checks, its d and v inputs taken
from the primary inputs and its neighbour's output. 64 primary inputs change every 10 ns (the
flip-flops' clock rises every 10 ns, 5 ns after them). Reports the best wall time of each
mode for elaboration alone (1 ns) and for SIMULATE of simulated time, the time a 10 ns step
takes, and the speed-up, in wall time and in CPU time (user + system, less touched by the
machine's load); both modes must report the same signature of the network.

  TimeVital.py [--bin build/root/bin/linux64] [--design gates|dff] [--edition 1995|2000]
               [--cells 10000] [--runs 3] [--simulate 2us]"""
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

# The primary inputs' stimulus and the signature of every node, shared by the networks.
STIMULUS = """  stimulus : process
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

# The network's entity, its primary inputs and its nodes.
NETWORK_HEAD = """library ieee;
use ieee.std_logic_1164.all;
entity network is
end entity network;
architecture a of network is
  constant Inputs : natural := 64;
  constant Cells : natural := %(cells)d;
  signal node : std_logic_vector(0 to Inputs + Cells - 1) := (others => '0');
"""

NETWORK = NETWORK_HEAD + """begin
  cells_g : for i in 0 to Cells - 1 generate
    u : entity work.gate2
      generic map (kind => i mod 4)
      port map (a => node((i * 37 + 11) mod (Inputs + i)),
                b => node((i * 91 + 13) mod (Inputs + i)),
                y => node(Inputs + i));
  end generate;
"""

DFF = """library ieee;
use ieee.std_logic_1164.all;
use ieee.vital_timing.all;
entity vdff is
  generic (tpd_clk_q : VitalDelayType01Z := (400 ps, 400 ps, 400 ps, 400 ps, 400 ps, 400 ps);
           tpd_rn_q : VitalDelayType01Z := (600 ps, 600 ps, 600 ps, 600 ps, 600 ps, 600 ps);
           tsetup_d_clk, tsetup_v_clk : VitalDelayType := 200 ps;
           thold_d_clk, thold_v_clk : VitalDelayType := 100 ps;
           trecovery_rn_clk : VitalDelayType := 200 ps;
           tremoval_rn_clk : VitalDelayType := 100 ps;
           tperiod_clk : VitalDelayType := 5 ns;
           tpw_clk_posedge, tpw_clk_negedge : VitalDelayType := 2 ns);
  port (d, clk, rn : in std_ulogic;
        v : in std_logic_vector(3 downto 0);
        q : out std_logic);
  attribute VITAL_LEVEL0 of vdff : entity is true;
end entity vdff;
architecture vital of vdff is
begin
  process (clk, rn, d, v)
    variable td_d, td_v, td_rn : VitalTimingDataType := VitalTimingDataInit;
    variable pd : VitalPeriodDataType := VitalPeriodDataInit;
    variable viol_d, viol_v, viol_rn, viol_clk : X01 := '0';
    variable q_zd : std_ulogic := 'X';
    variable gd : VitalGlitchDataType;
  begin
    VitalSetupHoldCheck(viol_d, td_d, d, "d", 0 ns, clk, "clk", 0 ns, tsetup_d_clk,
                        tsetup_d_clk, thold_d_clk, thold_d_clk, rn = '1', '/', "dff",
                        true, true, warning);
    VitalSetupHoldCheck(viol_v, td_v, v, "v", 0 ns, clk, "clk", 0 ns, tsetup_v_clk,
                        tsetup_v_clk, thold_v_clk, thold_v_clk, true, '/', "dff",
                        true, true, warning);
    VitalRecoveryRemovalCheck(viol_rn, td_rn, rn, "rn", 0 ns, clk, "clk", 0 ns,
                              trecovery_rn_clk, tremoval_rn_clk, true, true, '/', "dff",
                              true, true, warning);
    VitalPeriodPulseCheck(viol_clk, pd, clk, "clk", 0 ns, tperiod_clk, tpw_clk_posedge,
                          tpw_clk_negedge, true, "dff", true, true, warning);
    if rn = '0' then
      q_zd := '0';
    elsif rising_edge(clk) then
      q_zd := d xor v(0) xor v(3);
    end if;
    if (viol_d or viol_v or viol_rn or viol_clk) = 'X' then
      q_zd := 'X';
    end if;
    VitalPathDelay01Z(q, gd, "q", q_zd,
                      ((clk'last_event, tpd_clk_q, rn = '1'), (rn'last_event, tpd_rn_q, true)));
  end process;
end architecture vital;
"""

DFF_NETWORK = NETWORK_HEAD + """  signal clk, rn : std_ulogic := '0';
begin
  cells_g : for i in 0 to Cells - 1 generate
    u : entity work.vdff
      port map (d => node(Inputs + (i + Cells - 1) mod Cells), clk => clk, rn => rn,
                v => node((i * 37) mod (Inputs - 3) to (i * 37) mod (Inputs - 3) + 3),
                q => node(Inputs + i));
  end generate;
  clock : process
  begin
    wait for 5 ns;
    clk <= '1';
    wait for 5 ns;
    clk <= '0';
  end process;
  rn <= '1' after 2 ns;
"""

DESIGNS = {"gates": CELL + NETWORK + STIMULUS, "dff": DFF + DFF_NETWORK + STIMULUS}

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
    parser.add_argument("--design", choices=sorted(DESIGNS), default="gates")
    parser.add_argument("--edition", choices=("1995", "2000"), default="1995")
    parser.add_argument("--cells", type=int, default=10000)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--simulate", default="2us")
    args = parser.parse_args()
    zorak, maxel = (os.path.abspath(os.path.join(args.bin, p)) for p in ("zorak", "maxel"))
    until_ns = int(simulated_ns(args.simulate))
    work = tempfile.mkdtemp(prefix="vital-bench-")
    try:
        with open(os.path.join(work, "network.vhd"), "w") as out:
            out.write(DESIGNS[args.design] % {"cells": args.cells, "until_ns": until_ns})
        edition = ["-vital2000"] if args.edition == "2000" else []
        subprocess.run([zorak, "-s"] + edition + ["network.vhd"], cwd=work, check=True,
                       timeout=600)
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
