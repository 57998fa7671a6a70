// The console's line classifier: lines of transcript text, their tags, and the calls of
// ::Korvan::ConsolePrint2.
#include "Gui/CSConsoleLineClassifier.h"

#include "Gui/CSConsole.h"

namespace {

struct PrefixRow {
    std::string_view prefix; // compared byte for byte at the start of a line
    const char *tag;
};

// First match wins. The rows that begin with 0x7F match the marks the stream buffers and
// the child-process readers put in front of their lines.
constexpr PrefixRow kPrefixTable[] = {
    {"Error: ", "TextErrorColor"},
    {"Warning: ", "TextWarningColor"},
    {"Note: ", "TextNoteColor"},
    {"BreakPt: ", "TextBreakPtColor"},
    {"BreakPt ", "TextBreakPtColor"},
    {"Abort: ", "TextFatalColor"},
    {"Internal Error: ", "TextFatalColor"},
    {"Fatal Error: ", "TextFatalColor"},
    {"ASSERT: ", "TextAssertColor"},
    {"REPORT: ", "TextAssertColor"},
    {"    At ", "TextAssertColor"},
    {"==> ", "TextNoteColor"},
    {"\x7f<", "stdin"},
    {"\x7f:", "stderr"},
    {"", ""},
};
// The header's kPrefixRows sizes m_tags, so the table and that constant must agree.
static_assert(std::size(kPrefixTable) == CSConsoleLineClassifier::kPrefixRows);
static_assert(kPrefixTable[std::size(kPrefixTable) - 1].prefix.empty(),
              "the last row is the default");

constexpr char kMarkByte = '\x7f';

} // namespace

CSConsoleLineClassifier::CSConsoleLineClassifier()
    : m_printCommand(Tcl_NewStringObj("::Korvan::ConsolePrint2", -1))
{
    Tcl_IncrRefCount(m_printCommand);
    for (size_t row = 0; row < kPrefixRows; ++row) {
        m_tags[row] = Tcl_NewStringObj(kPrefixTable[row].tag, -1);
        Tcl_IncrRefCount(m_tags[row]);
    }
}

CSConsoleLineClassifier::~CSConsoleLineClassifier()
{
    for (Tcl_Obj *tag : m_tags)
        Tcl_DecrRefCount(tag);
    Tcl_DecrRefCount(m_printCommand);
}

size_t CSConsoleLineClassifier::RowOf(const std::string &line)
{
    size_t row = 0;
    // The loop has no bound of its own and stops at the first matching row, at the latest the last
    // one; for example, a line starting with "Warning: " stops at row 1.
    while (!line.starts_with(kPrefixTable[row].prefix))
        ++row;
    return row;
}

const char *CSConsoleLineClassifier::TagOfRow(size_t row)
{
    return kPrefixTable[row].tag;
}

void CSConsoleLineClassifier::Classify(Tcl_Interp *interp, const char *chunk, size_t count)
{
    size_t lineStart = 0;
    for (size_t at = 0; at < count; ++at) {
        if (chunk[at] != '\n')
            continue;
        // The length of the partial line before this chunk, as received and mark included.
        size_t shownLength = m_partial.size();
        std::string line = std::move(m_partial);
        // A moved-from string is valid but unspecified, so it is cleared before it is reused.
        m_partial.clear();
        line.append(chunk + lineStart, at - lineStart);
        // A CR that ended the previous chunk sits in m_partial and is still dropped here once the
        // LF arrives.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        line += '\n';
        Show(interp, line, shownLength);
        // Example: chunks "ab LF cd" and then "e LF" show "ab LF" with 0, then "cd" with 0, and
        // then "cde LF" with 2.
        lineStart = at + 1;
    }
    // A chunk that ends with an LF leaves no partial line to show.
    if (lineStart == count)
        return;
    size_t shownLength = m_partial.size();
    m_partial.append(chunk + lineStart, count - lineStart);
    // The partial line is shown again each time it grows, each time with the length it had before.
    Show(interp, m_partial, shownLength);
}

void CSConsoleLineClassifier::Show(Tcl_Interp *interp, const std::string &line, size_t shownLength)
{
    std::string_view text(line);
    if (text.starts_with(kMarkByte)) {
        if (text.size() > 1 && text[1] == kMarkByte)
            return;
        // The min stops a line made of the mark byte alone from going out of range; that line is
        // then empty and skipped.
        text.remove_prefix(std::min<size_t>(2, text.size()));
    }
    if (text.empty())
        return;
    // The tag comes from the whole line with its mark, so marked lines can match the rows that
    // begin with 0x7F.
    Tcl_Obj *words[] = {
        m_printCommand,
        Tcl_NewStringObj(text.data(), static_cast<int>(text.size())),
        m_tags[RowOf(line)],
        Tcl_NewWideIntObj(static_cast<Tcl_WideInt>(shownLength)),
    };
    // The new text and number objects are freed by the decrement after the call; the held command
    // and tag objects go back to their earlier count.
    for (Tcl_Obj *word : words)
        Tcl_IncrRefCount(word);
    CSTcl_Invoke(interp, static_cast<int>(std::size(words)), words);
    for (Tcl_Obj *word : words)
        Tcl_DecrRefCount(word);
}
