// Code generation of the sequential statements: IF, loops, NEXT and EXIT, CASE by compare
// chains or a jump table, variable assignments with their subtype checks, procedure
// calls, RETURN, REPORT, ASSERT and WAIT. Each statement appends its instructions to the
// record's current stream at the insertion point; a construct that jumps forward inserts
// its end label first and moves the insertion point back in front of it, so the code
// generated next lands before the label.
#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "Common/CSStringHash.h"
#include "Expressions/CSAggElement.h"
#include "Expressions/CSAggregateExpr.h"
#include "Expressions/CSFunctionCall.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/CSNameExpr.h"
#include "Expressions/CSPrefixedExpr.h"
#include "Expressions/CSRangeExpr.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlStmt/CSCaseStmt.h"
#include "VhdlStmt/CSIfStmt.h"
#include "VhdlStmt/CSLoopStmt.h"
#include "VhdlStmt/CSProcedureCall.h"
#include "VhdlStmt/CSProcedureReach.h"
#include "VhdlStmt/CSReportStmt.h"
#include "VhdlStmt/CSReturnStmt.h"
#include "VhdlStmt/CSSignalAssignment.h"
#include "VhdlStmt/CSWaitStmt.h"
#include "VhdlStmt/VhdlStmtInternal.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSRecordType.h"
#include "VhdlTypes/CSType.h"
#include "VhdlTypes/CSUCArrayType.h"
#include "VhdlVM/CSCode.h"
#include "VhdlVM/CSCodeComposite.h"
#include "VhdlVM/CSCodeSim.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSOpcodes.h"

namespace {

// Severity levels of REPORT and ASSERT (LRM 93 8.2).
constexpr DWORD kSeverityNote = 0;
constexpr DWORD kSeverityError = 2;

// Jump table limits: at most this span, and above kDenseSpan at least one value per
// five positions.
constexpr int64_t kMaxTableSpan = 1024;
constexpr int64_t kDenseSpan = 256;
// A smallest value in 0 .. kMaxUnbiasedMin indexes the table unchanged.
constexpr int64_t kMaxUnbiasedMin = 9;

// A forward label: inserted at the insertion point, which then moves back in front of it.
struct ForwardLabel {
    CSCodeLabel *label;
    POSITION position;
};

ForwardLabel MakeForwardLabel(CSElabInfo *info)
{
    CSCodeStream *stream = info->GetCodeStream();
    const POSITION before = stream->GetInsertPos();
    auto *label = new CSCodeLabel;
    const POSITION position = info->AddCode(label);
    stream->SetInsertPos(before);
    return {label, position};
}

// The code after a finished construct goes behind its end label.
void PlaceAt(CSElabInfo *info, POSITION position)
{
    info->GetCodeStream()->SetInsertPos(position);
}

CSCodeLabel *LabelAt(CSElabInfo *info, POSITION position)
{
    return static_cast<CSCodeLabel *>(info->GetCodeStream()->GetAt(position));
}

void JumpTo(CSElabInfo *info, POSITION position)
{
    info->AddCode(new CSUncondJump(LabelAt(info, position)));
}

CSEId ConstantWord(CSElabInfo *info, DWORD value)
{
    return info->GetNextConstId(1, &value);
}

// A folded condition that is an enumeration literal: FALSE or TRUE.
bool IsStaticFalse(const CSExpr *condition)
{
    return condition && condition->IsEnumLiteral() && CSEnumLit::IsConstantFalse(condition);
}
bool IsStaticTrue(const CSExpr *condition)
{
    return condition && condition->IsEnumLiteral() && CSEnumLit::IsConstantTrue(condition);
}

void ElaborateScope(CSStatement *statement, CSElabInfo *info)
{
    if (CSSymTable *scope = statement->GetSymTable())
        scope->Elaborate(info, 1);
}

// A statement list in order, each statement's scope elaborated first; every statement but
// the last gets the list's position argument.
void GenerateList(CSStatementArray *list, CSElabInfo *info, POSITION at)
{
    if (!list)
        return;
    const int last = list->GetUpperBound();
    for (int i = 0; i <= last; ++i) {
        CSStatement *statement = list->GetAt(i);
        ElaborateScope(statement, info);
        statement->StmtCodeGen(info, i < last ? at : nullptr);
    }
}

} // namespace

bool VhdlStmtIsSimpleObjectName(const CSExpr *expr)
{
    if (!expr || !expr->IsNameExpr())
        return false;
    const CSName *name = static_cast<const CSNameExpr *>(expr)->GetValue();
    return !(name->IsAlias() && name->IsSpecialAlias());
}

std::string VhdlStmtText(const CSExpr *expr)
{
    char *text = expr->AsAString();
    std::string result = text ? text : "";
    delete[] text;
    return result;
}

void VhdlStmtGenerateList(CSStatementArray *list, CSElabInfo *info)
{
    GenerateList(list, info, nullptr);
}

// ---------------------------------------------------------------------------------------
// Subtype checks and sensitivity, shared with the concurrent statements

void VhdlStmtSubtypeCheck(CSElabInfo *info, const CSType *type, const CSExpr *value,
                          const CSEId &checked)
{
    if (type && type->IsScalarType() && type->NeedSubTypeCheck(value))
        type->AddSubtypeCheck(info, checked, value);
}

namespace {

// covers(a, b): 1 when the static prefix a covers b, 0 when it cannot tell, -1 when they
// are names of different objects.
int Covers(const CSExpr *a, const CSExpr *b)
{
    if (a->IsNameExpr()) {
        const CSName *object = static_cast<const CSNameExpr *>(a)->GetValue();
        if (b->IsNameExpr())
            return static_cast<const CSNameExpr *>(b)->GetValue() == object ? 1 : -1;
        if (b->IsPrefixedExpr())
            return static_cast<const CSPrefixedExpr *>(b)->GetPrefixName() == object ? 1 : -1;
        return -1;
    }
    if (!a->IsPrefixedExpr())
        return -1;
    if (!b->IsPrefixedExpr())
        return 0;
    if (static_cast<const CSPrefixedExpr *>(a)->GetPrefixName() !=
        static_cast<const CSPrefixedExpr *>(b)->GetPrefixName())
        return -1;
    const std::string textA = VhdlStmtText(a);
    const std::string textB = VhdlStmtText(b);
    if (textB.compare(0, textA.size(), textA) != 0)
        return 0;
    // A leading part only at a name boundary: r.a covers r.a.b and r.a(1), not r.ab.
    if (textB.size() == textA.size())
        return 1;
    const char next = textB[textA.size()];
    return next == '.' || next == '(' ? 1 : 0;
}

} // namespace

const CSExpr *VhdlStmtLongestStaticPrefix(const CSExpr *target)
{
    const CSExpr *prefix = target;
    while (prefix && !prefix->IsGloballyStaticName()) {
        if (!prefix->IsPrefixedExpr()) {
            CSError::InternalError(target, __FILE__, __LINE__, "not a prefixed expression?");
            return nullptr;
        }
        prefix = static_cast<const CSPrefixedExpr *>(prefix)->GetPrefix();
    }
    return prefix;
}

void VhdlStmtAddStaticPrefix(std::vector<const CSExpr *> &list, const CSExpr *target)
{
    const CSExpr *prefix = VhdlStmtLongestStaticPrefix(target);
    if (!prefix)
        return;
    for (const CSExpr *&entry : list) {
        if (Covers(entry, prefix) == 1)
            return;
        if (Covers(entry, prefix) == 0 && Covers(prefix, entry) == 1) {
            entry = prefix;
            return;
        }
    }
    list.push_back(prefix);
}

void VhdlStmtSignalOperation(CSElabInfo *info, const CSExpr *entry, int compositeOpcode,
                             int scalarOpcode)
{
    auto *signal = const_cast<CSExpr *>(entry);
    const CSType *type = signal->GetType();
    if (type && type->IsCompositeType()) {
        const CSEId value = signal->CodeGen(info, nullptr, CSModeValue);
        info->AddCode(new CSSingleCode(compositeOpcode, value));
        value.Done(info, 1, 0);
        return;
    }
    CSEId item;
    const CSEId value = VhdlStmtSignalReference(info, signal, item);
    info->AddCode(new CSSingleCode(scalarOpcode, value));
    info->PopId(item.GetSlot());
}

void VhdlStmtSensitivity(CSElabInfo *info, CSExprArray *signals)
{
    if (!signals)
        return;
    CSExpr::EVALStatic(signals);
    std::vector<const CSExpr *> reduced;
    for (int i = 0; i < signals->GetSize(); ++i)
        VhdlStmtAddStaticPrefix(reduced, signals->GetAt(i));
    for (const CSExpr *entry : reduced)
        VhdlStmtSignalOperation(info, entry, CSOp_AddSensValue, CSOp_AddSens);
}

CSEId VhdlStmtSignalReference(CSElabInfo *info, CSExpr *signal, CSEId &item)
{
    // The signal object in the item's first slot, the value after.
    const CSType *type = signal->GetType();
    item = info->GetNextStackId(type && type->IsDoubleWordType() ? 3 : 2);
    CSEId value = item;
    CSElabInfo::IncrementId(value, 1);
    signal->CodeGen(info, &value, CSModeSignalRef);
    return value;
}

// ---------------------------------------------------------------------------------------
// IF

void CSIfStmt::StmtCodeGen(CSElabInfo *info, POSITION)
{
    if (!m_branches || m_branches->GetSize() == 0)
        return;
    auto *last = static_cast<CSIfPart *>(m_branches->GetLast());
    if (!last->GetCondition() &&
        (!last->GetStatements() || last->GetStatements()->GetSize() == 0)) {
        m_branches->RemoveLast();
        delete last;
        if (m_branches->GetSize() == 0)
            return;
    }
    if (!CSGlobalOptionNoIfOpt && StmtCodeGenOpt(info))
        return;
    const ForwardLabel end = MakeForwardLabel(info);
    GenerateList(m_branches, info, end.position);
    PlaceAt(info, end.position);
}

void CSIfPart::StmtCodeGen(CSElabInfo *info, POSITION at)
{
    EvalCondition();
    if (IsStaticFalse(m_condition))
        return;
    if (!m_condition || IsStaticTrue(m_condition)) {
        GenerateList(m_statements, info, nullptr);
        if (m_condition && at)
            JumpTo(info, at);
        return;
    }
    const ForwardLabel next = MakeForwardLabel(info);
    info->AddMarker(this);
    const CSEId condition = m_condition->CodeGen(info, nullptr, CSModeValue);
    info->AddCode(new CSCodeCondJumpZ(condition, next.label));
    GenerateList(m_statements, info, nullptr);
    if (at)
        JumpTo(info, at);
    PlaceAt(info, next.position);
    condition.Done(info, 0, 0);
}

// ---------------------------------------------------------------------------------------
// Loops, NEXT and EXIT

void CSLoopStmt::StmtCodeGen(CSElabInfo *info, POSITION)
{
    if (m_scheme)
        ElaborateScope(m_scheme, info);
    auto *whilePart = dynamic_cast<CSWhilePart *>(m_scheme);
    auto *forPart = dynamic_cast<CSForPart *>(m_scheme);
    CSExpr *condition = nullptr;
    if (whilePart) {
        // Folds the condition in place; a FALSE condition never iterates.
        delete whilePart->Simplify();
        condition = whilePart->GetCondition();
        if (IsStaticFalse(condition))
            return;
    }
    if (forPart && (!m_body || m_body->GetSize() == 0))
        return;
    const ForwardLabel exit = MakeForwardLabel(info);
    m_exitLabel = exit.position;

    if (forPart) {
        // 838, B:, statements, N:, 840, X:
        const CSEId parameter = forPart->GetVariable()->GetEId();
        const CSEId range = forPart->GetVariable()->GetType()->GetEId();
        info->AddMarker(forPart);
        info->AddCode(new CSCodeForRange(parameter, range, exit.label));
        auto *body = new CSCodeLabel;
        info->AddCode(body);
        const ForwardLabel next = MakeForwardLabel(info);
        m_nextLabel = next.position;
        GenerateList(m_body, info, nullptr);
        PlaceAt(info, next.position);
        info->AddCode(new CSCodeForNext(parameter, range, body));
    } else if (whilePart) {
        // 948 T, B:, statements, T:, test, 804 B, X: the test closes the loop, so that an
        // iteration runs one jump (the test's) and not two.
        const ForwardLabel test = MakeForwardLabel(info);
        m_nextLabel = test.position;
        info->AddCode(new CSUncondJump(test.label));
        auto *body = new CSCodeLabel;
        info->AddCode(body);
        GenerateList(m_body, info, nullptr);
        PlaceAt(info, test.position);
        info->AddMarker(whilePart);
        const CSEId value = condition->CodeGen(info, nullptr, CSModeValue);
        info->AddCode(new CSCodeCondJumpNZ(value, body));
        value.Done(info, 0, 0);
    } else {
        // T:, statements, 948 T, X:
        auto *top = new CSCodeLabel;
        m_nextLabel = info->AddCode(top);
        GenerateList(m_body, info, nullptr);
        info->AddCode(new CSUncondJump(top));
    }
    PlaceAt(info, exit.position);
}

void CSLoopJumpStmt::StmtCodeGen(CSElabInfo *info, POSITION)
{
    auto *loop = static_cast<CSLoopStmt *>(m_loop);
    const bool next = dynamic_cast<const CSNextStmt *>(this) != nullptr;
    const POSITION target = next ? loop->GetNextLabelPosition() : loop->GetExitLabelPosition();
    if (m_condition)
        CSExpr::EVALStatic(m_condition);
    if (IsStaticFalse(m_condition))
        return;
    if (!m_condition || IsStaticTrue(m_condition)) {
        JumpTo(info, target);
        return;
    }
    const CSEId condition = m_condition->CodeGen(info, nullptr, CSModeValue);
    info->AddCode(new CSCodeCondJumpNZ(condition, LabelAt(info, target)));
    condition.Done(info, 0, 0);
}

// ---------------------------------------------------------------------------------------
// CASE

namespace {

// The discrete position of a literal choice.
bool LiteralPosition(const CSExpr *choice, int64_t &value)
{
    int position = 0;
    if (!choice || !choice->IsLiteral() ||
        !static_cast<const CSLiteral *>(choice)->GetDiscretePos(position))
        return false;
    value = position;
    return true;
}

bool IsRangeChoice(const CSExpr *choice)
{
    return CSAggElement::IsARange(choice) != 0;
}

} // namespace

int CSCaseStmt::StmtCodeGenTable(CSElabInfo *info, const std::vector<CSCodeLabel *> &labels,
                                 const CSEId &selector)
{
    if (m_alternatives->GetSize() == 1)
        return 0;
    // Values with the index of their alternative, counted in 64 bits: choices near
    // INTEGER'LOW and INTEGER'HIGH must not wrap into a small span.
    std::vector<std::pair<int64_t, int>> values;
    int64_t low = INT64_MAX;
    int64_t high = INT64_MIN;
    auto record = [&](int64_t value, int alternative) {
        values.emplace_back(value, alternative);
        low = std::min(low, value);
        high = std::max(high, value);
    };
    for (int i = 0; i < m_alternatives->GetSize(); ++i) {
        const CSExprArray *choices =
            static_cast<CSWhenPart *>(m_alternatives->GetAt(i))->GetChoices();
        for (int k = 0; choices && k < choices->GetSize(); ++k) {
            const CSExpr *choice = choices->GetAt(k);
            int64_t value = 0;
            if (LiteralPosition(choice, value)) {
                record(value, i);
                continue;
            }
            if (choice->GetRuntimeClass() != RUNTIME_CLASS(CSRangeExpr))
                return 0;
            const auto *range = static_cast<const CSRangeExpr *>(choice);
            int64_t left = 0;
            int64_t right = 0;
            if (!LiteralPosition(range->GetLeft(), left) ||
                !LiteralPosition(range->GetRight(), right))
                return 0;
            const int64_t from = std::min(left, right);
            const int64_t to = std::max(left, right);
            if (range->GetDirection() == CSRangeTo ? left > right : left < right)
                continue; // a null range holds no value
            // Past the largest span the table is refused anyway: no need to list them.
            if (to - from > kMaxTableSpan)
                return 0;
            for (int64_t value = from; value <= to; ++value)
                record(value, i);
        }
    }
    if (values.size() < 2)
        return 0;
    const int64_t span = high - low;
    const bool dense =
        span <= kDenseSpan || static_cast<double>(values.size()) / static_cast<double>(span) >= 0.2;
    if (span > kMaxTableSpan || !dense)
        return 0;

    CSEId index = selector;
    int64_t first = 0; // the value of entry 0
    int64_t last = high;
    if (low < 0 || low > kMaxUnbiasedMin) {
        // The sum is taken in 64 bits and cut to its low word, which wraps like the
        // selector: a selector far outside the table is no overflow, only no entry.
        DWORD words[2];
        CSFrameSlot::SetBigInt(words, -low);
        const CSEId bias = info->GetNextConstId(2, words);
        const CSEId wide = info->GetNextStackId(2);
        index = info->GetNextStackId(1);
        info->AddCode(new CSCodeUnaryOp(CSOp_IntToBigInt, wide, selector));
        info->AddCode(new CSCodeBinaryOp(CSOp_PhysAdd, wide, wide, bias));
        info->AddCode(new CSCodeUnaryOp(CSOp_PhysToInt, index, wide));
        info->PopId(wide.GetSlot());
        first = low;
        last = high - low;
    }
    CSCodeLabel *fallback = labels.back();
    std::vector<CSCodeLabel *> table(static_cast<size_t>(last + 2), fallback);
    for (const auto &[value, alternative] : values)
        table[static_cast<size_t>(value - first)] = labels[static_cast<size_t>(alternative)];
    info->AddCode(new CSCodeCaseJump(index, std::move(table)));
    if (!(index == selector))
        info->PopId(index.GetSlot());
    return 1;
}

void CSCaseStmt::StmtCodeGen(CSElabInfo *info, POSITION)
{
    if (!m_alternatives || m_alternatives->GetSize() == 0)
        return;
    info->AddMarker(this);
    CSExpr::EVALStatic(m_selector);
    const CSEId selector = m_selector->CodeGen(info, nullptr, CSModeValue);
    const CSType *type = m_selector->GetType();
    const bool scalar = type && type->IsScalarType();
    const ForwardLabel end = MakeForwardLabel(info);
    CSCodeStream *stream = info->GetCodeStream();
    const POSITION dispatch = stream->GetInsertPos();

    const int count = m_alternatives->GetSize();
    std::vector<CSCodeLabel *> labels;
    for (int i = 0; i < count; ++i) {
        auto *alternative = static_cast<CSWhenPart *>(m_alternatives->GetAt(i));
        auto *label = new CSCodeLabel;
        labels.push_back(label);
        info->AddCode(label);
        if (!scalar && selector.IsStackId())
            info->AddCode(new CSSingleCode(CSOp_ReleaseComposite, selector));
        if (CSGlobalOptionCoverage)
            info->ForceMarker(alternative);
        GenerateList(alternative->GetStatements(), info, nullptr);
        if (i + 1 < count)
            info->AddCode(new CSUncondJump(end.label));
    }
    PlaceAt(info, dispatch);

    if (!scalar || !StmtCodeGenTable(info, labels, selector)) {
        bool others = false;
        for (int i = 0; i < count; ++i) {
            auto *alternative = static_cast<CSWhenPart *>(m_alternatives->GetAt(i));
            CSExprArray *choices = alternative->GetChoices();
            if (!choices) {
                others = true;
                info->AddCode(new CSUncondJump(labels[static_cast<size_t>(i)]));
                continue;
            }
            for (int k = 0; k < choices->GetSize(); ++k) {
                CSExpr *&choice = choices->ElementAt(k);
                CSExpr::EVALStatic(choice);
                const CSEId value = choice->CodeGen(info, nullptr, CSModeValue);
                int opcode = CSOp_CaseEqComposite;
                if (scalar)
                    opcode = IsRangeChoice(choice) ? CSOp_CaseInRange : CSOp_CaseEq;
                info->AddCode(
                    new CSCodeCaseEq(opcode, selector, value, labels[static_cast<size_t>(i)]));
                // 848 releases a temporary composite choice itself.
                if (value.IsStackId())
                    info->PopId(value.GetSlot());
            }
        }
        if (!others)
            info->AddCode(new CSUncondJump(end.label));
    }
    PlaceAt(info, end.position);
    if (scalar)
        selector.Done(info, 0, 0);
    else if (selector.IsStackId())
        info->PopId(selector.GetSlot());
}

// ---------------------------------------------------------------------------------------
// Variable assignments

namespace {

const CSError MsgNestedAggregateTarget(CSErr_Error, "CSVHE0121",
                                       "Nested aggregate targets are not supported");

// The first element of an aggregate target that is an aggregate itself, or null.
const CSExpr *NestedAggregateTarget(const CSAggregateExpr *target)
{
    for (int i = 0; i < target->GetSize(); ++i) {
        const CSExpr *element = target->GetExprAt(i);
        if (element && element->IsAggregate())
            return element;
    }
    return nullptr;
}

// How the elements of an aggregate target's value are read: the opcode that reads element
// i into a temporary, and the temporary's slots.
struct ElementRead {
    int opcode;
    int slots;
};

ElementRead ElementReadOf(const CSType *elementType, bool record)
{
    const bool wide = elementType && elementType->IsDoubleWordType();
    if (elementType && elementType->IsCompositeType())
        return {record ? CSOp_FieldComposite : CSOp_PosComposite, 1};
    if (wide)
        return {record ? CSOp_FieldWide : CSOp_PosWide, 2};
    if (!record && elementType && elementType->IsEnumType() &&
        CSTypeToRTDataType(elementType, 1) == CSRTData_Byte)
        return {CSOp_PosByte, 1};
    return {record ? CSOp_FieldWord : CSOp_PosWord, 1};
}

// Each element of the aggregate target takes its part of the value in whole (a null
// transaction without whole). LRM 93 8.4, 8.5
void AssignAggregateElements(CSElabInfo *info, const CSAggregateExpr *target, const CSEId *whole,
                             int mode)
{
    const CSType *type = target->GetType();
    const bool record = type && type->IsRecordType();
    const CSType *arrayElement =
        !record && type ? static_cast<const CSUCArrayType *>(type->GetBaseType())->GetElementType()
                        : nullptr;
    if (whole && !record)
        info->AddCode(new CSCodeCheckAggLengthLHS(target->GetSize(), *whole));
    for (int i = 0; i < target->GetSize(); ++i) {
        CSExpr *element = target->GetExprAt(i);
        if (mode == CSModeStore)
            CSElabInfo::DoVariableAssignMonitor(element, info);
        if (!whole) {
            element->CodeGen(info, &CSEId::NullId, mode);
            continue;
        }
        const CSType *source =
            record ? static_cast<const CSRecordType *>(type)->GetFieldType(i) : arrayElement;
        const ElementRead read = ElementReadOf(source, record);
        const CSEId item = info->GetNextStackId(read.slots);
        if (record)
            info->AddCode(new CSCodeRecordField(read.opcode, i, item, *whole));
        else
            info->AddCode(new CSTripleCode(read.opcode, item, *whole,
                                           ConstantWord(info, static_cast<DWORD>(i))));
        // LRM 93 8.5: each element's value must belong to the subtype of its target.
        const CSType *elementType = element->GetType();
        if (elementType && elementType->IsScalarType() && source != elementType &&
            !(source && source->IsSubTypeOf(elementType)))
            elementType->AddSubtypeCheck(info, item, element);
        element->CodeGen(info, &item, mode);
        info->PopId(item.GetSlot());
    }
}

} // namespace

void VhdlStmtAssignAggregate(CSElabInfo *info, CSAggregateExpr *target, CSExpr *value, int mode)
{
    // VHDL-93 forbids it (the analyser refuses it): the assignment is left out and the
    // elaboration ends with the counted error.
    if (const CSExpr *nested = NestedAggregateTarget(target)) {
        MsgNestedAggregateTarget.PrintExpr(nested);
        return;
    }
    if (!value) {
        AssignAggregateElements(info, target, nullptr, mode);
        return;
    }
    const CSEId whole = value->CodeGen(info, nullptr, CSModeValue);
    if (mode != CSModeStore) {
        // Drives change no value before the statement ends.
        AssignAggregateElements(info, target, &whole, mode);
        whole.Done(info, value, 0);
        return;
    }
    // The value is read whole before any element changes: (r.b, r.a) := r swaps. A copy
    // of the value is made (the object instruction takes a temporary over, sharing it when
    // nothing else holds it), so that no element target is also part of the value read.
    const CSEId copy = info->GetNextStackId(1);
    info->AddCode(new CSCodeCreateCArray(CSOp_CreateUCArray, copy, whole, target->GetType()));
    AssignAggregateElements(info, target, &copy, mode);
    copy.Done(info, 1, 0);
    info->PopId(whole.GetSlot());
}

void CSVariableAssignment::StmtCodeGen(CSElabInfo *info, POSITION)
{
    info->AddMarker(this);
    EvalStaticExprs();
    if (m_target->IsAggregate()) {
        VhdlStmtAssignAggregate(info, static_cast<CSAggregateExpr *>(m_target), m_value,
                                CSModeStore);
        return;
    }
    CSElabInfo::DoVariableAssignMonitor(m_target, info);
    const CSType *type = m_target->GetType();
    const bool scalar = type && type->IsScalarType();
    const bool simple = VhdlStmtIsSimpleObjectName(m_target);
    if (scalar && simple) {
        const CSEId &variable = static_cast<CSNameExpr *>(m_target)->GetValue()->GetEIdRef();
        m_value->CodeGen(info, &variable, CSModeValue);
        VhdlStmtSubtypeCheck(info, type, m_value, variable);
        return;
    }
    const bool composite = type && type->IsCompositeType();
    if (composite && m_value->IsAggregate()) {
        if (CSExpr *same = static_cast<CSAggregateExpr *>(m_value)->AllElementsScalarAndSame()) {
            const CSEId element = same->CodeGen(info, nullptr, CSModeValue);
            const CSEId target = m_target->CodeGen(info, nullptr, CSModeValue);
            info->AddCode(new CSCodeUnaryOp(CSOp_FillArray, target, element));
            element.Done(info, 0, 0);
            target.Done(info, m_target, 0);
            return;
        }
    }
    const CSEId value = m_value->CodeGen(info, nullptr, CSModeValue);
    if (composite && !simple) {
        const CSEId target = m_target->CodeGen(info, nullptr, CSModeValue);
        info->AddCode(new CSCodeUnaryOp(CSOp_CopyComposite, target, value));
        target.Done(info, m_target, 0);
    } else {
        m_target->CodeGen(info, &value, CSModeStore);
        VhdlStmtSubtypeCheck(info, type, m_value, value);
    }
    value.Done(info, m_value, 0);
}

// ---------------------------------------------------------------------------------------
// Procedure calls and RETURN

namespace {

const CSError MsgPureCallReachesOutside(CSErr_Error, "CSVHE0125",
                                        "Call of procedure '%s', which names a SIGNAL, VARIABLE "
                                        "or FILE declared outside it or calls an IMPURE "
                                        "function, in the PURE function '%s'");

bool MarkedOuterReference(const CSProcedureName *procedure)
{
    return procedure->HasOuterReference() != 0;
}

// A call, in a pure function, of a procedure that reaches an object declared outside it or
// an impure function at any depth (LRM 93 2.2). The analyser refuses the calls whose bodies
// it knows; a package's procedure whose body was analysed after the function's unit is
// judged here, where every body is loaded.
void CheckPureFunctionCall(const CSFunctionCall *call, const CSElabInfo *info)
{
    const CSProcedureName *function = info->GetSubprogram();
    if (!function || !function->IsFunctionName() || function->IsImpure())
        return;
    const CSProcedureName *callee = call ? call->GetSubprogramName() : nullptr;
    static const CSReachQuery query{MarkedOuterReference, CSNoStatement, CSAnyProcedure};
    if (callee && CSSearchProcedures(callee, query, CSElaboratedProcedure) == CSCallReach::Yes)
        MsgPureCallReachesOutside.PrintExpr(call, callee->GetNameStr(), function->GetNameStr());
}

} // namespace

void CSProcedureCall::StmtCodeGen(CSElabInfo *info, POSITION)
{
    info->AddMarker(this);
    CheckPureFunctionCall(m_call, info);
    m_call->CodeGen(info, nullptr, CSModeValue);
    GenerateDrivers(info);
}

void CSReturnStmt::StmtCodeGen(CSElabInfo *info, POSITION)
{
    CSProcedureName *subprogram = info->GetSubprogram();
    if (m_expression && subprogram) {
        CSExpr::EVALStatic(m_expression);
        info->AddMarker(this);
        const CSEId &result = subprogram->GetEIdRef();
        m_expression->CodeGen(info, &result, CSModeValue);
        if (subprogram->IsFunctionName())
            VhdlStmtSubtypeCheck(info, subprogram->GetType(), m_expression, result);
    }
    VhdlStmtReturnSequence(info);
}

void VhdlStmtReturnSequence(CSElabInfo *info)
{
    // Every way out closes the subprogram's files (LRM 93 3.4.1).
    if (CSProcedureName *subprogram = info->GetSubprogram())
        subprogram->RemoveFiles(info);
    info->FreeComposites();
    info->AddCode(new CSCodeProcReturn);
}

void CSNullStmt::StmtCodeGen(CSElabInfo *, POSITION) {}

// ---------------------------------------------------------------------------------------
// REPORT and ASSERT

void CSReportStmt::StmtCodeGen(CSElabInfo *info, POSITION)
{
    info->AddMarker(this);
    const CSEId message = m_report->CodeGen(info, nullptr, CSModeValue);
    const CSEId severity = m_severity ? m_severity->CodeGen(info, nullptr, CSModeValue)
                                      : ConstantWord(info, kSeverityNote);
    info->AddCode(new CSDoubleCode(CSOp_Report, message, severity));
    message.Done(info, m_report, 0);
    severity.Done(info, 0, 0);
}

void CSAssertStmt::StmtCodeGen(CSElabInfo *info, POSITION)
{
    info->AddMarker(this);
    const CSEId condition = m_condition->CodeGen(info, nullptr, CSModeValue);
    const ForwardLabel skip = MakeForwardLabel(info);
    info->AddCode(new CSCodeCondJumpNZ(condition, skip.label));
    CSExpr *report = GetReportExpr();
    CSExpr *severityExpr = GetSeverityExpr();
    // Without REPORT the run time prints its default text.
    const CSEId message =
        report ? report->CodeGen(info, nullptr, CSModeValue) : ConstantWord(info, 0);
    const CSEId severity = severityExpr ? severityExpr->CodeGen(info, nullptr, CSModeValue)
                                        : ConstantWord(info, kSeverityError);
    info->AddCode(new CSDoubleCode(CSOp_Assert, message, severity));
    if (report)
        message.Done(info, report, 0);
    severity.Done(info, 0, 0);
    PlaceAt(info, skip.position);
    condition.Done(info, 0, 0);
}

// ---------------------------------------------------------------------------------------
// WAIT

namespace {

// The key of a sensitivity list: each element's text with the identity of its declared
// name, sorted by text, so that equal lists give one interned key. The identity is written
// with all its digits: two names must never share a key.
const char *WaitKey(const CSExprArray *signals)
{
    if (!signals || signals->GetSize() == 0)
        return CSStringHash::Get("-no sens-");
    std::vector<std::pair<std::string, const void *>> pairs;
    for (int i = 0; i < signals->GetSize(); ++i) {
        const CSExpr *signal = signals->GetAt(i);
        if (signal->IsNameExpr()) {
            const CSName *name = static_cast<const CSNameExpr *>(signal)->GetValue();
            pairs.emplace_back(name->GetNameStr(), name);
        } else if (signal->IsPrefixedExpr()) {
            pairs.emplace_back(VhdlStmtText(signal),
                               static_cast<const CSPrefixedExpr *>(signal)->GetPrefixName());
        } else {
            CSError::InternalError(signal, __FILE__, __LINE__, "Wrong type of sensitivity expr");
            return nullptr;
        }
    }
    std::sort(pairs.begin(), pairs.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    std::ostringstream key;
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (i > 0)
            key << ',';
        key << "0x" << std::hex << reinterpret_cast<std::uintptr_t>(pairs[i].second)
            << pairs[i].first;
    }
    return CSStringHash::Get(key.str().c_str());
}

} // namespace

void CSWaitStmt::StmtCodeGen(CSElabInfo *info, POSITION)
{
    const bool hasSensitivity = m_sensitivity && m_sensitivity->GetSize() > 0;
    if (m_timeout || m_condition || hasSensitivity)
        info->AddMarker(this);
    if (info->IsSubprogram())
        info->AddCode(new CSMiscCode(CSOp_WaitCheck));

    auto *registered = new CSCodeLabel;
    info->AddCode(new CSCodeWaitSensStart(WaitKey(m_sensitivity), registered));
    if (hasSensitivity)
        VhdlStmtSensitivity(info, m_sensitivity);
    info->AddCode(registered);

    auto *done = new CSCodeLabel;
    if (m_timeout) {
        CSExpr::EVALStatic(m_timeout);
        const CSEId timeout = m_timeout->CodeGen(info, nullptr, CSModeValue);
        info->AddCode(new CSCodeWaitTimeout(timeout, done));
        timeout.Done(info, 0, 0);
    }
    auto *resume = new CSCodeLabel;
    info->AddCode(resume);
    info->AddCode(new CSMiscCode(CSOp_Wait));

    if (m_condition)
        CSExpr::EVALStatic(m_condition);
    if (m_condition && !IsStaticTrue(m_condition)) {
        if (m_timeout) {
            // A wake-up by the timeout leaves without evaluating the condition.
            const CSEId timedOut = info->GetNextStackId(1);
            info->AddCode(new CSSingleCode(CSOp_WaitTimedOut, timedOut));
            info->AddCode(new CSCodeCondJumpNZ(timedOut, done));
            info->PopId(timedOut.GetSlot());
        }
        // A false condition waits again, the timeout still armed.
        const CSEId condition = m_condition->CodeGen(info, nullptr, CSModeValue);
        info->AddCode(new CSCodeCondJumpZ(condition, resume));
        condition.Done(info, 0, 0);
    }
    info->AddCode(done);
    info->AddCode(new CSMiscCode(CSOp_ResetWait));
}
