-- A string literal cut by the end of its line. The scanner counts the line feed that cut it
-- before it reports, so both reports fall on the line after.
package err_unterminated_string is
  constant text : string := "no end;
end err_unterminated_string; -- expect CSVHDL0003 CSVHDL0002
