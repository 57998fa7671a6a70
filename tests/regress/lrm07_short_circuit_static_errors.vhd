-- A locally static AND, OR, NAND or NOR of BIT or BOOLEAN folds its right operand when the
-- left one does not decide the result (LRM 93 7.2.1, 7.4): an error there is reported at
-- the analysis; decided by the left operand, the right one is never evaluated.
entity lrm07_short_circuit_static_errors is
end entity;

architecture test of lrm07_short_circuit_static_errors is
  constant zero : integer := 0;
  constant bits : bit_vector(0 to 1) := "01";
  constant decided : boolean := zero = 0 or 8 / zero > 2;
  constant decided_bit : bit := '0' and bits(8 / zero);
  constant or_evaluated : boolean := zero /= 0 or 8 / zero > 2; -- expect CSMATH0000
  constant and_evaluated : boolean := zero = 0 and 8 / zero > 2; -- expect CSMATH0000
  constant nand_evaluated : boolean := zero = 0 nand 8 / zero > 2; -- expect CSMATH0000
  constant nor_evaluated : bit := '0' nor bits(8 / zero); -- expect CSMATH0000
  constant xor_evaluated : boolean := zero = 0 xor 8 / zero > 2; -- expect CSMATH0000
begin
end architecture;
