// Port connections: each association of an instance's or a block's port map turned into
// run-time links between the actual's signals in the enclosing instance (upper) and the
// port's signals (lower): the port shows the actual's value directly, or through a
// connection that converts it, or drives the actual as a source of it; constant actuals
// are assigned by epilogue code. Also the generics and ports of block statements.
#include <algorithm>
#include <memory>
#include <vector>

#include "Common/CSError.h"
#include "Expressions/CSActualParams.h"
#include "Expressions/CSAggregateExpr.h"
#include "Expressions/CSNameExpr.h"
#include "Expressions/CSPrefixedExpr.h"
#include "VhdlStmt/CSBlockStmt.h"
#include "VhdlStmt/CSCompInst.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSSignal.h"
#include "VhdlTypes/CSType.h"
#include "VhdlTypes/CSUCArrayType.h"
#include "VhdlVM/CSCodeSim.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSRTArray.h"
#include "VhdlVM/CSRTCompConn.h"
#include "VhdlVM/CSRTCompositeIter.h"
#include "VhdlVM/CSRTSignal.h"
#include "VhdlVM/CSRTSubElement.h"

namespace {

// The element count of a one-dimensional positional aggregate (a string or bit-string
// literal among them); -1 for any other value, whose length only its construction knows.
int PositionalLength(const CSExpr *value)
{
    if (!value || !value->IsAggregate())
        return -1;
    const auto *aggregate = static_cast<const CSAggregateExpr *>(value);
    const CSType *type = aggregate->GetType();
    if (!type || !type->IsArrayType() ||
        static_cast<const CSUCArrayType *>(type)->GetNumDimensions() != 1 ||
        aggregate->HasOthers())
        return -1;
    for (int i = 0; !aggregate->IsString() && i < aggregate->GetSize(); ++i) {
        if (aggregate->GetChoiceAt(i))
            return -1;
    }
    return aggregate->GetSize();
}

const CSError MsgElementCount(CSErr_Error, "CSVHE0013",
                              "Composite port '%s' needs %d element(s), but actual contains %d "
                              "element(s)");
// Legal VHDL that the simulator does not support: the port is left unconnected.
const CSError MsgBlockConversion(CSErr_Error, "CSVHE0071",
                                 "Conversion function in the port map of a block is not "
                                 "supported: port '%s' is left unconnected");
const CSError MsgSliceConversion(CSErr_Error, "CSVHE0072",
                                 "A slice as the actual of a conversion function is not "
                                 "supported: port '%s' is left unconnected");

bool IsCompositeType(const CSType *type)
{
    return type && type->IsCompositeType();
}

// The scalar element signals of a composite signal value, in element order.
std::vector<CSRTSignal *> ElementSignals(CSRTComposite *value)
{
    CSRTSignal **table = nullptr;
    if (!value->HasSubComposites()) {
        const int count = value->GetNumSignals(table);
        if (count > 0)
            return std::vector<CSRTSignal *>(table, table + count);
    }
    CSRTGetElementsSignal elements(value);
    return std::vector<CSRTSignal *>(elements.m_signals.GetData(),
                                     elements.m_signals.GetData() + elements.m_signals.GetSize());
}

// Selects a code section of a record for a scope.
class SectionScope {
public:
    SectionScope(CSElabInfo *record, int section)
        : m_record(record), m_previous(record->SetCurCodeSection(section))
    {
    }
    ~SectionScope() { m_record->SetCurCodeSection(m_previous); }
    SectionScope(const SectionScope &) = delete;
    SectionScope &operator=(const SectionScope &) = delete;

private:
    CSElabInfo *m_record;
    int m_previous;
};

// A copy of an actual to generate: folding replaces the expression it generates and
// deletes the old one, and the association keeps its own actual.
struct OwnedCopy {
    explicit OwnedCopy(const CSExpr *value) : expr(value->Dup()) {}
    ~OwnedCopy() { delete expr; }
    OwnedCopy(const OwnedCopy &) = delete;
    OwnedCopy &operator=(const OwnedCopy &) = delete;
    CSExpr *expr;
};

enum class Direction { In, Out };

// CSEId::Done's flag that leaves the composite in the slot.
constexpr int kKeepComposite = 0;

// The connection of one association. LRM 93 1.1.1.2, 12.6.2
class PortConnection {
public:
    PortConnection(CSElabInfo *upper, CSElabInfo *lower, CSActualParamBase *association,
                   CSSignal *formal, CSRTComponent *component, CSStatement *statement)
        : m_upper(upper), m_lower(lower), m_association(association), m_formal(formal),
          m_component(component), m_statement(statement)
    {
    }

    void Connect();

private:
    // ---- the pieces of the connection
    void ConnectIn(CSExpr *actual, CSExpr *name, CSActualIParam *individual);
    void ConnectOut(CSExpr *name, CSActualIParam *individual);
    void InConnect(CSExpr *name, bool convert, CSRTPortFuncCall *call);
    void OutConnect(CSExpr *name, bool convert, CSRTPortFuncCall *call);
    void InPair(CSRTSignal *actual, CSRTSignal *formal, CSRTSignal *top, bool convert,
                CSRTPortFuncCall *call);
    CSRTCompConn *OutPair(CSRTSignal *actual, CSRTSignal *formal, bool convert,
                          CSRTPortFuncCall *call);
    void Register(CSRTCompConn *connection, const CSRTSignal *actual);
    void AssignStatic(CSExpr *value, CSExpr *target);
    // A literal's length against the port's, reported as a signal actual's would be: the
    // port's bounds may come from generics that only elaboration knows.
    bool PositionalLengthFits(const CSExpr *value);
    // An instance of the enclosing architecture's own entity has the unit numbers of its
    // enclosing record: code in that record stores into its own frame, not the instance's.
    bool SharesUnits() const;
    // For such an instance: the value is computed now, the enclosing record installed, and
    // written into the formal's slot of the instance, or into a piece of its value.
    void AssignStaticNow(CSExpr *value, const CSRTSubElement *piece);
    // A literal aggregate typed by the declaration of the port, which is not the port of
    // the elaborated copy, takes the copy's port subtype when they match; any other
    // subtype of a value is elaborated in the upper record.
    void TypeStaticValue(CSExpr *value);
    // The value of a piece has the piece's subtype (a slice's is elaborated where the value
    // is built), never the port's.
    void ElaboratePieceSubtype(const CSExpr *value);
    CSRTPortFuncCall *EffectiveCall(CSExpr *actual);
    CSRTPortFuncCall *DrivingCall(CSExpr *formalPart, CSExpr *name);
    CSCodeWords *CompileConversion(CSExpr *conversion, CSEId &result);
    void ConnectIndividual(CSActualIParam *individual, Direction direction, bool report);
    // A globally static actual of one piece of an individual association.
    void AssignStaticPiece(CSExpr *value, CSPrefixedExpr *element, const CSRTSubElement &piece);
    bool SupportsCalls(const CSExpr *where);

    // ---- values of the upper record
    // Read with the upper record installed: an instance of the enclosing architecture's own
    // entity (a recursive design) has the upper record's unit numbers, and the instance's
    // record is the one installed while its ports are connected.
    CSRTSignal *SignalOf(CSExpr *name)
    {
        m_upper->InstallFrame();
        CSRTSignal *signal = CSElabInfo::GetSignalScalar(m_upper, name, m_statement);
        m_lower->InstallFrame();
        return signal;
    }
    std::vector<CSRTSignal *> ActualElements(CSExpr *name);
    // The signal a driving call converts into; null, reported, for a slice.
    CSRTSignal *CallTarget(CSExpr *name);
    CSRTSignal *FormalTop() const { return CSElabInfo::GetSignalScalar(m_formal->GetEIdRef()); }
    std::vector<CSRTSignal *> FormalElements() const
    {
        return ElementSignals(CSElabInfo::GetCompositeValueById(m_formal->GetEIdRef()));
    }
    bool FormalIsComposite() const { return IsCompositeType(m_formal->GetType()); }
    CSRTComposite *FormalValue() const
    {
        return CSElabInfo::GetCompositeValueById(m_formal->GetEIdRef());
    }
    void ReportCounts(const CSExpr *where, const char *name, int formal, int actual)
    {
        MsgElementCount.PrintExpr(where ? where : m_statement, name, formal, actual);
    }

    CSElabInfo *m_upper;
    CSElabInfo *m_lower;
    CSActualParamBase *m_association;
    CSSignal *m_formal;
    CSRTComponent *m_component;
    CSStatement *m_statement;
};

void PortConnection::Connect()
{
    const CSPortMode mode = m_formal->GetMode();
    CSExpr *actual = m_association->GetActual();
    // OPEN: the port's own default is its initial value already (an open input of a
    // component comes here as its default).
    if (!actual)
        return;
    CSExpr *name = m_association->GetActualNameWithin();
    if (actual->IsAggregate() && actual->GetType() && !actual->GetType()->IsElaborated() &&
        !CSType::MatchType(actual->GetType(), m_formal->GetType())) {
        CSError::InternalError(actual, __FILE__, __LINE__, "agg port type failure");
        return;
    }
    // A simple association is no individual one: the cast is left to the others.
    auto *individual =
        m_association->IsSimpleParam() ? nullptr : dynamic_cast<CSActualIParam *>(m_association);
    // LRM 93 1.1.1.2: VHDL code neither reads nor updates a LINKAGE port; it passes on as
    // the actual of another one. It follows its actual, as an input does, adding no source.
    if (mode == CSModeIn || mode == CSModeInout || mode == CSModeLinkage)
        ConnectIn(actual, name, individual);
    if (mode == CSModeOut || mode == CSModeInout || mode == CSModeBuffer)
        ConnectOut(name, individual);
}

void PortConnection::ConnectIn(CSExpr *actual, CSExpr *name, CSActualIParam *individual)
{
    // The pieces of an individual association each go to their own element of the port,
    // constant ones too: the aggregate that gathers them has no type of its own.
    if (individual) {
        ConnectIndividual(individual, Direction::In, true);
        return;
    }
    if (actual->IsGloballyStatic()) {
        AssignStatic(actual, nullptr);
        return;
    }
    if (!name)
        return;
    if (actual == name) {
        InConnect(name, false, nullptr);
        return;
    }
    if (actual->IsTypeConversion()) {
        // A composite formal takes the converted elements as they are.
        InConnect(name, !FormalIsComposite(), nullptr);
        return;
    }
    if (!SupportsCalls(actual))
        return;
    CSRTPortFuncCall *call = EffectiveCall(actual);
    m_component->AddConverter(call);
    InConnect(name, true, call);
}

void PortConnection::ConnectOut(CSExpr *name, CSActualIParam *individual)
{
    if (individual) {
        // An INOUT port reported its counts on the way in already.
        ConnectIndividual(individual, Direction::Out, m_formal->GetMode() != CSModeInout);
        return;
    }
    if (!name)
        return;
    CSExpr *formalPart = m_association->GetFormal();
    if (!formalPart) {
        OutConnect(name, false, nullptr);
        return;
    }
    if (formalPart->IsTypeConversion()) {
        OutConnect(name, true, nullptr);
        return;
    }
    if (!SupportsCalls(formalPart))
        return;
    // The function's argument is the port of this instance, whichever declaration of the
    // same name the analyser bound it to.
    CSNameMapper toFormal(m_formal);
    formalPart->Iterate(&toFormal);
    CSRTPortFuncCall *call = DrivingCall(formalPart, name);
    if (!call)
        return;
    m_component->AddConverter(call);
    OutConnect(name, true, call);
}

bool PortConnection::SupportsCalls(const CSExpr *where)
{
    if (m_component)
        return true;
    MsgBlockConversion.PrintExpr(where, m_formal->GetNameStr());
    return false;
}

CSRTSignal *PortConnection::CallTarget(CSExpr *name)
{
    if (!IsCompositeType(name->GetType()))
        return SignalOf(name);
    // A composite actual (a whole signal, a field, an element): the signal that holds its
    // value, whose sub-signals the call's result fills element by element.
    m_upper->InstallFrame();
    CSRTScopedComposite value(CSElabInfo::GetCompositeValue(m_upper, name, m_statement));
    m_lower->InstallFrame();
    auto *owner = static_cast<CSRTSignal *>(value.value->GetSigOwner());
    if (owner && owner->GetCompositeValue() == value.value)
        return owner;
    // A slice shares the signal of its whole array.
    MsgSliceConversion.PrintExpr(name, m_formal->GetNameStr());
    return nullptr;
}

std::vector<CSRTSignal *> PortConnection::ActualElements(CSExpr *name)
{
    if (!IsCompositeType(name->GetType()))
        return {SignalOf(name)};
    m_upper->InstallFrame();
    CSRTScopedComposite value(CSElabInfo::GetCompositeValue(m_upper, name, m_statement));
    m_lower->InstallFrame();
    return ElementSignals(value.value);
}

void PortConnection::InConnect(CSExpr *name, bool convert, CSRTPortFuncCall *call)
{
    const std::vector<CSRTSignal *> actuals = ActualElements(name);
    if (!FormalIsComposite()) {
        CSRTSignal *formal = FormalTop();
        for (CSRTSignal *actual : actuals)
            InPair(actual, formal, formal, convert, call);
        return;
    }
    const std::vector<CSRTSignal *> formals = FormalElements();
    CSRTSignal *top = convert || call ? FormalTop() : nullptr;
    if (call) {
        // The call's composite result reaches every element through the top signal.
        for (CSRTSignal *actual : actuals) {
            if (!formals.empty())
                InPair(actual, formals.front(), top, convert, call);
        }
        return;
    }
    if (formals.size() != actuals.size()) {
        ReportCounts(name, m_formal->GetNameStr(), static_cast<int>(formals.size()),
                     static_cast<int>(actuals.size()));
        return;
    }
    for (size_t i = 0; i < formals.size(); ++i)
        InPair(actuals[i], formals[i], top, convert, call);
}

void PortConnection::InPair(CSRTSignal *actual, CSRTSignal *formal, CSRTSignal *top, bool convert,
                            CSRTPortFuncCall *call)
{
    if (!convert) {
        // The port shows the actual's effective value as its own.
        actual->AddInputConnection(formal);
        return;
    }
    CSRTSignal *lower = top ? top : formal;
    CSRTCompConnTypeConv *connection = call ? new CSRTCompConnFuncCall(lower, actual, 1, call)
                                            : new CSRTCompConnTypeConv(lower, actual, 1);
    Register(connection, actual);
    actual->AddInputConnectionComplex(connection);
}

void PortConnection::OutConnect(CSExpr *name, bool convert, CSRTPortFuncCall *call)
{
    const bool formalComposite = FormalIsComposite();
    const bool actualComposite = IsCompositeType(name->GetType());
    if (!formalComposite && !actualComposite) {
        OutPair(SignalOf(name), FormalTop(), convert, call);
        return;
    }
    if (!formalComposite) {
        // A scalar formal converted into a composite actual: it is the source of every
        // element, and its upper connection the last one made.
        CSRTSignal *formal = FormalTop();
        for (CSRTSignal *actual : ActualElements(name)) {
            formal->SetUpper(nullptr);
            OutPair(actual, formal, convert, call);
        }
        return;
    }
    const std::vector<CSRTSignal *> formals = FormalElements();
    if (!actualComposite) {
        if (!call || formals.empty()) {
            CSError::InternalError(m_statement, __FILE__, __LINE__, "unhandled condition");
            return;
        }
        call->SetFormalComposite();
        CSRTCompConn *connection = OutPair(SignalOf(name), formals.front(), convert, call);
        for (size_t i = 1; i < formals.size(); ++i)
            formals[i]->SetUpper(connection);
        return;
    }
    const std::vector<CSRTSignal *> actuals = ActualElements(name);
    if (!call) {
        if (formals.size() != actuals.size()) {
            ReportCounts(name, m_formal->GetNameStr(), static_cast<int>(formals.size()),
                         static_cast<int>(actuals.size()));
            return;
        }
        for (size_t i = 0; i < formals.size(); ++i)
            OutPair(actuals[i], formals[i], convert, call);
        return;
    }
    if (formals.empty())
        return;
    call->SetFormalComposite();
    for (size_t i = 0; i < actuals.size(); ++i) {
        CSRTSignal *formal = formals[i % formals.size()];
        if (formal->GetUpperConn())
            formal->SetUpper(nullptr);
        OutPair(actuals[i], formal, convert, call);
    }
    for (size_t i = actuals.size(); i < formals.size(); ++i)
        formals[i]->SetUpper(formals.front()->GetUpperConn());
}

CSRTCompConn *PortConnection::OutPair(CSRTSignal *actual, CSRTSignal *formal, bool convert,
                                      CSRTPortFuncCall *call)
{
    CSRTCompConn *connection = nullptr;
    if (!convert)
        connection = new CSRTCompConn(formal, actual, 0);
    else if (call)
        connection = new CSRTCompConnFuncCall(formal, actual, 0, call);
    else
        connection = new CSRTCompConnTypeConv(formal, actual, 0);
    Register(connection, actual);
    actual->AddSource(formal, connection);
    return connection;
}

void PortConnection::Register(CSRTCompConn *connection, const CSRTSignal *actual)
{
    // A connection onto a signal of a package: a duplicate of the upper instance makes
    // its own from this record's list.
    const CSName *declared = actual->GetParseName();
    CSElabInfo *packages = CSElabInfo::GetPackagesRecord();
    CSElabInfoBase *home =
        declared ? CSElabInfoBase::GetElabInfo(declared->GetEIdRef().GetUnit()) : nullptr;
    // The packages' record has unit 0 only in the first design a process elaborates.
    if (!packages || !home || home->GetParent() != packages)
        return;
    CSElabInfo::AddGlobalConn(connection, m_upper);
    m_upper->SetHasGlobalConns();
}

bool PortConnection::SharesUnits() const
{
    return m_upper != m_lower && m_formal->GetEIdRef().GetUnit() == m_upper->GetCurrentUnit();
}

void PortConnection::AssignStaticNow(CSExpr *value, const CSRTSubElement *piece)
{
    m_upper->InstallFrame();
    if (piece ? piece->GetComposite() != nullptr : FormalIsComposite()) {
        const CSRTScopedComposite computed(
            CSElabInfo::GetCompositeValue(m_upper, value, m_statement));
        m_lower->InstallFrame();
        CSRTComposite *destination = piece ? piece->GetComposite() : FormalValue();
        const int expected = destination->GetNumBasicElements();
        const int given = computed.value->GetNumBasicElements();
        if (expected != given) {
            ReportCounts(value, m_formal->GetNameStr(), expected, given);
            return;
        }
        destination->CopyValues(computed.value);
        return;
    }
    DWORD computed[2];
    CSElabInfo::GetScalarValue(m_upper, value, m_statement, computed);
    m_lower->InstallFrame();
    if (piece) {
        piece->AssignScalar(computed);
        return;
    }
    const CSType *base = m_formal->GetBaseType();
    const bool wide = base && (base->IsPhysicalType() || base->IsRealType());
    std::copy_n(computed, wide ? 2 : 1, CSElabInfoBase::GetData(m_formal->GetEIdRef()));
}

bool PortConnection::PositionalLengthFits(const CSExpr *value)
{
    const int count = PositionalLength(value);
    if (count < 0 || !IsCompositeType(m_formal->GetType()))
        return true;
    const auto *formal = dynamic_cast<const CSRTArray *>(FormalValue());
    if (!formal || formal->GetSize() == count)
        return true;
    ReportCounts(value, m_formal->GetNameStr(), formal->GetSize(), count);
    return false;
}

void PortConnection::ElaboratePieceSubtype(const CSExpr *value)
{
    auto *valueType = const_cast<CSType *>(value->GetType());
    if (valueType && !valueType->IsElaborated())
        valueType->ElaborateSafe(m_upper);
}

void PortConnection::TypeStaticValue(CSExpr *value)
{
    auto *valueType = const_cast<CSType *>(value->GetType());
    if (!valueType || valueType->IsElaborated())
        return;
    const CSType *formalType = m_formal->GetType();
    if (formalType && formalType->IsElaborated() && CSType::MatchType(valueType, formalType))
        value->SetType(formalType);
    else
        valueType->ElaborateSafe(m_upper);
}

void PortConnection::AssignStatic(CSExpr *value, CSExpr *target)
{
    if (!target && !PositionalLengthFits(value))
        return;
    OwnedCopy copy(value);
    if (!target && SharesUnits()) {
        {
            SectionScope prolog(m_upper, CSSection_Prolog);
            TypeStaticValue(copy.expr);
        }
        AssignStaticNow(copy.expr, nullptr);
        return;
    }
    SectionScope epilog(m_upper, CSSection_Epilog);
    if (m_upper != m_lower) {
        // The epilogue of a duplicated instance reaches its own component's frame.
        const int index = m_upper->GetComponentIndex(m_lower);
        if (index < 0)
            return;
        m_upper->AddMarker(m_statement);
        m_upper->AddCode(new CSCodeInstallComponentFrame(index));
    }
    if (target)
        ElaboratePieceSubtype(value);
    else
        TypeStaticValue(copy.expr);
    const CSType *type = target ? target->GetType() : m_formal->GetType();
    if (!target && !IsCompositeType(type)) {
        CSExpr::ExprCodeGen(copy.expr, m_upper, &m_formal->GetEIdRef(), CSModeValue);
        return;
    }
    const CSEId result = CSExpr::ExprCodeGen(copy.expr, m_upper, nullptr, CSModeValue);
    std::unique_ptr<CSNameExpr> formalName;
    if (!target) {
        formalName = std::make_unique<CSNameExpr>(m_formal);
        target = formalName.get();
    }
    target->CodeGen(m_upper, &result, CSModeStore);
    result.Done(m_upper, copy.expr, 0);
}

CSCodeWords *PortConnection::CompileConversion(CSExpr *conversion, CSEId &result)
{
    SectionScope body(m_upper, CSSection_Body);
    if (!m_upper->IsSectionEmpty(CSSection_Body)) {
        CSError::InternalError(conversion, __FILE__, __LINE__,
                               "code stream does not exist or is not empty");
        return nullptr;
    }
    m_upper->AddMarker(m_statement);
    result = conversion->CodeGen(m_upper, nullptr, CSModeValue);
    // The slot stays the call's result: only the id is given back, the value is read and
    // released by the connection after each run.
    result.Done(m_upper, kKeepComposite, 0);
    return m_upper->RestartCode();
}

CSRTPortFuncCall *PortConnection::EffectiveCall(CSExpr *actual)
{
    CSEId result;
    CSCodeWords *code = CompileConversion(actual, result);
    return new CSRTPortFuncCall(1, code, 1, m_upper, m_lower, FormalTop(), result);
}

CSRTPortFuncCall *PortConnection::DrivingCall(CSExpr *formalPart, CSExpr *name)
{
    CSRTSignal *target = CallTarget(name);
    if (!target)
        return nullptr;
    CSEId result;
    CSCodeWords *code = CompileConversion(formalPart, result);
    return new CSRTPortFuncCall(0, code, 1, m_upper, m_lower, target, result);
}

// The sub-associations of an individual association, each connecting an element or a
// slice of the formal, found in the port's value. LRM 93 4.3.2.2
void PortConnection::ConnectIndividual(CSActualIParam *individual, Direction direction, bool report)
{
    const int total = FormalIsComposite() ? FormalValue()->GetNumBasicElements() : 0;
    int count = 0;
    bool mismatch = false;
    const CSActualParams *parts = individual->GetOrigParams();
    for (int i = 0; parts && i < parts->GetSize(); ++i) {
        CSActualParamBase *part = parts->GetAt(i);
        CSExpr *formalPart = part->GetFormal();
        CSExpr *actual = part->GetActual();
        if (!formalPart || !actual || !formalPart->IsPrefixedExpr() || !FormalIsComposite()) {
            CSError::InternalError(m_statement, __FILE__, __LINE__, "bad ind. assoc");
            continue;
        }
        const CSRTSubElement piece(FormalValue(), formalPart);
        if (!piece.IsFound()) {
            CSError::InternalError(m_statement, __FILE__, __LINE__, "bad ind. assoc");
            continue;
        }
        if (direction == Direction::In && actual->IsGloballyStatic()) {
            count += piece.GetNumBasicElements();
            AssignStaticPiece(actual, static_cast<CSPrefixedExpr *>(formalPart), piece);
        } else if (!piece.GetComposite()) {
            CSRTSignal *formal = piece.GetScalarSignal();
            if (direction == Direction::In)
                InPair(SignalOf(actual), formal, formal, false, nullptr);
            else
                OutPair(SignalOf(actual), formal, false, nullptr);
            ++count;
        } else {
            const std::vector<CSRTSignal *> formals = ElementSignals(piece.GetComposite());
            const std::vector<CSRTSignal *> actuals = ActualElements(actual);
            if (formals.size() != actuals.size()) {
                if (report)
                    ReportCounts(actual, m_formal->GetNameStr(), static_cast<int>(formals.size()),
                                 static_cast<int>(actuals.size()));
                mismatch = true;
            } else {
                for (size_t k = 0; k < formals.size(); ++k) {
                    if (direction == Direction::In)
                        InPair(actuals[k], formals[k], formals[k], false, nullptr);
                    else
                        OutPair(actuals[k], formals[k], false, nullptr);
                }
            }
            count += static_cast<int>(actuals.size());
        }
    }
    if (report && !mismatch && count != total)
        ReportCounts(individual->GetActual(), m_formal->GetNameStr(), total, count);
}

void PortConnection::AssignStaticPiece(CSExpr *value, CSPrefixedExpr *element,
                                       const CSRTSubElement &piece)
{
    if (!SharesUnits()) {
        // The epilogue's code stores through the name of the element of this port.
        CSName *written = element->ReplaceBasePrefix(m_formal);
        AssignStatic(value, element);
        element->ReplaceBasePrefix(written);
        return;
    }
    {
        SectionScope prolog(m_upper, CSSection_Prolog);
        ElaboratePieceSubtype(value);
    }
    OwnedCopy copy(value);
    AssignStaticNow(copy.expr, &piece);
}

} // namespace

void CSCompInst::ConnectPort(CSElabInfo *upper, CSElabInfo *lower, CSActualParamBase *association,
                             CSSignal *formal, CSRTComponent *component, CSStatement *statement)
{
    PortConnection(upper, lower, association, formal, component, statement).Connect();
}

void CSBlockStmt::ElabInterface(CSElabInfo *info)
{
    ElabGenerics(info);
    ElabPorts(info);
}

void CSBlockStmt::ElabGenerics(CSElabInfo *info)
{
    for (int i = 0; m_formalGenerics && i < m_formalGenerics->GetSize(); ++i) {
        CSName *generic = m_formalGenerics->GetName(i);
        const CSActualParamBase *association = m_generics ? m_generics->GetAssoc(generic) : nullptr;
        CSExpr *actual = association ? association->GetActual() : nullptr;
        if (const auto *individual = dynamic_cast<const CSActualIParam *>(association)) {
            ElabGenericPieces(info, generic, individual);
            continue;
        }
        if (!generic->IsElaborated()) {
            // The generic is made with the actual as its value. LRM 93 12.2.1
            CSExpr *copy = actual ? actual->Dup() : nullptr;
            CSExpr *declared = copy ? generic->ReplaceDefaultValue(copy) : nullptr;
            generic->ElaborateSafe(info);
            if (copy)
                delete generic->ReplaceDefaultValue(declared);
        } else if (actual) {
            actual->CodeGen(info, &generic->GetEIdRef(), CSModeValue);
        }
    }
    info->ConsumePrologCode();
}

void CSBlockStmt::ElabGenericPieces(CSElabInfo *info, CSName *generic,
                                    const CSActualIParam *individual)
{
    // LRM 93 4.3.2.2: the generic is made by its subtype, then each piece takes its value.
    if (!generic->IsElaborated()) {
        CSExpr *declared = generic->ReplaceDefaultValue(nullptr);
        generic->ElaborateSafe(info);
        generic->ReplaceDefaultValue(declared);
        info->ConsumePrologCode();
    }
    CSRTComposite *whole = CSElabInfo::GetCompositeValueById(generic->GetEIdRef());
    if (!CSRTSubElement::AssignPieces(info, whole, individual->GetOrigParams()))
        CSError::InternalError(individual->GetActual(), __FILE__, __LINE__, "bad ind. assoc");
}

void CSBlockStmt::ElabPorts(CSElabInfo *info)
{
    for (int i = 0; m_formalPorts && i < m_formalPorts->GetSize(); ++i)
        m_formalPorts->GetName(i)->ElaborateSafe(info);
    info->ConsumePrologCode();
    for (int i = 0; m_formalPorts && m_ports && i < m_formalPorts->GetSize(); ++i) {
        CSName *port = m_formalPorts->GetName(i);
        CSActualParamBase *association = m_ports->GetAssoc(port);
        CSSignal *signal = CSSignalOf(port);
        if (association && signal)
            CSCompInst::ConnectPort(info, info, association, signal, nullptr, this);
    }
    info->ConsumePrologCode();
}
