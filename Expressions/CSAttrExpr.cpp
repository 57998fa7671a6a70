// Attribute names: the table of predefined attributes, construction, staticness, walking,
// sensitivity, printing, copying and the archive record. Folding is in CSAttrFold.cpp.
#include "Expressions/CSAttrExpr.h"

#include <cctype>
#include <cstring>
#include <string>

#include "Common/CSError.h"
#include "Expressions/ExpressionsInternal.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlBase/CSSymbol.h"
#include "VhdlTypes/CSAccessType.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSType.h"

IMPLEMENT_SERIAL(CSAttrExpr, CSExpr, VERSIONABLE_SCHEMA | 1)

int CSAttrExpr::DoModeCheck = 0;

namespace {

const CSError MsgPosOfPhysical(CSErr_Warning, "CSVHEX0068",
                               "Evaluation of 'POS with an physical type (64 bits) argument may "
                               "result in loss of data");

// Entry 31 keeps its historical spelling: FOREIGN is the attribute that STANDARD declares,
// so the name foreign must not match a predefined one.
constexpr const char *kAttrNames[] = {
    "base",        "left",       "right",       "high",          "low",         "ascending",
    "image",       "value",      "pos",         "val",           "succ",        "pred",
    "leftof",      "rightof",    "range",       "reverse_range", "length",      "delayed",
    "stable",      "quiet",      "transaction", "event",         "active",      "last_event",
    "last_active", "last_value", "driving",     "driving_value", "simple_name", "instance_name",
    "path_name",   "foriegn",
};
// AttrToString indexes this table by CSAttrEnum, so its order must follow the enum, and it needs
// exactly one name for each value below CSAttrOther.
static_assert(sizeof(kAttrNames) / sizeof(kAttrNames[0]) == CSAttrOther);

// Both ends are included, so SetRun(s, CSAttrLeft, CSAttrAscending) marks five attributes.
void SetRun(CSBitSet &set, CSAttrEnum first, CSAttrEnum last)
{
    for (int attr = first; attr <= last; ++attr)
        set.Set(attr);
}

} // namespace

// ---------------------------------------------------------------------------------------
// CSAttr

const CSAttr::Sets &CSAttr::Init()
{
    // The sets are built once, on the first call, and shared by every later lookup.
    static const Sets sets = [] {
        Sets s;
        // Every set is sized to CSAttrOther bits before any bit is set.
        for (CSBitSet *set : {&s.type, &s.array, &s.simulation, &s.reading, &s.signal, &s.path,
                              &s.argNeeded, &s.argOptional})
            set->SetSize(CSAttrOther);
        SetRun(s.type, CSAttrBase, CSAttrRightOf);
        SetRun(s.array, CSAttrLeft, CSAttrAscending);
        // Array attributes are two runs because the value attributes from 'IMAGE to 'RIGHTOF sit
        // between 'ASCENDING and 'RANGE.
        SetRun(s.array, CSAttrRange, CSAttrLength);
        SetRun(s.simulation, CSAttrDelayed, CSAttrDrivingValue);
        SetRun(s.reading, CSAttrDelayed, CSAttrLastValue);
        SetRun(s.signal, CSAttrDelayed, CSAttrTransaction);
        SetRun(s.path, CSAttrSimpleName, CSAttrPathName);
        SetRun(s.argNeeded, CSAttrImage, CSAttrRightOf);
        SetRun(s.argOptional, CSAttrLeft, CSAttrAscending);
        SetRun(s.argOptional, CSAttrRange, CSAttrQuiet);
        return s;
    }();
    return sets;
}

int CSAttr::Member(const CSBitSet &set, CSAttrEnum attr)
{
    // Checking the range first means CSAttrOther or a negative kind yields 0 and no bit is read.
    return attr >= 0 && attr < CSAttrOther && set.Get(attr) ? 1 : 0;
}

const char *CSAttr::AttrToString(CSAttrEnum attr)
{
    return attr >= 0 && attr < CSAttrOther ? kAttrNames[attr] : "*error*";
}

CSAttrEnum CSAttr::StringToAttr(const char *name)
{
    // A null name or an extended identifier (one that starts with a backslash) never names a
    // predefined attribute.
    if (!name || name[0] == '\\')
        return CSAttrOther;
    // The comparison ignores case, so "LEFT" and "Left" both give CSAttrLeft.
    std::string lower(name);
    for (char &c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (int attr = 0; attr < CSAttrOther; ++attr) {
        if (lower == kAttrNames[attr])
            return static_cast<CSAttrEnum>(attr);
    }
    // CSAttrOther is the result for any name that is not in the table.
    return CSAttrOther;
}

// ---------------------------------------------------------------------------------------
// CSAttrExpr

CSAttrExpr::CSAttrExpr(const CSType *type, CSSymbol *target, CSAttrEnum kind, CSExpr *argument)
    : CSExpr(type), m_target(target), m_argument(argument), m_kind(kind)
{
    // Both predefined constructors apply the universal-integer rule and the 'POS warning.
    CheckPredefined();
}

CSAttrExpr::CSAttrExpr(const CSType *type, CSExpr *prefix, CSAttrEnum kind, CSExpr *argument)
    : CSExpr(type), m_prefix(prefix), m_argument(argument), m_kind(kind)
{
    CheckPredefined();
}

// The user-attribute form skips CheckPredefined, because no predefined rule applies to it.
CSAttrExpr::CSAttrExpr(const CSType *type, CSSymbol *target, CSSymbol *userAttr, CSExpr *argument)
    : CSExpr(type), m_target(target), m_userAttr(userAttr), m_argument(argument)
{
}

// The prefix and the argument are copied in full; the target and the user attribute are symbols
// and are only mapped.
CSAttrExpr::CSAttrExpr(const CSAttrExpr &other)
    : CSExpr(other), m_target(CSMapWhileDuplicating(other.m_target)),
      m_prefix(other.m_prefix ? other.m_prefix->Dup() : nullptr),
      m_userAttr(CSMapWhileDuplicating(other.m_userAttr)),
      m_argument(other.m_argument ? other.m_argument->Dup() : nullptr), m_kind(other.m_kind)
{
}

// Only the prefix and the argument are owned. The target and the user attribute are symbols and
// are not deleted.
CSAttrExpr::~CSAttrExpr()
{
    delete m_prefix;
    delete m_argument;
}

void CSAttrExpr::CheckPredefined()
{
    // Both are of universal integer type (LRM 93 14.1).
    if (m_kind == CSAttrPos || m_kind == CSAttrLength)
        SetUniversal(1);
    const CSType *argumentType = m_argument ? m_argument->GetType() : nullptr;
    if (m_kind == CSAttrPos && argumentType && argumentType->IsPhysicalType())
        MsgPosOfPhysical.PrintExpr(this);
}

int CSAttrExpr::MatchType(const CSType *expected, int final)
{
    if (!expected)
        return 0;
    const CSType *own = GetType();
    // Any subtype of the expected base type matches, without changing the type.
    if (own == expected || (own && own->GetBaseType() == expected->GetBaseType()))
        return 1;
    // A universal 'POS or 'LENGTH also fits any integer type. For example, A'LENGTH matches
    // NATURAL, and when final is set it adopts NATURAL as its type.
    if ((m_kind == CSAttrPos || m_kind == CSAttrLength) && expected->IsIntegerType()) {
        if (final)
            SetType(expected);
        return 1;
    }
    return 0;
}

namespace {

// The type whose staticness decides a named prefix: its type, or the designated type of an
// access value for an array attribute (A'LENGTH of a pointer to an array).
const CSType *NamedSubject(const CSSymbol *target, CSAttrEnum kind)
{
    const CSType *type = static_cast<const CSName *>(target)->GetType();
    if (type && type->IsAccessType() && CSAttr::IsArrayAttr(kind))
        return static_cast<const CSAccessType *>(type->GetBaseType())->GetAccessType();
    return type;
}

} // namespace

int CSAttrExpr::IsGloballyStatic() const
{
    if (CSAttr::IsSimulationAttr(m_kind) || (m_argument && !m_argument->IsGloballyStatic()))
        return 0;
    return m_prefix ? m_prefix->IsGloballyStaticName() : 1;
}

int CSAttrExpr::IsLocallyStatic() const
{
    // An expression prefix, a simulation attribute or a path attribute is never locally static.
    if (CSAttr::IsSimulationAttr(m_kind) || m_kind == CSAttrInstanceName ||
        m_kind == CSAttrPathName || (m_argument && !m_argument->IsLocallyStatic()) || m_prefix ||
        !m_target)
        return 0;
    // A type prefix becomes locally static once the type is finalized.
    if (m_target->IsType())
        return static_cast<const CSType *>(m_target)->IsFinalized();
    if (m_target->IsName()) {
        const CSType *subject = NamedSubject(m_target, m_kind);
        return subject && subject->IsFinalized() ? 1 : 0;
    }
    // Any other kind of symbol decides its own staticness.
    return m_target->IsLocallyStatic();
}

int CSAttrExpr::IsVitalStatic() const
{
    // 'INSTANCE_NAME is allowed here even though it is not locally static, while 'PATH_NAME is
    // excluded.
    if (CSAttr::IsSimulationAttr(m_kind) || m_kind == CSAttrPathName ||
        (m_argument && !m_argument->IsVitalStatic()))
        return 0;
    return IsGloballyStatic();
}

void CSAttrExpr::Iterate(CSExprIterHelper *helper)
{
    if (m_argument)
        m_argument->Iterate(helper);
    // While DoModeCheck is set, the prefix is visited only for attributes that read their signal,
    // so the mode check sees only those reads.
    if (m_prefix && (!DoModeCheck || CSAttr::IsReadingAttr(m_kind)))
        m_prefix->Iterate(helper);
    helper->ActOn(this);
}

void CSAttrExpr::ExtractSensitivity(CSExprArray *out) const
{
    // Only simulation attributes with an expression prefix add signals here; a named target adds
    // none.
    if (CSAttr::IsSimulationAttr(m_kind) && m_prefix)
        m_prefix->ExtractSensitivity(out);
}

void CSAttrExpr::PrintVhdl(std::ostream &out, int indent) const
{
    if (m_prefix)
        m_prefix->PrintVhdl(out, indent);
    else
        out << CSSymbol::NameOf(m_target);
    out << "'";
    if (m_userAttr) {
        out << CSSymbol::NameOf(m_userAttr);
    } else {
        // Predefined names are printed in upper case, so reverse_range becomes REVERSE_RANGE; user
        // attribute names are printed as they are declared.
        for (const char *c = CSAttr::AttrToString(m_kind); *c; ++c)
            out << static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    }
    if (m_argument) {
        out << "(";
        m_argument->PrintVhdl(out, indent);
        out << ")";
    }
}

void CSAttrExpr::Serialize(CArchive &archive)
{
    CSExpr::Serialize(archive);
    if (archive.IsStoring()) {
        CSWriteSymbolRef(archive, m_target);
        archive.WriteObject(m_prefix);
        CSWriteSymbolRef(archive, m_userAttr);
        archive.WriteObject(m_argument);
        // The kind fits in one byte because every value is at most CSAttrOther.
        archive << static_cast<BYTE>(m_kind);
        return;
    }
    CSReadSymbolRef(archive, m_target);
    archive >> m_prefix;
    CSReadSymbolRef(archive, m_userAttr);
    archive >> m_argument;
    BYTE kind;
    archive >> kind;
    // CSAttrOther itself is accepted, while any larger byte is refused before it is cast to the
    // enum.
    if (kind > CSAttrOther)
        ExpressionsRefuse();
    m_kind = static_cast<CSAttrEnum>(kind);
}
