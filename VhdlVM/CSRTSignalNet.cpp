// The signal-net optimisation before the first cycle: the signals whose activity is
// observed, collapsed port chains, absorbed wires and accelerated composite signals.
#include <cstring>
#include <unordered_map>
#include <vector>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSSignal.h"
#include "VhdlTypes/CSType.h"
#include "VhdlVM/CSRTAccelDriver.h"
#include "VhdlVM/CSRTCompConn.h"
#include "VhdlVM/CSRTDeclInfo.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSRTProcess.h"
#include "VhdlVM/CSRTSignal.h"

// Nonzero lets OptimizeSignals collapse port chains and accelerate composites, and lets AbsorbWire
// merge wires; zero leaves the net as elaborated.
int CSRTSignal::NetOptimization = 1;
// Set to 1 only while OptimizeSignals takes every signal's initial value and then drops the
// initial calls.
int CSRTSignal::TakingInitialValues = 0;
// The setting last applied by SkipUnreadDependents, which does nothing when asked for the same
// value again.
bool CSRTSignal::SkipUnread = false;
bool CSRTSignal::OnlyDesignReadsValues = false;

namespace {

// Usage marks of a declared signal under which the elements of an accelerated composite
// are observed one by one.
constexpr unsigned kUsageNoFastAccel = CSSignal::CSSigSimAttr | CSSignal::CSSigInParam;

const CSRTDeclInfo &Decl()
{
    return CSRTDeclInfo::Get();
}

// The mask depends on whether the design uses the active attribute anywhere; the declaration needs
// activity when its usage flags share any bit with that mask.
bool DeclNeedsActivity(const CSName *declared)
{
    const unsigned mask =
        CSGlobalActiveAttrUsed ? CSSignal::CSSigActivityMask : CSSignal::CSSigActivityNoActiveMask;
    return (Decl().GetUsageFlags(declared) & mask) != 0;
}

// The memo of MarkActivityNeedingSignals: verdicts of signals with many dependents.
using ActivityMemo = std::unordered_map<const CSRTSignal *, bool>;
// A verdict is memoised only for a signal with more than this many dependents: one with 5 is
// stored, one with 4 is judged again at each visit.
constexpr int kMemoDependents = 4;

// The element signals of a composite signal's current value.
int ElementsOf(const CSRTSignal *composite, CSRTSignal **&elements)
{
    // Zero when the signal holds no composite value, in which case elements is left untouched.
    const CSRTComposite *value = composite->GetCompositeValue();
    return value ? value->GetNumSignals(elements) : 0;
}

// Compares the current values as the kind of a: bytes, integers and physicals through their
// getters, and every other kind as the bits of a double.
bool SameValue(const CSRTSignal *a, const CSRTSignal *b)
{
    switch (a->GetType()) {
    case CSRTData_Byte:
        return a->GetCharValue() == b->GetCharValue();
    case CSRTData_Int:
        return a->GetIntValue() == b->GetIntValue();
    case CSRTData_Physical:
        return a->GetPhysicalValue() == b->GetPhysicalValue();
    default: {
        // The same bits: a NaN is no other NaN, and -0.0 prints otherwise than 0.0.
        const double x = a->GetFloatValue();
        const double y = b->GetFloatValue();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    }
}

// The usage marks under which code or a process could read a signal in the delta after its
// source's event.
constexpr unsigned kReadMarks = CSSignal::CSSigReadByCode | CSSignal::CSSigInParam |
                                CSSignal::CSSigSensitive | CSSignal::CSSigSimAttr |
                                CSSignal::CSSigActiveAttr | CSSignal::CSSigLastValueAttr;

// Linear scan, used to keep dependent lists free of duplicates and to find a link between two
// signals or between a signal and a reader process.
template <class T> bool Contains(CSLWArray<T, 0> &list, T item)
{
    for (int i = 0; i < list.GetSize(); ++i) {
        if (list[i] == item)
            return true;
    }
    return false;
}

} // namespace

// ---- the whole sequence

void CSRTSignal::OptimizeSignals()
{
    // Read once: every loop below visits the ids 0 to count-1.
    const int count = GetNumSignals();
    // Activity marks come first, since later steps, the accelerated composites and the final
    // IgnoreSameValue loop, read them through DoesSigNeedActivityInfo.
    MarkActivityNeedingSignals();
    for (int id = 0; id < count; ++id) {
        CSRTSignal *signal = GetSignal(id);
        signal->Finalize();
        // Only a scalar signal's drivers get the signal's value copied in; its other sources are
        // left as they are.
        for (int i = 0; signal->IsScalar() && i < signal->GetNumSources(); ++i) {
            if (CSRTSource *source = signal->GetSource(i); source->IsDriver())
                CopyValueToDriver(signal, static_cast<CSRTDriver *>(source));
        }
    }
    for (int id = 0; id < count; ++id)
        GetSignal(id)->ResetHelperFunc();
    // With errors in the design the function stops here: no initial values are taken, the net is
    // not changed and no repeated transaction is dropped.
    if (CSRTKernel::DesignHasErrors())
        return;
    // Stays 1 across both loops and drops back to 0 before the net is changed.
    TakingInitialValues = 1;
    for (int id = 0; id < count; ++id)
        GetSignal(id)->UpdateInitialValues();
    for (int id = 0; id < count; ++id)
        GetSignal(id)->ForgetInitialCalls();
    TakingInitialValues = 0;
    if (NetOptimization) {
        // Collapses from the highest id down, then looks for accelerated composites in the
        // collapsed net.
        for (int id = count - 1; id >= 0; --id)
            GetSignal(id)->CollapseUpperSignal();
        IdentifyAccelSignalSignals();
    }
    // The flags follow the net as it is now.
    for (int id = 0; id < count; ++id) {
        CSRTSignal *signal = GetSignal(id);
        // A single-std_logic mark turns into the table mark before the three marks are cleared and
        // Finalize runs again on the changed net.
        if (signal->m_flags & CSSig_StdLogicSingle)
            signal->SetFlag(CSSig_StdLogicTable);
        signal->ClearFlag(CSSig_Quick | CSSig_StdLogicSingle | CSSig_Mapped);
        signal->Finalize();
    }
    for (int id = 0; id < count; ++id) {
        CSRTSignal *signal = GetSignal(id);
        signal->ResetHelperFunc();
        // The dependents' values now lie where they stay.
        signal->DependentsChanged();
    }
    // Nobody observes the activity of the other signals: a transaction that repeats its
    // driver's value may be dropped. Not on an accelerated element: assignments without
    // delay write its driving value past its driver, whose value is then stale.
    for (int id = 0; id < count; ++id) {
        CSRTSignal *signal = GetSignal(id);
        if (signal->DoesSigNeedActivityInfo() || signal->IsAnAccelSignalWithParent())
            continue;
        for (int i = 0; i < signal->GetNumSources(); ++i)
            signal->GetSource(i)->IgnoreSameValue();
    }
}

// ---- signals whose activity is observed

int CSRTSignal::ObservesActivity() const
{
    // A signal counts when it has implicit signals, is resolved by a user function, or its
    // declaration needs activity.
    auto observed = [](const CSRTSignal *signal) {
        return signal->HasImplicits() || signal->IsUserResolved() ||
               DeclNeedsActivity(signal->GetParseName());
    };
    if (observed(this))
        return 1;
    // Only the direct dependents are asked, not their own dependents.
    for (int i = 0; i < m_effDeps.GetSize(); ++i) {
        if (observed(m_effDeps[i]))
            return 1;
    }
    return 0;
}

int CSRTSignal::IsValueUnread() const
{
    // A composite element, a composite, a complex or forced signal, or one read by processes or
    // feeding dependents always counts as read.
    if (HaveParent() || !IsScalar() || m_complex || IsForcedFlag() || GetNumFanout() != 0 ||
        m_effDeps.GetSize() != 0)
        return 0;
    // An implicit signal's value is read through its attribute, which names no declaration.
    const CSName *declared = GetParseName();
    if (!dynamic_cast<const CSSignal *>(declared) ||
        dynamic_cast<const CSImplicitSignal *>(declared))
        return 0;
    // Unread only when no activity is observed and the declaration bears none of the read marks.
    return !ObservesActivity() && (Decl().GetUsageFlags(declared) & kReadMarks) == 0;
}

// The first dependent that could share this signal's place: this signal must end its own mapping
// chain, have dependents, be a plain scalar and be declared as an unread, non-out ordinary signal;
// the dependent must be plain and have its value read. Null otherwise.
CSRTSignal *CSRTSignal::DependentToShare() const
{
    // Whole scalars alike: the places hold the same kind of value, and no composite's
    // element or conversion stands between.
    auto plain = [this](const CSRTSignal *signal) {
        return !signal->HaveParent() && signal->GetType() == GetType() && signal->IsScalar() &&
               !signal->m_complex && !signal->IsForcedFlag() && signal->m_lastValue;
    };
    if (m_mapping != this || m_effDeps.GetSize() == 0 || !plain(this))
        return nullptr;
    const CSName *declared = GetParseName();
    if (!dynamic_cast<const CSSignal *>(declared) ||
        dynamic_cast<const CSImplicitSignal *>(declared) ||
        (Decl().GetUsageFlags(declared) & (kReadMarks | CSSignal::CSSigOutParam)) != 0)
        return nullptr;
    for (int i = 0; i < m_effDeps.GetSize(); ++i) {
        CSRTSignal *dependent = m_effDeps[i];
        if (plain(dependent) && !dependent->IsValueUnread())
            return dependent;
    }
    return nullptr;
}

int CSRTSignal::ParentsObserved() const
{
    constexpr unsigned kStateMarks = CSSignal::CSSigSensitive | CSSignal::CSSigActiveAttr |
                                     CSSignal::CSSigSimAttr | CSSignal::CSSigInParam |
                                     CSSignal::CSSigActivityMask;
    // Walks every ancestor; zero for a signal without parent, or when no ancestor is mapped, feeds
    // dependents or processes, is complex, user-resolved, forced or needs activity, or has a
    // declaration that is no ordinary signal or bears a state mark.
    for (const CSRTSignal *up = GetParent(); up; up = up->GetParent()) {
        if (up->IsMapped() || up->m_effDeps.GetSize() != 0 || up->GetNumFanout() != 0 ||
            up->m_complex || up->IsUserResolved() || up->IsForcedFlag() ||
            up->DoesSigNeedActivityInfo())
            return 1;
        const CSName *declared = up->GetParseName();
        if (!dynamic_cast<const CSSignal *>(declared) ||
            (Decl().GetUsageFlags(declared) & kStateMarks) != 0)
            return 1;
    }
    return 0;
}

void CSRTSignal::SkipUnreadDependents(bool skip)
{
    if (skip == SkipUnread)
        return;
    SkipUnread = skip;
    // The places are shared or unshared first, then every full signal redoes its dependents; ids
    // for which FullSignal gives null are skipped.
    ShareDependentPlaces(skip);
    for (int id = 0; id < GetNumSignals(); ++id) {
        if (CSRTSignal *signal = FullSignal(id))
            signal->DependentsChanged();
    }
}

int CSRTSignal::IsObserved()
{
    // Observed when it can trigger a process, observes activity or bears a read mark; otherwise
    // when any dependent, at any depth, is observed.
    if (SigCanTriggerProcess() || ObservesActivity() ||
        (Decl().GetUsageFlags(GetParseName()) & kReadMarks))
        return 1;
    for (int i = 0; i < m_effDeps.GetSize(); ++i) {
        if (m_effDeps[i]->IsObserved())
            return 1;
    }
    return 0;
}

void CSRTSignal::MarkActivityNeedingSignal()
{
    // The ancestors are flagged up to the first one already flagged. Each dependent's unflagged
    // ancestors get the whole marking, which spreads to their own ancestors and dependents in
    // turn.
    SetFlag(CSSig_NeedsActivity);
    for (CSRTSignal *up = GetParent(); up && !up->DoesSigNeedActivityInfo(); up = up->GetParent())
        up->SetFlag(CSSig_NeedsActivity);
    for (int i = 0; i < m_effDeps.GetSize(); ++i) {
        for (CSRTSignal *up = m_effDeps[i]->GetParent(); up; up = up->GetParent()) {
            if (!up->DoesSigNeedActivityInfo())
                up->MarkActivityNeedingSignal();
        }
    }
}

void CSRTSignal::MarkActivityNeedingSignals()
{
    ActivityMemo memo;
    // Returns the memoised verdict when there is one, else asks ObservesActivity and stores the
    // answer for a signal with many dependents.
    auto judge = [&memo](CSRTSignal *signal) {
        if (auto known = memo.find(signal); known != memo.end())
            return known->second;
        const bool needs = signal->ObservesActivity() != 0;
        if (signal->m_effDeps.GetSize() > kMemoDependents)
            memo.emplace(signal, needs);
        return needs;
    };
    // True only when the signal was not flagged before, which is what keeps the passes below
    // going.
    auto mark = [](CSRTSignal *signal) {
        if (signal->DoesSigNeedActivityInfo())
            return false;
        signal->MarkActivityNeedingSignal();
        // Later judgements through the declared object agree.
        Decl().AddUsageFlags(signal->GetParseName(), CSSignal::CSSigActiveAttr);
        return true;
    };
    // Passes repeat until one flags nothing new: marking adds the active-attribute mark to a
    // declaration, which DeclNeedsActivity may then read, so a signal passed earlier in a pass can
    // need activity after a later one is marked.
    for (bool changed = true; changed;) {
        changed = false;
        for (int id = GetNumSignals() - 1; id >= 0; --id) {
            CSRTSignal *signal = GetSignal(id);
            if (!signal->IsScalar())
                continue;
            bool needs = false;
            // The mapping chain is followed until a signal mapped to itself, stopping at the first
            // signal that observes activity.
            for (CSRTSignal *s = signal; !needs; s = s->m_mapping) {
                needs = judge(s);
                if (s->m_mapping == s)
                    break;
            }
            // Through ports: a converted value, or an upper signal that is observed.
            for (CSRTCompConn *up = signal->GetUpperConn(); up && !needs;
                 up = up->GetUpper()->GetUpperConn()) {
                CSRTSignal *upper = up->GetUpper();
                if (auto known = memo.find(upper); known != memo.end())
                    needs = known->second;
                else
                    needs = !up->IsSimpleConn() || judge(upper);
            }
            if (!needs)
                continue;
            // The whole mapping chain and every upper signal along the port chain are marked,
            // including those judged unobserved.
            for (CSRTSignal *s = signal;; s = s->m_mapping) {
                changed |= mark(s);
                if (s->m_mapping == s)
                    break;
            }
            for (CSRTCompConn *up = signal->GetUpperConn(); up; up = up->GetUpper()->GetUpperConn())
                changed |= mark(up->GetUpper());
        }
    }
}

// ---- port chains

void CSRTSignal::CollapseUpperSignal()
{
    CSRTCompConn *connection = GetUpperConn();
    // Only a scalar, unmapped, non-user-resolved signal with a sole driver and an upper port
    // connection collapses.
    if (!IsScalar() || IsMapped() || !GetSoleDriver() || IsUserResolved() || !connection)
        return;
    // Example: a signal s under port p and then port q: the first pass folds p into s and
    // re-points q's connection to s, and the second pass folds q.
    for (;;) {
        CSRTSignal *upper = connection->GetUpper();
        // Stops at the first upper signal that is fed through a conversion, has another type, is
        // mapped, or has any source besides this connection.
        if (!connection->IsSimpleConn() || !upper || upper->GetType() != GetType() ||
            upper->IsMapped() || upper->GetNumSources() != 1 || upper->GetSource(0) != connection)
            return;
        // The upper signal takes this signal's values; its readers wait on this signal.
        AddInputConnection(upper);
        for (int i = 0; i < upper->m_effDeps.GetSize(); ++i) {
            // The upper signal's dependents join this signal's without duplicates, and its
            // processes join this signal's readers.
            if (!Contains<CSRTSignal *>(m_effDeps, upper->m_effDeps[i]))
                m_effDeps.Add(upper->m_effDeps[i]);
        }
        for (int i = 0; i < upper->GetNumFanout(); ++i)
            AddProcessRaw(upper->GetFanout(i));
        upper->m_effDeps.Free();
        upper->DependentsChanged();
        DependentsChanged();
        upper->m_readers.Free();
        upper->ClearFlag(CSSig_ReaderMarks);
        // The upper link is dropped before ReleaseSources frees the connection, so this signal
        // keeps no pointer to it.
        SetUpper(nullptr);
        upper->ReleaseSources(); // the connection goes with it
        CSRTCompConn *next = upper->GetUpperConn();
        if (!next)
            return;
        // The next connection now feeds from this signal, and the absorbed upper signal no longer
        // points to it.
        next->SetLower(this);
        SetUpper(next);
        upper->SetUpper(nullptr);
        connection = next;
    }
}

// ---- wires

int CSRTSignal::AbsorbWire(CSRTSignal *target, int processId)
{
    if (!NetOptimization)
        return 0;
    // The root is the signal at the end of this signal's mapping chain; the target joins it.
    CSRTSignal *root = this;
    while (root->m_mapping != root)
        root = root->m_mapping;
    // The target must be an unmapped, unaccelerated, non-implicit scalar with one source and the
    // same activity need as the root.
    if (target->IsMapped() || !target->IsScalar() ||
        target->DoesSigNeedActivityInfo() != root->DoesSigNeedActivityInfo() ||
        target->IsAnAccelSignal() || target->GetNumSources() != 1 ||
        Decl().IsImplicitSignal(target->GetParseName()))
        return 0;
    CSRTCompConn *connection = target->GetUpperConn();
    // An upper port connection must be simple, its upper signal must have at most one source, and
    // its lower end must be the target itself.
    if (connection && (!connection->IsSimpleConn() || connection->GetUpper()->GetNumSources() > 1 ||
                       connection->GetLower() != target))
        return 0;
    if (!SameValue(target, root) || target == root)
        return 0;
    // The target would take the source's value in the source's delta instead of the next:
    // only where nothing can see the difference. LRM 93 12.6.4
    if (target->IsObserved())
        return 0;
    // A target with a subtype check needs a root checked against the same subtype data.
    if (target->NeedsSubtypeCheck() &&
        !(root->NeedsSubtypeCheck() && root->GetSubTypeDataPtr() == target->GetSubTypeDataPtr()))
        return 0;
    if (Contains<CSRTSignal *>(root->m_effDeps, target) ||
        Contains<CSRTSignal *>(target->m_effDeps, root) || target->GetResFunc())
        return 0;
    if (connection) {
        // The upper signal is absorbed first, recursively; when that fails, 0 is returned for the
        // target too.
        if (!root->AbsorbWire(connection->GetUpper(), processId))
            return 0;
        target->SetUpper(nullptr); // the absorbed upper signal released the connection
    }
    CSRTSource *source = target->GetSource(0);
    // A driver with a non-empty waveform keeps the target.
    if (source->IsDriver() && static_cast<CSRTDriver *>(source)->GetWaveform().GetSize() != 0)
        return 0;
    // The root now has a dependent that a direct update would not write.
    if (CSRTDriver *driver = root->GetOnlyDriver(); source->IsDriver() && driver)
        driver->UnsetDirectUpdate();

    // The target gives up its sources and becomes an input of the root; its quick and
    // single-std_logic marks go, and a force helper is deleted while any other helper is only
    // dropped.
    target->ReleaseSources();
    root->AddInputConnection(target);
    target->ClearFlag(CSSig_Quick | CSSig_StdLogicSingle);
    if (target->m_helper && target->m_helper->IsForceHelper())
        delete target->m_helper;
    target->m_helper = nullptr;
    target->Finalize();

    // If the process processId reads the root, the link is removed both ways: from the root's
    // readers and from the process's sensitivity.
    if (Contains<int>(root->m_readers, processId)) {
        root->RemoveProcessRaw(processId);
        CSRTProcessBase::GetProcess(processId)->RemoveSensitivityRaw(root);
    }
    return 1;
}

// ---- accelerated composite signals

void CSRTSignal::IdentifyAccelSignalSignals()
{
    for (int id = 0; id < GetNumSignals(); ++id) {
        CSRTSignal *signal = GetSignal(id);
        // Only top-level composites start a search; nested ones are reached through their parents.
        if (!signal->IsComposite() || signal->HaveParent())
            continue;
        const CSType *type = signal->GetParseType();
        // Declarations marked not to accelerate and types with a user resolution function are
        // skipped.
        if ((Decl().GetUsageFlags(signal->GetParseName()) & CSSignal::CSSigNotAcceleratedMask) ||
            (type && type->DoesTypeHaveUserResFunc()))
            continue;
        // Each top-level composite starts without a process; the first element with a sole driver
        // sets it.
        CSRTProcessBase *process = nullptr;
        IdentifyAccelSignalSignalsComp(signal, &process);
    }
}

int CSRTSignal::IdentifyAccelSignalSignalsComp(CSRTSignal *composite, CSRTProcessBase **process)
{
    // Fast: nothing but the composite itself observes its elements.
    bool fast = !composite->DoesSigNeedActivityInfo() &&
                !(Decl().GetUsageFlags(composite->GetParseName()) & kUsageNoFastAccel);
    CSRTSignal **elements = nullptr;
    const int count = ElementsOf(composite, elements);
    // A composite with no elements gets no driver and reports 0.
    if (count == 0)
        return 0;
    bool all = true;
    bool nested = false;
    for (int i = 0; i < count; ++i) {
        CSRTSignal *element = elements[i];
        if (element->IsComposite()) {
            // A nested composite is searched with the same process, so its elements must be driven
            // from that process as well.
            IdentifyAccelSignalSignalsComp(element, process);
            nested = true;
        }
        // A port conversion that reads the element observes it too.
        if (fast && (element->GetNumFanout() != 0 || element->GetUpperConn() ||
                     element->IsMapped() || element->DoesSigNeedActivityInfo() ||
                     element->HaveTconv()))
            fast = false;
        // Every element must have one driver, and all of them one process.
        CSRTDriver *driver = element->GetSoleDriver();
        const int processId = driver ? driver->GetProcessId() : -1;
        // An element without a sole driver, or driven from another process, ends the attempt:
        // later elements are still visited, but none of them is marked.
        if (processId < 0 || (*process && (*process)->GetId() != processId)) {
            fast = false;
            all = false;
            continue;
        }
        // A dependent that needs activity flags both element and composite and rules out the fast
        // mode.
        for (int k = 0; k < element->m_effDeps.GetSize(); ++k) {
            if (!element->m_effDeps[k]->DoesSigNeedActivityInfo())
                continue;
            composite->SetFlag(CSSig_NeedsActivity);
            element->SetFlag(CSSig_NeedsActivity);
            fast = false;
            break;
        }
        if (all) {
            element->SetAccelSignal();
            if (!*process)
                *process = CSRTProcessBase::GetProcess(processId);
        }
    }
    // Elements marked before the failure are unmarked again.
    if (!all) {
        composite->UnsetPartiallyAccelerated();
        return 0;
    }
    // A fast composite without nested ones tries to take its elements' dependents as whole
    // composites; a fast nested one counts as collapsed as it is.
    int collapsed = fast;
    if (fast && !nested)
        collapsed = composite->CollapseEffDeps();
    composite->CreateAccelCompositeDriver(*process, collapsed);
    return 1;
}

// Clears the elements' marks only; the composite's own mark is left to the caller, as
// CreateAccelCompositeDriver does.
void CSRTSignal::UnsetPartiallyAccelerated()
{
    CSRTSignal **elements = nullptr;
    const int count = ElementsOf(this, elements);
    for (int i = 0; i < count; ++i) {
        elements[i]->ClearAccelSignal();
        // A nested composite with a driver of its own stays accelerated.
        if (elements[i]->IsComposite() && !elements[i]->IsSigHasAccelDrv())
            elements[i]->UnsetPartiallyAccelerated();
    }
}

// Replaces this composite's dependents by whole composites when its elements' dependents mirror
// them; returns 1 when there is nothing to replace, 0 when they do not mirror. The elements' own
// lists stay.
int CSRTSignal::CollapseEffDeps()
{
    CSRTSignal **elements = nullptr;
    const int count = ElementsOf(this, elements);
    if (count == 0)
        return 1;
    const int dependents = elements[0]->m_effDeps.GetSize();
    for (int j = 1; j < count; ++j) {
        // Every element must have as many dependents as the first.
        if (elements[j]->m_effDeps.GetSize() != dependents)
            return 0;
    }
    if (dependents == 0)
        return 1;
    // Dependent k of every element must be element j of one whole composite parent k.
    std::vector<CSRTSignal *> parents(static_cast<size_t>(dependents));
    // Example: elements e0 and e1 with dependents [p0] and [p1], where p0 and p1 are elements 0
    // and 1 of P: the composite's dependents become [P]; if e1's were [q1] from another parent, 0
    // is returned.
    for (int k = 0; k < dependents; ++k) {
        CSRTSignal *parent = elements[0]->m_effDeps[k]->GetParent();
        CSRTSignal **mirrored = nullptr;
        if (!parent || ElementsOf(parent, mirrored) != count)
            return 0;
        for (int j = 0; j < count; ++j) {
            if (elements[j]->m_effDeps[k] != mirrored[j])
                return 0;
        }
        parents[static_cast<size_t>(k)] = parent;
    }
    m_effDeps.Free();
    for (CSRTSignal *parent : parents)
        m_effDeps.Add(parent);
    DependentsChanged();
    return 1;
}

void CSRTSignal::CreateAccelCompositeDriver(CSRTProcessBase *process, int collapsed)
{
    // Without a process, the elements and the composite are unmarked and no driver is added.
    if (!process) {
        UnsetPartiallyAccelerated();
        ClearAccelSignal();
        return;
    }
    SetAccelSignal();
    // A composite that needs activity is driven element by element; otherwise it is driven whole
    // when its dependents were collapsed, and partially when they were not.
    const CSRTAccelDriverCompMode mode = DoesSigNeedActivityInfo() ? CSAccel_PartialIndividual
                                         : collapsed               ? CSAccel_Whole
                                                                   : CSAccel_Partial;
    AddDriver(new CSRTAccelDriverComp(this, process, mode));
}
