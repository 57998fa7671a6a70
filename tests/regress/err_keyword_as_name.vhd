-- A VHDL-93 reserved word used as a name.
entity err_keyword_as_name is
end err_keyword_as_name;

architecture pure of err_keyword_as_name is -- expect CSVHDL0002
begin
end pure;
