-- Component declarations with generics and ports.
package decl_components is
  component adder
    generic (width : positive := 8);
    port (a, b : in bit_vector(width - 1 downto 0);
          sum : out bit_vector(width - 1 downto 0);
          carry : out bit);
  end component;
  component inverter is
    port (i : in bit; o : out bit);
  end component inverter;
end decl_components;
