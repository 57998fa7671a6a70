-- Object aliases, an alias of a type and of a subprogram with a signature.
package decl_aliases is
  constant word : bit_vector(15 downto 0) := X"1234";
  alias high_byte : bit_vector(7 downto 0) is word(15 downto 8);
  alias low_byte is word(7 downto 0);
  alias int is integer;
  function twice (x : integer) return integer;
  alias double is twice [integer return integer];
end decl_aliases;

package body decl_aliases is
  function twice (x : integer) return integer is
  begin
    return 2 * x;
  end twice;
end decl_aliases;
