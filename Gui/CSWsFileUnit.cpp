// The light VHDL scanner of source files, the units and used names it records, and the units'
// dependency lists as the analyser wrote them.
#include "Gui/CSWsFileUnit.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "Common/CSPathUtil.h"
#include "Gui/CSVhdlKeywordTable.h"
#include "Gui/GuiInternal.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSLibrary.h"

namespace {

// The bytes that part the fields of a dependency list line.
constexpr char kFieldSeparators[] = "\x01\r\n";
// The fields of a line that are read: library ("." for the unit's own), kind, unit, archive.
constexpr size_t kDependencyFields = 4;

// The sorted lists hold names in descending byte order.
bool Precedes(const CString &a, const char *b)
{
    // Compare > 0 means that a sorts after b. With this predicate, lower_bound searches a list
    // held in descending order: for ["b","a"] and the key "a", "b" precedes, so the search stops
    // at "a".
    return a.Compare(b) > 0;
}

CString WithSlashes(const char *path)
{
    CString text = path;
    // With one separator throughout, the full-path test and the search for the last '/' work on
    // either style.
    text.Replace('\\', '/');
    return text;
}

// Whether the word names a library that the registry holds; no registry yet holds none.
bool IsRegisteredLibrary(const char *name)
{
    // Short-circuits: with no registry the answer is false and no lookup is made.
    return CSLibraries::AllLibraries && CSLibraries::AllLibraries->Lookup(name);
}

} // namespace

// ---------------------------------------------------------------- units

const char *CSUnitAndType::GetKindLetter() const
{
    static const char *const kLetters[] = {"p", "b", "e", "a", "c"};
    return m_kind >= 0 && m_kind < static_cast<int>(std::size(kLetters)) ? kLetters[m_kind] : "??";
}

void CSUnitAndType::ClearDependencies()
{
    m_dependencyPaths.clear();
    m_dependencyNames.clear();
}

CString CSUnitAndType::ResolveArchivePath(const char *libraryDirectory, const char *archive)
{
    CString path = WithSlashes(archive);
    if (CSIsFullPathName(path))
        return path;
    CString base = WithSlashes(libraryDirectory);
    // Trailing slashes are dropped, but a lone "/" is kept. Example: "/work/lib/" becomes
    // "/work/lib", the last slash is at index 5, and the result is "/work" + "/" + "x.ar". A base
    // with no slash gives "./x.ar".
    while (base.GetLength() > 1 && base[base.GetLength() - 1] == '/')
        base = base.Left(base.GetLength() - 1);
    int slash = base.ReverseFind('/');
    return (slash < 0 ? CString(".") : base.Left(slash)) + "/" + path;
}

void CSUnitAndType::ReadDependencies(CSLibrary *library, DirectoryCache &cache)
{
    // A unit that has left the catalogue loses its lists and gets the time -1, so if it comes
    // back, its file is read fresh.
    int position = library->FindCatalogUnit(m_name);
    if (position < 0) {
        ClearDependencies();
        m_dependencyTime = -1;
        return;
    }
    const CSLibCatItem *item = library->GetLibCatalog()[position];
    CString path =
        library->MakePath(item->GetPrimaryDiskName() + "/" + item->GetActualFileName() + ".dep");
    long time = CSGetFileModTime(path);
    // The same modification time keeps the lists already read.
    if (time == m_dependencyTime)
        return;
    m_dependencyTime = time;
    ClearDependencies();
    std::ifstream file;
    // A directory at that path is not opened. Like a file that cannot be opened, it leaves the
    // lists empty and the time at -1, so the next call tries again.
    if (!CSIsDirectory(path))
        file.open(path.c_str(), std::ios::in | std::ios::binary);
    if (!file.is_open()) {
        m_dependencyTime = -1;
        return;
    }
    std::string line;
    while (std::getline(file, line))
        AddDependencyLine(CString(line.c_str()), library, cache);
}

void CSUnitAndType::AddDependencyLine(const CString &line, CSLibrary *library,
                                      DirectoryCache &cache)
{
    std::vector<CString> fields;
    const std::string &text = line.str();
    size_t start = 0;
    // Only the first four fields are split off; anything after them is not read. A trailing
    // separator gives an empty last field, because start may equal the size. '\r' is a separator,
    // so a CR left at a line's end by getline ends a field.
    while (fields.size() < kDependencyFields && start <= text.size()) {
        size_t end = text.find_first_of(kFieldSeparators, start);
        if (end == std::string::npos)
            end = text.size();
        fields.emplace_back(text.substr(start, end - start).c_str());
        start = end + 1;
    }
    // Only lines whose second field is "var" are kept; short lines are dropped.
    if (fields.size() < kDependencyFields || fields[1] != "var")
        return;
    const CString &libraryName = fields[0];
    CString directory;
    // The directory is looked up in this order: none for a full path, the given library for ".",
    // the registry, the cache, then an automatic search. Only a successful search is cached, so an
    // unknown library is searched again on each line, and lines whose library is never found are
    // dropped.
    if (CSIsFullPathName(WithSlashes(fields[3]))) {
        // A full path needs no library.
    } else if (libraryName == ".") {
        directory = library->GetDirectory();
    } else if (CSLibrary *named = CSLibraries::GetAllLibraries()->Lookup(libraryName)) {
        directory = named->GetDirectory();
    } else if (auto cached = cache.find(libraryName); cached != cache.end()) {
        directory = cached->second;
    } else if (CSLibraries::AutoFindLibrary(libraryName, directory)) {
        cache[libraryName] = directory;
    } else {
        return;
    }
    // Both vectors are pushed together, so their indices stay parallel.
    m_dependencyPaths.push_back(ResolveArchivePath(directory, fields[3]));
    m_dependencyNames.push_back(fields[2]);
}

// ---------------------------------------------------------------- words

int CSVhdlWordStream::Get()
{
    // Every newline read moves the line count, and PutBack undoes it for a newline it returns, so
    // GetLine stays right after a put-back.
    int c = getc_unlocked(m_file);
    if (c == '\n')
        ++m_line;
    return c;
}

void CSVhdlWordStream::PutBack(int c)
{
    // EOF is not pushed back, so the next Get reports the end again.
    if (c == EOF)
        return;
    std::ungetc(c, m_file);
    if (c == '\n')
        --m_line;
}

bool CSVhdlWordStream::NextWord(CString &word, int size)
{
    word.Empty();
    // At most size - 1 characters are kept, and always at least one: 4096 keeps 4095, while 0 or 1
    // keep 1.
    const int keep = std::max(size, 2) - 1;
    for (;;) {
        int c = Get();
        if (c == EOF)
            return false;
        if (c == '-') {
            // LRM 93 13.8: a comment runs to the end of its line. A lone '-' is an
            // operator; the character after it is dropped with it.
            int after = Get();
            if (after == '-') {
                while ((c = Get()) != EOF && c != '\n') {
                }
            }
            // When the character after '-' is not '-', c is still '-', so only a real end of file
            // ends the word search here.
            if (after == EOF || c == EOF)
                return false;
            continue;
        }
        // A semicolon comes back as the empty word, which the scanner takes as the end of a
        // statement.
        if (c == ';')
            return true;
        if (c == '\\') {
            word = "\\";
            ReadExtendedIdentifier(word, keep);
            return true;
        }
        // Digits, quotes and other punctuation are skipped one character at a time, so "12abc"
        // yields "abc".
        if (!CSIsAsciiLetter(c))
            continue;
        std::string text(1, static_cast<char>(std::tolower(c)));
        // The character that ends the word is put back, so a ';' or ':' after it is seen next. An
        // identifier longer than keep leaves its rest in the stream, and the next call returns
        // that rest as a new word.
        while (static_cast<int>(text.size()) < keep) {
            c = Get();
            if (!CSIsWordChar(c)) {
                PutBack(c);
                break;
            }
            text += static_cast<char>(std::tolower(c));
        }
        word = text.c_str();
        return true;
    }
}

void CSVhdlWordStream::ReadExtendedIdentifier(CString &word, int keep)
{
    std::string text = word.str();
    // A backslash inside is doubled; the identifier ends at the next single one, or at the
    // line's end, where it cannot go on. Characters past keep are read but not kept.
    auto add = [&](int c) {
        // keep counts the leading backslash that NextWord put in text.
        if (static_cast<int>(text.size()) < keep)
            text += static_cast<char>(c);
    };
    for (;;) {
        int c = Get();
        if (c == EOF)
            break;
        if (c == '\n' || c == '\r') {
            PutBack(c);
            break;
        }
        add(c);
        if (c != '\\')
            continue;
        int next = Get();
        // The closing backslash has already been added, so the word holds both delimiters, for
        // example "\a\\b\". The character after it is put back.
        if (next != '\\') {
            PutBack(next);
            break;
        }
        add(next);
    }
    word = text.c_str();
}

int CSVhdlWordStream::NextCharIn(const char *set)
{
    int c = Get();
    while (CSIsAsciiSpace(c))
        c = Get();
    // The c != 0 test matters because strchr finds the terminating null when searching for 0. A
    // non-matching character is put back for NextWord, and 0 tells the caller that nothing was
    // taken.
    if (c != EOF && c != 0 && std::strchr(set, c))
        return c;
    PutBack(c);
    return 0;
}

// ---------------------------------------------------------------- the file's units

void CSWsFileUnit::AddDefinedUnit(int kind, const char *name, int line)
{
    // A second unit with the same name is ignored: the first one's kind and line stay.
    // m_sortedUnits is kept in descending order.
    auto at = std::lower_bound(
        m_sortedUnits.begin(), m_sortedUnits.end(), name,
        [](const CSUnitAndType *unit, const char *key) { return Precedes(unit->GetName(), key); });
    if (at != m_sortedUnits.end() && (*at)->GetName() == name)
        return;
    // m_units owns the unit, and m_sortedUnits holds a raw pointer into it; ClearUnitInfo empties
    // both together.
    m_units.push_back(std::make_unique<CSUnitAndType>(kind, name, line));
    m_sortedUnits.insert(at, m_units.back().get());
}

void CSWsFileUnit::AddUsedName(const char *name)
{
    auto at = std::lower_bound(m_usedNames.begin(), m_usedNames.end(), name, Precedes);
    // New names go only into their sorted place, never twice.
    if (at == m_usedNames.end() || *at != name)
        m_usedNames.insert(at, CString(name));
}

bool CSWsFileUnit::IsDefined(const char *name) const
{
    auto at = std::lower_bound(
        m_sortedUnits.begin(), m_sortedUnits.end(), name,
        [](const CSUnitAndType *unit, const char *key) { return Precedes(unit->GetName(), key); });
    // The match is exact by bytes. The scanner lowers ordinary identifiers, so "Counter" in the
    // source is recorded as "counter".
    return at != m_sortedUnits.end() && (*at)->GetName() == name;
}

void CSWsFileUnit::ClearUnitInfo()
{
    // The sorted pointers are cleared before the vector that owns their units.
    m_sortedUnits.clear();
    m_units.clear();
    m_usedNames.clear();
    m_dependencies.clear();
}

void CSWsFileUnit::ScanUnits(CSVhdlWordStream &words)
{
    CString word, name, second;
    while (words.NextWord(word)) {
        // The character after the keyword was put back, so this is the keyword's own line even
        // when the keyword ends a line.
        const int line = words.GetLine();
        if (word == "package") {
            if (!words.NextWord(name))
                return;
            if (name != "body") {
                // An empty name means a ';' came first, and nothing is recorded.
                if (!name.IsEmpty())
                    AddDefinedUnit(0, name, line);
                continue;
            }
            // Room for the "(body)" that the unit's name gets.
            if (!words.NextWord(name, CSVhdlWordStream::kWordSize - 10))
                return;
            if (!name.IsEmpty()) {
                AddUsedName(name);
                AddDefinedUnit(1, name + "(body)", line);
            }
        } else if (word == "entity") {
            if (!words.NextWord(name))
                return;
            if (!name.IsEmpty())
                AddDefinedUnit(2, name, line);
        } else if (word == "architecture") {
            // architecture A of E: the unit E(A), which uses E.
            if (!words.NextWord(second))
                return;
            if (second.IsEmpty())
                continue;
            if (!words.NextWord(name))
                return;
            if (name.IsEmpty())
                continue;
            if (name == "of") {
                if (!words.NextWord(name))
                    return;
                if (name.IsEmpty())
                    continue;
                AddUsedName(name);
            }
            AddDefinedUnit(3, name + "(" + second + ")", line);
        } else if (word == "configuration") {
            if (!words.NextWord(name))
                return;
            if (name.IsEmpty())
                continue;
            // The unit is recorded before its "of" is read: "configuration cfg of top" gives the
            // unit "cfg" and uses "top".
            AddDefinedUnit(4, name, line);
            if (!words.NextWord(second))
                return;
            if (second == "of") {
                if (!words.NextWord(name))
                    return;
                if (!name.IsEmpty())
                    AddUsedName(name);
            }
        } else if (word == "use") {
            // A false result means the file ended, which ends the scan.
            if (!ScanUseClause(words))
                return;
        } else if (!word.IsEmpty() && words.NextCharIn(":")) {
            // Any other word followed by ':' counts as a label. NextCharIn takes the ':' only when
            // it is there.
            ScanInstance(words);
        }
    }
}

void CSWsFileUnit::ScanInstance(CSVhdlWordStream &words)
{
    CString unit;
    if (!words.NextWord(unit))
        return;
    // In "u1 : entity work.counter(rtl) port map", the word after "entity" becomes the candidate
    // unit.
    if (unit == "entity" || unit == "configuration" || unit == "component") {
        if (!words.NextWord(unit))
            return;
    }
    // A statement label (process, block, ...) or a declaration of a kind of object.
    if (unit.IsEmpty() || IsVhdlKeyword(unit.str()))
        return;
    // A selected name [library.]unit[(architecture)]: the library prefix is dropped.
    int dots = 0;
    // Up to three dotted parts are read, each replacing the unit, so "work.counter(rtl)" becomes
    // "counter(rtl)". A '(' without a dot is taken and the loop stops: in "x : t(7 downto 0);" the
    // next word is "downto", so nothing is recorded.
    for (int i = 0; i < 3; ++i) {
        int c = words.NextCharIn(".(");
        if (c == '.') {
            CString part;
            if (!words.NextWord(part) || part.IsEmpty())
                return;
            unit = part;
            ++dots;
            continue;
        }
        if (c == '(' && dots > 0) {
            CString architecture;
            if (!words.NextWord(architecture) || architecture.IsEmpty())
                return;
            // Without the ')', the unit stays without its architecture.
            if (words.NextCharIn(")"))
                unit = unit + "(" + architecture + ")";
        }
        break;
    }
    // A ';' right after the name records it, as in "u1 : entity work.e;". Otherwise a following
    // port or generic map records it, while a use clause is scanned instead.
    if (words.NextCharIn(";")) {
        AddUsedName(unit);
        return;
    }
    CString next;
    if (!words.NextWord(next))
        return;
    if (next == "use")
        ScanUseClause(words);
    else if (next == "generic" || next == "port")
        AddUsedName(unit);
}

bool CSWsFileUnit::ScanUseClause(CSVhdlWordStream &words)
{
    // In "use work.pkg.all;", "work" is skipped, "pkg" is recorded, and the loop ends with "all"
    // left unread. In "use ieee.x.all;", "ieee" is recorded only if the registry does not hold it.
    for (int part = 0; part < 2; ++part) {
        CString name;
        if (!words.NextWord(name))
            return false;
        // "use entity work.e(rtl)" reads past "entity", records "e" and then "e(rtl)".
        if (part == 0 && (name == "entity" || name == "configuration") && !words.NextWord(name))
            return false;
        // A ';' (the empty word) or "all" ends the clause.
        if (name.IsEmpty() || name == "all")
            return true;
        // A reserved word moves to the next part without reading a separator.
        if (IsVhdlKeyword(name.str()))
            continue;
        // The first part is a library (which no file of the library declares) unless the
        // registry does not know it: then it may be a package of the work library.
        if (part == 1 || (name != "work" && !IsRegisteredLibrary(name)))
            AddUsedName(name);
        int c = words.NextCharIn(";.(");
        if (c == ';')
            return true;
        if (c == '(') {
            CString architecture;
            if (!words.NextWord(architecture))
                return false;
            if (!architecture.IsEmpty())
                AddUsedName(name + "(" + architecture + ")");
            return true;
        }
    }
    // After two parts, the rest of the clause is left to ScanUnits's loop.
    return true;
}
