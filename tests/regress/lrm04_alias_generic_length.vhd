-- LRM 93 4.3.3.1: an alias of an array object with a constrained array subtype takes the
-- object's elements one for one, so the subtype's length must be the object's. Where the
-- length depends on a generic, a generate parameter or a subprogram's actual, only
-- elaboration or the call knows it: the generic which makes one alias one element longer or
-- shorter than its object, which must stop the run at the alias. which = 0 gives every
-- alias its object's length.
entity lrm04_alias_generic_length is
  generic (which : integer := 0);
end entity;

architecture a of lrm04_alias_generic_length is
  function extra (k : integer) return natural is
  begin
    if which = k then
      return 1;
    end if;
    return 0;
  end function;

  procedure fill (x : inout bit_vector) is
    alias word : bit_vector(0 to 3) is x;
  begin
    word := "1001";
  end procedure;

  signal s : bit_vector(0 to 3);
  alias whole : bit_vector(1 to 4 + extra(1)) is s;
  alias middle : bit_vector(0 to 1 + extra(2)) is s(1 to 2);
begin
  lanes : for i in 2 to 3 generate
    signal lane : bit_vector(1 to i);
    alias first : bit_vector(0 to i - 1 - extra(3)) is lane;
  begin
  end generate;

  process
    variable v : bit_vector(7 downto 4);
    alias high : bit_vector(3 downto extra(4)) is v;
    variable argument : bit_vector(0 to 3 + extra(5));
  begin
    whole <= "0110";
    wait for 1 ns;
    assert middle = "11" report "slice alias" severity failure;
    high := "1100";
    assert v = "1100" report "variable alias" severity failure;
    fill(argument);
    assert argument = "1001" report "parameter alias" severity failure;
    report "lrm04_alias_generic_length passed";
    wait;
  end process;
end architecture;
