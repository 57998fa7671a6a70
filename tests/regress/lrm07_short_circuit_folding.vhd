-- AND, OR, NAND and NOR of BIT and BOOLEAN evaluate the right operand only when the left
-- one does not decide the result (LRM 93 7.2.1), also where the expression folds: a
-- division by a zero generic or constant guarded so is never done, in constants, signal
-- initial values and conditions. The generic which picks a guard that does not decide:
-- its right operand divides by zero, folded at elaboration (1) or at run time (2).
entity lrm07_short_circuit_folding is
  generic (w : integer := 0; which : integer := 0);
end entity;

architecture test of lrm07_short_circuit_folding is
  constant zero : integer := 0;
  constant local_or : boolean := zero = 0 or 8 / zero > 2;
  constant local_and : boolean := zero /= 0 and 8 / zero > 2;
  constant local_nand : boolean := zero /= 0 nand 8 / zero > 2;
  constant local_nor : boolean := zero = 0 nor 8 / zero > 2;
  constant generic_or : boolean := w = 0 or 8 / w > 2;
  constant generic_bit : bit := bit'val(boolean'pos(w /= 0)) and bit'val(8 / w);
  constant nested : boolean := (w = 1 or w = 0) or 8 / w > 2;
  constant chosen : boolean := which /= 1 or 8 / w > 2;
  signal guard_value : boolean := w /= 0 and 8 / w > 1;
  signal guard_bit : bit := bit'val(boolean'pos(w = 0)) or bit'val(8 / w mod 2);
begin
  process
    variable q : integer := 0;
  begin
    assert local_or and not local_and and local_nand and not local_nor
      report "locally static guards" severity failure;
    assert generic_or and generic_bit = '0' and nested and chosen
      report "generic guards" severity failure;
    assert not guard_value and guard_bit = '1' report "signal initial values" severity failure;
    if w /= 0 and 8 / w > 1 then
      report "a guard_value condition" severity failure;
    end if;
    if w = 0 or 8 / w > 1 then
      q := 1;
    end if;
    assert q = 1 report "a decided condition" severity failure;
    q := 5;
    if which = 2 then
      q := 0;
    end if;
    -- Not decided by its left operand: the division is done.
    assert q = 5 or 8 / q > 1 report "the right operand" severity failure;
    report "lrm07_short_circuit_folding passed";
    wait;
  end process;
end architecture;
