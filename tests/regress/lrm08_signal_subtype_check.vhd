-- LRM 93 8.4.1: the value of a waveform element outside the target's subtype is an error of
-- the signal assignment that computes it, reported at that statement. The generic which
-- picks one assignment form; each must stop the run at its statement. which = 0 runs the
-- forms with values inside the subtype, and one outside it that is never assigned.
entity lrm08_signal_subtype_check is
  generic (which : integer := 0);
end entity lrm08_signal_subtype_check;

architecture test of lrm08_signal_subtype_check is
  subtype small is integer range 0 to 9;
  type smalls is array (0 to 1) of small;

  procedure put (signal s : out small; v : integer) is
  begin
    s <= v;
  end procedure;

  signal k : integer := 5;
  signal go : boolean := false;
  signal seq, copy, chosen, by_call, delayed : small;
  signal pair : smalls;
begin
  copy <= k;

  process (k, go)
  begin
    if go then
      chosen <= k;
    end if;
  end process;

  process
  begin
    case which is
      when 1 => seq <= k + 10;                     -- a sequential assignment
      when 2 => k <= 12;                           -- the copy copy <= k
      when 3 => go <= true; k <= -1;               -- chosen by an IF
      when 4 => put(by_call, 10);                  -- a procedure's signal formal
      when 5 => pair(1) <= k * 3;                  -- an element of an array signal
      when 6 => delayed <= k, k + 5 after 2 ns;    -- a later waveform element
      when others =>
        seq <= k + 4;
        go <= true;
        put(by_call, 9);
        pair(1) <= k;
        delayed <= k, k - 5 after 2 ns;
        if k > 100 then
          seq <= k + 100;
        end if;
        wait for 3 ns;
        assert seq = 9 and copy = 5 and chosen = 5 and by_call = 9 and pair(1) = 5 and
               delayed = 0 report "values" severity failure;
        report "lrm08_signal_subtype_check passed";
    end case;
    wait;
  end process;
end architecture test;
