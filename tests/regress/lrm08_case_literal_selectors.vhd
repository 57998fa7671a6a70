-- CASE expressions that are literals or qualified expressions (LRM 93 8.8): the type of a
-- literal that one visible type holds is that type; a qualified expression gives its own.
entity lrm08_case_literal_selectors is
end entity;

architecture tb of lrm08_case_literal_selectors is
  type state is (idle, busy, done);
  subtype pair is bit_vector(1 to 2);
  signal v : pair := "01";
begin
  check : process
    variable k : integer := 0;
  begin
    case true is
      when true => k := k + 1;
      when false => null;
    end case;
    case busy is
      when idle => null;
      when busy => k := k + 1;
      when done => null;
    end case;
    case 'x' is
      when 'x' => k := k + 1;
      when others => null;
    end case;
    case bit'('1') is
      when '1' => k := k + 1;
      when '0' => null;
    end case;
    case pair'("10") is
      when "10" => k := k + 1;
      when others => null;
    end case;
    case pair'(v) is
      when "01" => k := k + 1;
      when others => null;
    end case;
    case bit_vector'("011") is
      when "011" => k := k + 1;
      when others => null;
    end case;
    case integer'(4) is
      when integer'(4) => k := k + 1;
      when others => null;
    end case;
    assert k = 8 report "literal and qualified selectors" severity error;
    report "lrm08_case_literal_selectors passed";
    wait;
  end process;
end architecture;
