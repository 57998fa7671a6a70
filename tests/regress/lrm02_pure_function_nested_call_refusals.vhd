-- A pure function nested in a procedure must not reach, through the procedures it calls,
-- a variable or parameter of the subprograms around it (LRM 93 2.2): those are declared
-- outside the function even where the called procedure is nested in the same procedure.
-- Procedures that name only their own objects, or the function's, may be called.
entity lrm02_pure_function_nested_call_refusals is
end entity;

architecture test of lrm02_pure_function_nested_call_refusals is
  procedure outer (x : inout integer) is
    variable v : integer := 0;

    procedure later;

    procedure touch is
    begin
      v := 1;
    end procedure;

    procedure reads (r : out integer) is
    begin
      r := v;
    end procedure;

    procedure touch_parameter is
    begin
      x := 2;
    end procedure;

    procedure through is
    begin
      touch;
    end procedure;

    procedure own_only (r : out integer) is
      variable own : integer := 5;
    begin
      r := own;
    end procedure;

    pure function writes return integer is
    begin
      touch; -- expect CSVHDL0305
      return 0;
    end function;

    pure function reaches return integer is
      variable r : integer;
    begin
      reads(r); -- expect CSVHDL0305
      through; -- expect CSVHDL0305
      touch_parameter; -- expect CSVHDL0305
      later; -- expect CSVHDL0305
      own_only(r);
      return r;
    end function;

    pure function keeps_to_itself return integer is
      variable mine : integer := 0;
      procedure set_mine is
      begin
        mine := 1;
      end procedure;
    begin
      set_mine;
      return mine;
    end function;

    procedure later is
    begin
      v := 3;
    end procedure;
  begin
    x := writes + reaches + keeps_to_itself;
  end procedure;
begin
end architecture;
