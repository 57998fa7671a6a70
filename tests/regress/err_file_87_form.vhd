-- The VHDL-87 form of a file declaration without the -87 option.
entity err_file_87_form is
end err_file_87_form;

architecture a of err_file_87_form is
  type text_file is file of string;
  file input : text_file is in "input.txt"; -- expect CSVHDL0270
begin
end a;
