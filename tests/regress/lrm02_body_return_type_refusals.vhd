-- A subprogram body conforms to its declaration (LRM 93 2.7): a function's body writes its
-- result with the declaration's type mark, not another subtype of the same type.
package lrm02_body_return_type_refusals is
  subtype small is integer range 0 to 7;
  function widened return integer;
  function narrowed return small;
  function kept return small;
  function by_base return natural;
end package;

package body lrm02_body_return_type_refusals is
  function widened return natural is -- expect CSVHDL0308
  begin
    return 1;
  end function;

  function narrowed return integer is -- expect CSVHDL0308
  begin
    return 1;
  end function;

  function kept return small is
  begin
    return 1;
  end function;

  function by_base return integer is -- expect CSVHDL0308
  begin
    return 1;
  end function;
end package body;
