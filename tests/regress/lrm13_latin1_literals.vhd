-- Literals and comments hold the whole of ISO 8859-1's graphic characters (LRM 93 13.1):
-- letters of the upper half such as é, À and ÿ read as one character each, in a
-- string, a character literal and a comment, with CHARACTER's positions.
entity lrm13_latin1_literals is
end entity;

architecture test of lrm13_latin1_literals is
  constant word : string := "café À ÿ";
begin
  process
    -- ¿Qué pasa? A comment may hold them too.
    constant accented : character := 'é';
    constant space : character := ' ';
  begin
    assert word'length = 8 report "string length" severity failure;
    assert word(4) = accented report "string element" severity failure;
    assert character'pos(word(4)) = 233 report "position of e acute" severity failure;
    assert character'pos(word(6)) = 192 report "position of A grave" severity failure;
    assert character'pos(word(8)) = 255 report "position of y diaeresis" severity failure;
    assert character'pos(space) = 160 report "position of no-break space" severity failure;
    assert character'val(233) = accented report "value of 233" severity failure;
    report "lrm13_latin1_literals passed";
    wait;
  end process;
end architecture;
