-- A digit outside the base of a bit string.
package err_bad_digit is
  constant bits : bit_vector := B"1021"; -- expect CSVHDL0012
end err_bad_digit;
