// The IDE's copy of the running simulation's hierarchy: regions (instances, blocks,
// processes, packages) holding objects (signals, ports, generics, constants, variables),
// fetched from the simulator lazily by "region" and "update" commands, with the Tcl object
// commands the scripts browse them through, and the frames of the last stack report.
#pragma once

#include <cstdint>
#include <string>
#include <tcl.h>
#include <unordered_map>
#include <vector>

#include "Common/CSMutex.h"
#include "Gui/CSTclObj.h"

class CSMaxel;
class CSSimRegion;
class CSWvWaveFile;
class CSWvWaveType;
struct CSPipeRecord;

enum CSSimObjectClass : int {
    CSSimGeneric = 0,
    CSSimConstant = 1,
    CSSimLoopVariable = 2,
    CSSimVariable = 3,
    CSSimInput = 4,
    CSSimOutput = 5,
    CSSimIO = 6,
    CSSimSignal = 7,
};

// A value as the simulator sent it: a scalar (enumeration position, integer or physical in
// integer, real in real, handle text), or the elements or fields of a composite in parts.
struct CSSimValue {
    int64_t integer = 0;
    double real = 0;
    std::string text;
    std::vector<CSSimValue> parts;
};

class CSSimObject : public CSTclObj {
public:
    CSSimObject(int64_t handle, CSSimObject *parent, const std::string &name, CSWvWaveType *type,
                CSSimObjectClass objectClass, int index);
    ~CSSimObject() override;

    int64_t GetHandle() const { return m_handle; }
    CSSimObject *GetParent() const { return m_parent; }
    const std::string &GetName() const { return m_name; }
    CSWvWaveType *GetType() const { return m_type; }
    CSSimObjectClass GetObjectClass() const { return m_class; }
    // The handle's tag of the top-level object: 0 signal, 1 variable, 2 constant.
    int GetTag() const;
    bool HasValue() const;
    // The value; for a child the element or field of its parent's value. Null without one.
    const CSSimValue *GetValue() const;
    void SetValue(CSSimValue value, bool hasValue);
    // The value as display text.
    std::string GetStringValue() const;
    std::string GetFullName() const;
    // Builds the children of a composite (once) and returns their number.
    int GetNumChildren();
    CSSimObject *GetChildAt(int index) const { return m_children[static_cast<size_t>(index)]; }
    // The object's command in interp, made on first use (main thread only).
    const CString &GetCommand(Tcl_Interp *interp);
    // Deletes the commands of this object and its children (main thread only).
    void DeleteCommands();

    class CSSimInterface *m_owner = nullptr;

private:
    int64_t m_handle;
    CSSimObject *m_parent;
    std::string m_name;
    CSWvWaveType *m_type;
    CSSimObjectClass m_class;
    int m_index; // in the parent's value
    bool m_hasValue = false;
    CSSimValue m_value;
    bool m_childrenMade = false;
    std::vector<CSSimObject *> m_children; // owned
    Tcl_Interp *m_interp = nullptr;
    Tcl_Command m_command = nullptr;
};

class CSSimRegion : public CSTclObj {
public:
    // Flag bits: bit 0 has objects, bit 1 more signals, bit 2 more variables, bits 3-4 the
    // staleness, bits 5 and up the announced number of sub-regions.
    static constexpr int kHasObjects = 1, kMoreSignals = 2, kMoreVariables = 4;
    static constexpr int kStaleMask = 24, kVariablesStale = 8, kAllStale = 16;
    static constexpr int kCountShift = 5;

    CSSimRegion(uint32_t handle, CSSimRegion *parent, const std::string &name, int fileId,
                int line, int subRegions, bool hasObjects);
    ~CSSimRegion() override;

    uint32_t GetHandle() const { return m_handle; }
    CSSimRegion *GetParent() const { return m_parent; }
    const std::string &GetName() const { return m_name; }
    int GetFileId() const { return m_fileId; }
    int GetLine() const { return m_line; }
    int GetFlags() const { return m_flags; }
    int GetMaxSubRegions() const { return m_flags >> kCountShift; }
    std::string GetFullName() const;
    // A placeholder takes the values of its region record.
    void Fill(CSSimRegion *parent, const std::string &name, int fileId, int line, int subRegions,
              bool hasObjects);
    const CString &GetCommand(Tcl_Interp *interp);
    void DeleteCommands();

    class CSSimInterface *m_owner = nullptr;
    std::vector<CSSimRegion *> m_subRegions; // owned
    std::vector<CSSimObject *> m_signals;    // owned
    std::vector<CSSimObject *> m_variables;  // owned
    int m_flags;

private:
    uint32_t m_handle;
    CSSimRegion *m_parent;
    std::string m_name;
    int m_fileId;
    int m_line;
    Tcl_Interp *m_interp = nullptr;
    Tcl_Command m_command = nullptr;
};

struct CSSimStackInfo {
    CSSimRegion *region; // null when the frame's region is unknown
    int fileNo;
    int lineNo;
    CSSimRegion *GetRegion() const { return region; }
    int GetFileNo() const { return fileNo; }
    int GetLineNo() const { return lineNo; }
};

class CSSimInterface {
public:
    // The hierarchy of maxel's simulation; its commands live in the simulator's main
    // interpreter and run on its thread.
    explicit CSSimInterface(CSMaxel &maxel);
    ~CSSimInterface();
    CSSimInterface(const CSSimInterface &) = delete;
    CSSimInterface &operator=(const CSSimInterface &) = delete;

    // Records R, S, V and U of the command pipe; 0 when refused (with its message).
    int ParseRecord(const CSPipeRecord &record);
    CSSimRegion *ParseRegion(const CSPipeRecord &record);
    CSSimObject *ParseObject(const CSPipeRecord &record);
    CSSimObject *UpdateObject(const CSPipeRecord &record);

    // The top region, made (and its children asked for) on first use after a start; null
    // when the database is not connected.
    CSSimRegion *GetTopRegion();
    CSSimRegion *CreateTopRegion() { return GetTopRegion(); }
    // Asks for up to max further sub-regions of the region with the handle.
    void GetMoreRegions(uint32_t handle, int max);
    void MarkAsStale(bool force);
    // Empties the hierarchy; its commands go on the main thread.
    void Clear();
    // The region of a stack frame, a placeholder until its region record arrives.
    CSSimRegion *FindOrAddStackRegion(uint32_t handle, const char *path);
    void RegisterRegion(CSSimRegion *region);

    // The stack report of the wave pipe: kind 0 empties the list, kind 1 adds a frame.
    void ClearStack();
    void AddStackFrame(uint32_t handle, const char *path, int fileNo, int lineNo);
    std::vector<CSSimStackInfo> GetStack();

    // ---- what the region commands do
    void RequestChildren(CSSimRegion *region, int max);
    void FetchObjects(CSSimRegion *region, bool signals, int max);
    void Refresh(CSSimRegion *region);

    CSMutex &GetLock() { return m_lock; }
    CSMaxel &GetMaxel() { return m_maxel; }
    Tcl_Interp *GetInterp() const;

private:
    // Sends a command built of words; 1 when its reply was read.
    int Send(const std::vector<std::string> &words);
    // The value of an object record's or update record's type: the text field or the dump.
    bool ReadValue(CSWvWaveType *type, const CSPipeRecord &record, size_t field,
                   const std::string &name, CSSimValue &value, bool &hasValue);
    void DeleteTree(CSSimRegion *top);

    CSMaxel &m_maxel;
    CSMutex m_lock;
    std::unordered_map<uint32_t, CSSimRegion *> m_regions;
    std::unordered_map<uint32_t, CSSimRegion *> m_pending; // placeholders of stack frames
    std::unordered_map<int64_t, CSSimObject *> m_objects;
    CSSimRegion *m_top = nullptr;
    std::vector<CSSimStackInfo> m_stack;
    int64_t m_markTime = 0;
    int m_markDelta = 1;
};

// The live database's subcommands of the hierarchy (rows of the database command); they
// send commands to the simulator, so the database command runs them without its lock.
int CSWvGetTopRegionOp(CSWvWaveFile &file, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
int CSWvGetMoreRegionsOp(CSWvWaveFile &file, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
int CSWvMarkAsStaleOp(CSWvWaveFile &file, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
int CSWvGetStackOp(CSWvWaveFile &file, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
