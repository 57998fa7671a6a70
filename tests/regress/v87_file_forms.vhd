-- VHDL-87: file declarations with a mode and a file name.
entity v87_file_forms is
end v87_file_forms;

architecture a of v87_file_forms is
  type text_file is file of string;
  file input : text_file is in "input.txt";
  file output_log : text_file is out "output.txt";
begin
end a;
