// CSConsoleLineClassifier: cuts transcript text into console lines, tags each line by its
// prefix and hands it to the script procedure ::Korvan::ConsolePrint2.
#pragma once

#include <array>
#include <string>
#include <tcl.h>

class CSConsoleLineClassifier {
public:
    CSConsoleLineClassifier();
    ~CSConsoleLineClassifier();
    CSConsoleLineClassifier(const CSConsoleLineClassifier &) = delete;
    CSConsoleLineClassifier &operator=(const CSConsoleLineClassifier &) = delete;

    // Passes every line of the chunk, and then the partial line after its last line feed,
    // to "::Korvan::ConsolePrint2 text tag shownLength" in interp. A line completes the
    // partial line of earlier chunks, whose length (as received) is its shownLength, so the
    // script can replace what it showed. CRLF ends a line as LF does. A line beginning with
    // 0x7F 0x7F is not shown; one beginning with 0x7F is shown without its two-byte mark.
    // Errors of the script are ignored.
    void Classify(Tcl_Interp *interp, const char *chunk, size_t count);

    // The number of the first prefix row that the line (as received, mark included)
    // begins with; the last row, whose prefix is empty, matches every line.
    static size_t RowOf(const std::string &line);
    static const char *TagOfRow(size_t row);

    static constexpr size_t kPrefixRows = 15;

private:
    // Shows line (mark included) unless it is hidden; shownLength as received.
    void Show(Tcl_Interp *interp, const std::string &line, size_t shownLength);

    Tcl_Obj *m_printCommand;                   // "::Korvan::ConsolePrint2", reference held
    std::array<Tcl_Obj *, kPrefixRows> m_tags; // one string per prefix row, references held
    std::string m_partial;                     // the line begun by earlier chunks, as received
};
