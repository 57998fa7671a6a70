-- Declarations of one name that two use clauses make potentially visible are not made
-- directly visible unless each is a subprogram or an enumeration literal (LRM 93 10.4); a
-- call that the parameter types cannot tell apart stays ambiguous.
package lrm10_use_clause_homograph_refusals_a is
  constant width : integer := 4;
  signal flag : bit;
  constant ready : boolean := true;
  function twice (v : integer) return integer;
end package;

package body lrm10_use_clause_homograph_refusals_a is
  function twice (v : integer) return integer is
  begin
    return 2 * v;
  end function;
end package body;

package lrm10_use_clause_homograph_refusals_b is
  constant width : integer := 8;
  signal flag : bit;
  type status is (ready, busy);
  function twice (v : integer) return integer;
  subtype word is bit_vector(7 downto 0);
end package;

package body lrm10_use_clause_homograph_refusals_b is
  function twice (v : integer) return integer is
  begin
    return v + v;
  end function;
end package body;

package lrm10_use_clause_homograph_refusals_c is
  type word is range 0 to 255;
end package;

use work.lrm10_use_clause_homograph_refusals_a.all;
use work.lrm10_use_clause_homograph_refusals_b.all;

entity lrm10_use_clause_homograph_refusals is
end entity;

architecture tb of lrm10_use_clause_homograph_refusals is
begin
  flag <= '1'; -- expect CSVHDL0326
  check : process
    variable v : integer;
    variable b : boolean;
  begin
    v := width; -- expect CSVHDL0326
    b := ready; -- expect CSVHDL0326
    v := twice(2); -- expect CSVHEX0011
    v := work.lrm10_use_clause_homograph_refusals_a.width;
    wait;
  end process;
end architecture;

use work.lrm10_use_clause_homograph_refusals_b.word;
use work.lrm10_use_clause_homograph_refusals_c.all;

package lrm10_use_clause_homograph_type_refusal is
  constant zero : word := 0; -- expect CSVHDL0326 CSVHDL0002
end package;
