#!/usr/bin/env python3
"""Writes a synthetic VHDL-93 design of about a given number of lines for the analyser's
benchmark: packages of constants, packages of types and functions with their bodies, entities
whose architectures hold processes with case statements, and a top level that instantiates
them. The files go into one folder with "files.txt", the analysis order.

  GenerateVhdlDesign.py OUTDIR [--lines 50000] [--part all|constants] [--constants 200]

"--part constants" writes only the packages of constants of predefined types."""
import argparse
import os


def constants_package(index, count):
    lines = [f"package consts_{index} is"]
    for i in range(count):
        kind = i % 6
        if kind == 0:
            lines.append(f"  constant width_{i} : integer := {i} * 4 + {index} mod 7;")
        elif kind == 1:
            lines.append(f"  constant delay_{i} : time := {i + 1} ns;")
        elif kind == 2:
            lines.append(f"  constant gain_{i} : real := {i}.25e-3;")
        elif kind == 3:
            lines.append(f'  constant name_{i} : string := "item_{index}_{i}";')
        elif kind == 4:
            lines.append(f'  constant mask_{i} : bit_vector := X"{i % 256:02X}{index % 256:02X}";')
        else:
            lines.append(f"  constant flag_{i} : boolean := {'true' if i % 2 else 'false'};")
    lines.append(f"end consts_{index};")
    lines.append("")
    return lines


def types_package(index, functions):
    lines = [f"package types_{index} is",
             f"  type state_{index} is (idle, load, run, hold, done);",
             f"  type word_{index} is array (15 downto 0) of bit;",
             f"  type memory_{index} is array (natural range <>) of word_{index};",
             f"  type pair_{index} is record",
             "    first, second : integer;",
             "  end record;",
             f"  subtype small_{index} is integer range 0 to {index + 15};"]
    for f in range(functions):
        lines.append(f"  function scale_{f} (x : integer; p : pair_{index}) return integer;")
    lines.append(f"end types_{index};")
    lines.append("")
    lines.append(f"package body types_{index} is")
    for f in range(functions):
        lines += [f"  function scale_{f} (x : integer; p : pair_{index}) return integer is",
                  "    variable acc : integer := 0;",
                  "  begin",
                  f"    for i in 0 to {f % 5 + 1} loop",
                  "      acc := acc + x * p.first - p.second;",
                  "    end loop;",
                  "    return acc;",
                  f"  end scale_{f};"]
    lines.append(f"end types_{index};")
    lines.append("")
    return lines


def entity(index, processes):
    pkg = index
    lines = [f"use work.types_{pkg}.all;",
             f"entity unit_{index} is",
             "  port (clk : in bit; go : in bit; value : out integer);",
             f"end unit_{index};",
             "",
             f"architecture rtl of unit_{index} is",
             f"  signal state : state_{pkg};",
             "  signal count : integer := 0;",
             "begin"]
    for p in range(processes):
        lines += [f"  p{p} : process (clk)",
                  f"    variable pr : pair_{pkg} := ({p}, {index});",
                  "  begin",
                  "    if clk'event and clk = '1' then",
                  "      case state is",
                  "        when idle =>",
                  "          if go = '1' then",
                  "            state <= load;",
                  "          end if;",
                  f"        when load => count <= scale_{p % 4}(count, pr);",
                  "        when run => state <= hold;",
                  "        when hold => state <= done;",
                  "        when done => state <= idle;",
                  "      end case;",
                  "    end if;",
                  f"  end process p{p};"]
    lines += ["  value <= count;", "end rtl;", ""]
    return lines


def top(units):
    lines = ["entity top is", "end top;", "", "architecture structure of top is",
             "  signal clk, go : bit;"]
    lines += [f"  signal v{u} : integer;" for u in range(units)]
    lines.append("begin")
    lines.append("  clk <= not clk after 5 ns;")
    for u in range(units):
        lines.append(f"  u{u} : entity work.unit_{u} port map (clk => clk, go => go, value => v{u});")
    lines += ["end structure;", ""]
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("outdir")
    parser.add_argument("--lines", type=int, default=50000)
    parser.add_argument("--part", choices=["all", "constants"], default="all")
    parser.add_argument("--constants", type=int, default=200,
                        help="constants in each package of constants")
    args = parser.parse_args()
    os.makedirs(args.outdir, exist_ok=True)

    files = []
    total = 0

    def write(name, lines):
        nonlocal total
        with open(os.path.join(args.outdir, name), "w") as out:
            out.write("\n".join(lines) + "\n")
        files.append(name)
        total += len(lines)

    if args.part == "constants":
        index = 0
        while total < args.lines:
            write(f"consts_{index}.vhd", constants_package(index, args.constants))
            index += 1
    else:
        # About a tenth in constants, a quarter in types and functions, the rest in entities.
        index = 0
        while total < args.lines // 10:
            write(f"consts_{index}.vhd", constants_package(index, args.constants))
            index += 1
        units = 0
        while total < args.lines - 200:
            if units % 2 == 0:
                write(f"types_{units}.vhd", types_package(units, 12))
            else:
                write(f"types_{units}.vhd", types_package(units, 4))
            write(f"unit_{units}.vhd", entity(units, 8))
            units += 1
        write("top.vhd", top(units))
    with open(os.path.join(args.outdir, "files.txt"), "w") as out:
        out.write("\n".join(files) + "\n")
    print(f"{total} lines in {len(files)} files")


if __name__ == "__main__":
    main()
