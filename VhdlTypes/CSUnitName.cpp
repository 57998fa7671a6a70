// Units of physical types: copying, the multiplier text and the archive record.
#include "VhdlTypes/CSUnitName.h"

#include <charconv>

#include "VhdlBase/CSSymTable.h"
#include "VhdlBase/VhdlBaseInternal.h"
#include "VhdlTypes/CSIntegerType.h"

// Holds one unit of a physical type: its multiplier in primary units, the physical type it belongs
// to, which CSPhysicalType sets through its friend access, and its position. Serialize stores the
// 64-bit multiplier as two 32-bit words, low first, and reads the position only from schema 2 on,
// so an older record loads with position -1.
IMPLEMENT_SERIAL(CSUnitName, CSName, VERSIONABLE_SCHEMA | 2)

namespace {

// The schema of CSUnitName that stores the unit's position.
constexpr unsigned kPositionVersion = 2;

} // namespace

CSUnitName::CSUnitName(const char *name, int position, LONGLONG multiplier)
    : CSName(name, nullptr), m_multiplier(multiplier), m_position(position)
{
}

CSUnitName::CSUnitName(const CSUnitName &other)
    : CSName(other), m_multiplier(other.m_multiplier),
      m_physicalType(CSMapWhileDuplicating(other.m_physicalType)), m_position(other.m_position)
{
}

CString CSUnitName::GetUnitMultiplierStr() const
{
    char text[24];
    // 24 characters hold any signed 64-bit decimal, at most 20 with the sign, so the conversion
    // always fits; the length is passed on, so no terminator is needed.
    char *end = std::to_chars(text, text + sizeof text, m_multiplier).ptr;
    return CString(text, static_cast<int>(end - text));
}

void CSUnitName::Serialize(CArchive &archive)
{
    CSName::Serialize(archive);
    // The unsigned form makes the shift of a negative multiplier well defined: -1 stores as low
    // 0xFFFFFFFF and high 0xFFFFFFFF and reads back as -1.
    const auto wide = static_cast<ULONGLONG>(m_multiplier);
    if (archive.IsStoring()) {
        archive << static_cast<DWORD>(wide) << static_cast<DWORD>(wide >> 32);
        CSWriteSymbolRef(archive, m_physicalType);
        archive << m_position;
        return;
    }
    DWORD low;
    DWORD high;
    archive >> low >> high;
    m_multiplier = static_cast<LONGLONG>((static_cast<ULONGLONG>(high) << 32) | low);
    CSReadSymbolRef(archive, m_physicalType);
    m_position = -1;
    // An older schema has no position in its record, so the -1 set above stays.
    if (VhdlBaseStoredVersion(archive, RUNTIME_CLASS(CSUnitName)) >= kPositionVersion)
        archive >> m_position;
}
