// Signals, ports and implicit signals: usage marks, printing, copying and the archive
// records.
#include "VhdlTypes/CSSignal.h"

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "Expressions/CSExpr.h"
#include "VhdlBase/VhdlBaseInternal.h"
#include "VhdlTypes/VhdlTypesInternal.h"

// Signals keep a guard kind, a port mode and a word of usage flags. A CSSignal remembers the first
// process that drives it and marks itself multi-driven when another process does, and it prints
// either an alias or a SIGNAL declaration. Its archive record stores the guard byte, the mode and
// the flags, and archives older than schema 2 read back with every mark set. CSImplicitSignal owns
// the prefix and parameter expressions of its attribute, prints as a VHDL comment and requires a
// prefix when read.
IMPLEMENT_SERIAL(CSSignal, CSName, VERSIONABLE_SCHEMA | 2)
IMPLEMENT_SERIAL(CSPort, CSSignal, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSImplicitSignal, CSSignal, VERSIONABLE_SCHEMA | 1)

namespace {

// The schema of CSSignal that stores the usage marks.
constexpr unsigned kMarksVersion = 2;
// The highest attribute id: the 32 predefined attributes count from 0, 32 is any other.
constexpr BYTE kLastAttribute = 32;

} // namespace

// A plain signal gets CSModeNone as its port mode.
CSSignal::CSSignal(const char *name, CSType *type, CSSignalGuardKind kind)
    : CSSignal(name, type, kind, CSModeNone)
{
}

CSSignal::CSSignal(const char *name, CSType *type, CSSignalGuardKind kind, CSPortMode mode)
    : CSName(name, type), m_guardKind(kind), m_mode(mode)
{
    MakeSignal();
}

WORD CSSignal::NeedsActivityUpdates2() const
{
    // When the global CSGlobalActiveAttrUsed is zero, the narrower CSSigActivityNoActiveMask is
    // applied to the flags.
    return m_signalFlags & (CSGlobalActiveAttrUsed ? CSSigActivityMask : CSSigActivityNoActiveMask);
}

void CSSignal::SetTmpDrivingProcess(void *process)
{
    // A repeat call from the same process changes nothing.
    if (!m_drivingProcess)
        m_drivingProcess = process;
    else if (m_drivingProcess != process)
        SetSignalFlag(CSSigMultiDriven);
}

void CSSignal::PrintVhdl(std::ostream &out, int indent) const
{
    if (IsAlias()) {
        PrintObjectAlias(out, indent, ":");
        return;
    }
    // Any object whose run-time class is not exactly CSSignal prints nothing here.
    if (GetRuntimeClass() != RUNTIME_CLASS(CSSignal))
        return;
    const char *guard = m_guardKind == CSGuardRegister ? " REGISTER"
                        : m_guardKind == CSGuardBus    ? " BUS"
                                                       : "";
    PrintObjectDeclaration(out, indent, "SIGNAL ", guard, true);
}

void CSSignal::Serialize(CArchive &archive)
{
    CSName::Serialize(archive);
    if (archive.IsStoring()) {
        // The guard byte, the mode and the flags are written in the order the reading branch reads
        // them.
        archive << static_cast<BYTE>(m_guardKind);
        VhdlTypesSerializeMode(archive, m_mode);
        archive << m_signalFlags;
        return;
    }
    BYTE guard;
    archive >> guard;
    // Guard ids above CSGuardBus are refused.
    if (guard > CSGuardBus)
        VhdlTypesRefuse();
    m_guardKind = static_cast<CSSignalGuardKind>(guard);
    VhdlTypesSerializeMode(archive, m_mode);
    // The driving process is not archived and starts empty.
    m_drivingProcess = nullptr;
    // Archives from before the marks assume every usage.
    m_signalFlags = CSSigAllMarks;
    if (VhdlBaseStoredVersion(archive, RUNTIME_CLASS(CSSignal)) >= kMarksVersion)
        archive >> m_signalFlags;
}

// ---------------------------------------------------------------------------------------
// CSImplicitSignal

CSImplicitSignal::CSImplicitSignal(const char *name, CSType *type, CSAttrEnum attribute,
                                   CSExpr *prefix, CSExpr *parameter)
    : CSSignal(name, type, CSGuardNone), m_attribute(attribute), m_parameter(parameter),
      m_prefix(prefix)
{
}

CSImplicitSignal::CSImplicitSignal(const CSImplicitSignal &other)
    : CSSignal(other), m_attribute(other.m_attribute),
      m_parameter(other.m_parameter ? other.m_parameter->Dup() : nullptr),
      m_prefix(other.m_prefix ? other.m_prefix->Dup() : nullptr)
{
}

CSImplicitSignal::~CSImplicitSignal()
{
    delete m_parameter;
    delete m_prefix;
}

void CSImplicitSignal::PrintVhdl(std::ostream &out, int indent) const
{
    // An alias passes false as the last argument.
    PrintObjectDeclaration(out, indent, "-- SIGNAL ", "", !IsAlias());
}

void CSImplicitSignal::Serialize(CArchive &archive)
{
    CSSignal::Serialize(archive);
    if (archive.IsStoring()) {
        // The attribute byte is followed by the parameter and the prefix as objects.
        archive << static_cast<BYTE>(m_attribute);
        archive.WriteObject(m_parameter);
        archive.WriteObject(m_prefix);
        return;
    }
    BYTE attribute;
    archive >> attribute;
    // Ids 0 to 32 are accepted.
    if (attribute > kLastAttribute)
        VhdlTypesRefuse();
    m_attribute = static_cast<CSAttrEnum>(attribute);
    archive >> m_parameter;
    archive >> m_prefix;
    // An implicit signal is always the attribute of a prefix signal.
    if (!m_prefix)
        VhdlTypesRefuse();
}
