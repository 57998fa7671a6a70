-- IF with ELSIF and ELSE; CASE with ranges, alternatives and OTHERS.
entity stmt_if_case is
end stmt_if_case;

architecture a of stmt_if_case is
  type op is (add, sub, mul, nop);
begin
  process
    variable n : integer := 4;
    variable code : op := add;
    variable r : integer;
  begin
    if n < 0 then
      r := -1;
    elsif n = 0 then
      r := 0;
    else
      r := 1;
    end if;
    case code is
      when add | sub => r := r + 1;
      when mul => r := r * 2;
      when others => null;
    end case;
    case n is
      when 0 to 3 => r := 0;
      when 4 => r := 4;
      when others => r := 9;
    end case;
    wait;
  end process;
end a;
