-- An incomplete type never completed in its region.
package err_incomplete_type is
  type cell;
  type cell_ptr is access cell;
end err_incomplete_type; -- expect CSVHDL0212
