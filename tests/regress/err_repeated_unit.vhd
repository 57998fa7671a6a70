-- The same unit name twice in one file is a warning.
package err_repeated_unit is
end err_repeated_unit;

package err_repeated_unit is -- expect CSVHDL0124
end err_repeated_unit;
