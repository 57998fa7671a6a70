-- The type of a string literal comes from its context alone, knowing only that it is a
-- one-dimensional array of a character type (LRM 93 7.3.1): its characters never choose
-- between overloads, and are checked against the type the context chose.
use std.textio.all;

entity lrm07_string_literal_context is
end entity;

architecture test of lrm07_string_literal_context is
  type bits is array (natural range <>) of bit;

  procedure show (s : string) is
  begin
  end procedure;

  procedure show (b : bit_vector) is
  begin
  end procedure;
begin
  process
    variable l : line;
    variable s : string(1 to 3);
    variable v : bit_vector(1 to 3);
    variable b : boolean;
  begin
    s := "ab" & "c";
    b := s = "abc";
    b := "01" & '1' = v;
    write(l, string'("text"));
    show(bit_vector'("01"));
    b := "abc" < "abd"; -- expect CSVHEX0011
    b := "01" = "01"; -- expect CSVHEX0011
    write(l, "text"); -- expect CSVHEX0018
    show("abc"); -- expect CSVHEX0018
    wait;
  end process;
end architecture;
