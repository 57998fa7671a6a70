// The hierarchy of the running simulation: region and object records, lazy requests, value
// dumps, display texts, staleness and refresh, and the stack frames.
#include "Gui/CSSimInterface.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Common/CSError.h"
#include "Common/CSPipeRecords.h"
#include "Gui/CSMaxel.h"
#include "Gui/CSWvWaveFile.h"
#include "Gui/CSWvWaveType.h"

namespace {

// The location name given to every message about a malformed pipe record.
constexpr char kPipeLocation[] = "<pipe>";
constexpr int kBatch = 500;        // objects fetched by GetMoreSignals / GetMoreVariables
// Refresh puts at most this many handles in one "update" command; e.g. 120 objects become commands
// of 50, 50 and 20 handles.
constexpr int kUpdateBatch = 50;   // handles of one "update" command
// ReadDump fails once nesting goes past this depth, which bounds its recursion on deeply nested
// types.
constexpr int kMaxDumpDepth = 64;

const CSError MsgBadParent(CSErr_Error, "CSWV0021", "Bad region parent '%s'");
const CSError MsgRegionTwice(CSErr_Error, "CSWV0022", "Region '%s' specified multiple times");
const CSError MsgBadTypeId(CSErr_Error, "CSWV0024", "Malformed region definition: Bad type id '%s'");
const CSError MsgNoValue(CSErr_Error, "CSWV0025", "No value specified for non-composite object '%s'");
const CSError MsgBadSize(CSErr_Error, "CSWV0026", "Bad size composite. Got %d elements, expecting %d");
const CSError MsgUnknownObject(CSErr_Error, "CSWV0027", "Unknown object handle '%s'");
const CSError MsgDuplicateObject(CSErr_Error, "CSWV0028", "Duplicate object handle '%s' for '%s'");
const CSError MsgBadClass(CSErr_Error, "CSWV0029", "Bad object class '%s' for object '%s'");

// 'v' and any letter not listed map to CSSimVariable; ParseObject rejects letters outside
// "iobsgcvl" before calling this.
CSSimObjectClass ClassOfLetter(char letter)
{
    switch (letter) {
    case 'g': return CSSimGeneric;
    case 'c': return CSSimConstant;
    case 'l': return CSSimLoopVariable;
    case 'i': return CSSimInput;
    case 'o': return CSSimOutput;
    case 'b': return CSSimIO;
    case 's': return CSSimSignal;
    default: return CSSimVariable;
    }
}

// The bytes of a value dump, every read checked against its end.
class DumpReader {
public:
    // Keeps raw pointers into bytes, so the string must outlive the reader and stay unchanged.
    explicit DumpReader(const std::string &bytes)
        : m_at(reinterpret_cast<const uint8_t *>(bytes.data())), m_end(m_at + bytes.size())
    {
    }
    bool Ok() const { return m_ok; }
    bool AtEnd() const { return m_at == m_end; }
    // Reads the most significant byte first; e.g. 00 00 01 02 with bytes 4 gives 258. A short read
    // advances nothing, returns 0 and clears m_ok for good.
    uint64_t BigEndian(int bytes)
    {
        uint64_t value = 0;
        if (m_end - m_at < bytes) {
            m_ok = false;
            return 0;
        }
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | *m_at++;
        return value;
    }
    double Real()
    {
        // Reals go in the little-endian order they are stored in.
        uint64_t bits = 0;
        if (m_end - m_at < 8) {
            m_ok = false;
            return 0;
        }
        // m_at[7] becomes the most significant byte, so the eight bytes are reversed into the
        // value's bit pattern.
        for (int i = 7; i >= 0; --i)
            bits = bits << 8 | m_at[i];
        m_at += 8;
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

private:
    const uint8_t *m_at;
    const uint8_t *m_end;
    bool m_ok = true;
};

bool IsByteEnum(const CSWvWaveType *type)
{
    // Up to 256 literals fit one byte, which is how such enumerations are stored as array
    // elements.
    return type->IsEnum() && static_cast<const CSWvWaveTypeEnum *>(type)->GetNumEnums() <= 256;
}

// A scalar inside a dump: as an array element (one byte for small enumerations) or as a
// record field.
void ReadDumpScalar(const CSWvWaveType *type, DumpReader &in, bool inArray, CSSimValue &value)
{
    // Physical values and reals take 8 bytes, small enumerations inside arrays 1 byte, everything
    // else 4 bytes sign-extended as int32; a failed read leaves 0 and the reader's error flag.
    if (type->IsPhysical()) {
        value.integer = static_cast<int64_t>(in.BigEndian(8));
    } else if (type->IsReal()) {
        value.real = in.Real();
    } else if (inArray && IsByteEnum(type)) {
        value.integer = static_cast<int64_t>(in.BigEndian(1));
    } else {
        value.integer = static_cast<int32_t>(in.BigEndian(4));
    }
}

// Records carry no count and are read field by field; arrays begin with a 4-byte element count
// that must equal the type's size. Only a size mismatch sets count and expected, which ReadValue
// uses to report it.
bool ReadDump(const CSWvWaveType *type, DumpReader &in, CSSimValue &value, int depth, int &count,
              int &expected)
{
    if (depth > kMaxDumpDepth)
        return false;
    // Composite parts recurse one level deeper; scalars are read in place and checked through the
    // reader's flag.
    const auto part = [&](const CSWvWaveType *partType, bool inArray, CSSimValue &partValue) {
        if (partType->IsComposite())
            return ReadDump(partType, in, partValue, depth + 1, count, expected);
        ReadDumpScalar(partType, in, inArray, partValue);
        return in.Ok();
    };
    if (type->IsRecord()) {
        const auto *record = static_cast<const CSWvWaveTypeRecord *>(type);
        value.parts.resize(static_cast<size_t>(record->GetNumFields()));
        for (int i = 0; i < record->GetNumFields(); ++i) {
            if (!part(record->GetElementType(i), false, value.parts[static_cast<size_t>(i)]))
                return false;
        }
        return true;
    }
    const auto *array = static_cast<const CSWvWaveTypeArray *>(type);
    const uint64_t elements = in.BigEndian(4);
    // Counts above kCSPipeDumpLimit are rejected before parts is resized, which bounds the
    // allocation.
    if (!in.Ok() || elements > kCSPipeDumpLimit)
        return false;
    if (elements != static_cast<uint64_t>(array->GetSize())) {
        count = static_cast<int>(elements);
        expected = array->GetSize();
        return false;
    }
    value.parts.resize(elements);
    for (CSSimValue &element : value.parts) {
        if (!part(array->GetElementType(), true, element))
            return false;
    }
    return true;
}

// A physical value in the unit that shows it best: the first unit from the second on that
// does not divide it exactly; the last when all do.
std::string PhysicalText(const CSWvWaveType *type, int64_t value)
{
    const auto *physical = static_cast<const CSWvWaveTypePhysical *>(type);
    // E.g. multipliers 1, 1000, 1000000: 1500 is first not an exact multiple at index 1, giving
    // "1.5" and that unit; 2000000 divides at both indexes, so the last unit gives "2".
    const int units = physical->GetNumUnits();
    const auto unitName = [&](int i) {
        std::string name = static_cast<const char *>(physical->GetUnitName(i));
        // One leading space of a unit name is dropped.
        return name.empty() || name[0] != ' ' ? name : name.substr(1);
    };
    if (units == 0)
        return std::to_string(value);
    // Zero is shown with the unit at index 2, or the last one when there are fewer units.
    if (value == 0)
        return "0" + unitName(std::min(2, units - 1));
    int chosen = units - 1;
    for (int i = 1; i < units; ++i) {
        const int64_t multiplier = physical->GetUnitMult(i);
        // Zero multipliers are skipped, so the loop never divides by zero.
        if (multiplier == 0)
            continue;
        const double quotient = static_cast<double>(value) / static_cast<double>(multiplier);
        if (static_cast<double>(std::llround(quotient)) * static_cast<double>(multiplier) !=
            static_cast<double>(value)) {
            chosen = i;
            break;
        }
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.16g",
                  static_cast<double>(value) / static_cast<double>(physical->GetUnitMult(chosen)));
    return text + unitName(chosen);
}

std::string EnumText(const CSWvWaveType *type, int64_t position)
{
    const auto *enumeration = static_cast<const CSWvWaveTypeEnum *>(type);
    if (position < 0 || position >= enumeration->GetNumEnums())
        return "??";
    return enumeration->GetEnumStr(static_cast<int>(position));
}

std::string CompositeText(const CSWvWaveType *type, const CSSimValue &value);

// An element or field inside a composite's text.
std::string PartText(const CSWvWaveType *type, const CSSimValue &value, bool inRecord)
{
    // Inside composites reals use "%g" (six significant digits), unlike the "%.16g" of a scalar
    // object.
    char text[64];
    switch (type->GetValueType()) {
    case CSWvEnumValueType:
        return EnumText(type, value.integer);
    case CSWvIntValueType:
        return std::to_string(value.integer);
    case CSWvPhysicalValueType:
        return PhysicalText(type, value.integer);
    case CSWvRealValueType:
        std::snprintf(text, sizeof text, "%g", value.real);
        return text;
    case CSWvHandleValueType:
        // Handles inside records show as empty text; inside arrays they show as hex of their low
        // 32 bits.
        if (inRecord)
            return "";
        std::snprintf(text, sizeof text, "0x%x", static_cast<uint32_t>(value.integer));
        return text;
    default:
        return CompositeText(type, value);
    }
}

// The elements of one dimension from first on (stride elements per step), nested dimensions
// inside; an innermost dimension of characters as the characters.
std::string DimensionText(const CSWvWaveTypeArray *array, const CSSimValue &value, int dimension,
                          size_t first, size_t stride)
{
    // stride is how many flat parts this dimension spans; each step covers stride/size of them.
    // E.g. a 2x3 array with 6 parts: steps at 0 and 3 with inner 3, then single steps, giving
    // ((a,b,c),(d,e,f)). The max avoids dividing by zero.
    const int size = array->GetRange(dimension).GetSize();
    const size_t inner = stride / static_cast<size_t>(std::max(size, 1));
    const CSWvWaveType *element = array->GetElementType();
    const bool last = dimension + 1 == array->GetNumDimensions();
    std::string text;
    if (last && element->IsEnum() && element->IsCharEnumType()) {
        for (int i = 0; i < size; ++i) {
            const std::string literal = EnumText(element, value.parts[first + static_cast<size_t>(i)].integer);
            // A quoted literal such as 'h' adds just its character, so 'h','i' become "hi"; other
            // named literals are set off with " & ".
            if (literal.size() == 3 && literal[0] == '\'')
                text += literal[1];
            else if (literal == "??")
                text += literal;
            else
                text += " & " + literal + " & ";
        }
        return text;
    }
    text = "(";
    for (int i = 0; i < size; ++i) {
        if (i > 0)
            text += ",";
        const size_t at = first + static_cast<size_t>(i) * inner;
        text += last ? PartText(element, value.parts[at], false)
                     : DimensionText(array, value, dimension + 1, at, inner);
    }
    return text + ")";
}

std::string CompositeText(const CSWvWaveType *type, const CSSimValue &value)
{
    if (type->IsRecord()) {
        const auto *record = static_cast<const CSWvWaveTypeRecord *>(type);
        std::string text = "(";
        // Stops at whichever ends first, the record's fields or the value's parts.
        for (int i = 0; i < record->GetNumFields() && static_cast<size_t>(i) < value.parts.size(); ++i) {
            if (i > 0)
                text += ",";
            text += PartText(record->GetElementType(i), value.parts[static_cast<size_t>(i)], true);
        }
        return text + ")";
    }
    const auto *array = static_cast<const CSWvWaveTypeArray *>(type);
    if (value.parts.empty() || array->GetNumDimensions() == 0)
        return "<null vector>";
    // The whole part count is the outermost stride.
    return DimensionText(array, value, 0, 0, value.parts.size());
}

std::string HandleText(int64_t handle)
{
    return std::to_string(handle);
}

} // namespace

// ---- objects

CSSimObject::CSSimObject(int64_t handle, CSSimObject *parent, const std::string &name,
                         CSWvWaveType *type, CSSimObjectClass objectClass, int index)
    : CSTclObj(""), m_handle(handle), m_parent(parent), m_name(name), m_type(type),
      m_class(objectClass), m_index(index)
{
}

// Children are only created by GetNumChildren and are owned and deleted here.
CSSimObject::~CSSimObject()
{
    for (CSSimObject *child : m_children)
        delete child;
}

// Child objects have handle 0, so the tag comes from the root object's handle. ParseObject files
// tag 0 as a signal, and Refresh skips tag 2.
int CSSimObject::GetTag() const
{
    const CSSimObject *top = this;
    while (top->m_parent)
        top = top->m_parent;
    return static_cast<int>(CSPipeHandle::IdentityOf(top->m_handle) & CSPipeHandle::kTagMask);
}

bool CSSimObject::HasValue() const
{
    return GetValue() != nullptr;
}

// Only root objects store a value; a child reads part m_index of its parent's value, recursively.
// So updating a root changes what every child reports, and a missing value or out-of-range index
// anywhere above gives null.
const CSSimValue *CSSimObject::GetValue() const
{
    if (!m_parent)
        return m_hasValue ? &m_value : nullptr;
    const CSSimValue *whole = m_parent->GetValue();
    if (!whole || m_index < 0 || static_cast<size_t>(m_index) >= whole->parts.size())
        return nullptr;
    return &whole->parts[static_cast<size_t>(m_index)];
}

void CSSimObject::SetValue(CSSimValue value, bool hasValue)
{
    m_value = std::move(value);
    m_hasValue = hasValue;
}

std::string CSSimObject::GetStringValue() const
{
    const CSSimValue *value = GetValue();
    // Composites without a value, such as large ones, which ReadValue never fills, show "<too many
    // elements>".
    if (m_type->IsComposite())
        return value ? CompositeText(m_type, *value) : "<too many elements>";
    if (!value)
        return "";
    char text[64];
    switch (m_type->GetValueType()) {
    case CSWvEnumValueType:
        return EnumText(m_type, value->integer);
    case CSWvIntValueType:
        // Integers are shown as int32, matching how ReadValue and ReadDumpScalar store them.
        return std::to_string(static_cast<int32_t>(value->integer));
    case CSWvPhysicalValueType:
        return PhysicalText(m_type, value->integer);
    case CSWvRealValueType:
        std::snprintf(text, sizeof text, "%.16g", value->real);
        return text;
    default:
        // Other value types show as hex inside a composite, and as the text stored by ReadValue at
        // the root.
        if (m_parent) {
            std::snprintf(text, sizeof text, "0x%x", static_cast<uint32_t>(value->integer));
            return text;
        }
        return value->text;
    }
}

std::string CSSimObject::GetFullName() const
{
    // Names are joined with no separator, so any separator must already be part of each name.
    return m_parent ? m_parent->GetFullName() + m_name : m_name;
}

int CSSimObject::GetNumChildren()
{
    // Children are made once, and only for composites that are not large; later calls just count
    // them.
    if (m_childrenMade || !m_type->IsComposite() || m_type->IsLargeComposite())
        return static_cast<int>(m_children.size());
    m_childrenMade = true;
    const auto add = [this](const char *name, CSWvWaveType *type, int index) {
        // A child gets handle 0, its parent's class and owner, and its position as the index into
        // the parent's value.
        m_children.push_back(new CSSimObject(0, this, name, type, m_class, index));
        m_children.back()->m_owner = m_owner;
    };
    if (m_type->IsRecord()) {
        const auto *record = static_cast<const CSWvWaveTypeRecord *>(m_type);
        for (int i = 0; i < record->GetNumFields(); ++i)
            add(record->GetElementName(i), record->GetElementType(i), i);
    } else {
        const auto *array = static_cast<const CSWvWaveTypeArray *>(m_type);
        // Array children stop at kCSPipeDumpLimit, the same bound ReadDump places on element
        // counts.
        for (int i = 0; i < array->GetSize() && i < static_cast<int>(kCSPipeDumpLimit); ++i)
            add(array->NativeIndexToString(i), array->GetElementType(), i);
    }
    return static_cast<int>(m_children.size());
}

// ---- regions

CSSimRegion::CSSimRegion(uint32_t handle, CSSimRegion *parent, const std::string &name,
                         int fileId, int line, int subRegions, bool hasObjects)
    : CSTclObj(""), m_handle(handle), m_parent(parent), m_name(name), m_fileId(fileId),
      m_line(line)
{
    // Both fetch bits start set so the first signal and variable requests go out; the announced
    // sub-region count is kept above kCountShift, with negative counts treated as 0.
    m_flags = kMoreSignals | kMoreVariables | (hasObjects ? kHasObjects : 0) |
              (std::max(subRegions, 0) << kCountShift);
}

CSSimRegion::~CSSimRegion()
{
    for (CSSimRegion *region : m_subRegions)
        delete region;
    for (CSSimObject *object : m_signals)
        delete object;
    for (CSSimObject *object : m_variables)
        delete object;
}

void CSSimRegion::Fill(CSSimRegion *parent, const std::string &name, int fileId, int line,
                       int subRegions, bool hasObjects)
{
    m_parent = parent;
    m_name = name;
    m_fileId = fileId;
    m_line = line;
    // Turns a placeholder into a real region: its fetch and stale bits survive, while the object
    // flag and sub-region count are replaced.
    m_flags = (m_flags & (kMoreSignals | kMoreVariables | kStaleMask)) |
              (hasObjects ? kHasObjects : 0) | (std::max(subRegions, 0) << kCountShift);
}

std::string CSSimRegion::GetFullName() const
{
    return m_parent ? m_parent->GetFullName() + m_name : m_name;
}

// ---- the interface

CSSimInterface::CSSimInterface(CSMaxel &maxel) : m_maxel(maxel)
{
}

CSSimInterface::~CSSimInterface()
{
    Clear();
}

Tcl_Interp *CSSimInterface::GetInterp() const
{
    return m_maxel.GetInterp();
}

int CSSimInterface::Send(const std::vector<std::string> &words)
{
    std::vector<const char *> argv;
    for (const std::string &word : words)
        argv.push_back(word.c_str());
    argv.push_back(nullptr);
    // A null interpreter keeps the reply out of any Tcl result.
    return m_maxel.SendCommand(static_cast<int>(words.size()), argv.data(), nullptr);
}

int CSSimInterface::ParseRecord(const CSPipeRecord &record)
{
    // Returns 1 when the record was accepted, and 0 when it was rejected or of an unhandled kind.
    switch (record.spec->id) {
    case CSPipeRecordId::kRegion:
        return ParseRegion(record) != nullptr;
    case CSPipeRecordId::kSignalObject:
    case CSPipeRecordId::kOtherObject:
        return ParseObject(record) != nullptr;
    case CSPipeRecordId::kUpdate:
        return UpdateObject(record) != nullptr;
    default:
        return 0;
    }
}

// The parent must already be known: the top region is registered with handle 0. A known handle is
// accepted again only when it is a stack-frame placeholder waiting in m_pending.
CSSimRegion *CSSimInterface::ParseRegion(const CSPipeRecord &record)
{
    const std::vector<std::string> &fields = record.fields;
    const uint32_t handle = record.Handle(0);
    const uint32_t parentHandle = record.Handle(1);
    const int fileId = record.Int(3), line = record.Int(4), count = record.Int(5);
    // The object flag is set only by the exact text "1".
    const bool hasObjects = fields[6] == "1";
    CSMutexLocker held(m_lock);
    const auto parent = m_regions.find(parentHandle);
    if (parent == m_regions.end()) {
        MsgBadParent.PrintSource(kPipeLocation, fields[1].c_str());
        return nullptr;
    }
    const auto known = m_regions.find(handle);
    if (known != m_regions.end()) {
        const auto pending = m_pending.find(handle);
        if (pending == m_pending.end()) {
            MsgRegionTwice.PrintSource(kPipeLocation, fields[0].c_str());
            return nullptr;
        }
        CSSimRegion *region = pending->second;
        // A placeholder may have sub-regions already: none of them may become its parent.
        for (const CSSimRegion *above = parent->second; above; above = above->GetParent()) {
            if (above == region) {
                MsgBadParent.PrintSource(kPipeLocation, fields[1].c_str());
                return nullptr;
            }
        }
        region->Fill(parent->second, fields[2], fileId, line, count, hasObjects);
        // Now owned by its parent's list and removed from m_pending, so Clear deletes it through
        // the top's tree, not as a tree of its own.
        parent->second->m_subRegions.push_back(region);
        m_pending.erase(pending);
        return region;
    }
    // The parent's m_subRegions owns the new region, while m_regions only indexes it.
    auto *region = new CSSimRegion(handle, parent->second, fields[2], fileId, line, count, hasObjects);
    region->m_owner = this;
    parent->second->m_subRegions.push_back(region);
    RegisterRegion(region);
    return region;
}

// Overwrites any entry with the same handle; every caller holds m_lock.
void CSSimInterface::RegisterRegion(CSSimRegion *region)
{
    m_regions[region->GetHandle()] = region;
}

// Composite values come from the record's dump bytes, which must be used up exactly; scalar values
// come from the text at fields[field] (4 for objects, 1 for updates). False makes the caller drop
// the record.
bool CSSimInterface::ReadValue(CSWvWaveType *type, const CSPipeRecord &record, size_t field,
                               const std::string &name, CSSimValue &value, bool &hasValue)
{
    hasValue = false;
    if (type->IsComposite()) {
        // A type too big for dumps has no value, and the object is kept without one.
        if (type->IsLargeComposite())
            return true;
        DumpReader in(record.bytes);
        int count = 0, expected = 0;
        if (!ReadDump(type, in, value, 0, count, expected) || !in.AtEnd()) {
            // Only an array size mismatch makes count differ from expected; other dump failures go
            // unreported here.
            if (count != expected)
                MsgBadSize.PrintSource(kPipeLocation, count, expected);
            return false;
        }
        hasValue = true;
        return true;
    }
    if (record.fields.size() <= field) {
        MsgNoValue.PrintSource(kPipeLocation, name.c_str());
        return false;
    }
    const std::string &text = record.fields[field];
    switch (type->GetValueType()) {
    case CSWvEnumValueType:
    case CSWvIntValueType:
        // Enumerations and integers are truncated to int32, and physical values keep 64 bits; text
        // that does not parse becomes 0.
        value.integer = static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
        break;
    case CSWvPhysicalValueType:
        value.integer = std::strtoll(text.c_str(), nullptr, 10);
        break;
    case CSWvRealValueType:
        value.real = std::strtod(text.c_str(), nullptr);
        break;
    default:
        value.text = text;
        break;
    }
    hasValue = true;
    return true;
}

CSSimObject *CSSimInterface::ParseObject(const CSPipeRecord &record)
{
    const std::vector<std::string> &fields = record.fields;
    const int64_t handle = record.Long(0);
    const std::string &name = fields[3];
    const char letter = fields[1][0];
    // The class letter is checked first, so ClassOfLetter's fallback never applies to a bad
    // letter.
    if (!std::strchr("iobsgcvl", letter)) {
        MsgBadClass.PrintSource(kPipeLocation, fields[1].c_str(), name.c_str());
        return nullptr;
    }
    // The type table has its own lock, never taken under this interface's.
    CSWvWaveFile *file = m_maxel.GetWaveFile();
    const int typeId = record.Int(2);
    if (typeId < 0 || typeId >= file->GetNumWaveTypes()) {
        MsgBadTypeId.PrintSource(kPipeLocation, fields[2].c_str());
        return nullptr;
    }
    CSWvWaveType *type = file->GetWaveType(typeId);
    // m_lock is taken only after the type lookup, keeping the order in which the two locks are
    // taken.
    CSMutexLocker held(m_lock);
    const auto region = m_regions.find(CSPipeHandle::RegionOf(handle));
    if (region == m_regions.end()) {
        MsgBadParent.PrintSource(kPipeLocation, HandleText(handle).c_str());
        return nullptr;
    }
    // A handle can be defined only once; later values must come as update records.
    if (m_objects.count(handle)) {
        MsgDuplicateObject.PrintSource(kPipeLocation, HandleText(handle).c_str(), name.c_str());
        return nullptr;
    }
    CSSimValue value;
    bool hasValue = false;
    if (!ReadValue(type, record, 4, name, value, hasValue))
        return nullptr;
    auto *object = new CSSimObject(handle, nullptr, name, type, ClassOfLetter(letter), -1);
    object->m_owner = this;
    object->SetValue(std::move(value), hasValue);
    // Objects with zero tag bits are signals; all others go to the region's variable list.
    const bool signal = (CSPipeHandle::IdentityOf(handle) & CSPipeHandle::kTagMask) == 0;
    (signal ? region->second->m_signals : region->second->m_variables).push_back(object);
    m_objects[handle] = object;
    return object;
}

CSSimObject *CSSimInterface::UpdateObject(const CSPipeRecord &record)
{
    const int64_t handle = record.Long(0);
    CSMutexLocker held(m_lock);
    const auto known = m_objects.find(handle);
    if (known == m_objects.end()) {
        MsgUnknownObject.PrintSource(kPipeLocation, record.fields[0].c_str());
        return nullptr;
    }
    CSSimObject *object = known->second;
    CSSimValue value;
    bool hasValue = false;
    if (!ReadValue(object->GetType(), record, 1, object->GetName(), value, hasValue))
        return nullptr;
    // Children keep their places: they read their values through this one.
    object->SetValue(std::move(value), hasValue);
    return object;
}

// ---- requests

CSSimRegion *CSSimInterface::GetTopRegion()
{
    {
        // The top exists only once the wave file is connected, and until then this returns null.
        CSMutexLocker held(m_lock);
        if (m_top || !m_maxel.GetWaveFile()->IsConnected())
            return m_top;
        m_top = new CSSimRegion(0, nullptr, "", -1, -1, 0, false);
        m_top->m_owner = this;
        RegisterRegion(m_top);
    }
    // Called without the lock, because RequestChildren takes it itself and sends outside it.
    RequestChildren(m_top, -1);
    CSMutexLocker held(m_lock);
    // Read again under the lock, since a Clear meanwhile can have reset it to null.
    return m_top;
}

void CSSimInterface::RequestChildren(CSSimRegion *region, int max)
{
    std::vector<std::string> words;
    {
        CSMutexLocker held(m_lock);
        const int count = static_cast<int>(region->m_subRegions.size());
        const int announced = region->GetMaxSubRegions();
        // A non-top region stops asking once it holds its announced count; the top, which
        // announces 0, asks only while it has no children.
        if (region->GetParent() ? count >= announced : count > 0)
            return;
        // Fewer than two batches left: all of them at once.
        if (region->GetParent() && max > 0 && announced - count - max < max)
            max = -1;
        words = {"region", "get_children", std::to_string(region->GetHandle()),
                 std::to_string(count), std::to_string(max)};
    }
    Send(words);
}

void CSSimInterface::GetMoreRegions(uint32_t handle, int max)
{
    CSSimRegion *region = nullptr;
    {
        CSMutexLocker held(m_lock);
        const auto known = m_regions.find(handle);
        // Unknown handles and the top itself are ignored; the top's children are requested only
        // through GetTopRegion.
        if (known == m_regions.end() || !known->second->GetParent())
            return;
        region = known->second;
    }
    RequestChildren(region, max);
}

void CSSimInterface::FetchObjects(CSSimRegion *region, bool signals, int max)
{
    const int bit = signals ? CSSimRegion::kMoreSignals : CSSimRegion::kMoreVariables;
    int known = 0;
    std::vector<std::string> words;
    {
        CSMutexLocker held(m_lock);
        // Nothing is asked once a previous fetch cleared this kind's bit.
        if (!(region->m_flags & bit))
            return;
        known = static_cast<int>((signals ? region->m_signals : region->m_variables).size());
        // The simulator takes the kind before the handle.
        words = {"region", "get_objects", signals ? "S" : "V", std::to_string(region->GetHandle()),
                 std::to_string(known), std::to_string(max)};
    }
    Send(words);
    CSMutexLocker held(m_lock);
    const int now = static_cast<int>((signals ? region->m_signals : region->m_variables).size());
    // When the list grew by less than max, or max asked for everything, the bit is cleared; e.g.
    // 500 known, max 500, 800 after the send clears it, and 1000 keeps it.
    if (max <= 0 || now < known + max)
        region->m_flags &= ~bit;
}

void CSSimInterface::Refresh(CSSimRegion *region)
{
    std::vector<std::vector<std::string>> commands;
    {
        CSMutexLocker held(m_lock);
        // All stale refreshes signals and variables, variables stale refreshes variables only; any
        // other state sends nothing but still clears the stale bits.
        const int stale = region->m_flags & CSSimRegion::kStaleMask;
        std::vector<const std::vector<CSSimObject *> *> lists;
        if (stale == CSSimRegion::kAllStale)
            lists = {&region->m_signals, &region->m_variables};
        else if (stale == CSSimRegion::kVariablesStale)
            lists = {&region->m_variables};
        for (const std::vector<CSSimObject *> *list : lists) {
            for (size_t first = 0; first < list->size(); first += kUpdateBatch) {
                std::vector<std::string> words = {"update"};
                for (size_t i = first; i < list->size() && i < first + kUpdateBatch; ++i) {
                    // Constants and generics keep their value.
                    if ((*list)[i]->GetTag() != 2)
                        words.push_back(HandleText((*list)[i]->GetHandle()));
                }
                // A batch left with only the "update" word is not sent.
                if (words.size() > 1)
                    commands.push_back(std::move(words));
            }
        }
        region->m_flags &= ~CSSimRegion::kStaleMask;
    }
    // The commands are sent after the lock is released.
    for (const std::vector<std::string> &words : commands)
        Send(words);
}

void CSSimInterface::MarkAsStale(bool force)
{
    CSWvWaveFile *file = m_maxel.GetWaveFile();
    // The wave file is read before m_lock is taken. A forced call, or a time or delta that differs
    // from the mark, makes every region fully stale; otherwise only variables become stale.
    const bool moved = force || file->GetMaxTime() != m_markTime || file->GetCurrentDelta() != m_markDelta;
    CSMutexLocker held(m_lock);
    // Nothing is marked before a top region exists.
    if (!m_top)
        return;
    for (auto &[handle, region] : m_regions) {
        region->m_flags = (region->m_flags & ~CSSimRegion::kStaleMask) |
                          (moved ? CSSimRegion::kAllStale : CSSimRegion::kVariablesStale);
    }
    m_markTime = 0;
    m_markDelta = 1;
}

// ---- stack frames

CSSimRegion *CSSimInterface::FindOrAddStackRegion(uint32_t handle, const char *path)
{
    CSMutexLocker held(m_lock);
    const auto known = m_regions.find(handle);
    if (known != m_regions.end())
        return known->second;
    auto *placeholder = new CSSimRegion(handle, nullptr, path, -1, -1, 0, true);
    placeholder->m_owner = this;
    RegisterRegion(placeholder);
    m_pending[handle] = placeholder;
    return placeholder;
}

void CSSimInterface::ClearStack()
{
    CSMutexLocker held(m_lock);
    m_stack.clear();
}

void CSSimInterface::AddStackFrame(uint32_t handle, const char *path, int fileNo, int lineNo)
{
    CSSimRegion *region = nullptr;
    // Handle 0 has no entry of its own, so these frames are looked up by name and never get a
    // placeholder.
    if (handle == 0) {
        // A frame outside the instances is found by its path among the top's children.
        CSMutexLocker held(m_lock);
        if (!m_top)
            return;
        // Searched from the last child, so the most recently added match wins; a frame with no
        // match, or no top, is dropped.
        for (auto it = m_top->m_subRegions.rbegin(); it != m_top->m_subRegions.rend() && !region; ++it) {
            if ((*it)->GetFullName() == path)
                region = *it;
        }
        if (!region)
            return;
    } else {
        // Called with the lock released, because it takes m_lock itself.
        region = FindOrAddStackRegion(handle, path);
    }
    CSMutexLocker held(m_lock);
    m_stack.push_back({region, fileNo, lineNo});
}

std::vector<CSSimStackInfo> CSSimInterface::GetStack()
{
    CSMutexLocker held(m_lock);
    // Returns a copy, so callers can use it after the lock is released.
    return m_stack;
}

// ---- clearing

namespace {

// The trees of a cleared hierarchy, deleted on the main thread with their commands.
struct ClearedTrees {
    // The header comes first so the struct can be queued as a Tcl_Event and cast back in
    // RunClearedTrees.
    Tcl_Event header;
    std::vector<CSSimRegion *> *trees;
};

void DeleteTrees(std::vector<CSSimRegion *> &trees)
{
    for (CSSimRegion *tree : trees) {
        // Commands are removed before delete, which recursively frees sub-regions and objects.
        tree->DeleteCommands();
        delete tree;
    }
}

// Returning 1 marks the event as handled, so Tcl frees it; the vector it points to is freed here.
int RunClearedTrees(Tcl_Event *event, int)
{
    auto *cleared = reinterpret_cast<ClearedTrees *>(event);
    DeleteTrees(*cleared->trees);
    delete cleared->trees;
    return 1;
}

} // namespace

// Everything is detached under the lock, then deleted outside it. Placeholders still pending have
// no parent in the top's tree and are separate trees. m_regions and m_objects only index, so
// clearing them frees nothing.
void CSSimInterface::Clear()
{
    std::vector<CSSimRegion *> trees;
    {
        CSMutexLocker held(m_lock);
        if (m_top)
            trees.push_back(m_top);
        for (auto &[handle, placeholder] : m_pending)
            trees.push_back(placeholder);
        m_top = nullptr;
        m_pending.clear();
        m_regions.clear();
        m_objects.clear();
        m_stack.clear();
        m_markTime = 0;
        m_markDelta = 1;
    }
    if (trees.empty())
        return;
    // Deleted at once when there is no interpreter or this is already the main thread.
    if (!GetInterp() || Tcl_GetCurrentThread() == m_maxel.GetMainThread()) {
        DeleteTrees(trees);
        return;
    }
    // The commands belong to the main interpreter: the trees go on its thread.
    auto *event = static_cast<ClearedTrees *>(ckalloc(sizeof(ClearedTrees)));
    event->header.proc = RunClearedTrees;
    event->trees = new std::vector<CSSimRegion *>(std::move(trees));
    Tcl_ThreadQueueEvent(m_maxel.GetMainThread(), &event->header, TCL_QUEUE_TAIL);
    // The alert wakes the main thread so the queued event is serviced.
    Tcl_ThreadAlert(m_maxel.GetMainThread());
}
