// The code sections of an elaboration record: emission, generation, the prolog run at
// once in the record's frame, the epilog run when the run is prepared, statement markers
// and the end of temporaries.
#include <cstring>
#include <memory>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "Expressions/CSDiscretePosition.h"
#include "Expressions/CSExpr.h"
#include "Expressions/CSNameExpr.h"
#include "Expressions/CSPrefixedExpr.h"
#include "VhdlBase/CSSymbol.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSSignal.h"
#include "VhdlTypes/CSType.h"
#include "VhdlVM/CSCode.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSMachineProcess.h"
#include "VhdlVM/CSRTArray.h"
#include "VhdlVM/CSRunCode.h"

// ---------------------------------------------------------------------------------------
// Temporaries

void CSEId::Done(CSElabInfo *record, int freeComposite, int oneMore) const
{
    if (IsStackId())
        _Done(record, freeComposite, oneMore);
}

void CSEId::Done(CSElabInfo *record, const CSExpr *expr, int oneMore) const
{
    const CSType *type = expr ? expr->GetType() : nullptr;
    Done(record, type && type->IsCompositeType(), oneMore);
}

void CSEId::_Done(CSElabInfo *record, int freeComposite, int oneMore) const
{
    if (freeComposite)
        record->AddCode(new CSSingleCode(CSOp_ReleaseComposite, *this));
    record->PopId(oneMore ? GetSlot() - 1 : GetSlot());
}

// ---------------------------------------------------------------------------------------
// Sections and generation

int CSElabInfo::SetCurCodeSection(int section)
{
    const int previous = m_pData->m_nCurSection;
    if (section < 0 || section >= CSElabInfoData::kSections) {
        CSINTERR("Bad code section");
        return previous;
    }
    m_pData->m_nCurSection = section;
    return previous;
}

bool CSElabInfo::IsSectionEmpty(int section) const
{
    const std::unique_ptr<CSCodeStream> &stream = m_pData->m_aStream[section];
    return !stream || stream->IsEmpty();
}

int CSElabInfo::ReserveForJump()
{
    const int first = GetCodePos();
    AddCode(short{0});
    AddCode(short{0});
    return first;
}

CSCodeStream *CSElabInfo::GetCodeStream()
{
    std::unique_ptr<CSCodeStream> &stream = m_pData->m_aStream[m_pData->m_nCurSection];
    if (!stream)
        stream = std::make_unique<CSCodeStream>();
    return stream.get();
}

POSITION CSElabInfo::AddCode(CSCode *code)
{
    return GetCodeStream()->InsertCode(code);
}

void CSElabInfo::GenCode()
{
    const int section = m_pData->m_nCurSection;
    GetCodeForCurSection()->RemoveAll();
    const int registerMarkers = section == CSSection_Body || IsSubprogram();
    GetCodeStream()->Generate(this, registerMarkers);
    m_pData->m_aStream[section].reset();
}

CSCodeStream *CSElabInfo::RestartCodeStream()
{
    GetCodeForCurSection()->RemoveAll();
    return GetCodeStream();
}

CSCodeWords *CSElabInfo::RestartCode()
{
    AddCode(new CSMiscCode(CSOp_End));
    GenCode();
    auto *taken = new CSCodeWords;
    taken->Swap(*GetCodeForCurSection());
    RestartCodeStream();
    return taken;
}

void CSElabInfo::CombineCode()
{
    GetCodeStream()->InsertCode(new CSMiscCode(CSOp_End));
    GenCode();
    m_pData->m_pCombinedCode = GetCodeForCurSection()->GetData();
}

// ---------------------------------------------------------------------------------------
// Running code at elaboration time

void CSElabInfo::ConsumePrologCode()
{
    CSCodeSectionScope prolog(*this, CSSection_Prolog);
    if (!IsSectionEmpty(CSSection_Prolog)) {
        AddCode(new CSMiscCode(CSOp_End));
        GenCode();
        ExecuteCode();
    }
    RestartCodeStream();
}

std::vector<CSElabInfoBase *> CSElabInfo::OwnersOfUnits() const
{
    std::vector<CSElabInfoBase *> owners;
    for (size_t u = 0; u < m_aAllEInfos.size(); ++u)
        owners.push_back(CSElabInfoBase::GetElabInfo(m_pData->m_aUnits[u]));
    return owners;
}

void CSElabInfo::ReinstallOwners(const std::vector<CSElabInfoBase *> &owners) const
{
    for (size_t u = 0; u < owners.size(); ++u)
        SetElabInfo(m_pData->m_aUnits[u], owners[u]);
}

void CSElabInfo::ExecuteCode()
{
    // The units' previous owners come back on every exit, so that a duplicate's failed
    // prolog leaves the instance it was copied from installed.
    const InstalledScope installed(*this);
    CSRunCode(GetCodeForCurSection()->GetData(), this, nullptr, nullptr, nullptr);
}

void CSElabInfo::ConsumeEpilogCode()
{
    const std::vector<CSElabInfo *> records = AllElabs;
    for (auto record = records.rbegin(); record != records.rend(); ++record) {
        const CSCodeWords &epilog = (*record)->m_pData->m_aCode[CSSection_Epilog];
        if (epilog.IsEmpty())
            continue;
        (*record)->InstallFrame(); // stays installed for the run
        CSRunCode(epilog.GetData(), *record, nullptr, nullptr, nullptr);
    }
}

void CSElabInfo::FreeComposites()
{
    const CSBitSet &composites = m_pData->m_CompositeSlots;
    for (int a = composites.First(); a >= 0; a = composites.Next(a))
        AddCode(new CSSingleCode(CSOp_ReleaseComposite, AbsToEId(a)));
}

// ---------------------------------------------------------------------------------------
// Statement markers

namespace {

// The marker at the insertion point of the stream, or null.
CSCodeLineMarker *MarkerAtInsertPoint(CSCodeStream *stream)
{
    POSITION at = stream->GetInsertPos();
    if (!at)
        return nullptr;
    CSCode *code = stream->GetAt(at);
    return code->GetOpcode() == CSOp_Marker ? dynamic_cast<CSCodeLineMarker *>(code) : nullptr;
}

bool MarkersWanted(const CSElabInfo &record)
{
    return record.AreLineMarkersEnabled() && !CSGlobalOptionNoMarkers;
}

} // namespace

void CSElabInfo::AddMarker(const CSStatement *statement)
{
    if (!MarkersWanted(*this))
        return;
    // Two statements with no code between them share one marker, the later one's.
    if (CSCodeLineMarker *marker = MarkerAtInsertPoint(GetCodeStream()))
        marker->Retarget(statement);
    else
        AddCode(new CSCodeLineMarker(statement));
}

void CSElabInfo::AddMarker(const CSSymbol *symbol)
{
    if (!MarkersWanted(*this) || !symbol || !symbol->GetSymOwner())
        return;
    if (CSCodeLineMarker *marker = MarkerAtInsertPoint(GetCodeStream()))
        marker->Retarget(symbol);
    else
        AddCode(new CSCodeLineMarker(symbol));
}

void CSElabInfo::ForceMarker(const CSStatement *statement)
{
    if (MarkersWanted(*this))
        AddCode(new CSCodeLineMarker(statement));
}

// ---------------------------------------------------------------------------------------
// Elaboration-time values

namespace {

// Whether the id names a slot of a frame in the unit table (an object never elaborated
// names none).
bool InSomeFrame(const CSEId &id)
{
    return id.IsElaborated() && CSElabInfoBase::GetElabInfo(id.GetUnit());
}

} // namespace

CSRTSignal *CSElabInfo::GetSignalScalar(const CSEId &id)
{
    CSRTSignal *signal = nullptr;
    if (InSomeFrame(id)) {
        CSEId before = id;
        IncrementId(before, -1);
        signal = CSRTSignalInSlot(CSElabInfoBase::GetData(before));
    }
    if (!signal)
        CSINTERR("Could not find signal for actual");
    return signal;
}

CSRTComposite *CSElabInfo::GetCompositeValueById(const CSEId &id)
{
    auto *value = InSomeFrame(id)
                      ? CSFrameSlot::GetObject<CSRTComposite>(CSElabInfoBase::GetData(id))
                      : nullptr;
    if (!value)
        CSINTERR("Could not find composite");
    return value;
}

namespace {

// The object a name expression denotes by itself; null for anything else, an alias
// included (its value is computed like any expression).
const CSName *DenotedObject(const CSExpr *expr)
{
    if (!expr->IsNameExpr())
        return nullptr;
    const CSName *name = static_cast<const CSNameExpr *>(expr)->GetValue();
    return name && name->IsVhdlObject() && !name->IsAlias() ? name : nullptr;
}

// The signal of a scalar element of a one-dimensional array signal whose index folds, as the
// actuals of instances made by a generate mostly are: taken from the array as the element
// access would, without generating and running code for the name; the array counts as read,
// as that code's reference to it would count it. Null for any other name and for an index
// outside the array's range, whose code reports it.
CSRTSignal *StaticElementSignal(const CSExpr *expr)
{
    if (!expr->IsPrefixedExpr() || !expr->GetType() || !expr->GetType()->IsScalarType())
        return nullptr;
    const auto *indexed = dynamic_cast<const CSIndexedExpr *>(expr);
    const CSExprArray *indices = indexed ? indexed->GetIndices() : nullptr;
    const CSName *object =
        indices && indices->GetSize() == 1 ? DenotedObject(indexed->GetPrefix()) : nullptr;
    const CSEId id = object ? object->GetEIdRef() : CSEId();
    int index = 0;
    if (!object || !InSomeFrame(id) || !FoldedDiscretePosition(indices->GetAt(0), index))
        return nullptr;
    auto *value = CSFrameSlot::GetObject<CSRTComposite>(CSElabInfoBase::GetData(id));
    if (!value || !value->IsArray() || !value->IsSignal())
        return nullptr;
    const auto *array = static_cast<const CSRTArray *>(value);
    const int position = array->GetDimensions() == 1 ? array->GetNativeIndex1Dim(index) : -1;
    CSRTSignal *element =
        position >= 0 && array->GetSignals() ? array->GetSignalAtNative(position) : nullptr;
    if (element)
        CSElabInfo::NoteSignalRead(indexed->GetPrefix());
    return element;
}

} // namespace

CSRTSignal *CSElabInfo::GetSignalScalar(CSElabInfo *record, CSExpr *expr, CSStatement *statement)
{
    if (const CSName *object = DenotedObject(expr))
        return GetSignalScalar(object->GetEIdRef());
    if (CSRTSignal *element = StaticElementSignal(expr))
        return element;
    // The signal's slot, then the value's (two for a 64-bit value).
    const CSType *type = expr->GetType();
    const bool wide = type && (type->IsRealType() || type->IsPhysicalType());
    CSEId target = record->GetNextStackId(wide ? 3 : 2);
    IncrementId(target, 1);
    {
        CSCodeSectionScope prolog(*record, CSSection_Prolog);
        if (statement)
            record->AddMarker(statement);
        expr->CodeGen(record, &target, 1);
    }
    record->ConsumePrologCode();
    target.Done(record, 0, 1);
    return GetSignalScalar(target);
}

CSRTComposite *CSElabInfo::GetCompositeValue(CSElabInfo *record, CSExpr *expr,
                                             CSStatement *statement)
{
    const InstalledScope installed(*record);
    if (const CSName *object = DenotedObject(expr)) {
        CSRTComposite *value = GetCompositeValueById(object->GetEIdRef());
        value->Ref();
        return value;
    }
    CSEId location;
    {
        CSCodeSectionScope prolog(*record, CSSection_Prolog);
        if (statement)
            record->AddMarker(statement);
        location = expr->CodeGen(record, nullptr, 0);
    }
    record->ConsumePrologCode();
    CSRTComposite *value = GetCompositeValueById(location);
    if (location.IsStackId()) {
        // The temporary's reference passes to the caller.
        CSFrameSlot::SetObject(CSElabInfoBase::GetData(location),
                               static_cast<CSRTComposite *>(nullptr));
        location.Done(record, 0, 0);
    } else {
        value->Ref();
    }
    return value;
}

void CSElabInfo::GetScalarValue(CSElabInfo *record, const CSExpr *expr, CSStatement *statement,
                                DWORD value[2])
{
    const InstalledScope installed(*record);
    // Folding replaces the copy it generates, deleting it.
    CSExpr *copy = expr->Dup();
    CSEId location;
    {
        CSCodeSectionScope prolog(*record, CSSection_Prolog);
        if (statement)
            record->AddMarker(statement);
        location = CSExpr::ExprCodeGen(copy, record, nullptr, CSModeValue);
    }
    const std::unique_ptr<CSExpr> generated(copy);
    record->ConsumePrologCode();
    const CSType *base = expr->GetBaseType();
    const bool wide = base && (base->IsPhysicalType() || base->IsRealType());
    const DWORD *computed = CSElabInfoBase::GetData(location);
    value[0] = computed[0];
    value[1] = wide ? computed[1] : 0;
    location.Done(record, copy, 0);
}

// ---------------------------------------------------------------------------------------
// The assignment monitor

const CSName *CSElabInfo::TargetObject(const CSExpr *target)
{
    while (target) {
        if (target->IsPrefixedExpr()) {
            target = static_cast<const CSPrefixedExpr *>(target)->GetPrefix();
            continue;
        }
        if (!target->IsNameExpr())
            return nullptr;
        const CSName *name = static_cast<const CSNameExpr *>(target)->GetValue();
        if (!name || !name->IsAlias())
            return name;
        target = name->GetDefaultValue();
    }
    return nullptr;
}

void CSElabInfo::NoteSignalRead(const CSExpr *name)
{
    const CSName *object = TargetObject(name);
    if (const CSSignal *signal = CSSignalOf(object))
        const_cast<CSSignal *>(signal)->SetSignalFlag(CSSignal::CSSigReadByCode);
}

void CSElabInfo::DoVariableAssignMonitor(const CSExpr *target, CSElabInfo *record)
{
    const CSName *object = TargetObject(target);
    if (!object || !object->IsVariable())
        return;
    const CSEId &id = object->GetEIdRef();
    if (!id.IsElaborated() || id.IsStackId())
        return;
    // Only variables outside subprograms have a monitor slot in front of them.
    const CSElabInfo *frame = record;
    if (id.GetUnit() != record->GetCurrentUnit()) {
        CSElabInfoBase *owner = CSElabInfoBase::GetElabInfo(id.GetUnit());
        frame = owner ? owner->GetParent() : nullptr;
    }
    if (frame && !frame->IsSubprogram())
        record->AddCode(new CSSingleCode(CSOp_ScheduleReaders, id));
}
