#!/usr/bin/env python3
"""Times the elaboration of a grid of instances: a top level whose two nested FOR GENERATE
statements instantiate one entity SIZE by SIZE times (each cell holding a clocked process, a
concurrent assignment and an instance of a small adder), run by the simulator to 0 ns once
with instances shared (duplicated from the first) and once with the hidden never-share switch
(every instance specialised). Reports the best wall time and the peak resident memory of the
simulator process of each mode.

  TimeGridElab.py [--size 16] [--runs 3] [--root build/root/bin/linux64]"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time


def design(size):
    return f"""
library ieee;
use ieee.std_logic_1164.all;

entity adder is
  generic (W : integer := 8);
  port (a, b : in std_logic_vector(W - 1 downto 0); s : out std_logic_vector(W - 1 downto 0));
end adder;

architecture rtl of adder is
begin
  s <= a xor b;
end rtl;

library ieee;
use ieee.std_logic_1164.all;

entity cell is
  generic (W : integer := 8);
  port (clk : in std_logic; d : in std_logic_vector(W - 1 downto 0);
        q : out std_logic_vector(W - 1 downto 0));
end cell;

architecture rtl of cell is
  signal r, x : std_logic_vector(W - 1 downto 0) := (others => '0');
begin
  add : entity work.adder generic map (W => W) port map (a => d, b => r, s => x);
  reg : process (clk)
  begin
    if rising_edge(clk) then
      r <= x;
    end if;
  end process;
  q <= r;
end rtl;

library ieee;
use ieee.std_logic_1164.all;

entity grid is
end grid;

architecture rtl of grid is
  type row_t is array (0 to {size}) of std_logic_vector(7 downto 0);
  type plane_t is array (0 to {size - 1}) of row_t;
  signal clk : std_logic := '0';
  signal data : plane_t := (others => (others => (others => '0')));
begin
  rows : for i in 0 to {size - 1} generate
    cols : for j in 0 to {size - 1} generate
      u : entity work.cell generic map (W => 8)
        port map (clk => clk, d => data(i)(j), q => data(i)(j + 1));
    end generate;
  end generate;
end rtl;
"""


def run(command, cwd):
    """Wall seconds and peak resident kilobytes of one child process."""
    start = time.perf_counter()
    process = subprocess.Popen(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    output = process.stdout.read().decode(errors="replace")
    if status != 0:
        sys.exit(f"{' '.join(command)} failed:\n{output}")
    return wall, usage.ru_maxrss


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--size", type=int, default=16)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--root", default="build/root/bin/linux64")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    work = tempfile.mkdtemp(prefix="grid-bench-")
    try:
        with open(os.path.join(work, "grid.vhd"), "w") as out:
            out.write(design(args.size))
        run([os.path.join(root, "zorak"), "grid.vhd"], work)
        for mode, extra in (("shared", []), ("never-share", ["-.ns"])):
            results = [run([os.path.join(root, "maxel"), "-t", "1ns", *extra, "grid"], work)
                       for _ in range(args.runs)]
            wall = min(r[0] for r in results)
            peak = max(r[1] for r in results)
            print(f"{mode:12} {args.size}x{args.size} instances: {wall * 1000:8.1f} ms, "
                  f"peak {peak / 1024:7.1f} MB")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
