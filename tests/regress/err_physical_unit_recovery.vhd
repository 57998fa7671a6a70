-- A syntax error among the units of a physical type: the range of the type, which the type
-- declaration has taken over, must not be freed again when error recovery drops the rule.
-- The string cut by the end of its line is reported on the line after.
package err_physical_unit_recovery is
  type distance is range 0 to 1e9
    units
      um;
      m = 100"no;
    end units distance; -- expect CSVHDL0003 CSVHDL0002
end err_physical_unit_recovery;
