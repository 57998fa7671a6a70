-- Literal forms: based integers and reals, exponents, bit strings, underlines, characters.
package lex_literals is
  constant dec : integer := 1_000_000;
  constant bin : integer := 2#1010_1010#;
  constant oct : integer := 8#777#;
  constant hex : integer := 16#FF#;
  constant hex_exp : integer := 16#F#E1;
  constant based_real : real := 16#F.F#E+2;
  constant sci : real := 6.022_140e23;
  constant small : real := 1.0e-9;
  constant bits_b : bit_vector := B"1010_0101";
  constant bits_o : bit_vector := O"17";
  constant bits_x : bit_vector := x"a5";
  constant quote : string := "say ""hi""";
  constant tick : character := ''';
  constant empty : string := "";
  constant replaced : string := %percent%;
end lex_literals;
