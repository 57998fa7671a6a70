// The tool options of workspaces, libraries and files, and their option lists.
#include "Gui/CSWsOption.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

#include "Common/CSError.h"
#include "Gui/CSWsParser.h"

namespace {

// Reported through the parser while merging a read record; %s takes the option name.
const CSError MsgUnknownOption(CSErr_Warning, "CSWS0009", "Unkwnown option '%s'...ignored");
const CSError MsgTypeMismatch(CSErr_Warning, "CSWS0010", "Type mismatch for option '%s'...ignored");

// The six C white-space characters; both GetQuotedStr and GetNameStr use this test.
bool IsWhiteSpace(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\v' || ch == '\f';
}

bool StartsWithDigit(const CString &text)
{
    // Only ASCII digits count; an empty string gives false.
    return text.GetLength() > 0 && text[0] >= '0' && text[0] <= '9';
}

// The integer option also reads back the negative values that it writes.
bool StartsWithNumber(const CString &text)
{
    // A sign counts only when something follows it: "-5" and "+5" pass, "-" and "-x" fail, and "5"
    // passes unsigned.
    bool signed_ = text.GetLength() > 1 && (text[0] == '-' || text[0] == '+');
    return StartsWithDigit(signed_ ? text.Mid(1) : text);
}

// The lines of one record up to its closing line; handle gets each line, whether it split,
// and its key and unquoted value.
template <class Handler> void ReadRecordLines(CSWsParser &parser, Handler handle)
{
    CString line, key, value;
    // Stops when ReadLine fails or a line closes the section; the closing line is consumed and is
    // never handed to handle.
    while (parser.ReadLine(line) && !CSWsParser::ClosesSection(line)) {
        bool split = CSWsParser::SplitNameValue(line, key, value, 1) != 0;
        handle(line, split, key, value);
    }
}

void SaveValueLine(std::ostream &out, const CString &text)
{
    // Same layout as the name line that SaveHead writes: five spaces, the key, a tab, then "= ".
    out << "     value\t= " << text.str() << "\n";
}

// Four spaces: one level deeper than the "  []" that CSWsOptions::Save writes to close the
// section.
constexpr char kCloseRecord[] = "    []\n";

} // namespace

// ---------------------------------------------------------------- the base

CString CSWsOption::GetQuotedStr(const char *value)
{
    // Null is taken as empty, so it is saved as a pair of double quotes.
    std::string text = value ? value : "";
    // Examples: "abc" stays as it is, "a b" becomes "\"a b\"", a\x becomes "\"a\\x\"", and ""
    // becomes "\"\"".
    bool needsQuotes = text.empty() || std::any_of(text.begin(), text.end(), [](char ch) {
                           return IsWhiteSpace(ch) || ch == '"' || ch == '\\';
                       });
    if (!needsQuotes)
        return CString(text);
    std::string quoted = "\"";
    for (char ch : text) {
        if (ch == '"' || ch == '\\')
            quoted += '\\';
        quoted += ch;
    }
    return CString(quoted + "\"");
}

CString CSWsOption::GetNameStr(const CString &name)
{
    const std::string &text = name.str();
    // Only the first and last characters decide: " a", "a\t" and "\"x" are quoted, while "a b",
    // with its blank inside, is kept as it is.
    bool changedByReader = !text.empty() && (text.front() == '"' || IsWhiteSpace(text.front()) ||
                                             IsWhiteSpace(text.back()));
    return changedByReader ? GetQuotedStr(name) : name;
}

void CSWsOption::SaveHead(std::ostream &out, const char *kind) const
{
    out << "    [" << kind << "]\n";
    out << "     name\t= " << m_name.str() << "\n";
}

// ---------------------------------------------------------------- boolean

void CSWsBoolOption::BuildCommandLine(CStringArray &words) const
{
    // The name is written when value and invert differ: value 1 with invert 0, or value 0 with
    // invert 1; when they are equal, nothing is written.
    if (m_value != m_invert)
        words.Add(GetName());
}

int CSWsBoolOption::IsEqual(const CSWsOption &other) const
{
    auto *boolean = dynamic_cast<const CSWsBoolOption *>(&other);
    // Only the value is compared; the invert bits play no part.
    return boolean && boolean->m_value == m_value;
}

int CSWsBoolOption::CopyValue(const CSWsOption &other)
{
    auto *boolean = dynamic_cast<const CSWsBoolOption *>(&other);
    // Unlike IsEqual, this refuses a boolean whose invert bit differs, leaving this value
    // unchanged.
    if (!boolean || boolean->m_invert != m_invert)
        return 0;
    m_value = boolean->m_value;
    return 1;
}

int CSWsBoolOption::SetValueFromStr(const char *text)
{
    // Any text that CSWsParseInt reads as nonzero becomes true.
    bool value = CSWsParseInt(text) != 0;
    bool changed = value != m_value;
    m_value = value;
    return changed;
}

void CSWsBoolOption::Save(std::ostream &out) const
{
    SaveHead(out, "booloption");
    // Written as 0 or 1, so the StartsWithDigit check in Read accepts the value when the file is
    // loaded.
    out << "     value\t= " << (m_value ? 1 : 0) << "\n";
    out << "     invert\t= " << (m_invert ? 1 : 0) << "\n";
    out << kCloseRecord;
}

void CSWsBoolOption::Read(CSWsParser &parser)
{
    ReadRecordLines(parser,
                    [&](const CString &line, bool split, const CString &key, const CString &value) {
                        // Lines without "=" are reported; split lines with another key, or with a
                        // value that does not start with a digit, are ignored without a report.
                        if (!split)
                            parser.ReportExpected("name, value or invert properties", line);
                        else if (key == "name")
                            SetName(value);
                        else if (key == "value" && StartsWithDigit(value))
                            m_value = CSWsParseInt(value) != 0;
                        else if (key == "invert" && StartsWithDigit(value))
                            m_invert = CSWsParseInt(value) != 0;
                    });
}

// ---------------------------------------------------------------- integer

void CSWsIntOption::BuildCommandLine(CStringArray &words) const
{
    // Always two words, even for 0: option N with value 0 gives N and "0".
    words.Add(GetName());
    CString value;
    value.Format("%d", m_value);
    words.Add(value);
}

int CSWsIntOption::IsEqual(const CSWsOption &other) const
{
    auto *integer = dynamic_cast<const CSWsIntOption *>(&other);
    return integer && integer->m_value == m_value;
}

int CSWsIntOption::CopyValue(const CSWsOption &other)
{
    auto *integer = dynamic_cast<const CSWsIntOption *>(&other);
    if (!integer)
        return 0;
    m_value = integer->m_value;
    return 1;
}

int CSWsIntOption::SetValueFromStr(const char *text)
{
    int value = CSWsParseInt(text);
    bool changed = value != m_value;
    m_value = value;
    return changed;
}

void CSWsIntOption::Save(std::ostream &out) const
{
    SaveHead(out, "intoption");
    // Negative values are written with '-', which StartsWithNumber accepts on reading.
    out << "     value\t= " << m_value << "\n";
    out << kCloseRecord;
}

void CSWsIntOption::Read(CSWsParser &parser)
{
    ReadRecordLines(parser,
                    [&](const CString &line, bool split, const CString &key, const CString &value) {
                        if (split && key == "name")
                            SetName(value);
                        else if (split && key == "value") {
                            // A value that is not a number leaves the old value as it was, without
                            // a report.
                            if (StartsWithNumber(value))
                                m_value = CSWsParseInt(value);
                        } else if (!split || !value.IsEmpty())
                            parser.ReportExpected("name or value properties", line);
                    });
}

// ---------------------------------------------------------------- string

void CSWsStringOption::BuildCommandLine(CStringArray &words) const
{
    // An empty string adds no words, so FindOption gives "" for it.
    if (m_value.IsEmpty())
        return;
    words.Add(GetName());
    words.Add(m_value);
}

int CSWsStringOption::IsEqual(const CSWsOption &other) const
{
    auto *string = dynamic_cast<const CSWsStringOption *>(&other);
    return string && string->m_value == m_value;
}

int CSWsStringOption::CopyValue(const CSWsOption &other)
{
    auto *string = dynamic_cast<const CSWsStringOption *>(&other);
    if (!string)
        return 0;
    m_value = string->m_value;
    return 1;
}

int CSWsStringOption::SetValueFromStr(const char *text)
{
    CString value = text;
    bool changed = value != m_value;
    m_value = value;
    return changed;
}

void CSWsStringOption::Save(std::ostream &out) const
{
    SaveHead(out, "stringoption");
    // Quoted, so that empty values and values holding blanks survive a save and a load.
    SaveValueLine(out, GetQuotedStr(m_value.str().c_str()));
    out << kCloseRecord;
}

void CSWsStringOption::Read(CSWsParser &parser)
{
    ReadRecordLines(parser,
                    [&](const CString &line, bool split, const CString &key, const CString &value) {
                        // Any other line, whether split or not, is reported.
                        if (split && key == "name")
                            SetName(value);
                        else if (split && key == "value")
                            m_value = value;
                        else
                            parser.ReportExpected("name or value properties", line);
                    });
}

// ---------------------------------------------------------------- list of strings

namespace {

// The lists whose entries SetSdfOption sets in a given order: SDF files are applied in it.
constexpr const char *kOrderedLists[] = {"-sdftyp", "-sdfmin", "-sdfmax", "-sdfnone"};

bool SameEntries(const CStringArray &a, const CStringArray &b)
{
    // Needs the same count and the same entries in the same order, so the same entries in another
    // order count as different.
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

} // namespace

bool CSWsMultiStringOption::IsOrderedList(const char *name)
{
    // Exact, case-sensitive match against the four names.
    return std::any_of(std::begin(kOrderedLists), std::end(kOrderedLists),
                       [&](const char *ordered) { return std::strcmp(ordered, name) == 0; });
}

void CSWsMultiStringOption::BuildCommandLine(CStringArray &words) const
{
    // The name is repeated before each entry: entries a and b under N give N a N b.
    for (const CString &entry : m_values) {
        words.Add(GetName());
        words.Add(entry);
    }
}

int CSWsMultiStringOption::IsEqual(const CSWsOption &other) const
{
    auto *list = dynamic_cast<const CSWsMultiStringOption *>(&other);
    return list && SameEntries(list->m_values, m_values);
}

int CSWsMultiStringOption::CopyValue(const CSWsOption &other)
{
    auto *list = dynamic_cast<const CSWsMultiStringOption *>(&other);
    if (!list)
        return 0;
    m_values.Copy(list->m_values);
    return 1;
}

std::unique_ptr<CSWsOption> CSWsMultiStringOption::Dup() const
{
    // Built through the name-only constructor, then the entries are copied; the description is not
    // carried over.
    auto copy = std::make_unique<CSWsMultiStringOption>(GetName());
    copy->m_values.Copy(m_values);
    return FinishDup(std::move(copy));
}

int CSWsMultiStringOption::SetValueFromStr(const char *text)
{
    CStringArray previous;
    // The old entries are kept only to tell whether the result differs.
    previous.Copy(m_values);
    m_values.RemoveAll();
    std::string rest = text ? text : "";
    size_t start = 0;
    // Each separator ends a piece, and the empty pieces between runs of separators are skipped; "b
    // a\tb" gives the pieces b, a, b, which Insert turns into [b, a]. This sorts even the ordered
    // lists.
    while (start < rest.size()) {
        size_t end = rest.find_first_of(" \r\n\t", start);
        if (end == std::string::npos)
            end = rest.size();
        if (end > start)
            Insert(rest.substr(start, end - start).c_str());
        start = end + 1;
    }
    return !SameEntries(previous, m_values);
}

void CSWsMultiStringOption::Insert(const char *text)
{
    std::string entry = text ? text : "";
    // Scans back from the end, moving past smaller entries, until it finds a larger entry or an
    // equal one (the text is then dropped); inserting b into [c, a] checks a, then c, and gives
    // [c, b, a].
    int position = m_values.GetSize();
    while (position > 0) {
        int order = m_values[position - 1].str().compare(entry);
        if (order == 0)
            return;
        if (order > 0)
            break;
        --position;
    }
    m_values.InsertAt(position, entry.c_str());
}

int CSWsMultiStringOption::SetMultiValue(const CStringArray &values)
{
    // Worked out before the copy; the entries are taken as given, neither sorted nor freed of
    // duplicates.
    bool changed = !SameEntries(values, m_values);
    m_values.Copy(values);
    return changed;
}

void CSWsMultiStringOption::Save(std::ostream &out) const
{
    SaveHead(out, "multistringoption");
    for (const CString &entry : m_values)
        SaveValueLine(out, GetQuotedStr(entry.str().c_str()));
    out << kCloseRecord;
}

void CSWsMultiStringOption::Read(CSWsParser &parser)
{
    // Collected in file order first, so that an ordered list can be set as a whole.
    CStringArray inFileOrder;
    ReadRecordLines(parser,
                    [&](const CString &line, bool split, const CString &key, const CString &value) {
                        if (split && key == "name")
                            SetName(value);
                        else if (split && key == "value")
                            inFileOrder.Add(value);
                        else
                            parser.ReportExpected("name or value properties", line);
                    });
    // A save and a load must not reorder SDF files; other lists come back sorted.
    if (IsOrderedList(GetName()))
        SetMultiValue(inFileOrder);
    else
        for (const CString &entry : inFileOrder)
            Insert(entry);
}

// ---------------------------------------------------------------- option lists

CSWsOption *CSWsOptions::Lookup(const char *name) const
{
    // Searches newest first, so among options with the same name the one added last wins.
    for (auto option = m_options.rbegin(); option != m_options.rend(); ++option) {
        if ((*option)->GetName() == name)
            return option->get();
    }
    return nullptr;
}

CSWsOption *CSWsOptions::FindOptionPtr(const CSWsOptions *parent, const char *name) const
{
    if (CSWsOption *own = Lookup(name))
        return own;
    // The parent is searched only in its own list (Lookup), one level up.
    return parent ? parent->Lookup(name) : nullptr;
}

int CSWsOptions::FindOption(const CSWsOptions *parent, const char *name, CString &value) const
{
    CSWsOption *option = FindOptionPtr(parent, name);
    if (!option)
        return 0;
    CStringArray words;
    option->BuildCommandLine(words);
    // A string gives its value, an integer its number, a list its last entry, and a true boolean
    // its own name; a false boolean or an empty string gives "".
    value = words.IsEmpty() ? CString() : words[words.GetSize() - 1];
    return 1;
}

int CSWsOptions::SetOption(const CSWsOptions *parent, const char *name, const char *text)
{
    if (CSWsOption *own = Lookup(name)) {
        int changed = own->SetValueFromStr(text);
        // IsDuped guards the test, because GetDupPtr of an option that is not an override is the
        // option itself, which would always compare equal.
        if (own->IsDuped() && own->IsEqual(*own->GetDupPtr())) {
            // This destroys own, so the code returns at once without using it again; 1 is returned
            // because the list shrank.
            std::erase_if(m_options, [own](const auto &option) { return option.get() == own; });
            return 1;
        }
        return changed;
    }
    CSWsOption *inherited = parent ? parent->Lookup(name) : nullptr;
    if (!inherited)
        return 0;
    // A trial override: if the new value equals the parent's, it is thrown away and 0 returned, so
    // overrides that change nothing are never stored.
    std::unique_ptr<CSWsOption> override = inherited->Dup();
    override->SetValueFromStr(text);
    if (override->IsEqual(*inherited))
        return 0;
    Add(std::move(override));
    return 1;
}

void CSWsOptions::Clean()
{
    std::erase_if(m_options, [](const auto &option) {
        // Options that are not overrides are kept whatever their value.
        return option->IsDuped() && option->IsEqual(*option->GetDupPtr());
    });
}

CSWsOption *CSWsOptions::OverrideOf(const CSWsOption *option) const
{
    for (auto own = m_options.rbegin(); own != m_options.rend(); ++own) {
        // Matches by pointer identity; GetDupPtr of an option that is not an override is itself,
        // so without a parent each option finds itself.
        if ((*own)->GetDupPtr() == option)
            return own->get();
    }
    return nullptr;
}

void CSWsOptions::BuildCommandLine(const CSWsOptions *parent, CStringArray &words) const
{
    // With a parent, the words follow the parent's order, and own options that are not overrides
    // of a parent option are left out.
    const CSWsOptions &walked = parent ? *parent : *this;
    for (const auto &option : walked.m_options) {
        // The dummy flag tested is that of the walked option, not that of its override.
        if (option->IsDummyOption())
            continue;
        const CSWsOption *override = OverrideOf(option.get());
        (override ? override : option.get())->BuildCommandLine(words);
    }
}

void CSWsOptions::Read(CSWsParser &parser, const CSWsOptions *parent)
{
    CString line;
    while (parser.ReadLine(line) && !CSWsParser::ClosesSection(line)) {
        std::unique_ptr<CSWsOption> record;
        // The kind line must match exactly, case included.
        if (line == "[booloption]")
            record = std::make_unique<CSWsBoolOption>("");
        else if (line == "[intoption]")
            record = std::make_unique<CSWsIntOption>("");
        else if (line == "[stringoption]")
            record = std::make_unique<CSWsStringOption>("");
        else if (line == "[multistringoption]")
            record = std::make_unique<CSWsMultiStringOption>("");
        if (!record) {
            parser.ReportExpected("[booloption] or [intoption] or [stringoption] or "
                                  "[multistringoption]",
                                  line);
            continue;
        }
        // The record's name comes from the file; Merge then decides whether the record is kept.
        record->Read(parser);
        Merge(parser, std::move(record), parent);
    }
}

void CSWsOptions::Merge(CSWsParser &parser, std::unique_ptr<CSWsOption> record,
                        const CSWsOptions *parent)
{
    const char *name = record->GetName();
    if (CSWsOption *own = Lookup(name)) {
        // CopyValue gives 0 for another kind (and for booleans whose invert bits differ); the
        // record is then dropped and own keeps its value.
        if (!own->CopyValue(*record))
            parser.Report(MsgTypeMismatch, name);
        return;
    }
    const CSWsOption *inherited = parent ? parent->Lookup(name) : nullptr;
    // Without a parent, every name that the own list lacks ends here.
    if (!inherited) {
        parser.Report(MsgUnknownOption, name);
        return;
    }
    const CSWsOption &read = *record;
    // typeid of a dereferenced pointer gives the dynamic class, so only the exact same kind
    // passes.
    if (typeid(*inherited) != typeid(read)) {
        parser.Report(MsgTypeMismatch, name);
        return;
    }
    // A record equal to the parent's option is dropped, so a file that only repeats the parent's
    // values stores no overrides.
    if (record->IsEqual(*inherited))
        return;
    // Not owned: the parent's option must outlive this override.
    record->SetDupPtr(inherited);
    Add(std::move(record));
}

void CSWsOptions::Save(std::ostream &out) const
{
    // Two spaces for the section; each record's lines are indented further.
    out << "  [options]\n";
    for (const auto &option : m_options)
        option->Save(out);
    out << "  []\n";
}
