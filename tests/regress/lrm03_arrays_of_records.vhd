-- LRM 93 3.2: arrays of records and records of arrays as constants, variables and signals,
-- with and without initial values; assigned whole, by element, by field and by slice;
-- compared whole; and freed once at the end of the run.
entity lrm03_arrays_of_records is
end entity lrm03_arrays_of_records;

architecture test of lrm03_arrays_of_records is
  type rec is record
    a : integer;
    b : bit_vector(0 to 1);
    c : string(1 to 2);
  end record;
  type rec_array is array (natural range <>) of rec;
  type rec_pair is array (0 to 1) of rec;
  type nested is record
    r : rec_array(0 to 1);
    n : integer;
  end record;
  type word_array is array (0 to 1) of bit_vector(0 to 3);

  constant c26 : rec_array(0 to 2) := ((1, "01", "ab"), (2, "10", "cd"), (3, "11", "ef"));
  constant c27 : rec_pair := (others => (5, "00", "zz"));
  constant c28 : nested := (r => (others => (7, "11", "qq")), n => 4);
  constant c29 : word_array := ("0011", "1100");

  signal s15 : rec_array(0 to 2) := c26;
  signal s16 : rec_pair := c27;
  signal s17 : nested := c28;
  signal s18 : rec_array(0 to 2);
  signal s19 : word_array;
  signal s20 : rec_pair;
begin
  process
    variable v15 : rec_array(0 to 2) := c26;
    variable v16 : rec_pair := c27;
    variable v17 : nested := c28;
    variable v18 : rec_array(0 to 1);
  begin
    assert v15 = c26 and v16 = c27 and v17 = c28 report "variables" severity failure;
    assert s15 = c26 and s16 = c27 and s17 = c28 report "signals" severity failure;
    assert s18(1).a = integer'left and s18(2).b = "00" report "signal defaults" severity failure;
    assert v18(0).c = (1 to 2 => character'left) report "variable defaults" severity failure;
    s18 <= c26;
    s19 <= c29;
    s20 <= (c26(2), c26(1));
    s16(1) <= (6, "11", "yy");
    s17.r(0).a <= 8;
    s17.n <= 9;
    s15(1 to 2) <= c26(0 to 1);
    v18 := c26(1 to 2);
    v17.r(1) := c26(0);
    wait for 1 ns;
    assert s18 = c26 report "whole array of records" severity failure;
    assert s19 = c29 report "array of arrays" severity failure;
    assert s20(0) = c26(2) and s20(1) = c26(1) report "aggregate of records" severity failure;
    assert s16 = (c27(0), (6, "11", "yy")) report "one element" severity failure;
    assert s17.r(0).a = 8 and s17.r(1) = c28.r(1) and s17.n = 9 report "fields" severity failure;
    assert s15 = (c26(0), c26(0), c26(1)) report "slice" severity failure;
    assert v18 = c26(1 to 2) and v17.r(1) = c26(0) report "variable parts" severity failure;
    report "lrm03_arrays_of_records passed";
    wait;
  end process;
end architecture test;
