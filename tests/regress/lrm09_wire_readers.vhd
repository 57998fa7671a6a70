-- LRM 93 9.5, 12.6.4: each copy c <= clk takes the clock's value one delta cycle after it.
-- Every kind of reader sees that delta: a process sensitive to the copy but not reading it,
-- a wait on it, a signal parameter (concurrent and sequential procedure calls, a function),
-- a port of an instance, an alias, an element or field of a composite, a guard, the
-- attributes 'EVENT, 'LAST_VALUE and 'STABLE, a package signal read by an impure function.
-- The copies sampled at the edge read '0', and registers on them take the counter's new
-- value; an optimisation that removed the delta would change both.
package lrm09_wire_readers_pkg is
  signal pc : bit := '0';
  impure function read_pc return bit;
end package lrm09_wire_readers_pkg;

package body lrm09_wire_readers_pkg is
  impure function read_pc return bit is
  begin
    return pc;
  end function read_pc;
end package body lrm09_wire_readers_pkg;

entity lrm09_wire_readers_reg is
  port (c : in bit; dd : in integer; qq : out integer);
end entity lrm09_wire_readers_reg;

architecture a of lrm09_wire_readers_reg is
begin
  process (c)
  begin
    qq <= dd;
  end process;
end architecture a;

entity lrm09_wire_readers_copy is
  port (c : in bit; co : out bit);
end entity lrm09_wire_readers_copy;

architecture a of lrm09_wire_readers_copy is
begin
  co <= c;
end architecture a;

use work.lrm09_wire_readers_pkg.all;
entity lrm09_wire_readers is
end entity lrm09_wire_readers;

architecture test of lrm09_wire_readers is
  type pair is record
    a : bit;
    b : integer;
  end record;
  type bits2 is array (0 to 1) of bit;
  signal clk : bit := '0';
  signal d : integer := 0;
  -- registers: the copy and what it clocks
  signal c_sens, c_wait, c_proc, c_port, c_alias, c_guard, c_out : bit := '0';
  signal r : pair := ('0', 0);
  signal v : bits2 := "00";
  signal q_sens, q_wait, q_proc, q_port, q_alias, q_guard, q_field, q_elem, q_out : integer := 0;
  alias a_alias : bit is c_alias;
  -- samplers: the copy read in the delta of the clock's change
  signal c_func, c_param, c_event, c_last, c_stable, c_local : bit := '0';
  signal n_func, n_param, n_event, n_last, n_pkg, n_stable, n_local : integer := 0;

  procedure follow (signal c : in bit; signal dd : in integer; signal qq : out integer) is
  begin
    loop
      wait on c;
      qq <= dd;
    end loop;
  end procedure follow;

  function value_of (signal s : in bit) return bit is
  begin
    return s;
  end function value_of;

  procedure get (signal s : in bit; variable x : out bit) is
  begin
    x := s;
  end procedure get;
begin
  clk <= not clk after 5 ns when now < 40 ns;
  counter : process (clk)
  begin
    d <= d + 1;
  end process counter;

  c_sens <= clk;
  c_wait <= clk;
  c_proc <= clk;
  c_port <= clk;
  c_alias <= clk;
  c_guard <= clk;
  r.a <= clk;
  v(1) <= clk;
  pc <= clk;
  c_func <= clk;
  c_param <= clk;
  c_event <= clk;
  c_last <= clk;
  c_stable <= clk;
  c_local <= clk;

  sens : process (c_sens)
  begin
    q_sens <= d;
  end process sens;

  waits : process
  begin
    wait on c_wait;
    q_wait <= d;
  end process waits;

  proc : follow(c_proc, d, q_proc);

  port_reg : entity work.lrm09_wire_readers_reg port map (c_port, d, q_port);

  alias_reg : process (a_alias)
  begin
    q_alias <= d;
  end process alias_reg;

  field_reg : process (r)
  begin
    q_field <= d;
  end process field_reg;

  elem_reg : process (v)
  begin
    q_elem <= d;
  end process elem_reg;

  guard_reg : block (c_guard'event)
  begin
    q_guard <= guarded d;
  end block guard_reg;

  -- the copy made inside an instance, read through its OUT port
  out_copy : entity work.lrm09_wire_readers_copy port map (clk, c_out);
  out_reg : process (c_out)
  begin
    q_out <= d;
  end process out_reg;

  sample : process (clk)
    variable x : bit;
    impure function local_read return bit is
    begin
      return c_local;
    end function local_read;
  begin
    if clk = '1' then
      if value_of(c_func) = '0' then n_func <= n_func + 1; end if;
      get(c_param, x);
      if x = '0' then n_param <= n_param + 1; end if;
      if not c_event'event then n_event <= n_event + 1; end if;
      if c_last = '0' and c_last'last_value = '0' then n_last <= n_last + 1; end if;
      if read_pc = '0' then n_pkg <= n_pkg + 1; end if;
      if c_stable'stable then n_stable <= n_stable + 1; end if;
      if local_read = '0' then n_local <= n_local + 1; end if;
    end if;
  end process sample;

  check : process
  begin
    wait for 7 ns;
    -- d: 1 at initialisation, 2 at the edge at 5 ns; each register took the 2.
    assert d = 2 report "counter" severity failure;
    assert q_sens = 2 and q_wait = 2 and q_proc = 2 and q_port = 2 report "registers 1" severity failure;
    assert q_alias = 2 and q_field = 2 and q_elem = 2 and q_guard = 2 and q_out = 2
      report "registers 2" severity failure;
    wait for 20 ns;                     -- rising edges at 5, 15, 25 ns
    assert n_func = 3 and n_param = 3 and n_event = 3 and n_last = 1 and n_pkg = 3
      and n_stable = 3 and n_local = 3 report "samplers" severity failure;
    report "lrm09_wire_readers passed";
    wait;
  end process check;
end architecture test;
