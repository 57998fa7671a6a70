-- Extended identifiers as unit names: case and spaces are kept.
package \Extended Package\ is
  constant \value\ : integer := 1;
end \Extended Package\;

entity unit_extended_names is
end unit_extended_names;

architecture \RTL arch\ of unit_extended_names is
begin
end \RTL arch\;
