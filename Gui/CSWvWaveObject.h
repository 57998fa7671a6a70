// A probed object of a waveform database (a signal or variable, or an element or field below
// one): its type, its children, its unique value changes and the time points at which it
// changed, with the object command through which the scripts reach it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "Common/CSBigArray.h"
#include "Common/CSBitSet.h"
#include "Common/CSMutex.h"
#include "Common/CSOpenHash.h"
#include "Gui/CSTclObj.h"
#include "Gui/CSWvValueChange.h"
#include "Gui/CSWvWaveElement.h"
#include "Gui/CSWvWaveRadix.h"
#include "Gui/CSWvWaveType.h"

class CSWvWaveFile;
class CSWvWaveObject;

// A search for a value of an object, from a time or from the point of the last match.
struct CSWvValueSearch {
    CSWvWaveRadix radix = CSWvRadixAuto;
    int64_t time = 0;
    int delta = 0;
    int lastIndex = -1;      // the point of the last match, or -1: start at the time
    std::string direction;   // "-forwards", else backwards
    std::string caseWord;    // "-case", else case-blind
    std::string mode;        // -exact, -regexp, -match, -transition, -posedge, else falling
    int count = 1;           // the match that ends the search
    bool sameTime = false;   // a point stands for the last point of its time
    std::string pattern;
};

struct CSWvSearchResult {
    bool found = false;
    std::string text;
    int index = -1;
    int64_t time = 0;
    int delta = 0;
};

class CSWvWaveObjects {
public:
    CSWvWaveObjects() = default;
    virtual ~CSWvWaveObjects() = default;
    CSWvWaveObjects(const CSWvWaveObjects &) = delete;
    CSWvWaveObjects &operator=(const CSWvWaveObjects &) = delete;

    int GetSize() const { return static_cast<int>(m_objects.size()); }
    CSWvWaveObject *GetAt(int i) const { return m_objects[static_cast<size_t>(i)]; }
    void Add(CSWvWaveObject *object) { m_objects.push_back(object); }
    // Stores at index, growing the array with null slots as needed.
    void SetAtGrow(int index, CSWvWaveObject *object);
    void RemoveAll() { m_objects.clear(); }
    // Inserts in id order; an object already held is not added again.
    void InsertById(CSWvWaveObject *object);
    void Remove(CSWvWaveObject *object);
    bool Contains(const CSWvWaveObject *object) const;
    // The last entry with that exact relative name; null when none.
    CSWvWaveObject *FindByName(const char *name) const;

protected:
    std::vector<CSWvWaveObject *> m_objects;
};

class CSWvWaveObjectsOwned : public CSWvWaveObjects {
public:
    ~CSWvWaveObjectsOwned() override { Clear(); }
    // Deletes every object, last first.
    void Clear();
};

class CSWvWaveObject : public CSTclObj {
public:
    // The object of database file; its command is made on the thread of the database's
    // interpreter (at once when this is that thread, see CSWvWaveFile::CreateObjectCommands).
    CSWvWaveObject(const char *name, CSWvWaveType *type, int id, CSWvWaveFile *file);
    ~CSWvWaveObject() override;

    int GetId() const { return m_id; }
    CSWvWaveFile *GetFile() const { return m_file; }
    const CString &GetName() const { return m_name; }
    const CString &GetFullName() const { return m_fullName; }
    const CString &GetShortName() const { return m_shortName; }
    void SetShortName(const char *name) { m_shortName = name; }
    CSWvWaveType *GetTypePtr() const { return m_type; }
    CSWvValueType GetType() const { return m_type->GetValueType(); }
    bool IsArray() const { return m_type->IsArray(); }
    bool IsComposite() const { return m_type->IsComposite(); }
    bool IsScalar() const { return m_type->IsScalar(); }
    bool IsHandle() const { return m_type->IsHandle(); }
    int IsLargeComposite() const { return m_type->IsLargeComposite(); }
    int IsLogicValue() const { return m_type->IsLogicValue(); }

    CSWvWaveObject *GetParent() const { return m_parent; }
    CSWvWaveObject *GetParentRoot();
    int GetIndexInParent() const { return m_indexInParent; }
    // Makes child the element or field at index: its parent, full name and index.
    void AddChild(CSWvWaveObject *child, int index);
    CSWvWaveObject *GetChild(int i) const { return m_children.GetAt(i); }
    int GetNumChildren() const { return m_children.GetSize(); }

    void SetMarked() { DoMark(true); }
    void ClearMarked() { DoMark(false); }
    bool IsMarked() const { return m_marked; }
    // Forgets the points, children and changes; the id and command stay.
    void SetDeleted();
    void UnDelete();
    bool IsDeleted();

    int GetEstimatedSize() const { return m_estimatedSize; }
    void SetEstimatedSize(int size)
    {
        if (size > 1)
            m_estimatedSize = size;
    }

    // Time points, each under the object's lock.
    int GetNumWaves();
    CSWvWaveElement *GetWaveAt(int i);
    void AddWave(CSWvWaveElement *point);
    int64_t GetLastWaveTime();
    // The index of the point in effect at (time, delta), or -1; sequential queries are
    // answered from the hint of the last one.
    int FindWaveIndex(int64_t time, int delta);
    // The same reads for a caller that holds the object's lock (Lock/UnLock) across many of
    // them, as a row's redraw does: no lock round trip per point. GetWaveAtNoLock wants a
    // valid index.
    int GetNumWavesNoLock() const { return m_waves.GetSize(); }
    CSWvWaveElement *GetWaveAtNoLock(int i) const { return m_waves.GetAt(i); }
    int FindWaveIndexNoLock(int64_t time, int delta);
    // The object's change at its point index; GetValueAt takes the locks itself.
    CSWvValueChange *GetValueAt(int index);
    CSWvValueChange *GetValueAtNoLock(int index);

    // The stored change equal to change (which is deleted when another is returned).
    CSWvValueChange *GetHashedValueChange(CSWvValueChange *change);
    // The composite change of an array or record object, made on first request.
    CSWvValueChange *GetCompositeValue();

    // Value texts and analog values.
    std::string GetStringValue(int index, CSWvWaveRadix radix, int maxLength);
    std::string GetStringValueAtTime(int64_t time, CSWvWaveRadix radix, int delta);
    double GetDoubleValue(int index, int isSigned);
    // TCL_ERROR (with Tcl's message) for a regular expression that does not compile.
    int SearchValue(Tcl_Interp *interp, const CSWvValueSearch &search, CSWvSearchResult &result);

    void Lock() { m_lock.Lock(); }
    void UnLock() { m_lock.UnLock(); }

    // The object's command in the database's interpreter, made when it is still missing;
    // on that interpreter's thread only.
    void MakeCommand();

private:
    void DoMark(bool flag);
    // The text of the value at (time, delta) on out; false when the object has no value
    // then. Composite texts stop growing beyond maxLength when it is 0 or more.
    bool AppendValueAt(std::string &out, int64_t time, int delta, CSWvWaveRadix radix,
                       int maxLength);
    void AppendArrayText(std::string &out, int64_t time, int delta, CSWvWaveRadix radix,
                         int maxLength);
    void AppendRecordText(std::string &out, int64_t time, int delta, CSWvWaveRadix radix,
                          int maxLength);
    void AppendDimension(std::string &out, int dim, int first, int64_t time, int delta,
                         CSWvWaveRadix radix, int maxLength);
    double ComputeDoubleValue(int index, bool isSigned);
    static bool ValueMatches(Tcl_Interp *interp, Tcl_RegExp regexp, const CSWvValueSearch &search,
                             bool caseSensitive, const std::string &text);

    int m_id;
    bool m_marked = false;
    bool m_deleted = false;
    CString m_name;
    CString m_fullName;
    CString m_shortName;
    CSWvWaveType *m_type;             // owned by the database
    CSWvWaveFile *m_file;             // the database, which owns the object
    CSWvWaveObject *m_parent = nullptr;
    int m_indexInParent = -1;
    int m_estimatedSize = 1;
    CSWvWaveElements m_waves;
    CSWvWaveObjects m_children;
    CSBigArray<double, double, 8> m_analogCache;
    CSBitSet m_analogCached; // bit 2i: point i cached; bit 2i+1: computed as signed
    CSOpenHash<CSWvValueChange> m_values;
    CSWvValueChange *m_compositeValue = nullptr; // owned
    int m_hint = -1;
    CSMutex m_lock;
    Tcl_Command m_command = nullptr; // while the command exists
    bool m_commandMade = false;      // once made, a deleted command is not made again
};

// The procedure of every object command.
int CSWvWaveObjectCmd(ClientData object, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
