-- Conversion functions and type conversions in port associations (LRM 93 4.3.2.2): on the
-- actual side of an input, on the formal side of an output or buffer, on both sides of an
-- inout, in instances of components and of entities.
entity lrm04_conversion_associations_cell is
  port (d : in integer := 0;
        q : out integer := 3;
        b : buffer integer := 3;
        io : inout integer := 3;
        r : in real := 0.0);
end entity;

architecture rtl of lrm04_conversion_associations_cell is
begin
  process
  begin
    wait for 1 ns;
    q <= d + 1;
    b <= d + 2;
    io <= integer(r) + 4;
    wait;
  end process;
end architecture;

entity lrm04_conversion_associations is
end entity;

architecture tb of lrm04_conversion_associations is
  type level is (low, high);
  function to_int(l : level) return integer is
  begin
    if l = high then return 5; else return 0; end if;
  end function;
  function to_level(i : integer) return level is
  begin
    if i >= 5 then return high; else return low; end if;
  end function;
  component cell
    port (d : in integer; q : out integer; b : buffer integer; io : inout integer;
          r : in real);
  end component;
  for all : cell use entity work.lrm04_conversion_associations_cell(rtl);
  signal sd, sq, sb, sio : level := high;
  signal eq, eb : level := low;
  signal eio : level := low;
  signal n : integer := 0;
begin
  -- A component: conversions on the actual side of an input, on the formal side of the
  -- outputs, on both sides of the inout; a type conversion on the actual side of an input.
  u1 : cell port map (d => to_int(sd), to_level(q) => sq, to_level(b) => sb,
                      to_level(io) => to_int(sio), r => real(n));
  -- An entity instance, with the formal conversions named positionally after the input.
  u2 : entity work.lrm04_conversion_associations_cell(rtl)
    port map (to_int(eq), to_level(q) => eq, to_level(b) => eb,
              to_level(io) => to_int(eio), r => real(n));

  check : process
  begin
    wait for 2 ns;
    -- u1: d = 5, so q = 6 and b = 7; io = 0 + 4.
    assert sq = high report "formal conversion of an output" severity error;
    assert sb = high report "formal conversion of a buffer" severity error;
    assert sio = low report "conversions of an inout" severity error;
    -- u2: d = 0, so q = 1 and b = 2.
    assert eq = low report "entity output" severity error;
    assert eb = low report "entity buffer" severity error;
    report "lrm04_conversion_associations passed";
    wait;
  end process;
end architecture;
