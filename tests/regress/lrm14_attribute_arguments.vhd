-- Attributes whose argument or value meets overloaded literals and operators (LRM 93 5.1,
-- 6.6, 14.1): T'LEFTOF and T'RIGHTOF take a value of T's base type, so an overloaded
-- character literal resolves by it; the value of a user-defined attribute keeps the type
-- of its declaration where it meets = or AND; S'TRANSACTION is a BIT.
entity lrm14_attribute_arguments is
end entity;

architecture tb of lrm14_attribute_arguments is
  attribute code : bit;
  attribute name : string;
  attribute pattern : bit_vector;
  attribute letter : character;
  type pair is record first, second : integer; end record;
  attribute place : pair;
  signal s : bit := '0';
  attribute code of s : signal is '1';
  attribute name of s : signal is "sig";
  attribute pattern of s : signal is "01";
  attribute letter of s : signal is 'x';
  attribute place of s : signal is (3, 4);
begin
  check : process
    variable b : bit;
  begin
    assert bit'leftof('1') = '0' and bit'rightof('0') = '1' report "bit literals" severity error;
    assert character'leftof('b') = 'a' report "character literal" severity error;
    assert s'code = '1' and (s'code and '1') = '1' report "bit attribute value" severity error;
    assert s'name = "sig" and s'letter = 'x' report "string and character values" severity error;
    assert (s'pattern and "11") = "01" report "bit_vector value" severity error;
    assert s'place = (3, 4) and s'place.second = 4 report "record value" severity error;
    b := s'transaction;
    s <= '0';
    wait for 1 ns;
    assert s'transaction /= b report "a transaction toggles the bit" severity error;
    report "lrm14_attribute_arguments passed";
    wait;
  end process;
end architecture;
