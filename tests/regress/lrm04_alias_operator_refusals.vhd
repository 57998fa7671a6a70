-- LRM 93 4.3.3.2: an alias of an operator symbol names a function of that symbol that is
-- visible, chosen by the signature, which is required.
entity lrm04_alias_operator_refusals is
end entity;

architecture a of lrm04_alias_operator_refusals is
  type level is (low, high);
  alias plus is "+" [integer, integer return integer];
  alias no_signature is "+"; -- expect CSVHDL0123
  alias no_match is "+" [bit, bit return bit]; -- expect CSVHDL0125
  alias no_level_and is "and" [level, level return level]; -- expect CSVHDL0125
begin
end architecture;
