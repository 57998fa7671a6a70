// CSRTDeclInfo: the default answers, from the declared signals and the types themselves,
// and the installed instance.
#include "VhdlVM/CSRTDeclInfo.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "Common/CSError.h"
#include "VhdlTypes/CSEnumLiteral.h"
#include "VhdlTypes/CSEnumType.h"
#include "VhdlTypes/CSIntegerType.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSRecordField.h"
#include "VhdlTypes/CSRecordType.h"
#include "VhdlTypes/CSSignal.h"
#include "VhdlTypes/CSType.h"
#include "VhdlTypes/CSUCArrayType.h"
#include "VhdlTypes/CSUnitName.h"
#include "VhdlVM/CSRTScalarRange.h"

namespace {

const CSRTDeclInfo DefaultDeclInfo{};

// The run-time's mode and guard values are the declarations' own, passed on as numbers.
static_assert(int(CSMode_In) == int(CSModeIn) && int(CSMode_Out) == int(CSModeOut) &&
              int(CSMode_InOut) == int(CSModeInout) && int(CSMode_Buffer) == int(CSModeBuffer) &&
              int(CSMode_Linkage) == int(CSModeLinkage) && int(CSMode_None) == int(CSModeNone));
static_assert(int(CSGuard_None) == int(CSGuardNone) &&
              int(CSGuard_Register) == int(CSGuardRegister) && int(CSGuard_Bus) == int(CSGuardBus));

} // namespace

const CSRTDeclInfo *CSRTDeclInfo::Installed = &DefaultDeclInfo;

const CSRTDeclInfo *CSRTDeclInfo::Install(const CSRTDeclInfo *info)
{
    const CSRTDeclInfo *previous = Installed;
    Installed = info ? info : &DefaultDeclInfo;
    return previous;
}

int CSRTDeclInfo::GetMode(const CSName *declared) const
{
    return declared ? int(declared->GetMode()) : int(CSMode_None);
}

int CSRTDeclInfo::GetGuardKind(const CSName *declared) const
{
    const CSSignal *signal = CSSignalOf(declared);
    return signal ? int(signal->GetGuardKind()) : int(CSGuard_None);
}

unsigned CSRTDeclInfo::GetUsageFlags(const CSName *declared) const
{
    const CSSignal *signal = CSSignalOf(declared);
    return signal ? signal->GetSignalFlags() : 0u;
}

void CSRTDeclInfo::AddUsageFlags(const CSName *declared, unsigned flags) const
{
    // The marks are the run's bookkeeping on the declaration, shared by its instances.
    if (const CSSignal *signal = CSSignalOf(declared))
        const_cast<CSSignal *>(signal)->SetSignalFlag(static_cast<CSSignal::CSSignalEnums>(flags));
}

int CSRTDeclInfo::IsImplicitSignal(const CSName *declared) const
{
    return dynamic_cast<const CSImplicitSignal *>(declared) != nullptr;
}

int CSRTDeclInfo::IsByteEnumType(const CSType *type) const
{
    return type && type->IsEnumType() && type->IsCharEnum();
}

const char *CSRTDeclInfo::GetEnumLiteral(const CSType *type, int position) const
{
    auto *enumType = dynamic_cast<const CSEnumType *>(type);
    const CSEnumLiteral *literal = enumType && position >= 0
                                       ? enumType->GetEnumLiteral(static_cast<unsigned>(position))
                                       : nullptr;
    return literal ? literal->GetNameStr() : nullptr;
}

int CSRTDeclInfo::GetNumEnumLiterals(const CSType *type) const
{
    auto *enumType = dynamic_cast<const CSEnumType *>(type);
    return enumType ? enumType->GetSize() : 0;
}

CSRTDataType CSRTDeclInfo::GetRTDataType(const CSType *type, int byteAllowed) const
{
    if (byteAllowed && type && IsByteEnumType(type))
        return CSRTData_Byte;
    return CSTypeToRTDataType(type, 0);
}

namespace {

// The base type of a subtype holds the element, index and field types.
template <class Base> const Base *BaseTypeOf(const CSType *type)
{
    return dynamic_cast<const Base *>(type ? type->GetBaseType() : nullptr);
}

} // namespace

const CSType *CSRTDeclInfo::GetElementType(const CSType *arrayType) const
{
    const CSUCArrayType *array = BaseTypeOf<CSUCArrayType>(arrayType);
    if (!array || !array->GetElementType())
        CSINTERR("array type without elaborated element type");
    return array ? array->GetElementType() : nullptr;
}

const CSType *CSRTDeclInfo::GetIndexType(const CSType *arrayType, int dimension) const
{
    const CSUCArrayType *array = BaseTypeOf<CSUCArrayType>(arrayType);
    const CSType *index = array ? array->GetRangeBaseType(dimension) : nullptr;
    if (!index)
        CSINTERR("array type without elaborated index types");
    return index;
}

CSRTRecDesc *CSRTDeclInfo::GetRecordDesc(const CSType *recordType) const
{
    // The layout elaboration made for the type, else for its base type.
    const auto *own = dynamic_cast<const CSRecordType *>(recordType);
    const CSRecordType *record =
        own && own->GetRTDesc() ? own : BaseTypeOf<CSRecordType>(recordType);
    if (!record || !record->GetRTDesc()) {
        CSINTERR("record type without elaborated layout");
        return nullptr;
    }
    return record->GetRTDesc();
}

const char *CSRTDeclInfo::GetFieldName(const CSType *recordType, int field) const
{
    const CSRecordType *record = BaseTypeOf<CSRecordType>(recordType);
    const CSRecordField *declared = record ? record->GetField(field) : nullptr;
    if (!declared)
        CSINTERR("record type without elaborated layout");
    return declared ? declared->GetNameStr() : nullptr;
}

const CSType *CSRTDeclInfo::GetFieldType(const CSType *recordType, int field) const
{
    const CSRecordType *record = BaseTypeOf<CSRecordType>(recordType);
    const CSType *type = record ? record->GetFieldType(field) : nullptr;
    if (!type)
        CSINTERR("record type without elaborated layout");
    return type;
}

int CSRTDeclInfo::GetPrintWidth(const CSType *type, const CSRTComposite *value) const
{
    // A composite type measures the value it is given; a numeric type has its widest
    // value's width (11 for INTEGER, 20 for REAL, 23 for TIME).
    if (type && (type->IsCompositeType() || type->IsIntegerType() || type->IsRealType() ||
                 type->IsPhysicalType()))
        return std::max(type->GetPrintWidth(const_cast<CSRTComposite *>(value)), 1);
    int widest = 1;
    for (int position = 0;; ++position) {
        const char *literal = GetEnumLiteral(type, position);
        if (!literal)
            return widest;
        // A character literal is shown as its character alone.
        const int width = literal[0] == '\'' ? 1 : static_cast<int>(std::strlen(literal));
        widest = std::max(widest, width);
    }
}

const char *CSRTDeclInfo::GetPrimaryUnitName(const CSType *type) const
{
    auto *physical = dynamic_cast<const CSPhysicalType *>(type);
    const CSUnitName *unit = physical ? physical->GetPrimaryUnitName() : nullptr;
    return unit ? unit->GetNameStr() : nullptr;
}

int CSRTDeclInfo::GetPhysicalUnit(const CSType *type, const char *name, int64_t &value) const
{
    const auto *physical = dynamic_cast<const CSPhysicalType *>(type);
    if (!physical || !name)
        return 0;
    // Unit names are identifiers, held in lower case. LRM 93 13.3
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const CSUnitName *unit = physical->GetUnit(lower.c_str());
    if (!unit)
        return 0;
    value = unit->GetUnitMultiplier();
    return 1;
}

CString CSRTDeclInfo::GetPathName(const CSName *declared, CSElabInfo *) const
{
    return CString(declared && declared->GetNameStr() ? declared->GetNameStr() : "");
}

namespace {

// The range record of dimension 1 of an array type: a constrained type's own (its dimension
// table follows the count of dimensions), else that of the index subtype, from which the
// values of an unconstrained parameter are indexed. LRM 93 2.4
bool ReadParameterRange(const CSType *type, CSRTResFuncLayout &layout)
{
    const CSUCArrayType *array = BaseTypeOf<CSUCArrayType>(type);
    if (!array || !type->IsArrayType())
        return false;
    layout.constrained = type->IsUnConstrained() ? 0 : 1;
    const CSType *ranged = layout.constrained ? type : array->GetRangeType(0);
    if (!ranged || ranged->GetEId().IsNull())
        return false;
    const DWORD *slots = CSElabInfoBase::GetData(ranged->GetEId());
    const CSRTIntRange range = CSRTIntRange::Read(layout.constrained ? slots + 1 : slots);
    layout.left = range.left;
    layout.step = range.direction;
    layout.right = range.right;
    return true;
}

} // namespace

void CSRTDeclInfo::GetResolutionLayout(const CSSymbol *function, CSRTResFuncLayout &layout) const
{
    auto *declared = const_cast<CSFunctionName *>(dynamic_cast<const CSFunctionName *>(function));
    // A function that only resolves signals is called by no code of the design: its record
    // and body are made now.
    if (declared && !declared->IsElaborated())
        declared->Elaborate(nullptr);
    const int unit = declared ? declared->GetElabUnit() : -1;
    CSElabInfoBase *info = unit >= 0 ? CSElabInfoBase::GetElabInfo(unit) : nullptr;
    const CSName *parameter = declared ? declared->GetFormal(0) : nullptr;
    if (!info || !info->GetParent()->GetCombinedCode() || !parameter ||
        !ReadParameterRange(parameter->GetType(), layout)) {
        CSINTERR("resolution function without elaborated code");
        return;
    }
    CSElabInfo *record = info->GetParent();
    layout.unit = info;
    layout.code = record->GetCodeForCurSection();
    layout.resultUnit = unit;
    layout.parameter = parameter->GetEId();
    layout.dataType = CSTypeToRTDataType(declared->GetReturnType(), 1);
    layout.resultType = declared->GetReturnType();
}
