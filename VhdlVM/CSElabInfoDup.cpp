// Duplication of an elaborated instance: a further instance of an architecture specialised
// before gets a copy of the model's record. The copy shares the code and the id allocation;
// it owns its frame and every run-time object the model's elaboration made (signals,
// composites, files, processes, drivers, port connections, conversion calls, the records of
// its sub-instances), each re-pointed at the copy's objects through CSRTKernel::CSDupElabMap.
#include <vector>

#include "Common/CSError.h"
#include "VhdlBase/CSEntity.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSMachineProcess.h"
#include "VhdlVM/CSRTCompConn.h"
#include "VhdlVM/CSRTCompositeIter.h"
#include "VhdlVM/CSRTFile.h"
#include "VhdlVM/CSRTImplicitSignalHandler.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSRTProcess.h"
#include "VhdlVM/CSRTSignal.h"
#include "VhdlVM/CSVitalObjects.h"

namespace {

// The duplicate of object made in the running duplication, or null.
template <class T> T *CopyOf(const T *object)
{
    void *found = CSRTKernel::FindDuplicate(const_cast<T *>(object));
    return found == object ? nullptr : static_cast<T *>(found);
}

// The duplicate of object, or object itself when it lies outside the duplicated instance.
template <class T> T *MappedOrSelf(T *object)
{
    return static_cast<T *>(CSRTKernel::FindDuplicate(object));
}

// The marker that keeps the map of a duplication alive until its outermost record is done.
void *const kDupMarker = reinterpret_cast<void *>(1);

// The signals of every scalar element of a composite signal, in walk order.
std::vector<CSRTSignal *> ElementSignals(CSRTSignal *composite)
{
    std::vector<CSRTSignal *> elements;
    if (CSRTComposite *value = composite->GetCompositeValue()) {
        CSRTGetElementsSignal collected(value);
        elements.assign(collected.m_signals.GetData(),
                        collected.m_signals.GetData() + collected.m_signals.GetSize());
    }
    return elements;
}

// A signal declared in a package: its top signal's value lies in the packages' frame.
bool IsPackageSignal(const CSRTSignal *signal)
{
    const CSElabInfo *packages = CSElabInfo::GetPackagesRecord();
    if (!packages)
        return false;
    while (const CSRTSignal *parent = signal->GetParent())
        signal = parent;
    const auto *value = static_cast<const DWORD *>(signal->GetCurValuePtr());
    const DWORD *frame = packages->GetVarData();
    return value >= frame && value < frame + packages->GetFrameSize();
}

// The new connection becomes the upper connection of its lower signal or, for a composite
// lower signal, of every element signal, each holding a reference. LRM 93 12.6.1
void AttachUpperConnection(CSRTCompConn *connection)
{
    CSRTSignal *lower = connection->GetLower();
    const bool composite = lower->IsComposite();
    const std::vector<CSRTSignal *> targets =
        composite ? ElementSignals(lower) : std::vector<CSRTSignal *>{lower};
    for (CSRTSignal *target : targets) {
        if (target->GetUpperConn()) {
            CSINTERR("Bad connection");
            continue;
        }
        target->SetUpper(connection);
        if (composite)
            connection->Ref();
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// Records

CSElabInfo *CSElabInfo::DupArch() const
{
    return new CSElabInfo(*this, 1);
}

void CSElabInfo::DupCompositesAndSignals(CSElabInfo *copy) const
{
    const bool mapWasEmpty = !CSRTKernel::CSDupElabMap || CSRTKernel::CSDupElabMap->IsEmpty();
    const CSBitSet &signals = m_pData->m_SignalSlots;
    const CSBitSet &composites = m_pData->m_CompositeSlots;
    // The copy's frame holds the model's objects, composites with one more reference: each
    // is replaced by its duplicate, and that reference given back.
    for (int s = signals.First(); s >= 0; s = signals.Next(s)) {
        CSRTSignal *signal = CSRTSignalInSlot(m_pVarData + s);
        DWORD *valueSlot = copy->m_pVarData + s + 1;
        CSRTSignal *duplicate = signal ? signal->DupElab(valueSlot, -1) : nullptr;
        CSRTSetSignalInSlot(copy->m_pVarData + s, duplicate);
        if (!signal || !signal->IsComposite())
            continue;
        auto *value = CSFrameSlot::GetObject<CSRTComposite>(m_pVarData + s + 1);
        if (!value)
            continue;
        if (value->IsHashed()) {
            CSINTERR("Cant share composite for signals!");
            continue;
        }
        CSFrameSlot::SetObject(valueSlot, value->DupElab(duplicate));
        value->Deref();
    }
    for (int c = composites.First(); c >= 0; c = composites.Next(c)) {
        if (c > 0 && signals.Get(c - 1))
            continue;
        auto *value = CSFrameSlot::GetObject<CSRTComposite>(m_pVarData + c);
        if (!value)
            continue;
        if (value->IsHashed()) {
            CSRTKernel::AddDuplicate(value, value); // interned constants are shared
            continue;
        }
        CSFrameSlot::SetObject(copy->m_pVarData + c, value->DupElab(nullptr));
        value->Deref();
    }
    if (mapWasEmpty && CSRTKernel::CSDupElabMap)
        CSRTKernel::CSDupElabMap->RemoveAll();
}

int CSElabInfo::HasAccessValues() const
{
    const CSBitSet &access = m_pData->m_AccessSlots;
    for (int a = access.First(); a >= 0; a = access.Next(a)) {
        if (m_pVarData[a] != 0)
            return 1;
    }
    return 0;
}

CSElabInfo *CSElabInfo::DupElab() const
{
    // Called alone, the record keeps the map alive while its objects are copied.
    const bool outermost = !CSRTKernel::CSDupElabMap || CSRTKernel::CSDupElabMap->IsEmpty();
    if (outermost)
        CSRTKernel::AddDuplicate(kDupMarker, kDupMarker);
    auto *self = const_cast<CSElabInfo *>(this);
    CSElabInfo *copy = DupArch();
    CSRTKernel::AddDuplicate(self, copy);
    if (HasGlobalConns())
        copy->SetHasGlobalConns();
    DupCompositesAndSignals(copy);

    const CSBitSet &files = m_pData->m_FileSlots;
    for (int f = files.First(); f >= 0; f = files.Next(f)) {
        if (const auto *file = CSFrameSlot::GetObject<CSRTFile>(m_pVarData + f))
            CSFrameSlot::SetObject(copy->m_pVarData + f, file->DupElab());
    }
    // The elaboration never shares an instance that made an access value: two instances
    // would designate one object.
    if (HasAccessValues())
        CSINTERR("Bad access duplication");

    for (CSRTProcessBase *process : m_ArchData.m_aProcesses) {
        CSRTProcessBase *duplicate = process->DupElab(copy);
        CSRTKernel::AddDuplicate(process, duplicate);
        copy->AddProcess(duplicate);
    }
    for (const CSRTComponent *component : m_ArchData.m_aComponents)
        component->DupElab(copy);

    const CSBitSet &signals = m_pData->m_SignalSlots;
    const CSBitSet &composites = m_pData->m_CompositeSlots;
    for (int s = signals.First(); s >= 0; s = signals.Next(s)) {
        CSRTSignal *model = CSRTSignalInSlot(m_pVarData + s);
        CSRTSignal *duplicate = CSRTSignalInSlot(copy->m_pVarData + s);
        if (!model || !duplicate)
            continue;
        duplicate->DupConnections(model);
        if (!composites.Get(s + 1))
            continue;
        const std::vector<CSRTSignal *> models = ElementSignals(model);
        const std::vector<CSRTSignal *> duplicates = ElementSignals(duplicate);
        for (size_t i = 0; i < models.size() && i < duplicates.size(); ++i)
            duplicates[i]->DupConnections(models[i]);
    }

    if (HasGlobalConns()) {
        if (CSElabInfo *packages = CSElabInfo::GetPackagesRecord()) {
            const CSBitSet &global = packages->m_pData->m_SignalSlots;
            for (int s = global.First(); s >= 0; s = global.Next(s)) {
                CSRTSignal *signal = CSRTSignalInSlot(packages->m_pVarData + s);
                if (!signal)
                    continue;
                if (!signal->IsComposite()) {
                    signal->DupGlobalConnectionsScalar(self);
                    continue;
                }
                for (CSRTSignal *element : ElementSignals(signal))
                    element->DupGlobalConnectionsScalar(self);
            }
        }
    }
    // The VITAL calls of the copy run on objects of its own, found at the model's indexes.
    if (m_ArchData.m_pVitalObjects)
        copy->m_ArchData.m_pVitalObjects = m_ArchData.m_pVitalObjects->Dup();
    if (outermost)
        CSRTKernel::CSDupElabMap->RemoveAll();
    return copy;
}

// ---------------------------------------------------------------------------------------
// Instances, conversion calls, files and implicit-signal handlers

CSRTComponent *CSRTComponent::DupElab(CSElabInfo *upper) const
{
    CSElabInfo *instance = nullptr;
    if (m_instance) {
        CSArchitecture *arch = m_instance->GetArch();
        instance = arch ? arch->DupElab(m_instance) : m_instance->DupElab();
        instance->SetHierParent(upper, m_instance->GetLabel());
    }
    auto *copy = new CSRTComponent(m_instantiation, instance);
    for (int i = 0; i < m_converters.GetSize(); ++i) {
        CSRTPortFuncCall *call = m_converters[i]->DupElab();
        CSRTKernel::AddDuplicate(m_converters[i], call);
        copy->AddConverter(call);
    }
    upper->AddComponent(copy);
    return copy;
}

CSRTPortFuncCall *CSRTPortFuncCall::DupElab() const
{
    auto *copy = new CSRTPortFuncCall(m_effective, m_code, 0, MappedOrSelf(m_info),
                                      MappedOrSelf(m_second), MappedOrSelf(m_signal), m_result);
    copy->m_flags |= m_flags & kFormalComposite;
    return copy;
}

CSRTFile *CSRTFile::DupElab() const
{
    const char *name = GetFileName();
    auto *copy = name ? new CSRTFile(name, m_mode) : new CSRTFile(m_mode);
    copy->m_tag = m_tag;
    if (name)
        HandleBadFileStatus(copy, copy->GetStatus(), "FILE declaration", m_mode, name);
    return copy;
}

CSRTImplicitSignalHandler *CSRTImplicitSignalHandler::DupElab() const
{
    auto *copy =
        new CSRTImplicitSignalHandler(CopyOf(m_implicit), CopyOf(m_prefix), m_kind, m_time);
    copy->m_guardProcess = m_guardProcess ? MappedOrSelf(m_guardProcess) : nullptr;
    return copy;
}

// ---------------------------------------------------------------------------------------
// Signals

void CSRTSignal::CopyBasicInternalValues(const CSRTSignal *model)
{
    CSRTKernel::AddDuplicate(const_cast<CSRTSignal *>(model), this);
    // The marks of elaboration; what the net optimisation and the run set comes later.
    constexpr uint32_t kRunMarks = CSSig_TimeFieldsOwner | CSSig_Forced | CSSig_Finalized |
                                   CSSig_Accel | CSSig_HasAccelDriver | CSSig_AccelScheduled |
                                   CSSig_ReaderMarks | CSSig_DependentsCached |
                                   CSSig_DependentsMarkParents;
    m_flags |= model->m_flags & kFlagMask & ~kRunMarks;
    m_driverType = model->m_driverType;
    CSRTSignal *target = model->m_mapping;
    if (target == model)
        return;
    if (CSRTSignal *copy = CopyOf(target)) {
        m_mapping = copy;
    } else if (CSRTKernel::DupElabDepth > 1) {
        // A port of a nested instance onto a signal outside the duplicated tree: only a
        // package signal can be that, and it writes its dependents' values itself.
        m_mapping = target;
        if (IsPackageSignal(target)) {
            target->m_effDeps.Add(this);
            target->DependentsChanged();
        }
    }
    // At the top of the duplication the port stays its own until the enclosing instance
    // connects it.
}

void CSRTSignal::DupConnections(CSRTSignal *model)
{
    // Drivers lead the source list and connections follow, as elaboration adds them.
    std::vector<CSRTDriver *> drivers;
    std::vector<CSRTCompConn *> connections;
    for (int i = 0, n = model->GetNumSources(); i < n; ++i) {
        CSRTSource *source = model->GetSource(i);
        CSRTSource *copy = source->DupElab(); // accelerated drivers come later: none yet
        if (!copy)
            continue;
        if (source->IsDriver())
            drivers.push_back(static_cast<CSRTDriver *>(copy));
        else
            connections.push_back(static_cast<CSRTCompConn *>(copy));
    }
    for (auto driver = drivers.rbegin(); driver != drivers.rend(); ++driver)
        AddDriver(*driver);
    for (CSRTCompConn *connection : connections) {
        AppendSource(connection);
        AttachUpperConnection(connection);
    }
    if (model->m_complex) {
        const CSLWArray<CSRTCompConnTypeConv *, 0> &conversions = model->m_complex->tconvs;
        for (int i = 0; i < conversions.GetSize(); ++i) {
            auto *copy = static_cast<CSRTCompConnTypeConv *>(conversions[i]->DupElab());
            GetComplexFields().tconvs.Add(copy);
            copy->GetLower()->GetComplexFields().effConv = copy;
        }
        const CSLWArray<CSRTImplicitSignalHandler *, 0> &implicits = model->m_complex->implicits;
        for (int i = 0; i < implicits.GetSize(); ++i)
            GetComplexFields().implicits.Add(implicits[i]->DupElab());
    }
    for (int i = 0; i < model->m_effDeps.GetSize(); ++i) {
        if (CSRTSignal *dependent = CopyOf(model->m_effDeps[i]))
            m_effDeps.Add(dependent);
    }
    DependentsChanged();
}

void CSRTSignal::DupGlobalConnectionsScalar(CSElabInfo *model)
{
    CSElabInfo *duplicate = CopyOf(model);
    std::vector<CSRTSource *> sources;
    for (int i = 0, n = GetNumSources(); i < n; ++i)
        sources.push_back(GetSource(i));
    for (CSRTSource *source : sources) {
        if (source->IsDriver()) {
            const int process = static_cast<CSRTDriver *>(source)->GetProcessId();
            if (process >= 0 && CSRTProcessBase::GetProcess(process)->GetElabInfo() == model)
                AddDriver(static_cast<CSRTDriver *>(source->DupElab()));
            continue;
        }
        if (CSElabInfo::GetGlobalConnElabInfo(source) != model)
            continue;
        auto *connection = static_cast<CSRTCompConn *>(source->DupElab());
        AppendSource(connection);
        AttachUpperConnection(connection);
        if (duplicate)
            CSElabInfo::AddGlobalConn(connection, duplicate);
    }
    if (!m_complex)
        return;
    CSLWArray<CSRTCompConnTypeConv *, 0> &conversions = m_complex->tconvs;
    for (int i = 0, n = conversions.GetSize(); i < n; ++i) {
        if (CSElabInfo::GetGlobalConnElabInfo(conversions[i]) != model)
            continue;
        auto *copy = static_cast<CSRTCompConnTypeConv *>(conversions[i]->DupElab());
        conversions.Add(copy);
        copy->GetLower()->GetComplexFields().effConv = copy;
        if (duplicate)
            CSElabInfo::AddGlobalConn(copy, duplicate);
    }
}
