// The name base: type, value, object aliases, copying and the archive record.
#include "VhdlTypes/CSName.h"

#include "Common/CSError.h"
#include "Common/CSStringHash.h"
#include "Expressions/CSExpr.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSType.h"

IMPLEMENT_SERIAL(CSName, CSSymbol, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSUnknownName, CSName, VERSIONABLE_SCHEMA | 1)

const char *CSPortModeString(CSPortMode mode)
{
    // Indexed by the mode's value, so the order must follow CSPortMode: CSModeNone (0) gives ""
    // and CSModeInout (3) gives "INOUT".
    static const char *const kWords[] = {"", "IN", "OUT", "INOUT", "BUFFER", "LINKAGE"};
    // Values cast into the enum from outside its range would index past the table.
    if (mode < CSModeNone || mode > CSModeLinkage)
        return "??mode??";
    return kWords[mode];
}

CSName::CSName() = default;

CSName::CSName(const char *name, CSType *type) : CSSymbol(name), m_type(type)
{
    MakeName();
}

// The value is copied, not shared, so each name deletes only its own expression in the destructor.
CSName::CSName(const CSName &other)
    : CSSymbol(other), m_type(CSMapWhileDuplicating(other.m_type)),
      m_value(other.m_value ? other.m_value->Dup() : nullptr)
{
}

CSName::~CSName()
{
    delete m_value;
}

CSType *CSName::GetBaseType() const
{
    return m_type ? m_type->GetBaseType() : nullptr;
}

const char *CSName::GetTypeNameStr() const
{
    return m_type && m_type->GetNameStr() ? m_type->GetNameStr() : "";
}

void CSName::SetDefaultValue(CSExpr *value)
{
    // Passing the current value back in keeps it instead of deleting it and then holding a freed
    // pointer.
    if (value != m_value)
        delete m_value;
    m_value = value;
}

CSExpr *CSName::ReplaceDefaultValue(CSExpr *value)
{
    CSExpr *old = m_value;
    m_value = value;
    return old;
}

CSName *CSName::MakeObjectAlias(const char *name, CSType *type, CSExpr *aliased) const
{
    // CSName's own Dup returns null, so an object of a class without its own copy lands here.
    auto *alias = static_cast<CSName *>(Dup());
    if (!alias) {
        CSError::InternalError(this, __FILE__, __LINE__, "object alias of a name without copy");
        return nullptr;
    }
    // The alias is a declaration of the unit being analysed, on the scanner's line, also
    // when the object is another unit's: the copy took over the object's place and line.
    alias->SetId(0);
    alias->SetName(name);
    alias->MakeInternal();
    if (CSSymTable::CSLexerLineNum)
        alias->SetLineNo(*CSSymTable::CSLexerLineNum);
    alias->m_type = type;
    // This deletes the value the copy took from the object and takes the aliased expression in its
    // place.
    alias->SetDefaultValue(aliased);
    // Marked after the value is set: from now on HasDefaultValue answers 0, as the value is the
    // aliased name.
    alias->MakeAlias();
    return alias;
}

void CSName::PrintObjectAlias(std::ostream &out, int indent, const char *separator) const
{
    IndentVhdl(out, indent);
    out << "ALIAS " << GetNameStr() << separator << GetTypeNameStr() << " IS ";
    if (m_value)
        m_value->PrintVhdl(out, indent);
    out << ";" << std::endl;
}

void CSName::PrintObjectDeclaration(std::ostream &out, int indent, const char *keyword,
                                    const char *suffix, bool withValue) const
{
    IndentVhdl(out, indent);
    // Nothing separates the keyword from the name, so the keyword brings its own trailing space.
    out << keyword << GetNameStr() << ":" << GetTypeNameStr() << suffix;
    if (withValue && m_value) {
        out << " := ";
        m_value->PrintVhdl(out, indent);
    }
    out << ";" << std::endl;
}

void CSName::Serialize(CArchive &archive)
{
    CSSymbol::Serialize(archive);
    if (archive.IsStoring()) {
        // The type is written as a reference because it is not owned; reading must follow the same
        // order.
        CSWriteSymbolRef(archive, m_type);
        archive.WriteObject(m_value);
        return;
    }
    CSReadSymbolRef(archive, m_type);
    archive >> m_value;
}
