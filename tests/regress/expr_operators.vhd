-- Every operator class with its precedence, on predefined types.
package expr_operators is
  constant arith : integer := -2 + 3 * 4 - 10 / 3 + 7 mod 3 - 7 rem 3 + 2 ** 3 + abs (-4);
  constant logic : boolean := not false and (true or false) and (true xor false);
  constant shifted : bit_vector := B"0011" sll 1;
  constant rotated : bit_vector := B"0011" ror 1;
  constant joined : string := "ab" & 'c' & "de";
  constant compare : boolean := 3 < 4 and 4 <= 4 and 5 > 4 and 5 >= 5 and 1 = 1 and 1 /= 2;
  constant nands : bit := '1' nand '0';
  constant xnors : bit := '1' xnor '1';
end expr_operators;
