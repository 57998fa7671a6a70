-- A package that builds on bus_defs: analysed after bus.vhd, it depends on it.
library work;
use work.bus_defs.all;

package control is
end package control;

package body control is
end package body control;
