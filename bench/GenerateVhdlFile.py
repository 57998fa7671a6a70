#!/usr/bin/env python3
"""Writes one large legal VHDL-93 design file for the analyser's speed comparison: groups of a
package with its body, an entity and two architectures, each group about ninety lines, so that
about one line in eighteen starts a design unit. Packages declare constants, enumeration, array
and record types, subtypes and subprograms; bodies hold functions with loops and conditions;
entities have generics and ports of the package's types; architectures hold signals, processes
with CASE and IF statements, concurrent assignments and instances of the previous group's entity.
Uses IEEE std_logic_1164 and numeric_std. --unit-percent makes units longer, for fewer units a
line: each package body gets more functions and each architecture more processes.

  GenerateVhdlFile.py OUTFILE [--lines 50000] [--unit-percent PERCENT]"""
import argparse


def package(g):
    return [
        "library ieee;",
        "use ieee.std_logic_1164.all;",
        "use ieee.numeric_std.all;",
        f"package pkg_{g} is",
        f"  constant width_{g} : natural := {8 + g % 9};",
        f"  constant depth_{g} : positive := {2 + g % 5} * 4;",
        f"  type state_{g} is (idle, fetch, decode, execute, store, halt);",
        f"  subtype word_{g} is std_logic_vector(width_{g} - 1 downto 0);",
        f"  type table_{g} is array (0 to depth_{g} - 1) of word_{g};",
        f"  type packet_{g} is record",
        f"    kind : state_{g};",
        f"    data : word_{g};",
        "    count : integer range 0 to 255;",
        "  end record;",
        f"  function checksum_{g} (t : table_{g}) return unsigned;",
        f"  function next_{g} (s : state_{g}; go : std_logic) return state_{g};",
        f"  procedure clear_{g} (signal p : out packet_{g});",
        f"end package pkg_{g};",
        "",
    ]


def extra_function(g, n):
    """A function of the package body alone, about ten lines."""
    return [
        f"  function mix_{g}_{n} (a, b : integer) return integer is",
        "    variable r : integer := 0;",
        "  begin",
        f"    for i in 0 to {3 + n % 5} loop",
        "      if (a + i) mod 3 = 0 then",
        "        r := r + b * i;",
        "      else",
        "        r := r - a;",
        "      end if;",
        "    end loop;",
        "    return r;",
        f"  end function mix_{g}_{n};",
    ]


def extra_process(g, n):
    """A clocked process of the architecture, about ten lines."""
    return [
        f"  extra_{n} : process (clk)",
        f"    variable count : integer range 0 to {31 + n} := 0;",
        "  begin",
        "    if rising_edge(clk) then",
        "      if go = '1' then",
        f"        count := (count + 1) mod {32 + n};",
        "      end if;",
        "      acc_extra <= count;",
        "    end if;",
        f"  end process extra_{n};",
    ]


def padding(make, g, count):
    lines = []
    for n in range(count):
        lines += make(g, n)
    return lines


def package_body(g, functions=0):
    return [
        f"package body pkg_{g} is",
    ] + padding(extra_function, g, functions) + [
        f"  function checksum_{g} (t : table_{g}) return unsigned is",
        f"    variable sum : unsigned(width_{g} - 1 downto 0) := (others => '0');",
        "  begin",
        "    for i in t'range loop",
        "      if i mod 2 = 0 then",
        "        sum := sum + unsigned(t(i));",
        "      else",
        "        sum := sum xor unsigned(t(i));",
        "      end if;",
        "    end loop;",
        "    return sum;",
        f"  end function checksum_{g};",
        f"  function next_{g} (s : state_{g}; go : std_logic) return state_{g} is",
        "  begin",
        "    if s = halt or go = '0' then",
        "      return idle;",
        "    end if;",
        f"    return state_{g}'succ(s);",
        f"  end function next_{g};",
        f"  procedure clear_{g} (signal p : out packet_{g}) is",
        "  begin",
        "    p <= (kind => idle, data => (others => '0'), count => 0);",
        f"  end procedure clear_{g};",
        f"end package body pkg_{g};",
        "",
    ]


def entity(g):
    return [
        "library ieee;",
        "use ieee.std_logic_1164.all;",
        f"use work.pkg_{g}.all;",
        f"entity core_{g} is",
        f"  generic (reset_value : integer := {g % 100}; name : string := \"core_{g}\");",
        "  port (clk, rst, go : in std_logic;",
        f"        din : in word_{g};",
        f"        dout : out word_{g};",
        "        busy : out boolean);",
        f"end entity core_{g};",
        "",
    ]


def architecture(g, processes=0):
    lines = [
        f"architecture rtl of core_{g} is",
        f"  signal state : state_{g} := idle;",
        f"  signal mem : table_{g};",
        f"  signal pkt : packet_{g};",
        "  signal acc : integer := reset_value;",
    ]
    if processes:
        lines.append("  signal acc_extra : integer := 0;")
    if g > 0:
        lines.append(f"  signal inner : std_logic_vector({8 + (g - 1) % 9 - 1} downto 0);")
    lines += [
        "begin",
        "  step : process (clk, rst)",
        "    variable index : natural range 0 to 63 := 0;",
        "  begin",
        "    if rst = '1' then",
        "      state <= idle;",
        "      index := 0;",
        "    elsif rising_edge(clk) then",
        f"      state <= next_{g}(state, go);",
        "      case state is",
        "        when fetch =>",
        f"          mem(index mod depth_{g}) <= din;",
        "          acc <= acc + index * 3 - 1;",
        "        when execute =>",
        f"          dout <= std_logic_vector(checksum_{g}(mem));",
        "        when others =>",
        "          null;",
        "      end case;",
        f"      index := (index + 1) mod {16 + g % 32};",
        "    end if;",
        "  end process step;",
        "  busy <= state /= idle and state /= halt;",
    ]
    if g > 0:
        lines += [
            f"  sub : entity work.core_{g - 1}",
            "    generic map (reset_value => 1)",
            "    port map (clk => clk, rst => rst, go => go, din => inner, dout => inner,"
            " busy => open);",
        ]
    lines += padding(extra_process, g, processes)
    lines += ["end architecture rtl;", ""]
    return lines


def behaviour(g):
    return [
        f"architecture behaviour of core_{g} is",
        "begin",
        "  dout <= din when go = '1' else (others => 'Z');",
        "  busy <= rst = '0' and go = '1';",
        "end architecture behaviour;",
        "",
    ]


def group_lines(g, functions, processes):
    return (package(g) + package_body(g, functions) + entity(g) + behaviour(g) +
            architecture(g, processes))


def padding_for(unit_percent):
    """The extra functions a package body and processes an architecture get so that a group's
    five units start about unit_percent of its lines; none when the plain groups are longer."""
    plain = len(group_lines(1, 0, 0))
    extra = max(0, round(5 * 100 / unit_percent) - plain)
    return (round(extra / 2 / len(extra_function(1, 0))),
            round(extra / 2 / len(extra_process(1, 0))))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("outfile")
    parser.add_argument("--lines", type=int, default=50000)
    parser.add_argument("--unit-percent", type=float, default=None,
                        help="the share of lines that start a unit (below the plain file's)")
    args = parser.parse_args()
    functions, processes = padding_for(args.unit_percent) if args.unit_percent else (0, 0)
    lines = []
    group = 0
    while len(lines) < args.lines:
        lines += group_lines(group, functions, processes)
        group += 1
    with open(args.outfile, "w") as out:
        out.write("\n".join(lines) + "\n")
    print(f"{len(lines)} lines, {5 * group} design units")


if __name__ == "__main__":
    main()
