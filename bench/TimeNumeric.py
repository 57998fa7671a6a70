#!/usr/bin/env python3
"""Times the built-in routines of the numeric packages and checks their sums against GHDL.

1. A clocked numeric_std datapath (a 48-bit LFSR feeding a 16x16 and a 48x48 multiplier,
   adders, comparisons, shifts and rotations into a 64-bit accumulator) simulated for
   --cycles clock cycles by maxel with the built-in routines and with the VHDL bodies
   (-noaccel numeric_std -noaccel numeric_bit), and by GHDL when it is installed: the best
   wall time of --runs runs each, the speed-up, and the checksums, which must agree.
2. A checksum testbench that calls every operator and function of numeric_std and
   numeric_bit --rounds times on drawn operands and reports one sum per operator: maxel both
   ways and GHDL must give the same sums.
3. The same for std_logic_arith: a datapath (16x16 and 48x48 products, sums, comparisons,
   SHL and SHR, CONV_INTEGER) both ways (-noaccel std_logic_arith) and beside GHDL with
   --ieee=synopsys, and a checksum testbench of its operators on operands where its common
   text and ours agree (no metavalues, integers that fit the vectors, CONV_INTEGER of at most
   31 elements).

  TimeNumeric.py [--bin build/root/bin/linux64] [--cycles 20000] [--rounds 300] [--runs 3]
                 [--ghdl ghdl] [--keep]"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

DATAPATH = """library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
entity numeric_datapath is
  generic (cycles : natural := 1000);
end entity numeric_datapath;
architecture bench of numeric_datapath is
  signal clk : std_logic := '0';
  signal lfsr : unsigned(47 downto 0) := x"00000000ACE1";
  signal p16 : unsigned(31 downto 0) := (others => '0');
  signal p48 : signed(95 downto 0) := (others => '0');
  signal sum : unsigned(63 downto 0) := (others => '0');
  signal acc : unsigned(63 downto 0) := (others => '0');
  signal flags : unsigned(7 downto 0) := (others => '0');
begin
  stimulus : process
  begin
    for i in 1 to cycles loop
      clk <= '1';
      wait for 5 ns;
      clk <= '0';
      wait for 5 ns;
    end loop;
    report "checksum " & integer'image(to_integer(acc(30 downto 0))) & " " &
           integer'image(to_integer(acc(61 downto 31))) & " " & integer'image(to_integer(flags));
    wait;
  end process stimulus;

  shift : process (clk)
  begin
    if rising_edge(clk) then
      lfsr <= lfsr(46 downto 0) & (lfsr(47) xor lfsr(46) xor lfsr(20) xor lfsr(19));
    end if;
  end process shift;

  multiply : process (clk)
  begin
    if rising_edge(clk) then
      p16 <= lfsr(15 downto 0) * lfsr(31 downto 16);
      p48 <= signed(lfsr) * signed(rotate_left(lfsr, 7));
    end if;
  end process multiply;

  add : process (clk)
  begin
    if rising_edge(clk) then
      sum <= resize(p16, 64) + unsigned(p48(63 downto 0)) - shift_right(acc, 3);
    end if;
  end process add;

  accumulate : process (clk)
    variable f : unsigned(7 downto 0);
  begin
    if rising_edge(clk) then
      f := flags;
      if sum > acc then
        f := f + 1;
      end if;
      if p48 < 0 then
        f := f - 3;
      end if;
      if p16(31 downto 16) = lfsr(15 downto 0) or p16 >= 1000 then
        f := f xor "00000101";
      end if;
      flags <= f;
      acc <= (acc + sum) xor shift_left(resize(f, 64), 17) xor (acc sll 1);
    end if;
  end process accumulate;
end architecture bench;
"""

# The same datapath in std_logic_arith's terms: SHL for the rotation's place, CONV_UNSIGNED
# for RESIZE, SHR, and additions of a std_ulogic and of an integer for the XORs.
ARITH_DATAPATH = DATAPATH
for numeric, arith in [
        ("numeric_std", "std_logic_arith"), ("numeric_datapath", "arith_datapath"),
        ('x"00000000ACE1"', '"000000000000000000000000000000001010110011100001"'),
        ("to_integer", "conv_integer"), ("rotate_left(lfsr, 7)", "shl(lfsr, conv_unsigned(7, 3))"),
        ("resize(p16, 64)", "conv_unsigned(p16, 64)"), ("shift_right(acc, 3)", 'shr(acc, "11")'),
        ('f xor "00000101"', "f + '1'"),
        ("(acc + sum) xor shift_left(resize(f, 64), 17) xor (acc sll 1)",
         '(acc + sum) + shl(conv_unsigned(f, 64), "10001") + conv_integer(f(3 downto 0))')]:
    assert numeric in ARITH_DATAPATH
    ARITH_DATAPATH = ARITH_DATAPATH.replace(numeric, arith)

# The checksum testbench: operands from a generator of integers (no numeric routine in it),
# every operator folded into its own sum. Vectors of 12 and 9 elements, integers -300..300,
# naturals 0..1000, counts 0..20; no zero divisor, TO_INTEGER of fitting values only.
CHECKSUM_HEAD = """library ieee;
use ieee.std_logic_1164.all;
use ieee.{package}.all;
entity checksum_{short} is
  generic (rounds : natural := 100);
end entity checksum_{short};
architecture bench of checksum_{short} is
  constant modulus : integer := 1000003;
  type sums_t is array (0 to {last}) of integer;
  shared variable seed : integer := 12345;
  impure function draw(range_of : positive) return natural is
  begin
    seed := (seed * 75 + 74) mod 65537;
    return seed mod range_of;
  end function;
  impure function vector(n : positive) return unsigned is
    variable v : unsigned(n - 1 downto 0);
  begin
    for i in v'range loop
      if draw(2) = 1 then
        v(i) := '1';
      else
        v(i) := '0';
      end if;
    end loop;
    return v;
  end function;
  function fold(h : integer; v : {element_vector}) return integer is
    variable r : integer := h;
  begin
    for i in v'range loop
      r := (r * 3 + {element_pos}(v(i)) + 1) mod modulus;
    end loop;
    return (r * 7 + v'length) mod modulus;
  end function;
  function fold(h : integer; b : boolean) return integer is
  begin
    return (h * 5 + boolean'pos(b) + 1) mod modulus;
  end function;
  function fold(h : integer; i : integer) return integer is
  begin
    return (h * 11 + (i mod modulus)) mod modulus;
  end function;
begin
  process
    variable sums : sums_t := (others => 0);
    variable lu, ru : unsigned(11 downto 0);
    variable wu : unsigned(8 downto 0);
    variable ls, rs : signed(11 downto 0);
    variable ws : signed(8 downto 0);
    variable i, j : integer;
    variable n : natural;
    variable c : natural;
  begin
    for round in 1 to rounds loop
      lu := vector(12);
      ru := vector(12);
      wu := vector(9);
      ls := signed(vector(12));
      rs := signed(vector(12));
      ws := signed(vector(9));
      if wu = 0 then
        wu(0) := '1';
      end if;
      if ws = 0 then
        ws(3) := '1';
      end if;
      i := draw(601) - 300;
      j := draw(601) - 300;
      if j = 0 then
        j := 7;
      end if;
      n := draw(1001);
      c := draw(21);
"""

CHECKSUM_TAIL = """    end loop;
    for k in sums'range loop
      report "sum " & integer'image(k) & " " & integer'image(sums(k));
    end loop;
    wait;
  end process;
end architecture bench;
"""

# Each operator on the operands; results fold into sums(k) in this order. An integer
# dividend of "rem" and "mod" stays within the vector's elements: the IEEE text that GHDL
# ships fails a bound check where it needs more (the VHDL bodies here give the remainder).
OPERATIONS = [
    "abs ls", "- ls",
    "lu + wu", "ls + ws", "lu + n", "n + wu", "i + ls", "ws + j",
    "lu - wu", "ls - ws", "lu - n", "n - wu", "ls - i", "j - ws",
    "lu * wu", "ls * ws", "lu * n", "n * wu", "ls * i", "j * ws",
    "lu / wu", "ls / ws", "lu / (n + 1)", "n / wu", "ls / j", "i / ws",
    "lu rem wu", "ls rem ws", "lu rem (n + 1)", "(n mod 512) rem wu", "ls rem j", "(i mod 256) rem ws",
    "lu mod wu", "ls mod ws", "lu mod (n + 1)", "(n mod 512) mod wu", "ls mod j", "(i mod 256) mod ws",
] + [f"{a} {op} {b}" for op in [">", "<", "<=", ">=", "=", "/="]
     for a, b in [("lu", "wu"), ("ls", "ws"), ("n", "ru"), ("i", "rs"), ("lu", "n"), ("ls", "i")]] + [
    "shift_left(lu, c)", "shift_right(lu, c)", "shift_left(ls, c)", "shift_right(ls, c)",
    "rotate_left(lu, c)", "rotate_right(lu, c)", "rotate_left(ls, c)", "rotate_right(ls, c)",
    "lu sll (c - 10)", "ls sll (c - 10)", "lu srl (c - 10)", "ls srl (c - 10)",
    "lu rol (c - 10)", "ls rol (c - 10)", "lu ror (c - 10)", "ls ror (c - 10)",
    "resize(ls, c + 1)", "resize(lu, c + 1)", "to_integer(lu)", "to_integer(ls)",
    "to_unsigned(n, 12)", "to_signed(i, 12)",
    "not lu", "lu and ru", "lu or ru", "lu nand ru", "lu nor ru", "lu xor ru", "lu xnor ru",
    "not ls", "ls and rs", "ls or rs", "ls nand rs", "ls nor rs", "ls xor rs", "ls xnor rs",
]
STD_ONLY = ["std_match(lu, ru)", "std_match(ls, rs)", "std_match(std_logic_vector(lu), std_logic_vector(ru))",
            "std_match(std_ulogic_vector(lu), std_ulogic_vector(lu))", "std_match(lu(0), ru(0))",
            "to_01(lu, 'X')", "to_01(ls)"]


# std_logic_arith's operators: vectors of 12 and 9 elements, integers that fit them, a
# std_ulogic of '0' or '1', shift counts of 5 elements, sizes 1 to 20.
ARITH_OPERATIONS = [
    "abs ls", "- ls", "+ lu", "+ ls",
] + [f"{a} {op} {b}" for op in ["+", "-"]
     for a, b in [("lu", "wu"), ("ls", "ws"), ("lu", "ws"), ("ls", "wu"), ("lu", "n"), ("n", "wu"),
                  ("ls", "i"), ("j", "ws"), ("lu", "b"), ("b", "wu"), ("ls", "b"), ("b", "ws")]] + [
    "lu * wu", "ls * ws", "ls * wu", "lu * ws",
] + [f"{a} {op} {b}" for op in [">", "<", "<=", ">=", "=", "/="]
     for a, b in [("lu", "wu"), ("ls", "ws"), ("lu", "ws"), ("ls", "wu"), ("lu", "n"), ("n", "ru"),
                  ("ls", "i"), ("i", "rs")]] + [
    "shl(lu, cu)", "shr(lu, cu)", "shl(ls, cu)", "shr(ls, cu)",
    "conv_integer(wu)", "conv_integer(ls)", "conv_integer(b)", "conv_integer(i)",
    "conv_unsigned(i, c + 1)", "conv_unsigned(lu, c + 1)", "conv_unsigned(ls, c + 1)", "conv_unsigned(b, c + 1)",
    "conv_signed(i, c + 1)", "conv_signed(lu, c + 1)", "conv_signed(ls, c + 1)", "conv_signed(b, c + 1)",
    "conv_std_logic_vector(i, c + 1)", "conv_std_logic_vector(lu, c + 1)",
    "conv_std_logic_vector(ls, c + 1)", "conv_std_logic_vector(b, c + 1)",
    "ext(std_logic_vector(lu), c + 1)", "sxt(std_logic_vector(ls), c + 1)",
]
ARITH_DECLARATIONS = """    variable cu : unsigned(4 downto 0);
    variable b : std_ulogic;
"""
ARITH_DRAWS = """      cu := unsigned(vector(5));
      b := '0';
      if draw(2) = 1 then
        b := '1';
      end if;
      n := n mod 512;
"""


def arith_checksum_design():
    """The std_logic_arith checksum testbench: its own UNSIGNED and SIGNED; results overloaded
    on their type are qualified with the operands' type (SIGNED when one operand is)."""
    head = CHECKSUM_HEAD.format(package="std_logic_arith", short="arith",
                                element_vector="std_ulogic_vector",
                                last=len(ARITH_OPERATIONS) - 1, element_pos="std_ulogic'pos")
    head = head.replace("    variable c : natural;\n", "    variable c : natural;\n" + ARITH_DECLARATIONS)
    head = head.replace("      ws := signed(vector(9));\n", "      ws := signed(vector(9));\n" + ARITH_DRAWS, 1)
    head = head.replace("c := draw(21);\n", "c := draw(20);\n")
    body = ""
    for k, operation in enumerate(ARITH_OPERATIONS):
        value = operation
        if re.search(r" (>|<|<=|>=|=|/=) ", operation) is None and not operation.startswith("conv_integer"):
            if operation.startswith(("ext", "sxt", "conv_std")):
                kind = "std_logic_vector"
            elif operation.startswith("conv_unsigned"):
                kind = "unsigned"
            elif operation.startswith("conv_signed") or re.search(r"\b(ls|rs|ws)\b", operation):
                kind = "signed"
            else:
                kind = "unsigned"
            value = f"std_ulogic_vector({kind}'({operation}))"
        body += f"      sums({k}) := fold(sums({k}), {value});\n"
    return head + body + CHECKSUM_TAIL, len(ARITH_OPERATIONS)


def checksum_design(package):
    std = package == "numeric_std"
    operations = OPERATIONS + (STD_ONLY if std else [])
    head = CHECKSUM_HEAD.format(
        package=package, short="std" if std else "bit",
        element_vector="std_ulogic_vector" if std else "bit_vector", last=len(operations) - 1,
        element_pos="std_ulogic'pos" if std else "bit'pos")
    if not std:
        head = head.replace("use ieee.std_logic_1164.all;\n", "")
    body = ""
    for k, operation in enumerate(operations):
        value = operation
        relation = re.search(r" (>|<|<=|>=|=|/=) ", operation) is not None
        if not relation and not operation.startswith(("to_integer", "std_match")):
            value = ("std_ulogic_vector(" if std else "bit_vector(") + operation + ")"
        body += f"      sums({k}) := fold(sums({k}), {value});\n"
    return head + body + CHECKSUM_TAIL, len(operations)


def run(command, cwd, timeout=3600):
    start = time.perf_counter()
    done = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True, timeout=timeout)
    return done.returncode, done.stdout, time.perf_counter() - start


def reports(output, key):
    return [line.split(": ", 2)[-1] for line in output.splitlines()
            if line.startswith("REPORT: NOTE") and (": " + key) in line] or \
           [line.split("(report note): ")[-1] for line in output.splitlines()
            if "(report note): " + key in line]


def best(command, cwd, runs):
    times, output = [], ""
    for _ in range(runs):
        status, output, seconds = run(command, cwd)
        if status != 0:
            sys.exit(f"{' '.join(command)} failed:\n{output}")
        times.append(seconds)
    return min(times), output


def compare_sums(name, count, results, rounds, t_accel, t_body):
    same = len({tuple(v) for v in results.values()}) == 1 and len(results["maxel"]) == count
    print(f"{name} checksums of {count} operators, {rounds} rounds: "
          f"{'agree' if same else 'DIFFER'} ({', '.join(results)}); "
          f"maxel {t_accel:.2f} s, -noaccel {t_body:.2f} s")
    if not same:
        for k in range(count):
            row = {who: (sums_[k] if k < len(sums_) else None) for who, sums_ in results.items()}
            if len(set(row.values())) != 1:
                print(f"  operator {k}: {row}")
    return same


def arith(args, zorak, maxel, ghdl, work):
    """Part 3: std_logic_arith's datapath and checksums; GHDL analyses them with
    --ieee=synopsys in a work directory of their own. True when something failed."""
    text, count = arith_checksum_design()
    ghdl_options = ["--std=93", "--ieee=synopsys", "--workdir=synopsys"]
    os.makedirs(os.path.join(work, "synopsys"), exist_ok=True)
    for name, design in {"arith_datapath.vhd": ARITH_DATAPATH, "checksum_arith.vhd": text}.items():
        with open(os.path.join(work, name), "w") as out:
            out.write(design)
        status, output, _ = run([zorak, "-s", name], work)
        if status != 0:
            sys.exit(f"zorak {name}:\n{output}")
        if ghdl:
            status, output, _ = run([ghdl, "-a"] + ghdl_options + [name], work)
            if status != 0:
                sys.exit(f"ghdl -a {name}:\n{output}")
    bodies = ["-noaccel", "std_logic_arith"]
    print(f"load: {os.getloadavg()}")
    cycles = f"cycles={args.cycles}"
    accel_time, accel_out = best([maxel, "-s", "-g", cycles, "arith_datapath"], work, args.runs)
    body_time, body_out = best([maxel, "-s", "-g", cycles] + bodies + ["arith_datapath"], work,
                               args.runs)
    sums = {"maxel": reports(accel_out, "checksum"), "maxel -noaccel": reports(body_out, "checksum")}
    print(f"std_logic_arith datapath, {args.cycles} cycles: maxel {accel_time:.2f} s, "
          f"maxel -noaccel {body_time:.2f} s, speed-up {body_time / accel_time:.2f}x")
    if ghdl:
        run([ghdl, "-e"] + ghdl_options + ["arith_datapath"], work)
        ghdl_time, ghdl_out = best([ghdl, "-r"] + ghdl_options + ["arith_datapath", f"-g{cycles}"],
                                   work, args.runs)
        sums["ghdl"] = reports(ghdl_out, "checksum")
        print(f"  ghdl {ghdl_time:.2f} s; maxel / ghdl {accel_time / ghdl_time:.2f}")
    agree = len({tuple(v) for v in sums.values()}) == 1
    print(f"  checksums {'agree' if agree else 'DIFFER'}: {sums}")
    rounds = f"rounds={args.rounds}"
    t_accel, out_accel = best([maxel, "-s", "-g", rounds, "checksum_arith"], work, 1)
    t_body, out_body = best([maxel, "-s", "-g", rounds] + bodies + ["checksum_arith"], work, 1)
    results = {"maxel": reports(out_accel, "sum "), "maxel -noaccel": reports(out_body, "sum ")}
    if ghdl:
        run([ghdl, "-e"] + ghdl_options + ["checksum_arith"], work)
        _, out_ghdl = best([ghdl, "-r"] + ghdl_options + ["checksum_arith", f"-g{rounds}"], work, 1)
        results["ghdl"] = reports(out_ghdl, "sum ")
    same = compare_sums("std_logic_arith", count, results, args.rounds, t_accel, t_body)
    return not (agree and same)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", default="build/root/bin/linux64")
    parser.add_argument("--cycles", type=int, default=20000)
    parser.add_argument("--rounds", type=int, default=300)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--ghdl", default="ghdl")
    parser.add_argument("--keep", action="store_true")
    args = parser.parse_args()
    zorak = os.path.abspath(os.path.join(args.bin, "zorak"))
    maxel = os.path.abspath(os.path.join(args.bin, "maxel"))
    ghdl = shutil.which(args.ghdl)
    work = tempfile.mkdtemp(prefix="timenumeric")
    try:
        designs = {"datapath.vhd": DATAPATH}
        counts = {}
        for package in ["numeric_std", "numeric_bit"]:
            text, counts[package] = checksum_design(package)
            designs[f"checksum_{package}.vhd"] = text
        for name, text in designs.items():
            with open(os.path.join(work, name), "w") as out:
                out.write(text)
            status, output, _ = run([zorak, "-s", name], work)
            if status != 0:
                sys.exit(f"zorak {name}:\n{output}")
            if ghdl:
                status, output, _ = run([ghdl, "-a", "--std=93", name], work)
                if status != 0:
                    sys.exit(f"ghdl -a {name}:\n{output}")
        bodies = ["-noaccel", "numeric_std", "-noaccel", "numeric_bit"]
        print(f"load: {os.getloadavg()}")
        cycles = f"cycles={args.cycles}"
        accel_time, accel_out = best([maxel, "-s", "-g", cycles, "numeric_datapath"], work, args.runs)
        body_time, body_out = best([maxel, "-s", "-g", cycles] + bodies + ["numeric_datapath"],
                                   work, args.runs)
        sums = {"maxel": reports(accel_out, "checksum"), "maxel -noaccel": reports(body_out, "checksum")}
        print(f"datapath, {args.cycles} cycles: maxel {accel_time:.2f} s, "
              f"maxel -noaccel {body_time:.2f} s, speed-up {body_time / accel_time:.2f}x")
        if ghdl:
            run([ghdl, "-e", "--std=93", "numeric_datapath"], work)
            ghdl_time, ghdl_out = best([ghdl, "-r", "--std=93", "numeric_datapath", f"-g{cycles}"],
                                       work, args.runs)
            sums["ghdl"] = reports(ghdl_out, "checksum")
            print(f"  ghdl {ghdl_time:.2f} s; maxel / ghdl {accel_time / ghdl_time:.2f}")
        agree = len({tuple(v) for v in sums.values()}) == 1
        print(f"  checksums {'agree' if agree else 'DIFFER'}: {sums}")
        failed = not agree
        for package in ["numeric_std", "numeric_bit"]:
            top = "checksum_" + ("std" if package == "numeric_std" else "bit")
            rounds = f"rounds={args.rounds}"
            quiet = ["-nowarn", "all"]
            t_accel, out_accel = best([maxel, "-s", "-g", rounds] + quiet + [top], work, 1)
            t_body, out_body = best([maxel, "-s", "-g", rounds] + bodies + [top], work, 1)
            results = {"maxel": reports(out_accel, "sum "), "maxel -noaccel": reports(out_body, "sum ")}
            if ghdl:
                run([ghdl, "-e", "--std=93", top], work)
                _, out_ghdl = best([ghdl, "-r", "--std=93", top, f"-g{rounds}",
                                    "--ieee-asserts=disable"], work, 1)
                results["ghdl"] = reports(out_ghdl, "sum ")
            if not compare_sums(package, counts[package], results, args.rounds, t_accel, t_body):
                failed = True
        failed = arith(args, zorak, maxel, ghdl, work) or failed
        sys.exit(1 if failed else 0)
    finally:
        if args.keep:
            print(f"designs kept in {work}")
        else:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
