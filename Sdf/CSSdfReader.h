// CSSdfReader: the state of reading one SDF file into its CSSdfData (value set, time scale,
// INCREMENT flag, the cell being read) and the semantic actions of the SDF grammar
// (SdfGrammar.y), with its messages.
#pragma once

#include <string>

#include "Sdf/CSSdfValue.h"

class CSSdfCell;
class CSSdfData;
class CSSdfInstPath;
class CSSdfPortPath;
class CSSdfRvalueList;
class CSSdfTimingSpec;
class CSSdfTimingSpecs;
class SdfLexer;

// A min:typ:max triple as written: which positions hold a number.
struct SdfTriple {
    float value[3];
    unsigned char present; // bit i set when position i holds a number
};

// Parses the file of lexer into data. 0 when the file was accepted, 1 after a syntax
// error or an unsupported SDF version, 2 when the parser's stack overflowed.
int SdfParse(CSSdfData *data, SdfLexer *lexer);

// One reader per file; it owns the cell and the timing list being built until they join
// the file, so that a parse that stops leaves nothing behind.
class CSSdfReader {
public:
    CSSdfReader(CSSdfData *data, SdfLexer *lexer);
    ~CSSdfReader();
    CSSdfReader(const CSSdfReader &) = delete;
    CSSdfReader &operator=(const CSSdfReader &) = delete;

    CSSdfData *GetData() const { return m_data; }
    SdfLexer *GetLexer() const { return m_lexer; }
    int GetVersionIndex() const;

    // CSSDF0005 with the text, at the file and the scanner's line.
    void Report(const char *format, ...) const __attribute__((format(printf, 2, 3)));

    // Header entries.
    // The SDF version of the text; 0 after "SDF Version '%s' not supported".
    int CheckVersion(const std::string &text);
    // TIMESCALE number unit: 1, 10 or 100 of ps, ns or us.
    void TimeScale(float number, const std::string &unit);
    // VOLTAGE and TEMPERATURE: a triple picks by the value set, a single number counts for
    // every value set; neither is scaled.
    CSSdfValue HeaderValue(const SdfTriple &triple) const;

    // Values.
    // The value of (n): the typical value only.
    CSSdfValue SingleValue(float number) const;
    // The value of (triple) the value set picks; undefined where the triple is empty.
    CSSdfValue TripleValue(const SdfTriple &triple) const;
    // A time value in the simulation's time unit (undefined stays undefined).
    CSSdfValue ConvertTime(CSSdfValue value) const;
    // pnumber: a negative number is reported and becomes 0.
    float PositiveNumber(float number) const;
    // dnumber from an edge token: 01 is 1 and 10 is 10; any other edge is reported as 1.
    int EdgeAsInteger(int edge) const;
    // dnumber01: 0 or 1; any other integer is reported as 0.
    int BitNumber(int number) const;
    // Pads the finished list to 6 or 12 values (or reports its count) and interns it.
    const CSSdfRvalueList *FinishRvalueList(CSSdfRvalueList *list);
    // A RETAIN list: finished; more than 3 values are reported and kept.
    const CSSdfRvalueList *FinishRetainList(CSSdfRvalueList *list);

    // Cells.
    void BeginCell(const std::string &cellType);
    // The first INSTANCE entry of the cell; the cell owns the path.
    void SetCellPath(CSSdfInstPath *path);
    // A further INSTANCE entry: appended in SDF 2.1, reported and dropped otherwise.
    void AddCellPath(CSSdfInstPath *path);
    void EndCell();
    void SetIncrement(int increment) { m_increment = increment; }
    int GetIncrement() const { return m_increment; }
    // Interns a finished timing specification into the cell's list.
    void AddTimingSpec(CSSdfTimingSpec *spec);
    // A port path with its hierarchical prefix interned.
    CSSdfPortPath *PrefixPort(CSSdfInstPath *prefix, CSSdfPortPath *port);
    // (INSTANCE ...) before a port: reported, the instance dropped.
    CSSdfPortPath *DropPortInstance(CSSdfInstPath *instance, CSSdfPortPath *port);
    // The interned copy of a name.
    static const char *Intern(const std::string &name);

private:
    CSSdfData *m_data;
    SdfLexer *m_lexer;
    CSSdfEType m_type;
    long double m_timeScale = 1.0e6L; // femtoseconds per SDF time unit
    int m_increment = 0;
    CSSdfCell *m_cell = nullptr;          // the CELL being read; owned until it joins
    CSSdfTimingSpecs *m_specs = nullptr;  // its timing list so far; owned until interned
};
