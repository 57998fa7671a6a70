-- The name after END differs from the unit's.
entity err_end_name_mismatch is
end other_name; -- expect CSVHDL0002
