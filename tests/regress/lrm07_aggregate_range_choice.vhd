-- LRM 93 7.3.2.2, 8.5: an aggregate with a single choice that is a range takes that range as
-- its bounds, also where the context's subtype is constrained, and the assignment checks
-- the length: (1 to n => '1') with n = 2 or 4 into a BIT_VECTOR(1 TO 3) is an error, not a
-- vector filled to the target's length. Same lengths with other bounds assign by position.
entity lrm07_aggregate_range_choice is
  generic (which : integer := 0);
end entity lrm07_aggregate_range_choice;

architecture test of lrm07_aggregate_range_choice is
  signal s : bit_vector(1 to 3) := "000";

  function left_of (v : bit_vector) return integer is
  begin
    return v'left;
  end function left_of;
begin
  process
    variable v : bit_vector(1 to 3) := "000";
    variable t : string(1 to 3);
    variable n : integer := 3;
  begin
    case which is
      when 1 => n := 4; v := (1 to n => '1');   -- too long
      when 2 => n := 2; v := (1 to n => '1');   -- too short
      when 3 => n := 2; s <= (1 to n => '1');   -- a signal target
      when 4 => n := 4; t := (1 to n => 'a');   -- a string
      when others => null;
    end case;
    v := (2 to n + 1 => '1');                   -- three elements: fine
    assert v = "111" report "same length, other bounds" severity failure;
    v := (n downto 1 => '0');
    assert v = "000" report "descending choice" severity failure;
    s <= (5 to n + 4 => '1');
    wait for 1 ns;
    assert s = "111" report "signal target" severity failure;
    -- An unconstrained formal takes the choice's bounds.
    assert left_of((7 to n + 6 => '0')) = 7 report "bounds of the choice" severity failure;
    assert left_of((n + 6 downto 7 => '0')) = n + 6 report "descending bounds" severity failure;
    report "lrm07_aggregate_range_choice passed";
    wait;
  end process;
end architecture test;
