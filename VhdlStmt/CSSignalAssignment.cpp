// Signal and variable assignments: delay mechanisms, folding, printing and the archive
// records.
#include "VhdlStmt/CSSignalAssignment.h"

#include "VhdlStmt/VhdlStmtInternal.h"

IMPLEMENT_SERIAL(CSSignalAssignment, CSStatement, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSVariableAssignment, CSStatement, VERSIONABLE_SCHEMA | 1)

namespace {

// Only bit 0 of the stored mechanism byte is meaningful: Serialize writes the other bits as 0 and
// masks them off again when reading.
constexpr BYTE kMechanismBit = 0x1; // of the stored byte; the other bits are written as 0

// Replaces an expression that the caller may still hold (del 0) or not.
void Replace(CSExpr *&slot, CSExpr *expr, int del)
{
    // With del nonzero the old expression is deleted through VhdlStmtReplace; with del zero the
    // pointer is just overwritten, so the caller still owns and must free the old one.
    if (del)
        VhdlStmtReplace(slot, expr);
    else
        slot = expr;
}

} // namespace

// ---------------------------------------------------------------------------------------
// CSSignalAssignment

CSSignalAssignment::CSSignalAssignment(CSExpr *target, CSExprArray *waveform)
    : CSStatement(nullptr, nullptr), m_target(target), m_waveform(waveform)
{
}

// Each owned expression is duplicated, so the copy and the original delete their own trees
// independently.
CSSignalAssignment::CSSignalAssignment(const CSSignalAssignment &other)
    : CSStatement(other), m_target(other.m_target ? other.m_target->Dup() : nullptr),
      m_waveform(other.m_waveform ? other.m_waveform->Dup() : nullptr),
      m_reject(other.m_reject ? other.m_reject->Dup() : nullptr), m_mechanism(other.m_mechanism)
{
}

CSSignalAssignment::~CSSignalAssignment()
{
    delete m_target;
    delete m_waveform;
    delete m_reject;
}

void CSSignalAssignment::SetTarget(CSExpr *target, int del)
{
    Replace(m_target, target, del);
}

void CSSignalAssignment::SetWaveform(CSExprArray *waveform)
{
    VhdlStmtReplace(m_waveform, waveform);
}

// A reject time only makes sense for inertial delay, so setting one also switches the mechanism. A
// later SetDelayMechanism(CSDelayTransport) deletes it again.
void CSSignalAssignment::SetRejectExpr(CSExpr *reject)
{
    VhdlStmtReplace(m_reject, reject);
    m_mechanism = CSDelayInertial;
}

void CSSignalAssignment::SetDelayMechanism(CSDelayMechanism mechanism)
{
    // Dropping the reject time on TRANSPORT keeps the rule that a transport assignment never holds
    // one. Switching to inertial leaves any existing reject time in place.
    if (mechanism == CSDelayTransport)
        VhdlStmtReplace(m_reject, static_cast<CSExpr *>(nullptr));
    m_mechanism = mechanism;
}

void CSSignalAssignment::EvalStaticExprs()
{
    if (m_target)
        CSExpr::EVALStatic(m_target);
    if (m_waveform)
        CSExpr::EVALStatic(m_waveform);
    if (m_reject)
        CSExpr::EVALStatic(m_reject);
}

void CSSignalAssignment::PrintVhdl(std::ostream &out, int indent) const
{
    CSStatement::PrintVhdl(out, indent);
    if (m_target)
        m_target->PrintVhdl(out, indent);
    out << " <= ";
    // Transport prints "TRANSPORT ". Inertial with a reject time prints, for example, "REJECT 5 ns
    // INERTIAL ". Plain inertial prints no keyword, because it is the default.
    if (m_mechanism == CSDelayTransport) {
        out << "TRANSPORT ";
    } else if (m_reject) {
        out << "REJECT ";
        m_reject->PrintVhdl(out, indent);
        out << " INERTIAL ";
    }
    // A null waveform stands for UNAFFECTED. For example, "s <= UNAFFECTED;".
    if (m_waveform)
        VhdlStmtPrintList(out, m_waveform, ", ", indent);
    else
        out << "UNAFFECTED";
    out << ";" << std::endl;
}

void CSSignalAssignment::Serialize(CArchive &archive)
{
    CSStatement::Serialize(archive);
    if (archive.IsStoring()) {
        archive.WriteObject(m_target);
        archive.WriteObject(m_waveform);
        archive.WriteObject(m_reject);
        // Transport is stored as 1 and inertial as 0. The reject time travels separately, as its
        // own object.
        archive << static_cast<BYTE>(m_mechanism & kMechanismBit);
        return;
    }
    // Objects are read in the order they were written. The target and the waveform's elements are
    // then checked for the kinds an assignment requires.
    archive >> m_target >> m_waveform >> m_reject;
    VhdlStmtRequireTarget(m_target);
    VhdlStmtRequireElements(m_waveform, VhdlStmtIsWaveElement);
    BYTE stored;
    archive >> stored;
    // The mechanism goes through SetDelayMechanism rather than a plain store, so a transport
    // record that arrives with a reject object has that object deleted.
    SetDelayMechanism((stored & kMechanismBit) ? CSDelayTransport : CSDelayInertial);
}

// ---------------------------------------------------------------------------------------
// CSVariableAssignment

CSVariableAssignment::CSVariableAssignment(CSExpr *target, CSExpr *value)
    : CSStatement(nullptr, nullptr), m_target(target), m_value(value)
{
}

CSVariableAssignment::CSVariableAssignment(const CSVariableAssignment &other)
    : CSStatement(other), m_target(other.m_target ? other.m_target->Dup() : nullptr),
      m_value(other.m_value ? other.m_value->Dup() : nullptr)
{
}

CSVariableAssignment::~CSVariableAssignment()
{
    delete m_target;
    delete m_value;
}

void CSVariableAssignment::SetTarget(CSExpr *target, int del)
{
    Replace(m_target, target, del);
}

void CSVariableAssignment::SetValue(CSExpr *value, int del)
{
    // Same ownership rule as SetTarget: del zero leaves the old value to the caller.
    Replace(m_value, value, del);
}

void CSVariableAssignment::EvalStaticExprs()
{
    if (m_target)
        CSExpr::EVALStatic(m_target);
    if (m_value)
        CSExpr::EVALStatic(m_value);
}

void CSVariableAssignment::PrintVhdl(std::ostream &out, int indent) const
{
    CSStatement::PrintVhdl(out, indent);
    if (m_target)
        m_target->PrintVhdl(out, indent);
    out << " := ";
    if (m_value)
        m_value->PrintVhdl(out, indent);
    out << ";" << std::endl;
}

void CSVariableAssignment::Serialize(CArchive &archive)
{
    CSStatement::Serialize(archive);
    if (archive.IsStoring()) {
        archive.WriteObject(m_target);
        archive.WriteObject(m_value);
        return;
    }
    // The variable assignment record has no mechanism byte. Only the target is checked after
    // reading.
    archive >> m_target >> m_value;
    VhdlStmtRequireTarget(m_target);
}
