-- 'PATH_NAME and 'INSTANCE_NAME of the labels of concurrent statements (LRM 93 14.1): a
-- block, a generate, a process (a concurrent assignment is one) and a component instance
-- are levels of the path, so their paths end with a colon and no item name follows. Inside
-- an iteration of a for-generate its label names that iteration, with the value of the
-- parameter as its index (an enumeration value by its literal); outside it names the
-- generate. A component instance's label names the instance of its entity, which the
-- instance form shows as label@entity(architecture).
entity lrm14_statement_label_path_names_leaf is
    port (o : out integer);
end entity;

architecture a of lrm14_statement_label_path_names_leaf is
begin
    o <= 1;
end architecture;

entity lrm14_statement_label_path_names is
end entity;

architecture tb of lrm14_statement_label_path_names is
    type level is (low, high);
    component leaf is
        port (o : out integer);
    end component;
    for u : leaf use entity work.lrm14_statement_label_path_names_leaf(a);
    signal s, t : integer;
    signal seen : natural := 0;
begin
    u : leaf port map (s);
    assign : t <= 2 after 1 ns;

    blk : block
    begin
        gen : for i in 1 to 2 generate
            nested : for l in level generate
                p : process
                    constant levels : string :=
                        "blk:gen(" & integer'image(i) & "):nested(" & level'image(l) & "):";
                    constant path : string := ":lrm14_statement_label_path_names:" & levels;
                begin
                    assert gen'path_name = ":lrm14_statement_label_path_names:blk:gen(" &
                        integer'image(i) & "):"
                        report "generate inside: " & gen'path_name severity error;
                    assert nested'path_name = path
                        report "nested generate inside: " & nested'path_name severity error;
                    assert p'path_name = path & "p:"
                        report "process: " & p'path_name severity error;
                    assert nested'instance_name = ":lrm14_statement_label_path_names(tb):" &
                        levels
                        report "nested generate inside: " & nested'instance_name severity error;
                    wait;
                end process;
            end generate;
        end generate;

        chosen : if true generate
            q : process
            begin
                assert chosen'path_name = ":lrm14_statement_label_path_names:blk:chosen:"
                    report "if-generate: " & chosen'path_name severity error;
                assert blk'instance_name = ":lrm14_statement_label_path_names(tb):blk:"
                    report "block: " & blk'instance_name severity error;
                assert gen'path_name = ":lrm14_statement_label_path_names:blk:gen:"
                    report "generate outside: " & gen'path_name severity error;
                wait;
            end process;
        end generate;
    end block;

    check : process
    begin
        assert blk'path_name = ":lrm14_statement_label_path_names:blk:"
            report "block: " & blk'path_name severity error;
        assert check'path_name = ":lrm14_statement_label_path_names:check:"
            report "process: " & check'path_name severity error;
        assert assign'instance_name = ":lrm14_statement_label_path_names(tb):assign:"
            report "concurrent assignment: " & assign'instance_name severity error;
        assert u'path_name = ":lrm14_statement_label_path_names:u:"
            report "component instance: " & u'path_name severity error;
        assert u'instance_name = ":lrm14_statement_label_path_names(tb):" &
            "u@lrm14_statement_label_path_names_leaf(a):"
            report "component instance: " & u'instance_name severity error;
        wait for 1 ns;
        report "lrm14_statement_label_path_names passed";
        wait;
    end process;
end architecture;
