// Calls of VITAL subprograms run by built-in objects. One object is made per call site;
// each actual is bound into the object's slot word of its formal: a signal by its run-time
// signal, a variable by the address of its slot, anything else by the address of the slot
// holding its value. Bindings that stay valid for the run go into the epilog and run once;
// only values that change are computed (and bound) in the body ahead of the call, which is
// one instruction. A variable element goes through a temporary that is assigned back after
// the call.
#include "Expressions/CSVitalCodeGen.h"

#include <cstring>
#include <vector>

#include "Common/CSError.h"
#include "Expressions/CSActualParams.h"
#include "Expressions/CSAggregateExpr.h"
#include "Expressions/CSFunctionCall.h"
#include "Expressions/CSNameExpr.h"
#include "Expressions/CSPrefixedExpr.h"
#include "Expressions/ExpressionsInternal.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSType.h"
#include "VhdlTypes/CSUCArrayType.h"
#include "VhdlVM/CSCodeVital.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSVitalObjects.h"

namespace {

// The object of a simple name that is no alias of any kind; null for anything else.
CSName *PlainObject(const CSExpr *actual)
{
    if (!actual || !actual->IsNameExpr())
        return nullptr;
    CSName *name = static_cast<const CSNameExpr *>(actual)->GetValue();
    if (!name || name->IsAlias() || name->IsSpecialAlias() || name->IsAliasedName())
        return nullptr;
    return name;
}

bool IsNameOrIndexedName(const CSExpr *actual)
{
    return actual->IsNameExpr() || dynamic_cast<const CSIndexedExpr *>(actual) != nullptr;
}

// Slots of a value of the type: 2 for 64-bit and real values.
int SlotsOf(const CSType *type)
{
    return ExpressionsSlotsOf(type);
}

// The code of one call: the call instruction, and where the code ahead of it and after it
// goes in the current section. Bindings that run once go to the epilog when the current
// section is a process body.
class VitalCall {
public:
    VitalCall(CSElabInfo *info, CSFunctionCall *call, int position, bool wire)
        : m_info(info), m_call(call), m_position(position),
          m_onceSection(info->GetCurCodeSection() == CSSection_Body ? CSSection_Epilog
                                                                    : info->GetCurCodeSection())
    {
        CSCodeStream *stream = info->GetCodeStream();
        const POSITION before = stream->GetInsertPos();
        if (wire)
            m_after = info->AddCode(new CSCodeLabel);
        else
            m_after = info->AddCode(new CSCodeVitalCall(position));
        stream->SetInsertPos(before);
    }

    void BindArgument(int slot, CSActualParamBase *association);
    // A function's result slot, or the object's Init.
    void BindResult(int slot, const CSEId &result) { Once(new CSCodeVitalArg(slot, m_position, result)); }
    void AddInit() { Once(new CSCodeVitalObjectInit(m_position)); }
    // After the call; the temporaries are released there.
    void Finish();

private:
    struct Temporary {
        CSExpr *expr;
        CSEId id;
        int signal; // an item whose first slot holds the signal
    };

    // An instruction of a binding that runs once.
    void Once(CSCode *code)
    {
        CSCodeSectionScope once(*m_info, m_onceSection);
        m_info->AddCode(code);
    }
    bool OnceIsCurrent() const { return m_onceSection == m_info->GetCurCodeSection(); }
    void BindSignal(int slot, CSExpr *actual);
    void BindVariable(int slot, const CSName *formal, CSExpr *actual);
    void BindConstant(int slot, CSExpr *actual);
    // Computes a value once into a slot of its own (a literal, or an object's own slot,
    // needs none).
    CSEId ComputeOnce(CSExpr *actual);
    // A one-dimensional aggregate of scalar names and static values: built once, its
    // elements stored again ahead of every call; false when the aggregate is not one.
    bool BindRefilledAggregate(int slot, CSExpr *actual);
    void Keep(CSExpr *expr, const CSEId &id, int signal)
    {
        if (id.IsStackId())
            m_temporaries.push_back({expr, id, signal});
    }

    CSElabInfo *m_info;
    CSFunctionCall *m_call;
    int m_position;
    int m_onceSection;
    POSITION m_after; // the last instruction after the call
    std::vector<Temporary> m_temporaries;
};

void VitalCall::BindArgument(int slot, CSActualParamBase *association)
{
    const CSName *formal = association ? association->GetName() : nullptr;
    CSExpr *actual = association ? association->GetActual() : nullptr;
    if (!formal || !actual) {
        CSError::InternalError(m_call, __FILE__, __LINE__, "uknown param type");
        return;
    }
    if (formal->IsSignal()) {
        BindSignal(slot, actual);
    } else if (formal->IsVariable() || formal->IsVariableParam()) {
        if (formal->GetMode() != CSModeOut && formal->GetMode() != CSModeInout) {
            CSError::InternalError(m_call, __FILE__, __LINE__, "Invalid port mode");
            return;
        }
        BindVariable(slot, formal, actual);
    } else if (formal->IsConstant() || formal->IsConstantParam()) {
        BindConstant(slot, actual);
    } else {
        CSError::InternalError(m_call, __FILE__, __LINE__, "uknown param type");
    }
}

// A signal is bound by its run-time signal: a simple name by its own slots, anything else
// (an element of a signal) through a signal reference computed into a stack item.
void VitalCall::BindSignal(int slot, CSExpr *actual)
{
    if (!IsNameOrIndexedName(actual)) {
        CSError::InternalError(m_call, __FILE__, __LINE__, "bad signal param");
        return;
    }
    CSCodeSectionScope once(*m_info, m_onceSection);
    const CSType *type = actual->GetType();
    CSEId id;
    if (const CSName *name = PlainObject(actual); name && name->IsSignal()) {
        id = name->GetEId();
    } else {
        id = m_info->GetNextStackId(SlotsOf(type) + 1);
        CSElabInfo::IncrementId(id, 1);
        actual->CodeGen(m_info, &id, CSModeSignalRef);
        Keep(actual, id, 1);
    }
    if (type->IsCompositeType())
        m_info->AddCode(new CSCodeVitalSigComposite(slot, m_position, id));
    else
        m_info->AddCode(new CSCodeVitalSigScalar(slot, m_position, id));
}

// A variable is bound by the address of its own slot, so that the object writes it; an
// element or a field of a variable (or an alias of one) by a temporary, filled ahead of
// the call for INOUT and assigned back after it.
void VitalCall::BindVariable(int slot, const CSName *formal, CSExpr *actual)
{
    if (actual->IsNameExpr()) {
        const CSName *name = static_cast<const CSNameExpr *>(actual)->GetValue();
        if (name && name->IsAlias() && name->GetDefaultValue())
            actual = name->GetDefaultValue();
    }
    if (!IsNameOrIndexedName(actual) && dynamic_cast<const CSSelectedExpr *>(actual) == nullptr) {
        CSError::InternalError(m_call, __FILE__, __LINE__, "bad variable param");
        return;
    }
    if (const CSName *name = PlainObject(actual)) {
        Once(new CSCodeVitalArg(slot, m_position, name->GetEId()));
        return;
    }
    CSEId temporary;
    if (formal->GetMode() == CSModeInout)
        temporary = actual->CodeGen(m_info, nullptr, CSModeValue);
    else
        temporary = m_info->GetNextStackId(SlotsOf(actual->GetType()));
    Once(new CSCodeVitalArg(slot, m_position, temporary));
    CSCodeStream *stream = m_info->GetCodeStream();
    const POSITION ahead = stream->GetInsertPos();
    stream->SetInsertPos(m_after);
    actual->CodeGen(m_info, &temporary, CSModeStore);
    m_after = stream->GetInsertPos();
    stream->SetInsertPos(ahead);
    Keep(actual, temporary, 0);
}

void VitalCall::BindConstant(int slot, CSExpr *actual)
{
    const bool body = m_info->GetCurCodeSection() == CSSection_Body;
    const bool once = PlainObject(actual) != nullptr || actual->IsVitalStatic() != 0;
    if (body && !once && BindRefilledAggregate(slot, actual))
        return;
    if (once || OnceIsCurrent()) {
        CSEId id;
        {
            CSCodeSectionScope section(*m_info, m_onceSection);
            id = ComputeOnce(actual);
        }
        Once(new CSCodeVitalArg(slot, m_position, id));
        return;
    }
    // A value that changes: computed, and bound, ahead of every call.
    const CSEId id = actual->CodeGen(m_info, nullptr, CSModeValue);
    m_info->AddCode(new CSCodeVitalArg(slot, m_position, id));
    Keep(actual, id, 0);
}

CSEId VitalCall::ComputeOnce(CSExpr *actual)
{
    if (actual->IsLiteral())
        return actual->CodeGen(m_info, nullptr, CSModeValue);
    if (const CSName *name = PlainObject(actual))
        return name->GetEId();
    const CSType *type = actual->GetType();
    const CSEId id = m_info->GetNextVarId(SlotsOf(type), nullptr);
    if (type->IsCompositeType())
        m_info->MarkComposite(id);
    actual->CodeGen(m_info, &id, CSModeValue);
    return id;
}

bool VitalCall::BindRefilledAggregate(int slot, CSExpr *actual)
{
    auto *aggregate = dynamic_cast<CSAggregateExpr *>(actual);
    const auto *type =
        aggregate ? dynamic_cast<const CSUCArrayType *>(aggregate->GetType()) : nullptr;
    if (!type || !type->IsUnConstrained() || type->GetNumDimensions() != 1 ||
        aggregate->IsString())
        return false;
    for (int i = 0; i < aggregate->GetSize(); ++i) {
        const CSExpr *choice = aggregate->GetChoiceAt(i);
        const CSExpr *element = aggregate->GetExprAt(i);
        if ((choice && !choice->IsVitalStatic()) || !element || !element->GetType() ||
            element->GetType()->IsCompositeType() ||
            (!PlainObject(element) && !element->IsVitalStatic()))
            return false;
    }
    const CSEId id = m_info->GetNextVarId(1, nullptr);
    m_info->MarkComposite(id);
    {
        CSCodeSectionScope once(*m_info, CSSection_Epilog);
        aggregate->CodeGenArray(m_info, &id, 0, 0);
    }
    aggregate->CodeGenArray(m_info, &id, 1, 0);
    m_info->AddCode(new CSCodeVitalArg(slot, m_position, id));
    return true;
}

void VitalCall::Finish()
{
    CSCodeStream *stream = m_info->GetCodeStream();
    stream->SetInsertPos(m_after);
    for (const Temporary &temporary : m_temporaries) {
        if (temporary.signal)
            temporary.id.Done(m_info, 0, 1);
        else
            temporary.id.Done(m_info, temporary.expr, 0);
    }
}

} // namespace

namespace {

// The class of a formal as the object's slot kinds write it.
char KindOf(const CSName *formal)
{
    if (formal->IsSignal())
        return 's';
    if (formal->IsVariable() || formal->IsVariableParam())
        return 'v';
    return 'c';
}

} // namespace

bool CSVitalCallIsAccelerable(const CSElabInfo *info, const CSFunctionCall *call, int number)
{
    const char *kinds = CSVitalSlotKinds(number);
    if (!kinds || info->IsSubprogram())
        return false;
    // The instructions name an object by a 16-bit position; past the last one the calls of
    // the instance run their VHDL bodies.
    if (info->GetVitalObject(CSVitalObjects::kMaxPosition) != nullptr)
        return false;
    // Every formal has its association (defaults filled in), then a function's result.
    const int parameters = call->GetNumParams();
    const bool function = call->GetSubprogramName()->IsFunctionName() != 0;
    if (std::strlen(kinds) != static_cast<size_t>(parameters + (function ? 1 : 0)) ||
        (function && kinds[parameters] != 'r'))
        return false;
    for (int i = 0; i < parameters; ++i) {
        const CSActualParamBase *association = call->GetParam(i);
        const CSName *formal = association ? association->GetName() : nullptr;
        const CSExpr *actual = association ? association->GetActual() : nullptr;
        // The object reads the slot as the formal's class.
        if (!formal || !actual || kinds[i] != KindOf(formal))
            return false;
        // An element of a composite signal would stand for the whole signal.
        if (formal->IsSignal() && actual->GetType() && actual->GetType()->IsCompositeType()) {
            const CSName *name = PlainObject(actual);
            if (!name || !name->IsSignal())
                return false;
        }
    }
    return true;
}

int CSVitalAccelCodeGen(CSElabInfo *info, const CSEId &result, int number, CSFunctionCall *call,
                        int wire)
{
    CSVitalObject *object = CSVitalNewObject(number);
    if (!object)
        return -1;
    const int position = info->AddVitalObject(object);
    if (position > CSVitalObjects::kMaxPosition) {
        CSError::InternalError(call, __FILE__, __LINE__, "Vital accel overflow");
        return -1;
    }
    VitalCall code(info, call, position, wire != 0);
    const bool init =
        !wire && object->NeedsInit() && info->GetCurCodeSection() == CSSection_Body;
    const int parameters = call->GetNumParams();
    for (int i = 0; i < parameters; ++i)
        code.BindArgument(i, call->GetParam(i));
    if (call->GetSubprogramName()->IsFunctionName())
        code.BindResult(parameters, result);
    else if (init)
        code.AddInit();
    code.Finish();
    return position;
}
