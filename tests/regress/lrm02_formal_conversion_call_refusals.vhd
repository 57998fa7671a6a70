-- A formal part that converts the formal in a subprogram call (LRM 93 4.3.2.2, 2.1.1.2):
-- only a formal that gives a value back (OUT, INOUT) has one, its conversion yields the
-- actual's type, and a signal parameter has none. A conversion of a composite formal is
-- not supported.
entity lrm02_formal_conversion_call_refusals is
end entity;

architecture test of lrm02_formal_conversion_call_refusals is
  function to_bit(i : integer) return bit is
  begin
    if i > 0 then
      return '1';
    end if;
    return '0';
  end function;

  function bv_to_int(b : bit_vector) return integer is
  begin
    return b'length;
  end function;

  procedure set(x : out integer; k : in integer) is
  begin
    x := k;
  end procedure;

  procedure take(k : in integer; x : out integer) is
  begin
    x := k;
  end procedure;

  procedure drive(signal x : out integer) is
  begin
    x <= 1;
  end procedure;

  procedure fill(x : out bit_vector(0 to 1)) is
  begin
    x := "10";
  end procedure;

  signal s : bit;
begin
  process
    variable b : bit;
    variable n : integer;
    variable r : real;
  begin
    set(to_bit(x) => b, k => 1);
    set(integer(x) => n, k => 1);
    take(to_bit(k) => b, x => n); -- expect CSVHEX0008
    set(to_bit(x) => r, k => 1); -- expect CSVHEX0008
    drive(to_bit(x) => s); -- expect CSVHEX0065
    fill(bv_to_int(x) => n); -- expect CSVHEX0065
    wait;
  end process;
end architecture;
