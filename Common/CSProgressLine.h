// CSProgressLine: the line of a batch run that shows the simulated time in place on a
// terminal ("Time: ...", then a carriage return). Only a terminal can show it: in a file or
// a pipe it would land in the middle of other lines. Every other line written while it is
// shown clears it first.
#pragma once

#include <string>

class CSProgressLine {
public:
    // Whether the line can be shown: the error stream is a terminal.
    static bool Possible();
    // Writes the text over the line shown, with one write on the error stream.
    static void Show(const std::string &text);
    // Blanks the line shown, if any, so that the next line starts on a clean line. Cheap
    // when nothing is shown: writers of report and message lines call it every time.
    static void Clear();
};
