// Symbols: fields, flags, archive record, symbol references, the elaboration guard, the
// symbol list, and the symbol-located reports of CSError.
#include "VhdlBase/CSSymbol.h"

#include <cstdarg>
#include <iterator>
#include <string>
#include <unordered_set>

#include "Common/CSError.h"
#include "Common/CSStringHash.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlBase/CSUnitServices.h"
#include "VhdlBase/VhdlBaseInternal.h"

IMPLEMENT_SERIAL(CSSymbol, CSObject, VERSIONABLE_SCHEMA | 3)
IMPLEMENT_SERIAL(CSSymbolArray, CObArray, 1)

namespace {

const CSError MsgRecursiveElaboration(CSErr_Error, "CSVHE0003",
                                      "Identifier '%s' causes recursive elaboration. "
                                      "Can't handle this");

constexpr BYTE kLongNameMark = 255; // followed by a 32-bit length + 1
constexpr DWORD kFlagsOfVersion2 = 0x00FFFFFF;

// Flag bits that stand for a class: code casts a symbol by them (a name to CSName, ...).
// The classes are found by name, since some live in the syntax-tree folders and some are
// not built yet.
struct ClassFlag {
    CSSymbolFlagPos bit;
    const char *className;
};
constexpr ClassFlag kClassFlags[] = {
    {CSSymType, "CSType"},
    {CSSymName, "CSName"},
    {CSSymSignal, "CSSignal"},
    {CSSymUseItem, "CSUseItem"},
};

// The class flags that an object of class cls carries: those of the classes it derives
// from.
DWORD ClassFlagsOf(const CRuntimeClass *cls, DWORD &mask)
{
    DWORD flags = 0;
    mask = 0;
    for (const ClassFlag &entry : kClassFlags) {
        mask |= entry.bit;
        const CRuntimeClass *flagClass = CRuntimeClass::FromName(entry.className);
        if (flagClass && cls->IsDerivedFrom(flagClass))
            flags |= entry.bit;
    }
    return flags;
}

const char *OrEmpty(const char *text)
{
    return text ? text : "";
}

void WriteName(CArchive &archive, const char *name)
{
    if (!name) {
        archive << BYTE(0);
        return;
    }
    const size_t stored = std::char_traits<char>::length(name) + 1;
    if (stored < kLongNameMark) {
        archive << static_cast<BYTE>(stored);
    } else {
        archive << kLongNameMark << static_cast<DWORD>(stored);
    }
    archive.Write(name, static_cast<UINT>(stored - 1));
}

const char *ReadName(CArchive &archive)
{
    BYTE shortLength;
    archive >> shortLength;
    DWORD stored = shortLength;
    if (shortLength == kLongNameMark)
        archive >> stored;
    if (stored == 0)
        return nullptr;
    // A corrupt length meets the end of the archive before it sizes a buffer.
    const DWORD length = stored - 1;
    archive.CheckAvailable(length);
    std::string text(length, '\0');
    archive.EnsureRead(text.data(), length);
    return CSStringHash::Get(text.c_str());
}

} // namespace

CSSymbol::CSSymbol(const char *name)
{
    SetName(name);
    if (CSSymTable::CSLexerLineNum)
        m_line = *CSSymTable::CSLexerLineNum;
}

CSSymbol::CSSymbol(const CSSymbol &other)
    : CSObject(), m_name(other.m_name), m_id(other.m_id), m_eid(other.m_eid),
      m_flags(other.m_flags), m_line(other.m_line)
{
    if (CSSymTable::SymbolMapAvailable && m_id > 1)
        CSSymTable::RecordSymbolCopy(other, this);
}

CSSymbol::CSSymbol() = default;

CSSymbol *CSSymbol::MakeSpecialSymbol(const char *name)
{
    return new CSSymbol(name);
}

void CSSymbol::SetName(const char *name)
{
    m_name = CSStringHash::Get(name);
}

CSSymbol *CSSymbol::Dup() const
{
    return nullptr;
}

void CSSymbol::Elaborate(CSElabInfo *info) {}

void CSSymbol::PrintVhdl(std::ostream &out, int indent) const {}

const char *CSSymbol::GetSourceFile() const
{
    return m_owner ? m_owner->GetSourceFile() : nullptr;
}

unsigned CSSymbol::GetSourceFileNo() const
{
    return m_owner ? m_owner->GetSourceFileNo() : CSUnitServices::kNoSource;
}

const CSAttrStore *CSSymbol::GetAttr(const CSAttrName *attr) const
{
    return m_owner ? m_owner->GetAttr(attr, this, 0) : nullptr;
}

int CSSymbol::NeedsOverloadedSymbol() const
{
    // Character literals are never overloaded in this sense: their names begin with '.
    if (!m_name || m_name[0] == '\'')
        return 0;
    return (m_flags & (CSSymEnum | CSSymSubprogram)) ? 1 : 0;
}

void CSSymbol::ElaborateSafe(CSElabInfo *info)
{
    if (!IsElaborated())
        _ElaborateSafe(info);
}

const CSEId &CSSymbol::GetEIdSafe(CSElabInfo *info)
{
    ElaborateSafe(info);
    return m_eid;
}

void CSSymbol::_ElaborateSafe(CSElabInfo *info)
{
    // An elaboration id without the elaborated flag: this symbol's elaboration is on the
    // stack already, e.g. a constant whose value refers to itself.
    if (!m_eid.IsNull()) {
        MsgRecursiveElaboration.PrintSymbol(this, OrEmpty(m_name));
        return;
    }
    Elaborate(info);
    // Subprograms and slice types are elaborated again wherever they are used.
    if (!IsSubprogram() && !IsSliceType())
        MakeElaborated();
}

void CSSymbol::IndentVhdl(std::ostream &out, int level)
{
    if (level <= 0)
        return;
    for (int i = 0; i < level / 2; ++i)
        out << '\t';
    if (level % 2)
        out << "    ";
}

const char *CSSymbol::EntityTagString(CSEntityTag tag)
{
    static const char *const kWords[] = {
        "**NONE**",  "ENTITY",    "ARCHITECTURE", "CONFIGURATION", "PACKAGE", "TYPE",
        "SUBTYPE",   "PROCEDURE", "FUNCTION",     "CONSTANT",      "SIGNAL",  "VARIABLE",
        "COMPONENT", "LABEL",     "FILE",         "LITERAL",       "UNITS",   "GROUP",
    };
    static_assert(std::size(kWords) == CSTagGroup + 1, "one word per entity class");
    if (tag < CSTagEntity || tag > CSTagGroup)
        return kWords[CSTagNone];
    return kWords[tag];
}

void CSSymbol::Serialize(CArchive &archive)
{
    CSObject::Serialize(archive);
    if (archive.IsStoring()) {
        WriteName(archive, m_name);
        archive << m_id << m_flags << m_line;
        return;
    }
    m_name = ReadName(archive);
    archive >> m_id >> m_flags >> m_line;
    if (VhdlBaseStoredVersion(archive, RUNTIME_CLASS(CSSymbol)) <= 2)
        m_flags &= kFlagsOfVersion2;
    // The class flags come from the object's class, never from the file.
    DWORD classMask = 0;
    const DWORD classFlags = ClassFlagsOf(GetRuntimeClass(), classMask);
    m_flags = (m_flags & ~classMask) | classFlags;
    m_owner = nullptr;
    MakeExternal();
}

CSSymbolArray::~CSSymbolArray()
{
    if (!m_deleteFlag)
        return;
    for (int i = GetUpperBound(); i >= 0; --i)
        delete GetAt(i);
}

CSSymbol *CSSymbolArray::Lookup(const char *name, int *position) const
{
    const char *interned = CSStringHash::Get(name);
    int start = position ? *position - 1 : GetUpperBound();
    if (start > GetUpperBound())
        start = GetUpperBound();
    for (int i = start; i >= 0; --i) {
        CSSymbol *symbol = GetAt(i);
        if (symbol->GetNameStr() == interned) {
            if (position)
                *position = i;
            return symbol;
        }
    }
    if (position)
        *position = -1;
    return nullptr;
}

int CSSymbolArray::Lookup(const CSSymbol *symbol) const
{
    for (int i = GetUpperBound(); i >= 0; --i) {
        if (GetAt(i) == symbol)
            return i;
    }
    return -1;
}

CSSymbolArray *CSSymbolArray::Dup() const
{
    auto *copy = new CSSymbolArray(m_deleteFlag);
    if (CSSymTable::SymbolMapAvailable) {
        copy->SetSize(GetSize());
        for (int i = 0; i < GetSize(); ++i)
            copy->SetAt(i, CSSymTable::SymbolMap(GetAt(i)));
        return copy;
    }
    // Outside a duplication the copy shares the members, so it must not own them too.
    copy->Copy(*this);
    copy->m_deleteFlag = 0;
    return copy;
}

void CSSymbolArray::PrintVhdl(std::ostream &out, int indent) const
{
    for (int i = 0; i < GetSize(); ++i) {
        const CSSymbol *symbol = GetAt(i);
        if (!symbol->IsSubprogParam())
            symbol->PrintVhdl(out, indent);
    }
}

void CSSymbolArray::Elaborate(CSElabInfo *info)
{
    for (int i = 0; i < GetSize(); ++i) {
        CSSymbol *symbol = GetAt(i);
        if (!symbol->IsElaborated())
            symbol->_ElaborateSafe(info);
    }
}

void CSSymbolArray::Serialize(CArchive &archive)
{
    SerializeSymbols(archive, Elements::referenced);
}

void CSSymbolArray::SerializeSymbols(CArchive &archive, Elements members)
{
    if (archive.IsStoring()) {
        archive.WriteCount(static_cast<DWORD>(GetSize()));
        for (int i = 0; i < GetSize(); ++i)
            CSWriteSymbolRef(archive, GetAt(i));
        archive << static_cast<WORD>(m_deleteFlag);
        return;
    }
    if (members == Elements::referenced)
        m_deleteFlag = 0;
    const CSRefRule rule = MembersMayBeNull() ? CSRefRule::mayBeNull : CSRefRule::required;
    const DWORD count = archive.ReadCount();
    RemoveAll();
    // The slots must not move while they are read: a reference into a unit still being
    // read is filled in later through its slot.
    SetSize(static_cast<int>(count));
    for (int i = 0; i < GetSize(); ++i) {
        CSSymbol **slot = &ElementAt(i);
        *slot = members == Elements::owned
                    ? CSReadOwnedSymbolAs(archive, GetMemberClass(), rule)
                    : CSReadSymbolRefAs(archive, GetMemberClass(), slot, rule);
    }
    WORD storedFlag;
    archive >> storedFlag;
}

void CSSymbolArray::AdoptMembers(CArchive &archive)
{
    // Checked in full first: a member taken before a refusal would have no one to free it.
    std::unordered_set<const CSSymbol *> seen;
    for (int i = 0; i < GetSize(); ++i) {
        const CSSymbol *member = GetAt(i);
        if (!archive.IsClaimable(member) || !seen.insert(member).second)
            throw CArchiveException(CArchiveException::badIndex);
    }
    for (int i = 0; i < GetSize(); ++i)
        archive.Claim(GetAt(i));
    m_deleteFlag = 1;
}

void CSWriteSymbolRef(CArchive &archive, const CSSymbol *symbol)
{
    if (!symbol || !symbol->IsExternal()) {
        archive << BYTE(0);
        archive.WriteObject(symbol);
        return;
    }
    CSUnitServices *unit = VhdlBaseDocumentUnit(archive);
    if (!unit) {
        CSINTERR("Bad external symbol reference. Can't locate design unit");
        return;
    }
    archive << BYTE(1) << unit->GetExternUnit(symbol) << static_cast<DWORD>(symbol->GetId());
}

namespace {

void RefuseNull(const CSSymbol *symbol, CSRefRule rule)
{
    if (!symbol && rule == CSRefRule::required)
        throw CArchiveException(CArchiveException::genericException);
}

} // namespace

CSSymbol *CSReadSymbolRefAs(CArchive &archive, const CRuntimeClass *required, CSSymbol **slot,
                            CSRefRule rule)
{
    BYTE form;
    archive >> form;
    if (form == 0) {
        auto *symbol = static_cast<CSSymbol *>(archive.ReadObject(required));
        RefuseNull(symbol, rule);
        return symbol;
    }
    WORD index;
    DWORD id;
    archive >> index >> id;
    CSUnitServices *unit = VhdlBaseDocumentUnit(archive);
    // A reference into another unit means nothing outside the archive of a design unit.
    if (!unit)
        throw CArchiveException(CArchiveException::genericException);
    // Null: the unit is still being read and fills the slot later, with the class checked.
    CSSymbol *symbol = unit->GetExternSymbol(index, id, slot, required);
    if (symbol && required && !symbol->GetRuntimeClass()->IsDerivedFrom(required))
        throw CArchiveException(CArchiveException::badClass);
    return symbol;
}

CSSymbol *CSReadOwnedSymbolAs(CArchive &archive, const CRuntimeClass *required, CSRefRule rule)
{
    BYTE form;
    archive >> form;
    // What a reader owns is stored with the object itself, never as a reference into
    // another unit.
    if (form != 0)
        throw CArchiveException(CArchiveException::genericException);
    auto *symbol = static_cast<CSSymbol *>(archive.ReadOwnedObject(required));
    RefuseNull(symbol, rule);
    return symbol;
}

namespace {

// The VHDL location of a symbol: its line, and its region's source file when it has a line.
const char *SymbolFile(const CSSymbol *symbol)
{
    return symbol && symbol->GetLineNo() ? symbol->GetSourceFile() : nullptr;
}

int SymbolLine(const CSSymbol *symbol)
{
    return symbol ? symbol->GetLineNo() : 0;
}

} // namespace

void CSError::PrintSymbol(const CSSymbol *symbol, ...) const
{
    va_list args;
    va_start(args, symbol);
    const int line = SymbolLine(symbol);
    ReportV(SymbolFile(symbol), line ? kLine : kNoLine, line, 0, args);
    va_end(args);
}

void CSError::InternalError(const CSSymbol *symbol, const char *file, int line, const char *text)
{
    InternalErrorAt(SymbolFile(symbol), SymbolLine(symbol), file, line, text);
}

void CSError::Assert(const CSSymbol *symbol, const char *file, int line, const char *cond,
                     const char *text)
{
    AssertAt(SymbolFile(symbol), SymbolLine(symbol), file, line, cond, text);
}
