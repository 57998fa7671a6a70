-- Allocators, dereference and DEALLOCATE.
entity expr_allocators is
end expr_allocators;

architecture a of expr_allocators is
  type int_ptr is access integer;
  type str_ptr is access string;
begin
  process
    variable p : int_ptr;
    variable s : str_ptr;
  begin
    p := new integer'(5);
    p.all := p.all + 1;
    s := new string'("text");
    s := new string(1 to 10);
    deallocate(p);
    assert p = null;
    wait;
  end process;
end a;
