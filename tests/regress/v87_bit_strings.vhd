-- VHDL-87: bit-string literals are BIT_VECTOR values.
package v87_bit_strings is
  constant nibble : bit_vector := B"0101";
  constant octal : bit_vector := O"7";
  constant byte : bit_vector := X"A5";
end v87_bit_strings;
