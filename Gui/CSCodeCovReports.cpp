// The text and HTML reports of the attached coverage database: a summary of the records
// that are not disabled, the project's and the global exceptions, and per record the lines
// with code and their hit counts.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <sstream>

#include "Common/CSAtomicFile.h"
#include "Common/CSOemConfig.h"
#include "Common/CSPathUtil.h"
#include "Gui/CSCodeCovInterface.h"
#include "Gui/GuiInternal.h"
#include "Platform/CFile.h"

namespace {

// The text report lists a record's disabled-line ranges in rows of this many, each row indented 24
// spaces. For example, 45 ranges give rows of 20, 20 and 5.
constexpr int kRangesPerLine = 20; // exception ranges per line of the text report

// printf into a std::string.
template <class... Args> std::string Formatted(const char *format, Args... args)
{
    // snprintf truncates anything longer than 127 characters, so this is only fit for numbers and
    // short labels, which is all the callers format.
    char text[128];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// The C run-time's ctime() text of a time, which ends with a line feed.
std::string TimeText(time_t time)
{
    // ctime_r needs at least 26 bytes, and 32 leaves room. A negative time or a failed conversion
    // gives "(unknown)" with the same trailing line feed, so both reports still break the line
    // after it.
    char text[32];
    if (time < 0 || !ctime_r(&time, text))
        return "(unknown)\n";
    return text;
}

// Escapes text for HTML by replacing each character that CSHtmlEntity maps to an entity.
// Characters for which it returns null are copied unchanged.
std::string Html(const CString &text)
{
    std::string html;
    for (char c : text.str()) {
        const char *entity = CSHtmlEntity(c);
        if (entity)
            html += entity;
        else
            html += c;
    }
    return html;
}

// One shown line of the detailed report.
struct ShownLine {
    int line;
    // A stored word of 0 marks a line without code, and 1 marks code that never ran. The reports
    // print word - 1, so a word of 5 shows as 4 hits.
    uint32_t word; // executions + 1
};

// What both reports show, gathered once.
struct ReportData {
    // Gather copies this from GetDatabase, and both reports dereference it to read the global
    // exceptions.
    CSSrcCoverage *database = nullptr;
    CString databaseName;
    // These are borrowed pointers to the interface's records, so ReportData does not own them.
    std::vector<const CSSrcFileCoverage *> listed; // the records that are not disabled
    // The sums over all listed records are 64-bit, so many large records cannot overflow an int
    // total.
    long long totalLines = 0;
    long long totalHits = 0;
    std::string reportTime;
    std::string sourceTime;
    std::string version;
    CString totalLabel;

    // The percentage of a record, truncated; negative when it has none.
    static int Percent(const CSSrcFileCoverage &record)
    {
        // A negative percentage from the record is shown as n/a. Otherwise it is truncated, so
        // 66.9 shows as 66.
        return record.GetHitPercentage() < 0 ? -1 : static_cast<int>(record.GetHitPercentage());
    }
    int TotalPercent() const
    {
        // The ratio is computed in double before truncating, so 2 hits of 3 lines gives 66 and a
        // large totalHits cannot overflow the multiplication. Zero lines gives -1, which shows as
        // n/a.
        return totalLines <= 0 ? -1 : static_cast<int>(totalHits * 100.0 / totalLines);
    }
};

// Collects everything both reports share in one pass over the records, in database order. It skips
// disabled records, fills in missing counts, and sums the totals.
ReportData Gather(const CSCodeCovInterface &coverage)
{
    ReportData data;
    data.database = coverage.GetDatabase();
    data.databaseName = coverage.GetFileName();
    for (int i = 0; i < coverage.GetNumEntries(); ++i) {
        CSSrcFileCoverage *record = coverage.GetEntryAt(i);
        if (record->IsDisabled())
            continue;
        // A negative code-line count is taken as not yet computed. CalcHitCounts therefore runs
        // before the counts are read and summed.
        if (record->GetNumCodeLines() < 0)
            record->CalcHitCounts();
        data.listed.push_back(record);
        data.totalLines += record->GetNumCodeLines();
        data.totalHits += record->GetNumCodeLinesHit();
    }
    // Both times go through TimeText, so each one ends in a line feed. The text report relies on
    // that to end its header lines.
    data.reportTime = TimeText(std::time(nullptr));
    data.sourceTime = TimeText(CSGetFileModTime(data.databaseName));
    data.version = std::string(CSGetVersion()) + ", Build#" + std::to_string(CSGetBuildNumber()) +
                   CSGetSubBuild();
    // One record gives "Total (1 File)", and three give "Total (3 Files)".
    data.totalLabel.Format("Total (%d File%s)", static_cast<int>(data.listed.size()),
                           data.listed.size() == 1 ? "" : "s");
    return data;
}

// The records that are disabled or have exception ranges, in database order.
std::vector<const CSSrcFileCoverage *> ProjectExceptions(const CSCodeCovInterface &coverage)
{
    // Unlike Gather, this keeps disabled records, because a disabled file is itself a project
    // exception.
    std::vector<const CSSrcFileCoverage *> records;
    for (int i = 0; i < coverage.GetNumEntries(); ++i) {
        const CSSrcFileCoverage *record = coverage.GetEntryAt(i);
        if (record->IsDisabled() || record->GetExceptionCount() > 0)
            records.push_back(record);
    }
    return records;
}

// A record's ranges as "first" or "first-last", from range first on, at most count of them,
// separated by commas.
std::string Ranges(const CSSrcFileCoverage &record, int first, int count)
{
    std::string text;
    // The bound is clamped to the record's range count, so a short last chunk stops early. With 45
    // ranges, first 40 and count 20, only ranges 40 to 44 are written.
    for (int i = first; i < std::min(first + count, record.GetExceptionCount()); ++i) {
        unsigned int from = 0;
        unsigned int to = 0;
        record.GetExceptionAt(i, from, to);
        // The comma goes only between ranges, never before the first one of a chunk.
        text += i > first ? "," : "";
        // A range of one line prints as one number, so 7 to 7 gives "7" while 7 to 9 gives "7-9".
        text += from == to ? Formatted("%u", from) : Formatted("%u-%u", from, to);
    }
    return text;
}

// The label of a global exception's type letter.
const char *GlobalRuleLabel(char type, bool aligned)
{
    // The aligned labels are padded to 16 characters for the text report's column. An unknown
    // letter, or the '\0' used for an empty entry, gives an empty label, but the rest of the entry
    // is still printed.
    switch (type) {
    case 'D':
        return aligned ? "Directory Rule: " : "Directory Rule";
    case 'F':
        return aligned ? "File Rule     : " : "File Rule";
    case 'f':
        return aligned ? "Matching File : " : "Matching File";
    default:
        return "";
    }
}

// The lines of a record to show in the detailed report, in their order.
std::vector<ShownLine> ShownLines(const CSSrcFileCoverage &record, int sortByLines, int ascending)
{
    std::vector<ShownLine> lines;
    // A line is kept only if it has code (a nonzero word) and is not disabled. The scan order
    // leaves the list ascending by line number.
    for (int line = 0; line < record.GetLineCount(); ++line) {
        if (record.GetHitCount(line) != 0 && !record.IsLineDisabled(line))
            lines.push_back({line, record.GetHitCount(line)});
    }
    // When sorting by hits, ties are broken by line number, which keeps the order fully
    // determined. With sortByLines set, the scan order is kept.
    if (!sortByLines) {
        std::sort(lines.begin(), lines.end(), [](const ShownLine &p, const ShownLine &q) {
            return p.word != q.word ? p.word < q.word : p.line < q.line;
        });
    }
    // Descending order is just the reverse of whichever ascending order was chosen, so descending
    // hits lists equal hit counts from the highest line number down.
    if (!ascending)
        std::reverse(lines.begin(), lines.end());
    return lines;
}

// Builds the whole plain-text report: the header, the summary table, the project and global
// exceptions, and then the per-record line/hit grid unless detailed is zero.
std::string TextReport(const CSCodeCovInterface &coverage, int detailed, int columns,
                       int sortByLines, int ascending)
{
    const ReportData data = Gather(coverage);
    std::ostringstream out;
    out << "# Code coverage report file generated on " << data.reportTime;
    out << "# by " << CSGetOemConfigValue("oemname") << " code-coverage tool Version "
        << data.version << "\n";
    out << "# Report source is " << data.databaseName << " -- Last modified on "
        << data.sourceTime;
    out << "\nCoverage Summary:\n=================\n\n";

    // The column is as wide as the longest quoted file name (+2 for the quotes) or the total
    // label. The 30 extra dashes cover the fixed columns: 10 + 1 + 10 + 4 spaces + 5 for the
    // percentage.
    size_t width = static_cast<size_t>(data.totalLabel.GetLength());
    for (const CSSrcFileCoverage *record : data.listed)
        width = std::max(width, static_cast<size_t>(record->GetFileName().GetLength()) + 2);
    const std::string rule = "    " + std::string(30 + width, '-') + "\n";
    // "n/a" is padded to the same 5 characters as "%3d%% " so the Filename column stays aligned.
    auto percent = [](int value) { return value < 0 ? std::string(" n/a ") : Formatted("%3d%% ", value); };
    out << rule << "    " << Formatted("%10s %10s %s Filename", "Lines", "Hits", "   Hit%") << "\n"
        << rule;
    for (const CSSrcFileCoverage *record : data.listed) {
        out << "    "
            << Formatted("%10d %10d    ", record->GetNumCodeLines(), record->GetNumCodeLinesHit())
            << percent(ReportData::Percent(*record)) << "\"" << record->GetFileName() << "\"\n";
    }
    // With no enabled records, the table still prints its rules and a zero total with n/a.
    if (data.listed.empty())
        out << "    No coverage information found\n";
    out << rule << "    " << Formatted("%10lld %10lld    ", data.totalLines, data.totalHits)
        << percent(data.TotalPercent()) << data.totalLabel << "\n"
        << rule;

    const std::vector<const CSSrcFileCoverage *> exceptions = ProjectExceptions(coverage);
    if (!exceptions.empty()) {
        out << "\nProject Exceptions:\n===================\n\n";
        for (const CSSrcFileCoverage *record : exceptions) {
            if (record->IsDisabled()) {
                out << "    Disabled File : " << record->GetFileName() << "\n";
                continue;
            }
            out << "    Disabled Lines: " << record->GetFileName() << "\n";
            // Each pass writes one indented row of up to kRangesPerLine ranges, starting at range
            // index first.
            for (int first = 0; first < record->GetExceptionCount(); first += kRangesPerLine)
                out << std::string(24, ' ') << Ranges(*record, first, kRangesPerLine) << "\n";
        }
    }

    // Each global entry is a type letter followed by its text, which is split apart below with
    // entry[0] and Mid(1).
    const CStringArray &globals = data.database->GetGlobalExceptions();
    if (globals.GetSize() > 0) {
        out << "\nGlobal Exceptions:\n==================\n\n";
        for (const CString &entry : globals) {
            // An empty entry prints the empty label and an empty string rather than indexing past
            // its end.
            out << "    " << GlobalRuleLabel(entry.IsEmpty() ? '\0' : entry[0], true)
                << (entry.IsEmpty() ? CString() : entry.Mid(1)) << "\n";
        }
        out << "\n# Note: Directory rules supress any files that are under the said directory \n"
               "# (rule is applied recursively to sub-directories below). File rules\n"
               "# specify individual files. Matching files indicate a particular file\n"
               "# matching one or more exception rules during a simulation run.\n";
    }

    // With detailed zero, the heading says so and the report ends after it.
    out << "\nDetailed report:" << (detailed ? "" : " Disabled") << "\n================\n\n";
    if (!detailed)
        return out.str();
    for (const CSSrcFileCoverage *record : data.listed) {
        out << "    File = " << record->GetFileName() << "\n";
        const std::vector<ShownLine> lines = ShownLines(*record, sortByLines, ascending);
        if (lines.empty()) {
            out << "\tNo code in this file\n";
            continue;
        }
        out << "#   ";
        // The "Line Hits" header is repeated once for each column of the grid.
        for (int column = 0; column < columns; ++column)
            out << Formatted("%7s %8s", "Line", "Hits");
        out << "\n";
        for (size_t i = 0; i < lines.size(); ++i) {
            // Callers clamp columns to at least 1, so the modulo is never by zero. Five lines in
            // two columns give rows of 2, 2 and 1, with the last row ended by the i + 1 == size
            // test.
            if (i % static_cast<size_t>(columns) == 0)
                out << "    ";
            out << Formatted("%7d %8u", lines[i].line, lines[i].word - 1);
            if ((i + 1) % static_cast<size_t>(columns) == 0 || i + 1 == lines.size())
                out << "\n";
        }
    }
    return out.str();
}

// The style sheet copied into the head; its path for the footer, or "Style sheet not found".
std::string StyleSheet(std::ostream &out)
{
    // Copies the style sheet byte for byte into out, and returns its path with backslashes turned
    // to forward slashes. If the cleaned-up path is null or the file won't open, nothing is
    // written and the not-found text is returned instead.
    const CSPathText path = CSCleanUpPathName("$KORVANEDA/bin/covstyle.css");
    const std::unique_ptr<std::istream> sheet = path ? CSOpenInputStream(path.get()) : nullptr;
    if (!sheet)
        return "Style sheet not found";
    std::copy(std::istreambuf_iterator<char>(*sheet), std::istreambuf_iterator<char>(),
              std::ostreambuf_iterator<char>(out));
    std::string shown = path.get();
    std::replace(shown.begin(), shown.end(), '\\', '/');
    return shown;
}

// A cell of the summary tables: "<td" class " nowrap>" value "</td>".
std::string ValueCell(const char *cssClass, const std::string &value)
{
    // cssClass must carry its own leading space, as in " class=o", or be empty for no class.
    return std::string("<td") + cssClass + " nowrap>" + value + "</td>";
}

// Builds the HTML version of the same sections. The summary links each file to an anchor in the
// detailed section, and an external style sheet, when found, is copied inline.
std::string HtmlReport(const CSCodeCovInterface &coverage, int detailed, int columns,
                       int sortByLines, int ascending)
{
    const ReportData data = Gather(coverage);
    const CString product = CSGetOemConfigValue("product");
    const std::string table = "<table cellspacing=1 cellpadding=1 width=\"100%\">\n";
    std::ostringstream out;
    out << "<!doctype html public \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<html>\n<head>\n"
        << "<title>" << Html(CSGetOemConfigValue("oemname")) << " - Code coverage report for "
        << Html(data.databaseName) << "</title>\n";
    // This is called while out is still inside the head element, so the sheet's text lands there.
    // Its return value is kept for the footer.
    const std::string styleSheet = StyleSheet(out);
    out << "</head>\n<body>\n<table cellspacing=0>\n"
        << "\t<tr><td class=l><p class=topheader><a href=\"" << Html(CSGetOemConfigValue("oemurl"))
        << "\"><b>" << Html(product) << "</b></a> <b>Code Coverage Report</b></p></td></tr>\n"
        << "</table>\n<hr>\n";
    out << "Code coverage report generated on " << data.reportTime << "by <b>" << Html(product)
        << "</b> code-coverage tool Version " << data.version << "<br>\n"
        << "Report source is <b>" << Html(data.databaseName) << "</b> -- Last modified on <b>"
        << data.sourceTime << "</b><br>"
        << "<i><b>Note:</b> Print in landscape mode if Hit/Line numbers are large "
        << " in the detailed report or if your browser is truncating lines.</i><br>\n"
        << "<i><b>Note:</b> Use a current web browser for best results</i>\n";

    auto percent = [](int value) { return value < 0 ? std::string("n/a") : std::to_string(value) + "%"; };
    out << "<h1>Coverage Summary:</h1>\n"
        << table << "\t<tr><th>Lines</th><th>Hits</th><th>Hit%</th><th class=l>Filename</th></tr>\n";
    // Odd rows take the " class=o"/" class=ol" classes for striping. The anchor "file<n>" uses the
    // same index into data.listed as the detailed section, so the links match.
    for (size_t n = 0; n < data.listed.size(); ++n) {
        const CSSrcFileCoverage &record = *data.listed[n];
        const char *valueClass = n % 2 ? " class=o" : "";
        out << "\t<tr>" << ValueCell(valueClass, std::to_string(record.GetNumCodeLines()))
            << ValueCell(valueClass, std::to_string(record.GetNumCodeLinesHit()))
            << ValueCell(valueClass, percent(ReportData::Percent(record))) << "<td"
            << (n % 2 ? " class=ol" : " class=l") << "><a href=\"#file" << n << "\">"
            << Html(record.GetFileName()) << "</a></td></tr>\n";
    }
    out << "\t<tr>" << ValueCell(" class=f", std::to_string(data.totalLines))
        << ValueCell(" class=f", std::to_string(data.totalHits))
        << ValueCell(" class=f", percent(data.TotalPercent())) << "<td class=fl>"
        << data.totalLabel << "</td></tr>\n</table>\n";

    const std::vector<const CSSrcFileCoverage *> exceptions = ProjectExceptions(coverage);
    if (!exceptions.empty()) {
        out << "<hr>\n<h1>Project Exceptions:</h1>\n"
            << table << "\t<tr><th class=l>Exception type</th><th class=l>Filename</th></tr>\n";
        for (size_t i = 0; i < exceptions.size(); ++i) {
            const CSSrcFileCoverage &record = *exceptions[i];
            // Striping here starts with ol on row 0, the reverse of the summary table.
            const char *rowClass = i % 2 ? " class=l" : " class=ol";
            out << "\t<tr><td" << rowClass << " valign=top nowrap><b>"
                << (record.IsDisabled() ? "Disabled File" : "Disabled Lines") << "</b>\n</td><td"
                << rowClass << " valign=top>" << Html(record.GetFileName());
            // Only records with disabled lines get the red list of ranges. For disabled files, the
            // type cell says enough.
            if (!record.IsDisabled()) {
                out << "<br>&nbsp&nbsp&nbsp&nbsp<i><font color=\"#ff0000\">\n"
                    << Ranges(record, 0, record.GetExceptionCount()) << "</font></i>";
            }
            out << "</td></tr>\n";
        }
        out << "</table>\n";
    }

    const CStringArray &globals = data.database->GetGlobalExceptions();
    if (globals.GetSize() > 0) {
        out << "<hr>\n<h1>Global Exceptions:</h1>\n"
            << table
            << "\t<tr><th class=l>Exception rule/match</th><th class=l>Filename</th></tr>\n";
        for (int i = 0; i < globals.GetSize(); ++i) {
            const CString &entry = globals[i];
            const char *rowClass = i % 2 ? " class=l" : " class=ol";
            out << "\t<tr><td" << rowClass << " nowrap>"
                << GlobalRuleLabel(entry.IsEmpty() ? '\0' : entry[0], false) << "</td><td"
                << rowClass << " nowrap>" << Html(entry.IsEmpty() ? CString() : entry.Mid(1))
                << "</td></tr>\n";
        }
        out << "\t<tr><td class=note colspan=2><i><b>Note:</b> Directory rules supress any files "
               "that are under the said \n"
               "directory (rule is applied recursively to sub-directories below). File rules \n"
               "specify individual files. Matching files indicate a particular file\n"
               "matching one or more exception rules during a simulation run.</i>\n"
               "</td></tr></table>\n";
    }

    // Each file's title row must span both cells of every column, so three columns give colspan=6.
    const std::string span = Formatted(" colspan=%d>", 2 * columns);
    out << "<hr>\n<h1>Detailed report:" << (detailed ? "" : " <i>Disabled</i>") << "</h1>\n";
    if (detailed) {
        out << table;
        for (size_t n = 0; n < data.listed.size(); ++n) {
            const CSSrcFileCoverage &record = *data.listed[n];
            out << "\t<tr><td class=note" << span << "<a name=\"file" << n << "\"><b>"
                << Html(record.GetFileName()) << "</b></a></td></tr>\n";
            const std::vector<ShownLine> lines = ShownLines(record, sortByLines, ascending);
            // The flag flips after each completed row, so rows alternate between the h1 and h2
            // styles.
            bool firstKind = true; // h1 rows, else h2
            if (lines.empty()) {
                out << "\t<tr><td  class=h1" << span
                    << "<center><i><b>--: No code in this file :--</b></i></center></td></tr>\n";
                continue;
            }
            out << "\t<tr>";
            for (int column = 0; column < columns; ++column)
                out << "<th>Line</th><th>Hits</th>";
            out << "</tr>\n";
            const size_t perRow = static_cast<size_t>(columns);
            for (size_t i = 0; i < lines.size(); ++i) {
                const char *rowClass = firstKind ? " class=h1" : " class=h2";
                // Lines whose code never ran (word 1) get the m1/m2 marking class matching their
                // row's style.
                const char *cellClass =
                    lines[i].word == 1 ? (firstKind ? " class=m1" : " class=m2") : rowClass;
                if (i % perRow == 0)
                    out << "\t<tr>";
                out << ValueCell(cellClass, std::to_string(lines[i].line))
                    << ValueCell(cellClass, std::to_string(lines[i].word - 1));
                const bool last = i + 1 == lines.size();
                if (last) {
                    // Pads the last row with blank cell pairs. With 5 lines in 3 columns, (i + 1)
                    // % 3 is 2, so one pair is added. A full last row gives 0 and no padding.
                    for (size_t fill = (i + 1) % perRow; fill != 0 && fill < perRow; ++fill)
                        out << ValueCell(rowClass, "&nbsp") << ValueCell(rowClass, "&nbsp");
                }
                if ((i + 1) % perRow == 0 || last) {
                    out << "</tr>\n";
                    firstKind = !firstKind;
                }
            }
        }
        out << "</table>\n";
    }

    // The footer names the style sheet path that StyleSheet returned, or its not-found message.
    out << "<hr>\n<table class=footer cellspacing=0 width=\"100%\">\n"
        << "<tr><td class=footer><i>This page generated using the stylesheet at '"
        << Html(styleSheet)
        << "'. You can modify this file to customize the look of this page "
           "(when you re-create this file).</i><br><br>\n"
        << "<b>This report is written from the coverage database named above; it is replaced "
           "whenever the report is written again.</b></td>\n"
        << "<td class=footer><a href=\"http://jigsaw.example.invalid/css-validator/\"> "
           "<img style=\"border:0;width:88px;height:31px\" "
           "src=\"http://jigsaw.example.invalid/css-validator/images/vcss\" "
           "alt=\"Valid CSS!\"></a>\n"
        << "</td>\n</tr></table>\n</body>\n</html>\n";
    return out.str();
}

} // namespace

// Checks the path and the open database, then opens the atomic file before building the text. It
// writes the text and commits, returning 1, or returns 0 with error set.
int CSCodeCovInterface::WriteReport(const char *path, CString &error,
                                    const std::function<std::string()> &text) const
{
    error.Empty();
    if (!path || !*path) {
        error = "File name not specified";
        return 0;
    }
    if (!m_database) {
        error = "No code-coverage database currently open";
        return 0;
    }
    std::unique_ptr<CSAtomicFile> file;
    try {
        file = std::make_unique<CSAtomicFile>(path);
    } catch (const CFileException &) {
        error.Format("Could not open file '%s' for writing", path);
        return 0;
    }
    try {
        // The report is built inside the try block, so a CFileException raised while gathering is
        // reported as a save error. Other exception types propagate to the caller.
        const std::string report = text();
        file->GetFile().Write(report.data(), static_cast<UINT>(report.size()));
        file->Commit();
    } catch (const CFileException &) {
        error.Format("Errors occurred while saving file '%s'. Out of disk space?", path);
        return 0;
    }
    return 1;
}

int CSCodeCovInterface::SaveReportAsText(const char *path, int detailed, int columns,
                                         int sortByLines, int ascending, CString &error)
{
    return WriteReport(path, error, [&] {
        // Clamping columns to 1 makes a zero or negative column count produce a one-column grid,
        // and keeps the layout's modulo arithmetic defined.
        return TextReport(*this, detailed, std::max(columns, 1), sortByLines, ascending);
    });
}

int CSCodeCovInterface::SaveReportAsHtml(const char *path, int detailed, int columns,
                                         int sortByLines, int ascending, CString &error)
{
    return WriteReport(path, error, [&] {
        // The same clamp applies to the HTML grid, where it also keeps the colspan and the row
        // padding positive.
        return HtmlReport(*this, detailed, std::max(columns, 1), sortByLines, ascending);
    });
}
