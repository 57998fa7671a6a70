// CSWsFileUnit: what the light VHDL scanner finds in a source file (the design units it
// declares, the names of the units it uses), the file's dependencies for compile ordering,
// and each unit's dependency list as the analyser wrote it (CSUnitAndType).
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "Platform/CString.h"

class CSLibrary;
class CSWsFile;

// One design unit declared in a file.
class CSUnitAndType {
public:
    // CSDesignUnitType: 0 package, 1 package body, 2 entity, 3 architecture, 4 configuration.
    CSUnitAndType(int kind, const char *name, int line) : m_kind(kind), m_name(name), m_line(line)
    {
    }

    int GetKind() const { return m_kind; }
    // The kind as the IDE shows it: p, b, e, a, c; "??" for any other kind.
    const char *GetKindLetter() const;
    // The full unit name as the library's catalogue holds it: "p", "p(body)", "e(rtl)".
    const CString &GetName() const { return m_name; }
    int GetLine() const { return m_line; }

    // Library name -> directory, for the libraries of dependency lists that the registry
    // does not hold, found once per GetOutOfDateFiles call.
    using DirectoryCache = std::map<CString, CString>;
    // Refreshes the dependency lists from the unit's dependency list file, which the analyser
    // writes beside the unit's archive in library (the registry library; its catalogue as
    // last refreshed). A unit not in the catalogue has none, and the time -1; an unchanged
    // file is not read again.
    void ReadDependencies(CSLibrary *library, DirectoryCache &cache);
    // The archives the unit was compiled against and their units' full names (parallel
    // lists), and the modification time of the dependency list file (-1: none).
    const std::vector<CString> &GetDependencyPaths() const { return m_dependencyPaths; }
    const std::vector<CString> &GetDependencyNames() const { return m_dependencyNames; }
    long GetDependencyTime() const { return m_dependencyTime; }

    // The path of a dependency list line's archive (field 4) with the directory of its
    // library (field 1): relative paths lie under the parent of that directory.
    static CString ResolveArchivePath(const char *libraryDirectory, const char *archive);

private:
    void ClearDependencies();
    // One line of a dependency list file.
    void AddDependencyLine(const CString &line, CSLibrary *library, DirectoryCache &cache);

    int m_kind;
    CString m_name;
    int m_line; // of the unit's keyword
    std::vector<CString> m_dependencyPaths;
    std::vector<CString> m_dependencyNames;
    long m_dependencyTime = -1;
};

// A source file read a word at a time, as the unit scanner needs: it looks at words and a few
// punctuation characters only.
class CSVhdlWordStream {
public:
    // The size of a word buffer: longer identifiers continue in the next word.
    static constexpr int kWordSize = 4096;

    explicit CSVhdlWordStream(std::FILE *file) : m_file(file) {}

    // The next word: an identifier in lower case, an extended identifier as written, or the
    // empty word for a semicolon. Comments, literals' quotes, numbers and other characters
    // are skipped. At most size - 1 characters are kept. False at the end of the file.
    bool NextWord(CString &word, int size = kWordSize);
    // Skips blanks; when the next character is one of set it is taken and returned, else 0.
    int NextCharIn(const char *set);
    // The line of the character read last (1 at the start).
    int GetLine() const { return m_line; }

private:
    int Get();
    void PutBack(int c);
    // The rest of an extended identifier whose backslash was read (LRM 93 13.3.2).
    void ReadExtendedIdentifier(CString &word, int size);

    std::FILE *m_file; // not owned
    int m_line = 1;
};

// The scanner's results for one file and the state of the ordering walks.
class CSWsFileUnit {
public:
    CSWsFileUnit() = default;
    CSWsFileUnit(const CSWsFileUnit &) = delete;
    CSWsFileUnit &operator=(const CSWsFileUnit &) = delete;

    // The units in order of appearance.
    const std::vector<std::unique_ptr<CSUnitAndType>> &GetUnits() const { return m_units; }
    // A unit of that name is recorded: nothing; else the unit is recorded.
    void AddDefinedUnit(int kind, const char *name, int line);
    // The name is added to the used names unless it is there.
    void AddUsedName(const char *name);
    // Whether the file declares a unit of exactly that name.
    bool IsDefined(const char *name) const;
    // Descending byte order, without duplicates.
    const std::vector<CString> &GetUsedNames() const { return m_usedNames; }

    // Forgets the units, the used names and the dependencies.
    void ClearUnitInfo();
    // Reads the file's words and records its units and used names.
    void ScanUnits(CSVhdlWordStream &words);

    // Files that define a unit that this file uses; never the file itself.
    std::vector<CSWsFile *> &GetDependencies() { return m_dependencies; }
    bool m_visited = false; // the ordering walks' marks
    bool m_onStack = false;

private:
    // The word after a label and its colon: an instantiated unit, or anything else.
    void ScanInstance(CSVhdlWordStream &words);
    // The names of a use clause, after "use". False when the file ended.
    bool ScanUseClause(CSVhdlWordStream &words);

    std::vector<std::unique_ptr<CSUnitAndType>> m_units; // in order of appearance
    std::vector<CSUnitAndType *> m_sortedUnits;          // by name, descending byte order
    std::vector<CString> m_usedNames;
    std::vector<CSWsFile *> m_dependencies; // not owned
};
