// CSExternUnit and CSExternUnitArray: the units a design unit depends on, as its archive
// records them, found again and checked for recompilation when the archive is read.
#include "VhdlBase/CSExternUnit.h"

#include <ctime>
#include <iostream>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSLibrary.h"
#include "VhdlBase/VhdlBaseInternal.h"

IMPLEMENT_SERIAL(CSExternUnit, CSObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSExternUnitArray, CObArray, VERSIONABLE_SCHEMA | 1)

namespace {

// The four '%s' are filled in this order: the unit, the library the record names, the reading
// unit, and the library's current name.
const CSError MsgUnitModified(CSErr_Error, "CSLIB0001",
                              "Design unit '%s' in library '%s' has been modified.\n"
                              "\tDesign Unit '%s' needs to be recompiled or\n"
                              "\tperhaps library '%s' needs to be refreshed");
const CSError MsgUnitNotFound(CSErr_Error, "CSLIB0010",
                              "Can't find design unit '%s' in library '%s'.\n"
                              "\tPossible bad library setup?");
const CSError MsgBodyOutdated(CSErr_Error, "CSLIB0011",
                              "Package '%s' in library '%s' has been modified. Its body needs "
                              "to be recompiled");

// The record's kind byte keeps the unit type in the low seven bits and leaves the top bit for the
// work flag.
constexpr BYTE kKindMask = 0x7F;
constexpr BYTE kInWorkBit = 0x80; // the unit was in the work library when written

// The text from ctime_r already ends in a newline, so ReportTimes adds none; if the conversion
// fails, a bare newline still ends the line.
CString TimeText(LONG time)
{
    time_t value = time;
    char text[64];
    return ctime_r(&value, text) ? CString(text) : CString("\n");
}

void ReportTimes(LONG expected, LONG got)
{
    std::cerr << "Expected time " << expected << ", got time " << got << std::endl;
    std::cerr << "Expected time " << TimeText(expected);
    std::cerr << "Got time      " << TimeText(got) << std::flush;
}

} // namespace

// The entry takes the unit's compile time as it is now, and a later read compares the library's
// catalogue against that time.
CSExternUnit::CSExternUnit(CSDesignUnit *unit)
    : m_strLibName(unit->GetLibrary()->GetName()), m_strFullName(unit->GetFullName()),
      m_lTime(unit->GetTime()), m_pUnit(unit)
{
}

void CSExternUnit::Serialize(CArchive &archive)
{
    // The base part goes first in both directions, so a record is read back in the layout it was
    // written in.
    CSObject::Serialize(archive);
    if (archive.IsStoring()) {
        CSLibrary *library = CSLibraries::FindLibrary(m_strLibName);
        // The mask keeps the type out of the top bit, so the work flag can never be set by
        // accident.
        BYTE kind = static_cast<BYTE>(m_pUnit->GetType()) & kKindMask;
        // A library that FindLibrary cannot resolve gets no flag, and on reading it is looked up
        // again by its stored name.
        if (library && library->IsWorkLib())
            kind |= kInWorkBit;
        // The time is written as an int and read back as an int below, so both sides must keep the
        // same width.
        archive << m_strLibName << m_strFullName << static_cast<int>(m_lTime) << kind;
        return;
    }
    int time = 0;
    BYTE kind = 0;
    archive >> m_strLibName >> m_strFullName >> time >> kind;
    m_lTime = time;
    const BYTE unitKind = kind & kKindMask;
    // A kind byte beyond the last unit type ends the read here, before the byte is cast to the
    // enum.
    if (unitKind > CSUnitConfiguration)
        throw CArchiveException(CArchiveException::genericException);
    // Masking gives 0x80 or 0, so inWork is nonzero only when the flag was set.
    FindUnit(static_cast<CSDesignUnitType>(unitKind), archive, kind & kInWorkBit);
}

void CSExternUnit::FindUnit(CSDesignUnitType kind, CArchive &archive, int inWork)
{
    // The archive's document must be the unit being read, because its archive file is where
    // messages point and its library stands in for work.
    auto *reader = dynamic_cast<CSDesignUnit *>(static_cast<CObject *>(archive.m_pDocument));
    if (!reader)
        throw CArchiveException(CArchiveException::genericException);
    const char *location = reader->GetArchiveFile();
    // A unit that was in the work library when the record was written is looked for in
    // the library of the reading unit, whatever that library is called now.
    CSLibrary *library = nullptr;
    if (inWork) {
        library = reader->GetLibrary();
        m_strLibName = library->GetName();
    } else {
        library = CSLibraries::FindLibrary(m_strLibName);
    }
    // The pointer is cleared first, so every path that fails to find the unit falls through to the
    // not-found report.
    m_pUnit = nullptr;
    LONG catalogued = 0;
    // If the catalogue has no entry for the name, m_pUnit stays null and the unit is reported as
    // not found.
    if (library && library->GetCompiledTime(m_strFullName, catalogued)) {
        // Any difference in time counts, newer or older; only the global switch or the reading
        // library's skip flag turns the check off.
        if (m_lTime != catalogued && !CSDisableTimeStampCheck &&
            !reader->GetLibrary()->SkipTimeCheck()) {
            if (!CSLibrary::ReadsQuietly()) {
                ReportTimes(m_lTime, catalogued);
                MsgUnitModified.PrintSource(location, static_cast<const char *>(m_strFullName),
                                            static_cast<const char *>(m_strLibName),
                                            static_cast<const char *>(reader->GetFullName()),
                                            static_cast<const char *>(library->GetName()));
            }
            // The exception is thrown even when messages are quiet, so the caller still sees the
            // failure.
            throw CArchiveException(CArchiveException::genericException);
        }
        // Outside the analyser a package brings its body along, checked with it.
        LONG bodyTime = 0;
        if (!CSCompiling && kind == CSUnitPackage &&
            library->GetCompiledTime(m_strFullName + "(body)", bodyTime)) {
            // The body fails only when it is strictly older than its package: a package at 200
            // with a body at 150 is refused, while equal times pass.
            if (!CSDisableTimeStampCheck && bodyTime < catalogued) {
                if (!CSLibrary::ReadsQuietly())
                    MsgBodyOutdated.PrintSource(location, static_cast<const char *>(m_strFullName),
                                                static_cast<const char *>(m_strLibName));
                throw CArchiveException(CArchiveException::genericException);
            }
            // From here on the entry names the body, with its name, time and kind all switched, so
            // the kind check below expects a body; "pkg" becomes "pkg(body)".
            m_strFullName += "(body)";
            m_lTime = bodyTime;
            kind = CSUnitPackageBody;
        }
        // The unit is looked up under the library's own name, which for a work unit is the reading
        // unit's library.
        m_pUnit = CSLibraries::FindUnit(library->GetName(), m_strFullName);
        // A unit of that name but of another kind is not the unit the record names.
        if (m_pUnit && m_pUnit->GetType() != kind)
            m_pUnit = nullptr;
    }
    if (!m_pUnit) {
        if (!CSLibrary::ReadsQuietly())
            MsgUnitNotFound.PrintSource(location, static_cast<const char *>(m_strFullName),
                                        static_cast<const char *>(m_strLibName));
        throw CArchiveException(CArchiveException::genericException);
    }
}

CSExternUnitArray::~CSExternUnitArray()
{
    // Only the entries are deleted; the design units they point to are not.
    for (int i = 0; i < GetSize(); ++i)
        delete GetAt(i);
}

void CSExternUnitArray::Serialize(CArchive &archive)
{
    SerializeElements(archive, RUNTIME_CLASS(CSExternUnit), Elements::owned, false);
}

CSExternUnitArray *CSExternUnitArray::Dup() const
{
    auto *copy = new CSExternUnitArray;
    for (int i = 0; i < GetSize(); ++i)
        copy->Add(new CSExternUnit(*GetAt(i)));
    return copy;
}
