// Probed objects of a waveform database: children, unique changes, time points and the
// search for the point in effect, and their object command.
#include "Gui/CSWvWaveObject.h"

#include <algorithm>
#include <cstring>

#include "Gui/CSWvWaveFile.h"
#include "VhdlTypes/CSType.h"

namespace {

// Declared early because WaveObjectClass names it before the operation table is defined.
int DispatchWaveObject(ClientData data, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);

CSTclObjClass WaveObjectClass{"CSWvWaveObject", DispatchWaveObject, false, {}};

// Its command was deleted (by a script, or by the object's destructor).
void ForgetWaveObjectCommand(ClientData data)
{
    // Tcl calls this when the command goes away. It empties the object's command name.
    static_cast<CSWvWaveObject *>(data)->SetCmdName("");
}

} // namespace

// ---- the arrays of objects

void CSWvWaveObjects::SetAtGrow(int index, CSWvWaveObject *object)
{
    // Grows with null slots. Example: size 2 and index 4 give size 5, with slots 2 and 3 null.
    if (static_cast<size_t>(index) >= m_objects.size())
        m_objects.resize(static_cast<size_t>(index) + 1, nullptr);
    m_objects[static_cast<size_t>(index)] = object;
}

void CSWvWaveObjects::InsertById(CSWvWaveObject *object)
{
    // Binary search by id, so the vector must be sorted by id with no null slots. The same pointer
    // is never added twice. Another object with an equal id is placed before the existing one.
    auto at = std::lower_bound(m_objects.begin(), m_objects.end(), object,
                               [](const CSWvWaveObject *a, const CSWvWaveObject *b) {
                                   return a->GetId() < b->GetId();
                               });
    if (at == m_objects.end() || *at != object)
        m_objects.insert(at, object);
}

void CSWvWaveObjects::Remove(CSWvWaveObject *object)
{
    // Removes every occurrence of the pointer.
    std::erase(m_objects, object);
}

bool CSWvWaveObjects::Contains(const CSWvWaveObject *object) const
{
    return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

CSWvWaveObject *CSWvWaveObjects::FindByName(const char *name) const
{
    // Searches from the end, skipping null slots, so the last object added with that name wins.
    for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
        if (*it && std::strcmp((*it)->GetName(), name) == 0)
            return *it;
    }
    return nullptr;
}

void CSWvWaveObjectsOwned::Clear()
{
    // Deletes the owned objects from the back until the vector is empty.
    while (!m_objects.empty()) {
        delete m_objects.back();
        m_objects.pop_back();
    }
}

// ---- CSWvWaveObject

CSWvWaveObject::CSWvWaveObject(const char *name, CSWvWaveType *type, int id, CSWvWaveFile *file)
    : CSTclObj(CSTakeTclObjName(WaveObjectClass)), m_id(id), m_name(name), m_fullName(name),
      m_type(type), m_file(file), m_values(5, 0.75f)
{
}

CSWvWaveObject::~CSWvWaveObject()
{
    // m_command is cleared before deleting, so the command's deletion callback runs against an
    // object that no longer holds the token.
    if (m_command) {
        Tcl_Command command = m_command;
        m_command = nullptr;
        Tcl_DeleteCommandFromToken(m_file->GetInterp(), command);
    }
    // Unlinks the object from its parent before its changes are freed.
    SetDeleted();
    unsigned position = 0xFFFFFFFFu;
    while (CSWvValueChange *change = m_values.Next(position))
        delete change;
    delete m_compositeValue;
}

// Makes the command at most once per object: after a success, m_commandMade stays set even when
// the command is later deleted. Without an interpreter nothing is made, and a later call can try
// again.
void CSWvWaveObject::MakeCommand()
{
    Tcl_Interp *interp = m_file->GetInterp();
    if (!interp || m_commandMade)
        return;
    m_commandMade = true;
    m_command = Tcl_CreateObjCommand(interp, GetCmdName().c_str(), DispatchWaveObject, this,
                                     ForgetWaveObjectCommand);
}

// Follows parent links up to an object that has no parent.
CSWvWaveObject *CSWvWaveObject::GetParentRoot()
{
    CSWvWaveObject *root = this;
    while (root->m_parent)
        root = root->m_parent;
    return root;
}

// The full name is the parent's full name followed directly by the child's name, with no separator
// added here. Only the slot in m_children is changed under the lock.
void CSWvWaveObject::AddChild(CSWvWaveObject *child, int index)
{
    child->m_parent = this;
    child->m_indexInParent = index;
    child->m_fullName = m_fullName;
    child->m_fullName += child->m_name;
    CSMutexLocker lock(m_lock);
    m_children.SetAtGrow(index, child);
}

// Marks or clears the whole subtree. It returns early when the flag is already set, so repeated
// marking is cheap. Marking also flags the direct parent, but not its ancestors; clearing leaves
// the parent alone.
void CSWvWaveObject::DoMark(bool flag)
{
    if (m_marked == flag)
        return;
    m_marked = flag;
    for (int i = 0; i < GetNumChildren(); ++i) {
        if (CSWvWaveObject *child = GetChild(i))
            child->DoMark(flag);
    }
    if (flag && m_parent)
        m_parent->m_marked = true;
}

// The parent's slot is cleared only if it still holds this object. The children themselves are
// neither deleted nor unlinked.
void CSWvWaveObject::SetDeleted()
{
    // The parent's lock first and alone: a composite's lock is taken before its elements'.
    if (CSWvWaveObject *parent = m_parent) {
        CSMutexLocker parentLock(parent->m_lock);
        if (m_indexInParent >= 0 && m_indexInParent < parent->GetNumChildren() &&
            parent->GetChild(m_indexInParent) == this)
            parent->m_children.SetAtGrow(m_indexInParent, nullptr);
    }
    // The changes stay until the object is destroyed: earlier points of the database still
    // hold them, and a new change must never take the address of one they hold.
    CSMutexLocker lock(m_lock);
    m_deleted = true;
    m_waves.RemoveAll();
    m_hint = -1;
    m_children.RemoveAll();
}

// Clears only the flag. The points and children removed by SetDeleted are not restored.
void CSWvWaveObject::UnDelete()
{
    CSMutexLocker lock(m_lock);
    m_deleted = false;
}

bool CSWvWaveObject::IsDeleted()
{
    CSMutexLocker lock(m_lock);
    return m_deleted;
}

int CSWvWaveObject::GetNumWaves()
{
    CSMutexLocker lock(m_lock);
    return m_waves.GetSize();
}

CSWvWaveElement *CSWvWaveObject::GetWaveAt(int i)
{
    CSMutexLocker lock(m_lock);
    return i >= 0 && i < m_waves.GetSize() ? m_waves.GetAt(i) : nullptr;
}

void CSWvWaveObject::AddWave(CSWvWaveElement *point)
{
    CSMutexLocker lock(m_lock);
    m_waves.Add(point);
}

int64_t CSWvWaveObject::GetLastWaveTime()
{
    CSMutexLocker lock(m_lock);
    const int count = m_waves.GetSize();
    return count == 0 ? 0 : m_waves.GetAt(count - 1)->GetTime();
}

// Returns the index of the last point at or before (time, delta), or -1 if none.
int CSWvWaveObject::FindWaveIndex(int64_t time, int delta)
{
    CSMutexLocker lock(m_lock);
    return FindWaveIndexNoLock(time, delta);
}

// Example: with the hint at 3, point 3 at 100 and point 4 at 200, asking for 150 gives 3. If point
// 5 is at 300, asking for 250 gives 4. Otherwise FindIndex searches from the hint, or from 0 when
// the hint is invalid or already after the time asked.
int CSWvWaveObject::FindWaveIndexNoLock(int64_t time, int delta)
{
    // The fast paths compare deltas too: a point of the asked time with a later delta is
    // not in effect yet.
    const int count = m_waves.GetSize();
    const int hint = m_hint;
    int index = -1;
    if (hint >= 0 && hint < count && !m_waves.GetAt(hint)->IsAfter(time, delta)) {
        if (hint == count - 1 || m_waves.GetAt(hint + 1)->IsAfter(time, delta))
            index = hint;
        else if (hint + 2 < count && m_waves.GetAt(hint + 2)->IsAfter(time, delta))
            index = hint + 1;
        else
            index = m_waves.FindIndex(time, delta, hint);
    } else {
        index = m_waves.FindIndex(time, delta, 0);
    }
    // The result becomes the next hint, even -1, which sends the next call to the full search.
    m_hint = index;
    return index;
}

CSWvValueChange *CSWvWaveObject::GetValueAt(int index)
{
    // The reader changes the set of the open point under the database's lock, whichever
    // object the change is for: a reader of that set needs the same lock.
    CSMutexLocker fileLock(m_file->GetLock());
    CSMutexLocker lock(m_lock);
    return GetValueAtNoLock(index);
}

// The caller holds both locks. FindValue gives this object's change within that point's set.
CSWvValueChange *CSWvWaveObject::GetValueAtNoLock(int index)
{
    if (index < 0 || index >= m_waves.GetSize())
        return nullptr;
    return m_waves.GetAt(index)->FindValue(this);
}

// Keeps one stored copy of each equal change. If an equal change is already stored, the argument
// is deleted and the stored one is returned, so the caller must use only the result. A null
// argument gives null.
CSWvValueChange *CSWvWaveObject::GetHashedValueChange(CSWvValueChange *change)
{
    if (!change)
        return nullptr;
    CSMutexLocker lock(m_lock);
    CSWvValueChange *stored = m_values.FindOrAdd(change);
    if (stored != change)
        delete change;
    return stored;
}

// Made on first use and owned by the object, which deletes it in its destructor.
CSWvValueChange *CSWvWaveObject::GetCompositeValue()
{
    CSMutexLocker lock(m_lock);
    if (!m_compositeValue)
        m_compositeValue = new CSWvValueChange(this);
    return m_compositeValue;
}

// ---- the object command

namespace {

using Operation = CSTclOperation<CSWvWaveObject>;

int Result(Tcl_Interp *interp, Tcl_Obj *value)
{
    Tcl_SetObjResult(interp, value);
    return TCL_OK;
}

int GetRelativeName(CSWvWaveObject &object, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    return Result(interp, Tcl_NewStringObj(object.GetName(), -1));
}

int GetFullName(CSWvWaveObject &object, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    return Result(interp, Tcl_NewStringObj(object.GetFullName(), -1));
}

int GetId(CSWvWaveObject &object, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    return Result(interp, Tcl_NewIntObj(object.GetId()));
}

int GetTypeName(CSWvWaveObject &object, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    return Result(interp, Tcl_NewStringObj(object.GetTypePtr()->GetName(), -1));
}

int IsComposite(CSWvWaveObject &object, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    return Result(interp, Tcl_NewBooleanObj(object.IsComposite()));
}

int GetNumChildren(CSWvWaveObject &object, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    return Result(interp, Tcl_NewIntObj(object.GetNumChildren()));
}

// The index is checked against the child count. A slot emptied by a deleted child is still
// reported as invalid. The child's command is made on demand.
int GetChildAt(CSWvWaveObject &object, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int index = 0;
    if (CSGetTclIndex(interp, objv[2], object.GetNumChildren(), "invalid index", index) !=
        TCL_OK)
        return TCL_ERROR;
    CSWvWaveObject *child = object.GetChild(index);
    if (!child)
        return CSTclError(interp, "invalid index");
    child->MakeCommand();
    return Result(interp, Tcl_NewStringObj(child->GetCmdName(), -1));
}

int GetStringValueAtTime(CSWvWaveObject &object, Tcl_Interp *interp, int objc,
                         Tcl_Obj *const objv[])
{
    if (objc != 3 && objc != 4) {
        Tcl_WrongNumArgs(interp, 1, objv, "GetStringValueAtTime time ?radix?");
        return TCL_ERROR;
    }
    // kLastDelta is the delta used when ParseTime leaves it unchanged.
    int delta = CSWvWaveElement::kLastDelta;
    const int64_t time = CSType::ParseTime(Tcl_GetString(objv[2]), &delta);
    const CSWvWaveRadix radix = objc == 4 ? ParseRadix(Tcl_GetString(objv[3])) : CSWvRadixAuto;
    const std::string text = object.GetStringValueAtTime(time, radix, delta);
    return Result(interp, Tcl_NewStringObj(text.data(), static_cast<int>(text.size())));
}

int IsLargeComposite(CSWvWaveObject &object, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    return Result(interp, Tcl_NewBooleanObj(object.IsLargeComposite()));
}

constexpr CSUsageForm kAfter = CSUsageForm::kAfterSubcommand;
constexpr CSUsageForm kOwn = CSUsageForm::kOwn;

// Each entry holds a name, an argument count, a usage form, usage text and a handler.
// GetStringValueAtTime has a count of -1 and checks for 3 or 4 arguments itself. The null entry
// ends the table.
const Operation WaveObjectOperations[] = {
    {"GetRelativeName", 2, kAfter, "", GetRelativeName},
    {"GetFullName", 2, kAfter, "", GetFullName},
    {"GetId", 2, kAfter, "", GetId},
    {"GetTypeName", 2, kAfter, "", GetTypeName},
    {"IsComposite", 2, kAfter, "", IsComposite},
    {"GetNumChildren", 2, kAfter, "", GetNumChildren},
    {"GetChildAt", 3, kOwn, "GetChildAt indx", GetChildAt},
    {"GetStringValueAtTime", -1, kOwn, "GetStringValueAtTime time ?radix?",
     GetStringValueAtTime},
    {"IsLargeComposite", 2, kAfter, "", IsLargeComposite},
    {nullptr, 0, kAfter, nullptr, nullptr},
};

int DispatchWaveObject(ClientData data, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    return CSDispatchTclObj<CSWvWaveObject>(data, interp, objc, objv, WaveObjectOperations);
}

} // namespace

// Entry point of the object command, with the object as client data.
int CSWvWaveObjectCmd(ClientData object, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    return DispatchWaveObject(object, interp, objc, objv);
}
