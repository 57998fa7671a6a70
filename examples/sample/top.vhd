-- The sample design's top entity and its architecture, which use both packages.
library work;
use work.bus_defs.all, work.control.all;

entity top is
end entity top;

architecture rtl of top is
begin
end architecture rtl;
