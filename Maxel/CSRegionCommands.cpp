// The region, update and waveobj commands and the object table behind their handles.
#include "Maxel/CSRegionCommands.h"

#include <charconv>
#include <cstring>
#include <iostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "Common/CSFdOStream.h"
#include "Common/CSPipeRecords.h"
#include "Maxel/CSBrowseRecords.h"
#include "Maxel/CSCommandInterpreter.h"
#include "Maxel/CSCommandProtocol.h"
#include "Maxel/CSCommandReader.h"
#include "Maxel/CSRegionRegistry.h"
#include "Maxel/CSTypeHash.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSEntity.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSLibrary.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSType.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSRTArray.h"

const CSError MsgMalformedRegion(CSErr_Error, "CSCMD0010", "Malformed region command, %s", 0);
const CSError MsgMalformedUpdate(CSErr_Error, "CSCMD0011", "Malformed update command, %s", 0);
const CSError MsgMalformedWaveObj(CSErr_Error, "CSCMD0012", "Malformed waveobj command, %s", 0);

namespace {

// A page of children or objects when the command gives no size.
constexpr int kDefaultPage = 150;

// ---- the object table

// An object named to the IDE: its symbol, the record whose frame holds its value, the
// type id of its last object record (-1 while none was written) and whether its type is
// too big for values.
struct ListedObject {
    const CSName *symbol = nullptr;
    CSElabInfo *owner = nullptr;
    int typeId = -1;
    bool big = false;
};

// Object identities are indexes from 1 in the order symbols were first listed, shifted
// left by two with the object's tag; the table is keyed by the whole handle.
class CSObjectTable {
public:
    static constexpr uint32_t kMaxIdentities = (1u << 30) - 1;

    // The identity of a symbol with its tag; 0 when the table is full.
    uint32_t IdentityOf(const CSName *symbol, uint32_t tag)
    {
        const auto known = m_identities.find(symbol);
        if (known != m_identities.end())
            return known->second << 2 | tag;
        if (m_identities.size() >= kMaxIdentities)
            return 0;
        const auto index = static_cast<uint32_t>(m_identities.size() + 1);
        m_identities.emplace(symbol, index);
        return index << 2 | tag;
    }
    ListedObject &Enter(int64_t handle) { return m_objects[handle]; }
    const ListedObject *Find(int64_t handle) const
    {
        const auto found = m_objects.find(handle);
        return found == m_objects.end() ? nullptr : &found->second;
    }

private:
    std::unordered_map<const CSName *, uint32_t> m_identities;
    std::unordered_map<int64_t, ListedObject> m_objects;
};

CSObjectTable ObjectTable;

// ---- frames

// Makes a record's frame the one its unit numbers reach (instances of one specialised
// architecture share unit numbers), and puts the record that had them back at the end of
// the scope, whatever way it ends.
class FrameInstallation {
public:
    explicit FrameInstallation(CSElabInfo *record)
    {
        CSElabInfoBase *entry = record ? CSElabInfoBase::GetElabInfo(record->GetCurrentUnit())
                                       : nullptr;
        if (!entry || entry->GetParent() == record)
            return;
        m_previous = entry->GetParent();
        record->InstallFrame();
        m_installed = true;
    }
    ~FrameInstallation()
    {
        if (m_installed && m_previous)
            m_previous->InstallFrame();
    }
    FrameInstallation(const FrameInstallation &) = delete;
    FrameInstallation &operator=(const FrameInstallation &) = delete;

private:
    CSElabInfo *m_previous = nullptr;
    bool m_installed = false;
};

// ---- parsing

// A whole decimal with an optional minus sign that fits in an int.
bool ParseSignedInt(const char *text, int &value)
{
    const char *end = text + std::strlen(text);
    const std::from_chars_result result = std::from_chars(text, end, value, 10);
    return text != end && result.ec == std::errc() && result.ptr == end;
}

// An object handle: a whole decimal of digits only that fits in 64 signed bits.
bool ParseObjectHandle(const char *text, int64_t &handle)
{
    const char *end = text + std::strlen(text);
    if (text == end || *text < '0' || *text > '9')
        return false;
    const std::from_chars_result result = std::from_chars(text, end, handle, 10);
    return result.ec == std::errc() && result.ptr == end;
}

// The listed object of a handle text; reports an unknown handle (0 included) on standard
// error and returns null.
const ListedObject *FindObject(const char *text)
{
    int64_t handle = 0;
    const ListedObject *object = ParseObjectHandle(text, handle) && handle != 0
                                     ? ObjectTable.Find(handle)
                                     : nullptr;
    if (!object)
        std::cerr << "Error: Invalid object handle " << text << std::endl;
    return object;
}

// ---- regions

// What a region handle names: the scope to list and the record holding its values.
struct Region {
    CSSymTable *scope = nullptr;
    CSElabInfo *owner = nullptr;
};

// The scope of an instance: for an architecture the unit's table, which holds the
// entity's generics and ports with the architecture's own region as its first child, so
// that a listing shows the ports before the architecture's objects; for a block or
// generate instance its region.
CSSymTable *OwnScope(CSElabInfo *record)
{
    if (record->IsArch()) {
        if (CSSymTable *unit = record->GetArch()->GetSymbolTable())
            return unit;
    }
    return record->GetScope();
}

// Where an instance's source starts: an architecture's own region, else the instance's.
CSSymTable *SourceScope(CSElabInfo *record)
{
    if (record->IsArch()) {
        if (CSSymTable *own = record->GetArch()->GetThisUnitSymTable())
            return own;
    }
    return record->GetScope();
}

bool FindRegion(uint32_t handle, Region &region)
{
    if (CSElabInfo *record = RegionRegistry.FindInstance(handle)) {
        region = {OwnScope(record), record};
        return region.scope != nullptr;
    }
    if (CSDesignUnit *package = RegionRegistry.FindPackage(handle)) {
        region = {package->GetSymbolTable(), CSElabInfo::GetPackagesRecord()};
        return region.scope != nullptr && region.owner != nullptr;
    }
    return false;
}

bool IsDataObject(const CSSymbol *symbol)
{
    const auto *name = dynamic_cast<const CSName *>(symbol);
    return name && name->IsElaborated() &&
           (name->IsSignal() || name->IsConstant() || name->IsVariable());
}

// True when a symbol of the scope, or of a scope inside it that is not a subprogram's,
// meets the test.
template <class Test> bool AnySymbolWithin(const CSSymTable *scope, const Test &test)
{
    const CSSymHash *symbols = scope->GetLocalSymbols();
    for (int i = 0; symbols && i < symbols->GetSize(); ++i) {
        if (test(symbols->GetAt(i)))
            return true;
    }
    for (int i = 0; i < scope->GetNumChildren(); ++i) {
        const CSSymTable *child = scope->GetChild(i);
        if (child && !child->IsSubprog() && AnySymbolWithin(child, test))
            return true;
    }
    return false;
}

// A region is worth expanding when it or a region inside it (not a subprogram) holds a
// signal, constant or variable, or a region inside it declares a subprogram.
bool HasObjects(const CSSymTable *scope)
{
    if (AnySymbolWithin(scope, IsDataObject))
        return true;
    const auto isSubprogram = [](const CSSymbol *symbol) { return symbol->IsSubprogram() != 0; };
    for (int i = 0; i < scope->GetNumChildren(); ++i) {
        const CSSymTable *child = scope->GetChild(i);
        if (child && !child->IsSubprog() && AnySymbolWithin(child, isSubprogram))
            return true;
    }
    return false;
}

// source gives the file and line, scope the objects.
void WriteRegionRecord(uint32_t handle, uint32_t parent, const char *name,
                       const CSSymTable *source, const CSSymTable *scope, int subRegions)
{
    // A region without source file has the number 65535.
    const unsigned file = source->GetSourceFileNo();
    const bool known = file != 0xFFFFu;
    CSWritePipeRecord(CSCmdStrm, CSPipeRecordId::kRegion, handle, parent, name,
                      known ? static_cast<int>(file) : -1,
                      known ? source->GetStartLineNo() : -1, subRegions,
                      HasObjects(scope) ? 1 : 0);
}

void WriteInstanceRecord(CSElabInfo *record, uint32_t handle, uint32_t parent)
{
    CString path;
    record->GetPathNameRelative(path);
    WriteRegionRecord(handle, parent, path.c_str(), SourceScope(record), OwnScope(record),
                      record->GetNumComponents());
}

void ListTopRegions()
{
    const CSDesignUnitArrayRef &packages = CSLibraries::GetAllPackages();
    for (int i = 0; i < packages.GetSize(); ++i) {
        CSDesignUnit *package = packages[i];
        const uint32_t handle = RegionRegistry.RegisterPackage(package);
        if (!handle || !package->GetSymbolTable())
            continue;
        const CSLibrary *library = package->GetLibrary();
        const std::string name = ":" + std::string(library ? library->GetName().c_str() : "") +
                                 ":" + package->GetName().c_str() + ":";
        WriteRegionRecord(handle, 0, name.c_str(), package->GetSymbolTable(),
                          package->GetSymbolTable(), 0);
    }
    CSElabInfo *top = InteractiveTop.load(std::memory_order_acquire);
    if (const uint32_t handle = RegionRegistry.RegisterInstance(top))
        WriteInstanceRecord(top, handle, 0);
}

void ListChildren(CSElabInfo *record, uint32_t handle, int first, int max)
{
    const int count = record->GetNumComponents();
    const int start = first > 0 ? first : 0;
    const int end = max < 0 ? count : static_cast<int>(std::min<int64_t>(int64_t{start} + max, count));
    for (int i = start; i < end; ++i) {
        CSElabInfo *child = record->GetComponentInfo(i);
        if (const uint32_t childHandle = RegionRegistry.RegisterInstance(child))
            WriteInstanceRecord(child, childHandle, handle);
    }
}

// ---- objects

char ClassLetter(const CSName *name)
{
    if (name->IsPort()) {
        switch (name->GetMode()) {
        case CSModeIn:
            return 'i';
        case CSModeOut:
        case CSModeBuffer:
            return 'o';
        case CSModeInout:
            return 'b';
        default:
            return 's';
        }
    }
    if (name->IsSignal())
        return 's';
    if (name->IsLoopParam())
        return 'l';
    if (name->IsGeneric())
        return 'g';
    if (name->IsConstant())
        return 'c';
    return 'v';
}

uint32_t ObjectTag(const CSName *name)
{
    if (name->IsSignal())
        return CSPipeHandle::kSignalObject;
    if (!name->IsConstant() || name->IsLoopParam())
        return CSPipeHandle::kVariableObject;
    return CSPipeHandle::kConstantObject;
}

// The type id of an object's type, its new type records written first: an array whose
// ranges are not fixed by its type is registered with its value's ranges; -1 when such an
// object holds no value yet.
int RegisterObjectType(const CSType *type, const DWORD *slot)
{
    std::vector<CSTypeHashItem *> created;
    const CSRTArray *value = type->IsArrayType() ? CSFrameSlot::GetObject<CSRTArray>(slot) : nullptr;
    const int typeId = TypeHash.InsertForValue(type, value, created);
    TypeHash.WriteTypeDescriptions(CSCmdStrm, created);
    return typeId;
}

// Walks the objects of a region for get_objects: the symbols of each scope in
// declaration order, then its child scopes that are not subprograms.
class ObjectLister {
public:
    ObjectLister(char kind, uint32_t regionHandle, const Region &region, int first, int max)
        : m_kind(kind), m_regionHandle(regionHandle), m_region(region), m_first(first),
          m_end(max >= 0 ? int64_t{first} + max : -1)
    {
        region.scope->GetInstName(m_regionPath);
    }

    void Walk(const CSSymTable *scope)
    {
        const CSSymHash *symbols = scope->GetLocalSymbols();
        for (int i = 0; !m_stopped && symbols && i < symbols->GetSize(); ++i)
            Consider(scope, symbols->GetAt(i));
        for (int i = 0; !m_stopped && i < scope->GetNumChildren(); ++i) {
            const CSSymTable *child = scope->GetChild(i);
            if (child && !child->IsSubprog())
                Walk(child);
        }
    }

private:
    void Consider(const CSSymTable *scope, const CSSymbol *symbol)
    {
        const auto *name = dynamic_cast<const CSName *>(symbol);
        if (!name || !name->GetNameStr() || name->GetNameStr()[0] == '\'' || !name->GetType() ||
            !name->IsName() || !name->IsElaborated() || name->IsGenerateParam() ||
            !(name->IsConstant() || name->IsSignal() || name->IsVariable()))
            return;
        const DWORD *slot = CSObjectValueSlot(name);
        if (!slot)
            return;
        bool listed = false;
        switch (m_kind) {
        case 'S':
            listed = name->IsSignal();
            break;
        case 'P':
            if (name->IsSignal() && !name->IsPort()) {
                m_stopped = true;
                return;
            }
            listed = name->IsSignal();
            break;
        case 'V':
            listed = !name->IsSignal();
            break;
        default:
            m_stopped = true;
            return;
        }
        if (listed) {
            if (m_counter >= m_first)
                Write(scope, name, slot);
            ++m_counter;
        }
        if (m_end > 0 && m_counter >= m_end)
            m_stopped = true;
    }

    void Write(const CSSymTable *scope, const CSName *name, const DWORD *slot)
    {
        const uint32_t identity = ObjectTable.IdentityOf(name, ObjectTag(name));
        if (!identity)
            return;
        const int64_t handle = CSPipeHandle::MakeObject(m_regionHandle, identity);
        ListedObject &object = ObjectTable.Enter(handle);
        object.symbol = name;
        object.owner = m_region.owner;
        const int typeId = RegisterObjectType(name->GetType(), slot);
        if (typeId < 0)
            return;
        object.typeId = typeId;
        object.big = TypeHash.GetItem(typeId)->IsBig();
        CSWriteObjectRecord(CSCmdStrm,
                            {name->IsSignal() != 0, handle, ClassLetter(name), typeId,
                             NameInRegion(scope, name)},
                            name->GetType(), slot, object.big);
    }

    // The simple name, after the path of its scope inside the listed region.
    std::string NameInRegion(const CSSymTable *scope, const CSName *name) const
    {
        std::string text;
        if (scope != m_region.scope) {
            CString path;
            scope->GetInstName(path);
            text = path.c_str();
            const std::string region = m_regionPath.c_str();
            if (text.compare(0, region.size(), region) == 0)
                text.erase(0, region.size());
        }
        return text + name->GetNameStr();
    }

    const char m_kind;
    const uint32_t m_regionHandle;
    const Region m_region;
    const int m_first;
    const int64_t m_end; // -1: no end
    CString m_regionPath;
    int64_t m_counter = 0;
    bool m_stopped = false;
};

// first and max after the handle; false (reported) for words that are not numbers.
bool ParsePage(CommandLineReader *reader, int at, int &first, int &max)
{
    first = 0;
    max = kDefaultPage;
    for (int *value : {&first, &max}) {
        const char *text = reader->Field(at++);
        if (!text)
            break;
        if (!ParseSignedInt(text, *value)) {
            const std::string what = "'" + std::string(text) + "' is not a number";
            MsgMalformedRegion.PrintSourceL(kPipeLocation, reader->line, what.c_str());
            return false;
        }
    }
    return true;
}

// A region handle of a command: 0 or registered; false (reported on standard error) else.
bool ParseRegionHandle(const char *text, uint32_t &handle)
{
    int value = 0;
    Region region;
    if (ParseWholeDecimal(text, value) &&
        (value == 0 || FindRegion(static_cast<uint32_t>(value), region))) {
        handle = static_cast<uint32_t>(value);
        return true;
    }
    std::cerr << "Error: Invalid region handle " << text << std::endl;
    return false;
}

} // namespace

void CmdRegion(CommandLineReader *reader)
{
    if (reader->count < 3) {
        MsgMalformedRegion.PrintSourceL(kPipeLocation, reader->line, "Too few arguments");
        return;
    }
    const char *command = reader->fields[1];
    const bool children = std::strcmp(command, "get_children") == 0;
    if (!children && std::strcmp(command, "get_objects") != 0) {
        MsgMalformedRegion.PrintSourceL(kPipeLocation, reader->line,
                                        "sub-command is not 'get_children' or 'get_objects'");
        return;
    }
    const char kind = children ? '\0' : reader->fields[2][0];
    if (!children && std::strchr("SPV", kind) == nullptr) {
        MsgMalformedRegion.PrintSourceL(kPipeLocation, reader->line,
                                        "object type is not one of [SPV]");
        return;
    }
    const int handleAt = children ? 2 : 3;
    if (reader->count <= handleAt) {
        MsgMalformedRegion.PrintSourceL(kPipeLocation, reader->line, "Too few arguments");
        return;
    }
    int first = 0;
    int max = 0;
    if (!ParsePage(reader, handleAt + 1, first, max))
        return;
    CSMutexLocker hold(OutputLock);
    uint32_t handle = 0;
    if (!ParseRegionHandle(reader->fields[handleAt], handle))
        return;
    CSFdOStreamLocker stream(CSCmdStrm);
    if (children) {
        if (handle == 0)
            ListTopRegions();
        else if (CSElabInfo *record = RegionRegistry.FindInstance(handle))
            ListChildren(record, handle, first, max);
        return;
    }
    Region region;
    if (handle == 0 || !FindRegion(handle, region))
        return;
    FrameInstallation installed(region.owner);
    ObjectLister lister(kind, handle, region, first, max);
    lister.Walk(region.scope);
}

void CmdUpdate(CommandLineReader *reader)
{
    if (reader->count < 2) {
        MsgMalformedUpdate.PrintSourceL(kPipeLocation, reader->line, "Too few arguments");
        return;
    }
    CSMutexLocker hold(OutputLock);
    CSFdOStreamLocker stream(CSCmdStrm);
    for (int i = 1; i < reader->count; ++i) {
        const char *text = reader->fields[i];
        if (text[0] < '0' || text[0] > '9') {
            const std::string what = "Invalid object handle '" + std::string(text) + "'";
            MsgMalformedUpdate.PrintSourceL(kPipeLocation, reader->line, what.c_str());
            return;
        }
        const ListedObject *object = FindObject(text);
        if (!object || object->big || object->typeId < 0)
            continue;
        FrameInstallation installed(object->owner);
        if (const DWORD *slot = CSObjectValueSlot(object->symbol))
            CSWriteUpdateRecord(CSCmdStrm, text, object->symbol->GetType(), slot);
    }
}

void CmdWaveObj(CommandLineReader *reader)
{
    const char *problem = reader->count < 2   ? "Too few arguments"
                          : reader->count > 3 ? "Too many arguments"
                                              : nullptr;
    if (problem) {
        MsgMalformedWaveObj.PrintSourceL(kPipeLocation, reader->line, problem);
        return;
    }
    const char *text = reader->fields[1];
    if (text[0] < '0' || text[0] > '9') {
        const std::string what = "Invalid object handle '" + std::string(text) + "'";
        MsgMalformedWaveObj.PrintSourceL(kPipeLocation, reader->line, what.c_str());
        return;
    }
    CSMutexLocker hold(OutputLock);
    const ListedObject *object = FindObject(text);
    if (!object)
        return;
    const char *suffix = reader->Field(2);
    if (suffix && *suffix && !object->symbol->IsSignal()) {
        const std::string what = "'" + std::string(object->symbol->GetNameStr()) +
                                 "' is a variable. Cannot probe a portion of it. Must probe "
                                 "entire variable";
        MsgMalformedWaveObj.PrintSourceL(kPipeLocation, reader->line, what.c_str());
    }
}
