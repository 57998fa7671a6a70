-- An IF condition of type INTEGER.
entity err_condition_not_boolean is
end err_condition_not_boolean;

architecture a of err_condition_not_boolean is
begin
  process
    variable n : integer := 1;
  begin
    if n then -- expect CSVHDL0117
      null;
    end if;
    wait;
  end process;
end a;
