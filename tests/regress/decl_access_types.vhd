-- Access types, an incomplete type completed later, and a linked list node.
package decl_access_types is
  type node;
  type node_ptr is access node;
  type node is record
    value : integer;
    next_node : node_ptr;
  end record;
  type int_ptr is access integer;
  type string_ptr is access string;
end decl_access_types;
