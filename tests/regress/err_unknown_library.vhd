-- A library clause naming a library that no map holds.
library nowhere_lib; -- expect CSVHDL0002
entity err_unknown_library is
end err_unknown_library;
