-- Procedures and functions, pure and impure, with every parameter class and mode.
package decl_subprograms is
  procedure swap (variable a, b : inout integer);
  procedure drive (signal s : out bit; constant v : in bit);
  function maximum (a, b : integer) return integer;
  pure function square (x : integer) return integer;
  impure function next_id return natural;
end decl_subprograms;

package body decl_subprograms is
  shared variable counter : natural := 0;

  procedure swap (variable a, b : inout integer) is
    variable t : integer;
  begin
    t := a;
    a := b;
    b := t;
  end swap;

  procedure drive (signal s : out bit; constant v : in bit) is
  begin
    s <= v;
  end drive;

  function maximum (a, b : integer) return integer is
  begin
    if a > b then
      return a;
    end if;
    return b;
  end maximum;

  pure function square (x : integer) return integer is
  begin
    return x * x;
  end square;

  impure function next_id return natural is
  begin
    counter := counter + 1;
    return counter;
  end next_id;
end decl_subprograms;
