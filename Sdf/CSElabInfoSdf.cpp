// SDF annotation onto the elaborated hierarchy: the requests' instances found by path, the
// cells' instances by INSTANCE path, wildcard and cell type, and the instances that share a
// specialisation taking the values of one already annotated. The label maps of the
// instances exist while an annotation runs.
#include <cstring>
#include <iostream>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "Common/CSStringHash.h"
#include "Sdf/CSCharPtrToElabMap.h"
#include "Sdf/CSSdfCell.h"
#include "Sdf/CSSdfData.h"
#include "Sdf/CSSdfGenericSlot.h"
#include "Sdf/CSSdfInstPath.h"
#include "Sdf/CSSdfRequests.h"
#include "Sdf/CSSdfPortPath.h"
#include "Sdf/CSSdfTimingEntries.h"
#include "Sdf/SdfInternal.h"
#include "VhdlBase/CSConfiguration.h"
#include "VhdlBase/CSEntity.h"
#include "VhdlStmt/CSCompInst.h"
#include "VhdlTypes/CSComponentName.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSType.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSRTCompConn.h"

namespace {

// Printed when the path fails both as given and with the top's name in front.
const CSError MsgNoRequestInstance(
    CSErr_Error, "CSSDF0009",
    "Could not find instance '%s' for SDF annotation (Note: SDF Instance names are "
    "case-sensitive and the VHDL compiler converts ordinary VHDL instance names to lower case)");
// Printed for a cell INSTANCE path that does not resolve; the arguments are the dotted path and
// the cell type.
const CSError MsgNoCellInstance(CSErr_Error, "CSSDF0010", "Could not find instance '%s' of cell '%s'");
// The SDF type is printed lower-cased, next to the instance's name.
const CSError MsgCellTypeMismatch(CSErr_Error, "CSSDF0022",
                                  "CELLTYPE mismatch for instance '%s'. SDF indicates %s, expected %s");


// The path with '.' between its parts, for messages.
std::string PathText(const CSSdfInstPath *path)
{
    std::string text;
    path->Print(text, '.');
    return text;
}

// The component's name, or the entity's of a unit instantiated directly.
const char *ComponentName(const CSCompInst *instantiation)
{
    // Returns "" when no entity is found, so the strcmp in _findAllInstances always gets a string.
    if (instantiation->GetComponent())
        return instantiation->GetComponent()->GetNameStr();
    const CSEntity *entity = CSConfiguration::InterfaceOf(instantiation->GetInstantiatedUnit());
    return entity ? static_cast<const char *>(entity->GetPrimaryName()) : "";
}

// What was written into each instance during one annotation, in order: the cells applied
// to it, and a mark of its own for every write that an entry of another instance's cell made
// (an INTERCONNECT to a load below). An instance may take the values of another one of its
// specialisation only when both went through the same writes before: otherwise values the
// other received alone would be copied too.
class AnnotationHistory {
public:
    // operator[] makes an empty history for an instance not seen yet. Any call may therefore
    // insert and rehash, which can invalidate references returned earlier.
    std::vector<uintptr_t> &Of(const CSElabInfo *instance) { return m_events[instance]; }
    void AddCell(const CSElabInfo *instance, const CSSdfCell *cell)
    {
        Of(instance).push_back(reinterpret_cast<uintptr_t>(cell));
    }
    // Cells are aligned objects: an odd number is no cell and every mark differs.
    void AddForeignWrite(const CSElabInfo *instance) { Of(instance).push_back(m_marks += 2); }

private:
    std::unordered_map<const CSElabInfo *, std::vector<uintptr_t>> m_events;
    // The first mark is 3.
    uintptr_t m_marks = 1;
};

// SdfAnnotateCells and SdfAnnotateTarget dereference this, so they run only inside an
// AnnotationScope; SdfNoteForeignWrite checks it.
AnnotationHistory *CurrentHistory = nullptr; // while an annotation runs

// The label maps of the hierarchy below the top and the history, for one annotation; the
// maps go whatever happens.
class AnnotationScope {
public:
    // The maps exist before the history is published, so look-ups during annotation find them.
    explicit AnnotationScope(CSElabInfo *top) : m_top(top)
    {
        SdfForEachInstance(top, [](CSElabInfo *record) { record->GetArchData().CreateCompMap(); });
        CurrentHistory = &m_history;
    }
    // The history pointer is cleared before the maps go, and the destructor also runs when an
    // annotation leaves early.
    ~AnnotationScope()
    {
        CurrentHistory = nullptr;
        SdfForEachInstance(m_top, [](CSElabInfo *record) { record->GetArchData().DestroyCompMap(); });
    }
    AnnotationScope(const AnnotationScope &) = delete;
    AnnotationScope &operator=(const AnnotationScope &) = delete;

private:
    CSElabInfo *m_top;
    AnnotationHistory m_history;
};

// A copy of another instance's values stands for applying the cell only when the cell
// writes nothing but its target: an INTERCONNECT to a load below the target writes there.
bool CellWritesOnlyItsTarget(const CSSdfCell *cell)
{
    // Any INTERCONNECT whose port path names an instance counts as a write below the target, even
    // when its other specs write only the target.
    const CSSdfTimingSpecs *specs = cell->GetTimingSpecs();
    for (int i = 0; specs && i < specs->GetSize(); ++i) {
        const auto *wire = dynamic_cast<const CSSdfInterconnect *>(specs->GetAt(i));
        if (wire && wire->GetPortPath() && wire->GetPortPath()->GetInstPath())
            return false;
    }
    return true;
}

} // namespace

// Outside an annotation, nothing is recorded.
void SdfNoteForeignWrite(const CSElabInfo *instance)
{
    if (CurrentHistory)
        CurrentHistory->AddForeignWrite(instance);
}

// ---------------------------------------------------------------------- label maps

size_t CSElabMapCharPtrKey::operator()(const char *label) const
{
    // The hash folds the text while equality is by pointer, so keys must be interned for equal
    // labels to meet.
    return CSStringHash::AddToHash(0, label);
}

CSElabInfo *CSCharPtrToElabMap::Lookup(const char *label) const
{
    const auto found = find(label);
    return found == end() ? nullptr : found->second;
}

// A second call keeps the existing map, and a record without components gets none. Labels are
// interned first, so LookupComp's pointer compare works.
void CSArchElabData::CreateCompMap()
{
    if (m_pCompMap || m_aComponents.empty())
        return;
    m_pCompMap = new CSCharPtrToElabMap(m_aComponents.size() + 1);
    for (CSRTComponent *component : m_aComponents) {
        CSElabInfo *instance = component->GetElabInfo();
        if (instance && instance->GetLabel())
            (*m_pCompMap)[CSStringHash::Get(instance->GetLabel())] = instance;
    }
}

void CSArchElabData::DestroyCompMap()
{
    delete m_pCompMap;
    m_pCompMap = nullptr;
}

// With or without the map, label must be an interned pointer: both paths compare addresses, not
// text.
CSElabInfo *CSArchElabData::LookupComp(const char *label) const
{
    if (m_pCompMap)
        return m_pCompMap->Lookup(label);
    for (CSRTComponent *component : m_aComponents) {
        CSElabInfo *instance = component->GetElabInfo();
        if (instance && instance->GetLabel() && CSStringHash::Get(instance->GetLabel()) == label)
            return instance;
    }
    return nullptr;
}

// ---------------------------------------------------------------------- lower-case names

const char *SdfLowerName(const char *name)
{
    // The cache is keyed by the name's address, so it pays off for names at a stable address, like
    // interned ones; it is never freed. The mutex covers the look-up and the insertion together.
    static std::mutex lock;
    static auto *cache = new std::unordered_map<const char *, const char *>(32);
    // Null and names starting with '\\' are returned unchanged, so their case is kept.
    if (!name || name[0] == '\\')
        return name;
    std::lock_guard<std::mutex> locked(lock);
    const auto found = cache->find(name);
    if (found != cache->end())
        return found->second;
    CString lower(name);
    lower.MakeLower();
    const char *interned = CSStringHash::Get(lower.c_str());
    cache->emplace(name, interned);
    return interned;
}

// ---------------------------------------------------------------------- annotation

int CSElabInfo::SdfAnnotate(CSSdfSpecArray *specs)
{
    // An empty request list counts as success.
    if (!specs || specs->IsEmpty())
        return 1;
    // What cells recorded in an earlier annotation names records that may be gone.
    for (int i = 0; i < specs->GetSize(); ++i) {
        if (CSSdfData *data = specs->GetAt(i)->GetSdfData()) {
            for (CSSdfCell *cell : data->GetCells())
                cell->ClearElabInfos();
        }
    }
    // Cells were cleared before the scope exists; the label maps live until this function returns.
    AnnotationScope scope(this);
    int result = 1;
    // A failed request does not stop the rest; any failure makes the result 0.
    for (int i = 0; i < specs->GetSize(); ++i) {
        if (!SdfAnnotate(specs->GetAt(i)))
            result = 0;
    }
    return result;
}

int CSElabInfo::SdfAnnotate(const CSSdfSpec *spec)
{
    // The path is tried below this record first, then with this record's name in front. Example:
    // "u1/u2" under "top" is retried as "top/u1/u2"; a path starting with '/' gets no extra
    // separator.
    const char *path = spec->GetInstPath();
    CSElabInfo *instance = FindInstance(path);
    if (!instance) {
        CString fromTop = GetName();
        if (path[0] != '/')
            fromTop += "/";
        fromTop += path;
        instance = FindInstance(fromTop);
    }
    if (!instance) {
        MsgNoRequestInstance.PrintSource(nullptr, path);
        return 0;
    }
    if (!CSGlobalOptionSilent) {
        CString where;
        instance->GetPathName(where);
        // The trailing ':' of the path name is dropped for the message.
        if (where.GetLength() > 1 && where[where.GetLength() - 1] == ':')
            where = where.Left(where.GetLength() - 1);
        std::cout << "Annotating SDF " << spec->GetFileName().c_str() << " on to Instance "
                  << where.c_str() << "..." << std::endl;
    }
    return instance->SdfAnnotateCells(spec);
}

// Tokens are split on any of '/', ':' and '.'. A token that names no instance is joined with ':'
// to the next one and retried. Example: for "a/b/c", if only "b:c" is a label under a, "b" misses
// and "b:c" is found. An empty path returns this record. The result is null if the last tokens
// never resolve, or once a level has no map.
CSElabInfo *CSElabInfo::FindInstance(const char *path)
{
    CSElabInfo *current = this;
    std::string pending;
    bool hit = true;
    const std::string text = path ? path : "";
    for (size_t start = text.find_first_not_of("/:."); start != std::string::npos;) {
        const size_t end = text.find_first_of("/:.", start);
        const std::string token = text.substr(start, end - start);
        start = text.find_first_not_of("/:.", end);
        if (!current->GetArchData().GetCompMap())
            return nullptr;
        pending = pending.empty() ? token : pending + ":" + token;
        // A label never interned names no instance.
        const char *label = CSStringHash::Lookup(pending.c_str());
        CSElabInfo *found = label ? current->GetArchData().LookupComp(label) : nullptr;
        hit = found != nullptr;
        if (hit) {
            current = found;
            pending.clear();
        }
    }
    return hit ? current : nullptr;
}

// Each step is lower-cased, and there is no joining of tokens. With a cell type, the final
// instance's name must equal the lower-cased type, or a message is printed and null returned.
CSElabInfo *CSElabInfo::FindInstance(const char *cellType, const CSSdfInstPath *path)
{
    CSElabInfo *current = this;
    for (int i = 0; i < path->GetSize(); ++i) {
        if (!current->GetArchData().GetCompMap())
            return nullptr;
        current = current->GetArchData().LookupComp(SdfLowerName(path->GetAt(i)));
        if (!current)
            return nullptr;
    }
    if (cellType) {
        const char *lowerType = SdfLowerName(CSStringHash::Get(cellType));
        if (std::strcmp(lowerType, current->GetName()) != 0) {
            MsgCellTypeMismatch.PrintSource(nullptr, PathText(path).c_str(), lowerType,
                                            current->GetName());
            return nullptr;
        }
    }
    return current;
}

void CSElabInfo::FindAllInstances(const char *cellType, std::vector<CSRTComponent *> &found)
{
    _findAllInstances(SdfLowerName(CSStringHash::Get(cellType)), found);
}

// A matching instance is collected and not searched below; only non-matching ones with components
// are descended into. Records that are not architectures are skipped.
void CSElabInfo::_findAllInstances(const char *lowerCellType, std::vector<CSRTComponent *> &found)
{
    for (CSRTComponent *component : m_ArchData.m_aComponents) {
        CSElabInfo *instance = component->GetElabInfo();
        if (!instance || !instance->IsArch())
            continue;
        if (std::strcmp(ComponentName(component->GetCompInst()), lowerCellType) == 0)
            found.push_back(component);
        else if (instance->GetNumComponents() > 0)
            instance->_findAllInstances(lowerCellType, found);
    }
}

// A wildcard cell goes to every instance of its cell type. A cell without an INSTANCE path, or
// whose first path is empty, applies to this record. Otherwise each path is applied in turn,
// stopping at the first empty one.
int CSElabInfo::SdfAnnotateCells(const CSSdfSpec *spec)
{
    const CSSdfData *data = spec->GetSdfData();
    if (!data)
        return 1;
    int result = 1;
    for (CSSdfCell *cell : data->GetCells()) {
        if (cell->IsWild()) {
            std::vector<CSRTComponent *> found;
            FindAllInstances(cell->GetCellType(), found);
            for (CSRTComponent *component : found) {
                if (!component->GetElabInfo()->SdfAnnotateTarget(cell, spec))
                    result = 0;
            }
            continue;
        }
        int position = -1;
        // -1 starts the iteration; position is reset below so the loop begins again at the first
        // path.
        const CSSdfInstPath *first = cell->GetNextInstance(position);
        if (!first || first->IsEmpty()) {
            CurrentHistory->AddCell(this, cell);
            if (!SdfAnnotateCell(cell, spec))
                result = 0;
            continue;
        }
        position = -1;
        while (const CSSdfInstPath *path = cell->GetNextInstance(position)) {
            if (path->IsEmpty())
                break;
            CSElabInfo *target = FindInstance(cell->GetCellType(), path);
            if (!target) {
                MsgNoCellInstance.PrintSource(spec->GetFileName(), PathText(path).c_str(),
                                              cell->GetCellType());
                result = 0;
            } else if (!target->SdfAnnotateTarget(cell, spec)) {
                result = 0;
            }
        }
    }
    return result;
}

// The values of an earlier target of this cell are copied instead of applying the cell when the
// cell writes only its target and the earlier target's last event is this cell. Its events before
// that must also equal this record's. Example: A and B both at [c1]; after c2 on A, A is [c1, c2]
// and B copies and becomes [c1, c2]. A copied record is not added to the cell's records.
int CSElabInfo::SdfAnnotateTarget(CSSdfCell *cell, const CSSdfSpec *spec)
{
    const CSElabInfo *previous = cell->FindPrevElabInfo(this);
    if (previous && CellWritesOnlyItsTarget(cell)) {
        // A copy, not a reference: pop_back must not change the earlier target's history, and
        // Of(this) may rehash the map.
        std::vector<uintptr_t> before = CurrentHistory->Of(previous);
        if (!before.empty() && before.back() == reinterpret_cast<uintptr_t>(cell)) {
            before.pop_back();
            if (before == CurrentHistory->Of(this) && SdfCopyInfo(previous)) {
                CurrentHistory->AddCell(this, cell);
                return 1;
            }
        }
    }
    // The cell is recorded before it is applied, so a failed application still counts as an event.
    CurrentHistory->AddCell(this, cell);
    if (!SdfAnnotateCell(cell, spec))
        return 0;
    cell->AddElabInfo(this);
    return 1;
}

int CSElabInfo::SdfAnnotateCell(const CSSdfCell *cell, const CSSdfSpec *spec)
{
    CSArchitecture *arch = GetArch();
    if (!arch) {
        CSINTERR("Could not find arch?");
        return 0;
    }
    const CSSdfTimingSpecs *specs = cell->GetTimingSpecs();
    if (!specs)
        return 1;
    int result = 1;
    // Every timing spec is applied even after one fails.
    for (const CSSdfTimingSpec *timing : *specs) {
        if (!timing->AnnotateVhdl(this, arch, spec->GetSdfType()))
            result = 0;
    }
    return result;
}

int CSElabInfo::SdfCopyInfo(const CSElabInfo *from)
{
    CSArchitecture *arch = GetArch();
    // Both records must be architectures and share the same architecture object, since the
    // generics list is read from this one's.
    if (!arch || !from->IsArch() || from->GetArch() != arch)
        return 0;
    const CSFormalParams *generics = arch->GetGenerics();
    for (int i = 0; generics && i < generics->GetSize(); ++i) {
        const auto *generic = dynamic_cast<const CSGeneric *>(generics->GetName(i));
        if (!generic || !generic->IsVitalGeneric() || !generic->GetType())
            continue;
        const CSSdfGenericSlot source(const_cast<CSElabInfo *>(from), generic);
        const CSSdfGenericSlot target(this, generic);
        // Only VITAL generics with a type are copied: physical ones by value and arrays through
        // ShareArray; others are skipped, and the result is 1 even if nothing was copied.
        if (generic->GetType()->IsPhysicalType())
            target.SetTime(source.GetTime());
        else if (generic->GetType()->IsArrayType())
            target.ShareArray(source);
    }
    return 1;
}
