// The attached coverage database: attach, revert, save, the coverage list's edits and the
// Tcl command CodeCoverage.
#include "Gui/CSCodeCovInterface.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "Common/CSPathUtil.h"
#include "Common/zipstream.h"
#include "Gui/CSTclObj.h"
#include "Gui/GuiInternal.h"

namespace {

// Error texts shared by several entry points: the first by Attach and SaveAs, the second by Revert
// and SaveAs.
constexpr const char *kNoFileName = "File name not specified";
constexpr const char *kNoDatabase = "No code-coverage database currently open";

// Null and "" both count as no name, so Attach and SaveAs reject either with kNoFileName before
// touching the database.
bool IsEmptyPath(const char *path)
{
    return !path || !*path;
}

// A line number of an exception set: the digits at the start of text, saturating; false
// when text does not begin with a digit.
bool ParseLineNumber(const char *text, unsigned int &value)
{
    // A token such as "-3", "x" or "" fails here. Reading stops at the first non-digit and the
    // rest is ignored, so "7x" gives 7 and "12-30" gives 12.
    if (!CSIsAsciiDigit(static_cast<unsigned char>(*text)))
        return false;
    uint64_t number = 0;
    for (; CSIsAsciiDigit(static_cast<unsigned char>(*text)); ++text)
        number = std::min<uint64_t>(number * 10 + static_cast<uint64_t>(*text - '0'), UINT_MAX);
    value = static_cast<unsigned int>(number);
    return true;
}

} // namespace

// A function-local static, built on the first call. The Tcl command and the coverage canvas items
// both go through it, so they share one database, file name and modified flag.
CSCodeCovInterface &CSCodeCovInterface::GetCodeCovInterface()
{
    static CSCodeCovInterface instance;
    return instance;
}

// There are two failure messages: one when the file will not open, and one carrying
// CSSrcCoverage::Load's reason when its contents will not load. The return is null in both cases.
std::unique_ptr<CSSrcCoverage> CSCodeCovInterface::ReadDatabase(const char *path, CString &error)
{
    izipstream in;
    in.open(path);
    if (!in) {
        error.Format("Could not open file '%s' for reading", path);
        return nullptr;
    }
    CString reason;
    // Load's result goes into a unique_ptr at once, so the caller owns it whether it is returned
    // or dropped.
    std::unique_ptr<CSSrcCoverage> database(CSSrcCoverage::Load(in, reason));
    if (!database)
        error.Format("Could not read file '%s'. Reason: %s ", path, reason.c_str());
    return database;
}

// A path that passes the name check is read straight into m_database. A failed read therefore
// frees the old database and leaves none attached, where Revert keeps it. The Tcl subcommand
// Attach detaches before calling this anyway.
int CSCodeCovInterface::Attach(const char *path, CString &error)
{
    if (IsEmptyPath(path)) {
        error = kNoFileName;
        return 0;
    }
    m_database = ReadDatabase(path, error);
    if (!m_database)
        return 0;
    m_modified = 0;
    m_fileName = path;
    // DoPrep runs after m_fileName is set because each record's relative name is computed from the
    // directory of that name.
    DoPrep();
    return 1;
}

// The anchor and the two registered canvases stay as they are; only the database, its name and the
// modified flag are cleared.
void CSCodeCovInterface::Detach()
{
    m_database.reset();
    m_fileName.Empty();
    m_modified = 0;
}

int CSCodeCovInterface::Revert(CString &error)
{
    if (!m_database) {
        error = kNoDatabase;
        return 0;
    }
    if (m_fileName.IsEmpty()) {
        error = "Internal Error: File name not found?";
        return 0;
    }
    // The file is read into a separate pointer, so a failed read returns with the current
    // database, name and flag unchanged; only success replaces them.
    std::unique_ptr<CSSrcCoverage> fresh = ReadDatabase(m_fileName, error);
    if (!fresh)
        return 0;
    m_database = std::move(fresh);
    m_modified = 0;
    // The fresh records need their totals and relative names, as after Attach.
    DoPrep();
    return 1;
}

int CSCodeCovInterface::SaveAs(const char *path, CString &error)
{
    if (IsEmptyPath(path)) {
        error = kNoFileName;
        return 0;
    }
    if (!m_database) {
        error = kNoDatabase;
        return 0;
    }
    // path may be the attached name itself.
    const CString target(path);
    // Each failure returns before the name and flag change, so a failed Save keeps the database
    // marked modified.
    switch (m_database->SaveFile(target)) {
    case CSSrcCoverage::kCouldNotOpen:
        error.Format("Could not open file '%s' for writing", target.c_str());
        return 0;
    case CSSrcCoverage::kWriteFailed:
        error.Format("Errors occurred while saving file '%s'. Out of disk space?", target.c_str());
        return 0;
    case CSSrcCoverage::kSaved:
        break;
    }
    // Assigning from target keeps the source text apart from m_fileName when Save passes
    // m_fileName's own buffer as path.
    m_fileName = target;
    m_modified = 0;
    return 1;
}

void CSCodeCovInterface::Clear()
{
    // Without an attached database this does nothing, and it never sets the modified flag.
    if (m_database)
        m_database->Clear();
}

void CSCodeCovInterface::RemoveFileAt(int index)
{
    // RemoveFileAt and InsertFileAt only forward to the database, passing the index on as given,
    // and do nothing when none is attached.
    if (m_database)
        m_database->RemoveFileAt(index);
}

void CSCodeCovInterface::InsertFileAt(int index, CSSrcFileCoverage *record)
{
    if (m_database)
        m_database->InsertFileAt(index, record);
}

int CSCodeCovInterface::GetFileIndex(const char *fileName) const
{
    // Scanning from the end makes the highest index win when two records share a name: with "a.c",
    // "b.c", "a.c" the result is 2.
    for (int i = GetNumEntries() - 1; i >= 0; --i) {
        if (GetEntryAt(i)->GetFileName() == fileName)
            return i;
    }
    return -1;
}

void CSCodeCovInterface::DoPrep()
{
    // This is the directory of the attached file. Because Attach and Revert call this after
    // setting m_fileName, relative names follow the database file's location.
    const CSPathText base = CSGetBaseDir(m_fileName);
    for (int i = GetNumEntries() - 1; i >= 0; --i) {
        CSSrcFileCoverage *record = GetEntryAt(i);
        record->CalcHitCounts();
        record->CalcRelativeFileName(base.get());
    }
}

int CSCodeCovInterface::MoveItems(const std::vector<int> &items, int index)
{
    const int count = GetNumEntries();
    std::vector<CSSrcFileCoverage *> moved;
    // Out-of-range indices and repeats are dropped and the first-seen order is kept: with five
    // records A..E, items {3, 1, 3, 9} give moved = [D, B].
    for (int item : items) {
        if (item >= 0 && item < count &&
            std::find(moved.begin(), moved.end(), GetEntryAt(item)) == moved.end())
            moved.push_back(GetEntryAt(item));
    }
    if (moved.empty())
        return 0;

    // The records stay objects of the database throughout; only their order changes.
    std::vector<CSSrcFileCoverage *> before(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        before[static_cast<size_t>(i)] = GetEntryAt(i);
    auto isMoved = [&moved](CSSrcFileCoverage *record) {
        return std::find(moved.begin(), moved.end(), record) != moved.end();
    };
    std::vector<CSSrcFileCoverage *> after;
    // Traced with index 1 and before = A B C D E: i == 0 copies A; at i == 1, D and B are inserted
    // and B itself is skipped; then C, D skipped, and E follow, giving A D B C E. The loop runs
    // one past the end so that an anchor equal to count appends.
    const size_t anchor = static_cast<size_t>(std::clamp(index, 0, count));
    for (size_t i = 0; i <= before.size(); ++i) {
        if (i == anchor)
            after.insert(after.end(), moved.begin(), moved.end());
        if (i < before.size() && !isMoved(before[i]))
            after.push_back(before[i]);
    }
    // A move that changes nothing, such as items {1} with index 1, returns 0 without touching the
    // records, the sort key or the modified flag.
    if (after == before)
        return 0;
    // moved can only be non-empty when count > 0, which needs an attached database, so m_database
    // is set here. Removing from the last index down keeps the remaining indices valid.
    // RemoveFileAt does not free the records, and appending each one rebuilds the list in the new
    // order.
    for (int i = count - 1; i >= 0; --i)
        m_database->RemoveFileAt(i);
    for (CSSrcFileCoverage *record : after)
        m_database->InsertFileAt(m_database->GetNumFiles(), record);
    // The key becomes CSCodeCov_None and the direction stays, because the hand-made order no
    // longer matches any key.
    m_database->SortEntries(CSCodeCov_None, m_database->IsSortAscending());
    SetModified();
    return 1;
}

// Ranges (5,5) and (10,12) give "5,10-12"; a record with no ranges gives an empty string. The
// index is not checked.
CString CSCodeCovInterface::GetExceptionSet(int index) const
{
    const CSSrcFileCoverage *record = GetEntryAt(index);
    CString text;
    for (int i = 0; i < record->GetExceptionCount(); ++i) {
        unsigned int first = 0;
        unsigned int last = 0;
        record->GetExceptionAt(i, first, last);
        if (i > 0)
            text += ',';
        if (first == last)
            text.AppendFormat("%u", first);
        else
            text.AppendFormat("%u-%u", first, last);
    }
    return text;
}

void CSCodeCovInterface::SetExceptionSet(int index, const char *items, std::ostream &messages)
{
    CSSrcFileCoverage *record = GetEntryAt(index);
    // The old ranges are cleared first, so text with no good token leaves the record with none.
    record->ClearExceptions();
    std::string text(items);
    // Tokens are runs of characters outside this set, so the braces of a Tcl list disappear: "{3,
    // 7-9} x" yields "3", "7-9" and "x".
    static const char kSeparators[] = ", \r\n\t{}";
    for (size_t at = text.find_first_not_of(kSeparators); at != std::string::npos;
         at = text.find_first_not_of(kSeparators, at)) {
        // find_first_of returns npos for a token that runs to the end of the text; the min turns
        // that into text.size().
        const size_t end = std::min(text.find_first_of(kSeparators, at), text.size());
        const std::string token = text.substr(at, end - at);
        at = end;
        const size_t dash = token.find('-');
        unsigned int first = 0;
        unsigned int last = 0;
        // The first number is read from the token's start and the second from just after its first
        // dash. So "9-3" gives 9 and 3, stored as 3..9 below; "7-" and "-7" fail; and "5-6-7"
        // reads 5 and 6.
        bool good = ParseLineNumber(token.c_str(), first);
        last = first;
        if (good && dash != std::string::npos)
            good = ParseLineNumber(token.c_str() + dash + 1, last);
        if (!good) {
            messages << "Error: Bad line number/range '" << token << "' in eception set";
            // A bad token is reported and skipped; the tokens around it are still added.
            continue;
        }
        record->AddException(std::min(first, last), std::max(first, last));
    }
    // Totals are recomputed because the ranges just changed. The database is marked modified even
    // when the text repeats the old set.
    record->CalcHitCounts();
    SetModified();
}

std::vector<std::string> CSCodeCovInterface::GetAnnotateInfo(int index, int start, int end,
                                                             int width) const
{
    const CSSrcFileCoverage *record = GetEntryAt(index);
    std::vector<std::string> texts;
    // 64-bit steps: an end of INT_MAX must not wrap.
    for (long long line = std::min(start, end); line <= end; ++line) {
        const int number = static_cast<int>(line);
        // Lines outside 0 .. GetLineCount() - 1 count as word 0, so they annotate as ":" like
        // lines with no code. A nonzero word is the run count plus one: word 1 prints ":0" and
        // word 6 prints ":5".
        const uint32_t word =
            number >= 0 && number < record->GetLineCount() ? record->GetHitCount(number) : 0;
        std::string text = ":";
        if (word != 0 && record->IsLineDisabled(number))
            text += "--";
        else if (word != 0)
            text += std::to_string(word - 1);
        // Width 5 turns ":12" into ":12  ". A width at or below the text's length leaves the text
        // as it is.
        if (static_cast<int>(text.size()) < width)
            text.append(static_cast<size_t>(width) - text.size(), ' ');
        texts.push_back(std::move(text));
    }
    return texts;
}

// ---------------------------------------------------------------- the Tcl command

namespace {

using Interface = CSCodeCovInterface;

// One subcommand: its words (command and subcommand included) from least to most (-1: any),
// whether the wrong-count message shows the subcommand word, and its usage text.
struct CovSubcommand {
    // name must be the first member. Tcl_GetIndexFromObjStruct reads a string pointer at the start
    // of each entry, steps by sizeof(CovSubcommand), and stops at the entry whose name is null.
    const char *name;
    // A leastWords of -1 turns off the word-count check, so such subcommands accept any number of
    // extra words.
    int leastWords;
    int mostWords;
    bool showSubcommand;
    const char *usage;
    // Handlers receive the full objv, so their first argument is objv[2]. The count check in
    // CSCodeCoverageCmd ensures that the words they read exist.
    int (*run)(Interface &coverage, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
};

int Failed(Tcl_Interp *interp, const CString &error)
{
    return CSTclError(interp, error);
}

int Attach(Interface &coverage, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    // Detaching first means a failed attach leaves nothing attached, with an empty name and a
    // clear flag, instead of the previous file's name.
    coverage.Detach();
    CString error;
    if (!coverage.Attach(Tcl_GetString(objv[2]), error))
        return Failed(interp, error);
    return TCL_OK;
}

int Detach(Interface &coverage, Tcl_Interp *, int, Tcl_Obj *const[])
{
    coverage.Detach();
    return TCL_OK;
}

int Revert(Interface &coverage, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    CString error;
    return coverage.Revert(error) ? TCL_OK : Failed(interp, error);
}

int SaveAs(Interface &coverage, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    CString error;
    return coverage.SaveAs(Tcl_GetString(objv[2]), error) ? TCL_OK : Failed(interp, error);
}

int GetNumEntries(Interface &coverage, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    return CSTclResult(interp, Tcl_NewIntObj(coverage.GetNumEntries()));
}

// The record of an index word: TCL_ERROR with Tcl's message or "invalid index".
int GetRecordIndex(Interface &coverage, Tcl_Interp *interp, Tcl_Obj *word, int &index)
{
    // The word is checked against the number of records, so only an existing record's index
    // passes.
    return CSGetTclIndex(interp, word, coverage.GetNumEntries(), "invalid index", index);
}

int GetEntryInfoAt(Interface &coverage, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int index = 0;
    if (GetRecordIndex(coverage, interp, objv[2], index) != TCL_OK)
        return TCL_ERROR;
    CSSrcFileCoverage *record = coverage.GetEntryAt(index);
    // A negative code-line count marks totals not yet computed; they are computed on the first
    // request.
    if (record->GetNumCodeLines() < 0)
        record->CalcHitCounts();
    const int codeLines = record->GetNumCodeLines();
    // A record without code lines reports 100 percent rather than dividing by zero.
    const double percent =
        codeLines == 0 ? 100.0 : 100.0 * record->GetNumCodeLinesHit() / codeLines;
    char widthText[24];
    // snprintf returns the length of ":%2u" for the highest hit count, and the width never goes
    // below 3. A maximum of 7 gives ": 7", width 3; a maximum of 1234 gives ":1234", width 5.
    const int width = std::max(
        3, std::snprintf(widthText, sizeof widthText, ":%2u", record->GetMaxHitCount()));
    const CString &name = record->GetFileName();
    Tcl_Obj *fields[] = {Tcl_NewStringObj(name.c_str(), name.GetLength()),
                         Tcl_NewIntObj(codeLines),
                         Tcl_NewIntObj(record->GetNumCodeLinesHit()),
                         Tcl_NewDoubleObj(percent),
                         Tcl_NewIntObj(width),
                         Tcl_NewBooleanObj(record->IsDisabled())};
    // The six fields come in fixed order: name, code lines, lines hit, percent, width and disabled
    // flag.
    return CSTclResult(interp, Tcl_NewListObj(6, fields));
}

int GetFileIndex(Interface &coverage, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    return CSTclResult(interp, Tcl_NewIntObj(coverage.GetFileIndex(Tcl_GetString(objv[2]))));
}

int GetEntryAnnotateInfoAt(Interface &coverage, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int index = 0;
    int start = 0;
    int end = 0;
    int width = 0;
    // The words are read in order, and the first bad one leaves its message as the result.
    if (GetRecordIndex(coverage, interp, objv[2], index) != TCL_OK ||
        Tcl_GetIntFromObj(interp, objv[3], &start) != TCL_OK ||
        Tcl_GetIntFromObj(interp, objv[4], &end) != TCL_OK ||
        Tcl_GetIntFromObj(interp, objv[5], &width) != TCL_OK)
        return TCL_ERROR;
    Tcl_Obj *list = Tcl_NewListObj(0, nullptr);
    // Appending to a fresh unshared list cannot fail, so no interpreter is passed for messages.
    for (const std::string &text : coverage.GetAnnotateInfo(index, start, end, width))
        Tcl_ListObjAppendElement(nullptr, list,
                                 Tcl_NewStringObj(text.data(), static_cast<int>(text.size())));
    return CSTclResult(interp, list);
}

int HaveInfo(Interface &coverage, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    return CSTclResult(interp, Tcl_NewBooleanObj(coverage.HaveInfo()));
}

int IsModified(Interface &coverage, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    return CSTclResult(interp, Tcl_NewBooleanObj(coverage.IsModified()));
}

int GetFileName(Interface &coverage, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    return CSTclResult(interp, coverage.GetFileName());
}

using ReportWriter = int (Interface::*)(const char *, int, int, int, int, CString &);

int SaveReport(Interface &coverage, Tcl_Interp *interp, Tcl_Obj *const objv[],
               ReportWriter writer)
{
    int detailed = 0;
    int columns = 0;
    int sortByLines = 0;
    int ascending = 0;
    // objv[2] is the path and the four settings follow in objv[3..6]; columns below 1 are raised
    // to 1 before the writer is called.
    if (Tcl_GetBooleanFromObj(interp, objv[3], &detailed) != TCL_OK ||
        Tcl_GetIntFromObj(interp, objv[4], &columns) != TCL_OK ||
        Tcl_GetBooleanFromObj(interp, objv[5], &sortByLines) != TCL_OK ||
        Tcl_GetBooleanFromObj(interp, objv[6], &ascending) != TCL_OK)
        return TCL_ERROR;
    CString error;
    if (!(coverage.*writer)(Tcl_GetString(objv[2]), detailed, std::max(columns, 1), sortByLines,
                            ascending, error))
        return Failed(interp, error);
    return TCL_OK;
}

int SaveReportAsText(Interface &coverage, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    return SaveReport(coverage, interp, objv, &Interface::SaveReportAsText);
}

int SaveReportAsHtml(Interface &coverage, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    return SaveReport(coverage, interp, objv, &Interface::SaveReportAsHtml);
}

constexpr const char *kReportUsage = "filename bDetailed nColumns bSortByLines bSortAscending";

// With flags 0, Tcl accepts any unique prefix of these names. The counts include the command and
// subcommand words, so Attach takes 3 or 4 words and its handler ignores a fourth. Entries whose
// usage already names the subcommand keep showSubcommand false, so the message reads, for example,
// "CodeCoverage GetEntryInfoAt indx".
const CovSubcommand kSubcommands[] = {
    {"Attach", 3, 4, false, "filename", Attach},
    {"Detach", -1, -1, false, "", Detach},
    {"Revert", -1, -1, false, "", Revert},
    {"SaveAs", 3, 4, false, "filename", SaveAs},
    {"GetNumEntries", -1, -1, false, "", GetNumEntries},
    {"GetEntryInfoAt", 3, 3, false, "GetEntryInfoAt indx", GetEntryInfoAt},
    {"GetFileIndex", 3, 4, false, "filename", GetFileIndex},
    {"GetEntryAnnotateInfoAt", 6, 6, false, "GetEntryAnnotateInfoAt indx start end width",
     GetEntryAnnotateInfoAt},
    {"HaveInfo", -1, -1, false, "", HaveInfo},
    {"IsModified", -1, -1, false, "", IsModified},
    {"GetFileName", -1, -1, false, "", GetFileName},
    {"SaveReportAsText", 7, 7, true, kReportUsage, SaveReportAsText},
    {"SaveReportAsHtml", 7, 7, true, kReportUsage, SaveReportAsHtml},
    {nullptr, 0, 0, false, nullptr, nullptr},
};

} // namespace

int CSCodeCoverageCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    // At least the subcommand word is required.
    if (objc < 2) {
        Tcl_WrongNumArgs(interp, 1, objv, "option ?arg ...?");
        return TCL_ERROR;
    }
    int which = 0;
    // A unique prefix such as "Rev" selects Revert; an unknown word gets Tcl's message listing the
    // options.
    if (Tcl_GetIndexFromObjStruct(interp, objv[1], kSubcommands, sizeof kSubcommands[0], "option",
                                  0, &which) != TCL_OK)
        return TCL_ERROR;
    const CovSubcommand &subcommand = kSubcommands[which];
    Interface &coverage = Interface::GetCodeCovInterface();
    // Annotation of a list that has no records succeeds empty, whatever its words.
    if (subcommand.run == GetEntryAnnotateInfoAt && coverage.GetNumEntries() == 0)
        return TCL_OK;
    // With showSubcommand set, both objv[0] and objv[1] are echoed before the usage text. So
    // SaveReportAsText with 5 words reports the command, the subcommand and kReportUsage; the
    // other subcommands echo only objv[0].
    if (subcommand.leastWords >= 0 && (objc < subcommand.leastWords || objc > subcommand.mostWords)) {
        Tcl_WrongNumArgs(interp, subcommand.showSubcommand ? 2 : 1, objv, subcommand.usage);
        return TCL_ERROR;
    }
    return CSRunTclObjOperation(interp,
                                [&] { return subcommand.run(coverage, interp, objc, objv); });
}
