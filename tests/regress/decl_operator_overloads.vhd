-- Operators overloaded for a record type, unary and binary.
package decl_operator_overloads is
  type complex is record
    re, im : real;
  end record;
  function "+" (a, b : complex) return complex;
  function "-" (a : complex) return complex;
  function "=" (a, b : complex) return boolean;
  function "abs" (a : complex) return real;
end decl_operator_overloads;

package body decl_operator_overloads is
  function "+" (a, b : complex) return complex is
  begin
    return (a.re + b.re, a.im + b.im);
  end "+";

  function "-" (a : complex) return complex is
  begin
    return (-a.re, -a.im);
  end "-";

  function "=" (a, b : complex) return boolean is
  begin
    return a.re = b.re and a.im = b.im;
  end "=";

  function "abs" (a : complex) return real is
  begin
    return a.re * a.re + a.im * a.im;
  end "abs";
end decl_operator_overloads;
