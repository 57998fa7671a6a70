# The signals of the counter's list file.
add list clk reset enable count
