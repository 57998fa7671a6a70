// Record types: fields, predefined operators, resolution and content questions, print
// widths of values, printing, copying and the archive record.
#include "VhdlTypes/CSRecordType.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "Common/CSError.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSRecordField.h"
#include "VhdlTypes/VhdlTypesInternal.h"
#include "VhdlVM/CSRTRecord.h"

// Record types keep an owned list of fields whose positions AddField assigns in order of addition,
// and they answer lookups by index or by name through that list. Questions about content (locally
// static, user resolution function, access or file types, unresolved scalars) are answered by
// walking the field types. The constructor registers the type in its scope and gives a type that
// is not a subtype its own "=" and "/=". The print width of a value adds up the field widths,
// passing composite field values on, and reading from an archive checks the field list and drops
// the run-time descriptor.
IMPLEMENT_SERIAL(CSRecordType, CSType, VERSIONABLE_SCHEMA | 1)

CSRecordType::CSRecordType(const char *name, CSSymTable *scope, CSType *parent)
    : CSType(name, parent)
{
    SetTypeFlag(CSTypeRecord);
    // Without a scope the type is neither registered nor given its operators.
    if (!scope)
        return;
    scope->Add(this);
    if (!IsSubType())
        MakeImplicitFunctions(scope);
}

CSRecordType::CSRecordType(const CSRecordType &other)
    : CSType(other), m_fields(other.m_fields ? other.m_fields->Dup() : nullptr),
      m_rtDesc(other.m_rtDesc)
{
}

CSRecordType::~CSRecordType()
{
    delete m_fields;
}

void CSRecordType::MakeImplicitFunctions(CSSymTable *scope)
{
    VhdlTypesImplicitOps ops(scope);
    // Both operators take two values of this type and return BOOLEAN.
    ops.Operator("=", {this, this}, CSSymTable::BooleanType);
    ops.Operator("/=", {this, this}, CSSymTable::BooleanType);
}

void CSRecordType::AddField(CSRecordField *field)
{
    if (!m_fields)
        m_fields = new CSSymbolArray;
    // The position is the count before the append, so the first field gets 0 and the second 1.
    field->SetPos(m_fields->GetSize());
    m_fields->Add(field);
}

int CSRecordType::GetSize() const
{
    return m_fields ? m_fields->GetSize() : 0;
}

CSRecordField *CSRecordType::GetField(int i) const
{
    // Also covers a missing list, since GetSize is then 0.
    if (i < 0 || i >= GetSize())
        return nullptr;
    return static_cast<CSRecordField *>(m_fields->GetAt(i));
}

CSRecordField *CSRecordType::GetField(const char *name) const
{
    // Searching from the last field means a later field of the same name wins; a null name matches
    // nothing.
    for (int i = GetSize() - 1; i >= 0; --i) {
        const char *fieldName = m_fields->GetAt(i)->GetNameStr();
        if (name && fieldName && std::strcmp(fieldName, name) == 0)
            return GetField(i);
    }
    return nullptr;
}

CSType *CSRecordType::GetFieldType(int i) const
{
    const CSRecordField *field = GetField(i);
    return field ? field->GetType() : nullptr;
}

CSType *CSRecordType::GetFieldBaseType(int i) const
{
    const CSRecordField *field = GetField(i);
    return field ? field->GetBaseType() : nullptr;
}

int CSRecordType::GetFieldPos(const CSRecordField *field)
{
    // The field must not be null; a field never added to a record gives -1.
    return field->GetPos();
}

int CSRecordType::IsLocallyStatic() const
{
    // A record without fields counts as locally static, because the loop never runs; a field
    // without a type makes it not.
    for (int i = 0; i < GetSize(); ++i) {
        const CSType *type = GetFieldType(i);
        if (!type || !type->IsLocallyStatic())
            return 0;
    }
    return 1;
}

void CSRecordType::SetTypeHaveUserResFunc()
{
    for (int i = 0; i < GetSize(); ++i) {
        const CSType *type = GetFieldType(i);
        // The first field type with a user resolution function sets the flag and skips the
        // base-class decision.
        if (type && type->DoesTypeHaveUserResFunc()) {
            SetTypeFlag(CSTypeUserResFunc);
            return;
        }
    }
    CSType::SetTypeHaveUserResFunc();
}

template <class Question> const char *CSRecordType::AskFields(Question question) const
{
    // Fields without a type are skipped.
    for (int i = GetSize() - 1; i >= 0; --i) {
        const CSType *type = GetFieldType(i);
        if (const char *answer = type ? question(type) : nullptr)
            return answer;
    }
    return nullptr;
}

const char *CSRecordType::HasAccessType() const
{
    return AskFields([](const CSType *type) { return type->HasAccessType(); });
}

const char *CSRecordType::HasFileType() const
{
    return AskFields([](const CSType *type) { return type->HasFileType(); });
}

const char *CSRecordType::FindNonResolvedScalar() const
{
    // A resolved record reports no unresolved scalar, whatever its fields hold.
    if (IsResolved())
        return nullptr;
    return AskFields([](const CSType *type) { return type->FindNonResolvedScalar(); });
}

int CSRecordType::GetPrintWidth(CSRTComposite *value) const
{
    // The value may be null or not a CSRTRecord; composite fields then get a null value.
    const auto *record = dynamic_cast<const CSRTRecord *>(value);
    long long width = 2;
    for (int i = 0; i < GetSize(); ++i) {
        const CSType *type = GetFieldBaseType(i);
        if (!type)
            continue;
        CSRTComposite *fieldValue = nullptr;
        // A field value is passed on only for a composite field type whose stored run-time value
        // is itself of a composite kind.
        if (type->IsCompositeType() && record && i < record->GetNumFields() &&
            CSRTIsCompositeKind(record->GetFieldType(i)))
            fieldValue = record->GetCompositeField(i);
        // Fields of widths 3 and 5 give 2 + 3 + 5 + 1 = 11.
        width += type->GetPrintWidth(fieldValue) + (i ? 1 : 0);
    }
    // Adding in long long lets the sum be clipped to INT_MAX.
    return static_cast<int>(std::min<long long>(width, INT_MAX));
}

void CSRecordType::PrintVhdl(std::ostream &out, int indent) const
{
    CSType::PrintVhdl(out, indent);
    out << "RECORD " << std::endl;
    for (int i = 0; i < GetSize(); ++i) {
        IndentVhdl(out, indent + 1);
        out << CSSymbol::NameOf(GetField(i)) << "\t: " << CSSymbol::NameOf(GetFieldType(i)) << ";"
            << std::endl;
    }
    IndentVhdl(out, indent);
    out << "end RECORD;" << std::endl;
}

void CSRecordType::Serialize(CArchive &archive)
{
    CSType::Serialize(archive);
    if (archive.IsStoring()) {
        archive.WriteObject(m_fields);
        return;
    }
    archive >> m_fields;
    // The list read back is checked against CSRecordField as the class of its members.
    VhdlTypesCheckMembers(m_fields, RUNTIME_CLASS(CSRecordField));
    // The descriptor comes from elaboration and is not archived, so it is cleared.
    m_rtDesc = nullptr;
}
