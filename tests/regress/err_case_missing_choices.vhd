-- A CASE that does not cover its type.
entity err_case_missing_choices is
end err_case_missing_choices;

architecture a of err_case_missing_choices is
  type dir is (north, east, south, west);
begin
  process
    variable d : dir := north;
  begin
    case d is -- expect CSVHDL0139
      when north | south => null;
    end case;
    wait;
  end process;
end a;
