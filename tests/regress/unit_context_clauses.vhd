-- Library and use clauses of the predefined libraries, before every unit kind.
library std;
use std.standard.all;
use std.textio.all;

package unit_context_clauses_pkg is
  constant banner : string := "context";
end unit_context_clauses_pkg;

library std, work;

entity unit_context_clauses is
end unit_context_clauses;

use work.unit_context_clauses_pkg.all;

architecture a of unit_context_clauses is
begin
end a;
