-- An INOUT port passes values both ways (LRM 93 4.3.2.2): with a conversion on one side
-- only, the other direction needs the formal's type and the actual's to be the same.
entity lrm04_conversion_inout_refusals_sub is
  port (io : inout real);
end entity;

architecture rtl of lrm04_conversion_inout_refusals_sub is
begin
end architecture;

entity lrm04_conversion_inout_refusals is
end entity;

architecture test of lrm04_conversion_inout_refusals is
  signal ti : integer;
  signal tr : real;
begin
  both : entity work.lrm04_conversion_inout_refusals_sub
    port map (integer(io) => real(ti));
  same : entity work.lrm04_conversion_inout_refusals_sub
    port map (real(io) => tr);
  out_only : entity work.lrm04_conversion_inout_refusals_sub
    port map (integer(io) => ti); -- expect CSVHDL0178
  in_only : entity work.lrm04_conversion_inout_refusals_sub
    port map (io => real(ti)); -- expect CSVHDL0178
end architecture;
