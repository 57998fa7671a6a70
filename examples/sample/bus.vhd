-- The sample design's shared package and its body.
package bus_defs is
end package bus_defs;

package body bus_defs is
end package body bus_defs;
