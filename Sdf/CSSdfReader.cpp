// The semantic checks and actions of the SDF reader.
#include "Sdf/CSSdfReader.h"

#include <cmath>
#include <cstdarg>
#include <cstdint>

#include "Common/CSError.h"
#include "Common/CSStringHash.h"
#include "Platform/CString.h"
#include "Sdf/CSSdfCell.h"
#include "Sdf/CSSdfData.h"
#include "Sdf/CSSdfInstPath.h"
#include "Sdf/CSSdfLexer.h"
#include "Sdf/CSSdfPortPath.h"
#include "Sdf/CSSdfTimingEntries.h"
#include "VhdlVM/CSTTable.h"

namespace {

const CSError MsgSdfSyntax(CSErr_Error, "CSSDF0005", "%s");

// Whole femtoseconds of a time, truncated toward zero; beyond 64 bits it saturates.
int64_t TruncateToFemtoseconds(long double femtoseconds)
{
    constexpr long double kLimit = 9223372036854775807.0L;
    // Values at or beyond the int64 limits saturate before the cast, because converting an
    // out-of-range floating value to an integer is undefined.
    if (femtoseconds >= kLimit)
        return INT64_MAX;
    if (femtoseconds <= -kLimit)
        return INT64_MIN;
    // The cast truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<int64_t>(femtoseconds);
}

} // namespace

CSSdfReader::CSSdfReader(CSSdfData *data, SdfLexer *lexer)
    : m_data(data), m_lexer(lexer), m_type(data->GetSdfType())
{
    SdfInitKeywords();
}

CSSdfReader::~CSSdfReader()
{
    // Deletes a cell and a spec list that were still open when reading stopped.
    delete m_cell;
    delete m_specs;
}

int CSSdfReader::GetVersionIndex() const
{
    return m_data->m_versionIndex;
}

void CSSdfReader::Report(const char *format, ...) const
{
    va_list args;
    va_start(args, format);
    CString text;
    text.FormatV(format, args);
    va_end(args);
    MsgSdfSyntax.PrintSourceL(m_lexer->GetFileName(), m_lexer->GetLine(), text.c_str());
}

int CSSdfReader::CheckVersion(const std::string &text)
{
    m_data->m_sdfVersion = text;
    // The version text is checked for 2.1, then 3.0, then 4.0 as substrings; "3.0" gives index 1.
    // The text is stored even when it is not supported.
    if (text.find("2.1") != std::string::npos)
        m_data->m_versionIndex = 0;
    else if (text.find("3.0") != std::string::npos)
        m_data->m_versionIndex = 1;
    else if (text.find("4.0") != std::string::npos)
        m_data->m_versionIndex = 2;
    else {
        Report("SDF Version '%s' not supported", text.c_str());
        return 0;
    }
    return 1;
}

void CSSdfReader::TimeScale(float number, const std::string &unit)
{
    float multiplier = number;
    // Any other multiplier is reported and replaced by 1.
    if (number != 1.0f && number != 10.0f && number != 100.0f) {
        Report("TIMESCALE multipler can be 1, 10 or 100 only");
        multiplier = 1.0f;
    }
    // The default of 1e6 femtoseconds per unit (ns) also applies to an unsupported unit; "10 ps"
    // gives 10 × 1e3 = 1e4.
    float unitFemtoseconds = 1.0e6f;
    if (unit == "ps")
        unitFemtoseconds = 1.0e3f;
    else if (unit == "ns")
        unitFemtoseconds = 1.0e6f;
    else if (unit == "us")
        unitFemtoseconds = 1.0e9f;
    else
        Report("Unsupported unit '%s' in TIMESCALE specification", unit.c_str());
    m_data->m_timeScale = multiplier * unitFemtoseconds;
    m_timeScale = m_data->m_timeScale;
}

CSSdfValue CSSdfReader::HeaderValue(const SdfTriple &triple) const
{
    return TripleValue(triple);
}

CSSdfValue CSSdfReader::SingleValue(float number) const
{
    // A lone number counts only in a typ run; min and max runs get an undefined value.
    return m_type == CSSdf_Typ ? CSSdfValue(number) : CSSdfValue();
}

CSSdfValue CSSdfReader::TripleValue(const SdfTriple &triple) const
{
    // present holds one bit per triple member, indexed by the run's type. For (1::3), present is
    // 5, so a typ run (bit 1) gets an undefined value.
    if (m_type < CSSdf_Min || m_type > CSSdf_Max || !(triple.present & (1u << m_type)))
        return CSSdfValue();
    return CSSdfValue(triple.value[m_type]);
}

CSSdfValue CSSdfReader::ConvertTime(CSSdfValue value) const
{
    if (value.IsUndefined())
        return value;
    // The product is taken in long double to keep float rounding out of it: 1.5 with a timescale
    // of 1e6 gives 1500000 fs before the resolution adjustment.
    const int64_t femtoseconds =
        TruncateToFemtoseconds(static_cast<long double>(value.GetValue()) * m_timeScale);
    return CSSdfValue(static_cast<float>(CSAdjustToResolution(femtoseconds)));
}

float CSSdfReader::PositiveNumber(float number) const
{
    if (number < 0.0f) {
        Report("Positive number expected here");
        return 0.0f;
    }
    return number;
}

int CSSdfReader::EdgeAsInteger(int edge) const
{
    // The tokens 01 and 10 are scanned as edges, so where an integer is expected they stand for 1
    // and 10.
    if (edge == CSSdfEdge_01)
        return 1;
    if (edge == CSSdfEdge_10)
        return 10;
    Report("Expecting an integer here");
    // Any other edge is reported and read as 1.
    return 1;
}

int CSSdfReader::BitNumber(int number) const
{
    if (number == 0 || number == 1)
        return number;
    Report("Bad bit value '%d'. Expecting a 0 or 1", number);
    return 0;
}

const CSSdfRvalueList *CSSdfReader::FinishRvalueList(CSSdfRvalueList *list)
{
    const int count = list->GetSize();
    // 4 or 5 values are widened to 6, and 10 or 11 to 12. Any other count that is not accepted is
    // reported, but the list is still kept.
    if (count == 4 || count == 5)
        list->SetSize(6);
    else if (count == 10 || count == 11)
        list->SetSize(12);
    else if (count != 1 && count != 2 && count != 3 && count != 6 && count != 12)
        Report("Wrong number of rvalues specified (%d). Expecting 1, 2, 3, 4, 5, 6, 10, 11 "
               "or 12 values",
               count);
    // The list is interned, so the result may be an earlier equal list.
    return m_data->GetRvalueListItem(list);
}

const CSSdfRvalueList *CSSdfReader::FinishRetainList(CSSdfRvalueList *list)
{
    const CSSdfRvalueList *retain = FinishRvalueList(list);
    // The size checked is the widened one, so 4 or 5 RETAIN values are reported as more than 3.
    if (retain->GetSize() > 3)
        Report("NOT expecting more than 3 vlaues for RETAIN specification");
    return retain;
}

void CSSdfReader::BeginCell(const std::string &cellType)
{
    // A cell still open from before is discarded with its specs.
    delete m_cell;
    delete m_specs;
    m_specs = nullptr;
    m_cell = new CSSdfCell(Intern(cellType));
}

void CSSdfReader::SetCellPath(CSSdfInstPath *path)
{
    m_cell->SetInstPath(path);
}

void CSSdfReader::AddCellPath(CSSdfInstPath *path)
{
    // The wildcard check comes before the version check. In both reported cases the path is not
    // appended, and it is deleted in every case because Append copies its components.
    if (m_cell->IsWild())
        Report("Wildcard INSTANCE '*' cannot be used with other INSTANCE statements");
    else if (GetVersionIndex() > 0)
        Report("Multiple INSTANCE entries not allowed for SDF version > 2.1");
    else
        m_cell->GetInstPath()->Append(*path);
    delete path;
}

void CSSdfReader::AddTimingSpec(CSSdfTimingSpec *spec)
{
    const CSSdfTimingSpec *interned = m_data->GetTimingSpecItem(spec);
    // The spec list is created on the first spec; the added spec is the interned one, which may be
    // shared.
    if (!m_specs)
        m_specs = new CSSdfTimingSpecs;
    m_specs->Add(interned);
}

void CSSdfReader::EndCell()
{
    // Both members are cleared before ownership passes on, so the destructor does not delete what
    // the cell and the data now own.
    CSSdfTimingSpecs *specs = m_specs;
    m_specs = nullptr;
    m_cell->SetTimingSpecs(m_data, specs);
    CSSdfCell *cell = m_cell;
    m_cell = nullptr;
    m_data->AddCell(cell);
}

CSSdfPortPath *CSSdfReader::PrefixPort(CSSdfInstPath *prefix, CSSdfPortPath *port)
{
    port->SetInstPath(m_data, prefix);
    return port;
}

CSSdfPortPath *CSSdfReader::DropPortInstance(CSSdfInstPath *instance, CSSdfPortPath *port)
{
    // Version 2.1 and later versions get different wording. In either case the instance is
    // discarded and the port is returned unchanged.
    Report(GetVersionIndex() == 0
               ? "INSTANCE keyword in a port-path specification not supported."
               : "INSTANCE keyword in a port-path specification deprecated in version 3.0");
    delete instance;
    return port;
}

const char *CSSdfReader::Intern(const std::string &name)
{
    // Equal names give the same pointer, which is what pointer comparison of path components
    // relies on.
    return CSStringHash::Get(name.c_str());
}
