-- A resolution function is a pure function of one constant parameter whose type is a
-- one-dimensional array of the resolved type (LRM 93 2.4).
package lrm02_resolution_function_refusals is
  type bits is array (natural range <>) of bit;
  function by_signal (signal x : bits) return bit;
  impure function unclean (x : bits) return bit;
  function fine (x : bits) return bit;
  subtype from_signal is by_signal bit; -- expect CSVHDL0151
  subtype from_impure is unclean bit; -- expect CSVHDL0311
  subtype from_fine is fine bit;
end package;
