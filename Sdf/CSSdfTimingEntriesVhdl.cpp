// SDF timing entries written into the VITAL generics of an instance (IEEE 1076.4): the
// generic's name from the entry's kind, ports, condition and edges, its type and ports
// checked, and the SDF values mapped onto its time or the elements of its delay array.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "Common/CSError.h"
#include "Sdf/CSSdfExpr.h"
#include "Sdf/CSSdfGenericSlot.h"
#include "Sdf/CSSdfPortPath.h"
#include "Sdf/CSSdfTimingEntries.h"
#include "Sdf/SdfInternal.h"
#include "VhdlBase/CSEntity.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSType.h"
#include "VhdlTypes/CSUCArrayType.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSRTArray.h"
#include "VhdlVM/CSTTable.h"

namespace {

// Each message is a counted error, printed through PrintSource or PrintSymbol, with its arguments
// in the order of its format.
const CSError MsgGenericMissing(CSErr_Error, "CSSDF0011", "Vital generic '%s' missing on cell '%s'");
const CSError MsgNotScalarType(CSErr_Error, "CSSDF0012",
                               "Vital generic '%s' is of wrong type on cell '%s'. A non array "
                               "type (VitalDelayType, VitalDelayType01, etc.) expected");
const CSError MsgNotArrayType(CSErr_Error, "CSSDF0013",
                              "Vital generic '%s' is of wrong type on cell '%s'. An array type "
                              "(VitalDelayArrayType, VitalDelayArrayType01, etc.) expected");
const CSError MsgPortMissing(CSErr_Error, "CSSDF0014",
                             "Vital port '%s' referenced in Vital generic '%s' on cell '%s' is "
                             "missing.");
const CSError MsgPortNotVector(CSErr_Error, "CSSDF0015",
                               "Vital port '%s' referenced in Vital generic '%s' on cell '%s' is "
                               "expected to be a vector type.");
const CSError MsgBadIndex(CSErr_Error, "CSSDF0016", "Bad index '%d' for Vital generic '%s' on cell '%s'");
const CSError MsgUnexpectedType(CSErr_Error, "CSSDF0017",
                                "Unexpected type '%s' for Vital generic '%s' on cell '%s'");
const CSError MsgTooManyValues(CSErr_Error, "CSSDF0018",
                               "Too many values '%d' for Vital generic '%s' on cell '%s'. "
                               "Expected a maximum of '%d' value(s)");
const CSError MsgNotVitalGeneric(CSErr_Error, "CSSDF0019", "Generic '%s' of cell '%s' is not a vital generic");
const CSError MsgCondElse(CSErr_Error, "CSSDF0023", "CONDELSE not allowed for VHDL annotation");
const CSError MsgRetainType(CSErr_Error, "CSSDF0024",
                            "Expecting type 'VitalDelayType01ZX' for generic '%s' on cell '%s' "
                            "when 3 RETAIN values exist in SDF");
const CSError MsgRetainDelays(CSErr_Error, "CSSDF0025",
                              "Cannot have more than 6 delays specified in SDF for generic '%s' "
                              "on cell '%s' when one or more RETAIN values exist");
const CSError MsgDevice(CSErr_Error, "CSSDF0026",
                        "VHDL/Vital annotation of DEVICE entries not supported");

// The name of a type as declared: an anonymous subtype ('...) stands for its parent.
const char *DeclaredTypeName(const CSType *type)
{
    // The loop climbs from an anonymous subtype (a name beginning with an apostrophe) to its
    // immediate base until it reaches a named type or no base is left. A null or nameless type
    // gives "", so the string comparisons that follow never see null.
    while (type && type->GetNameStr() && type->GetNameStr()[0] == '\'' &&
           type->GetImmediateBaseType())
        type = type->GetImmediateBaseType();
    return type && type->GetNameStr() ? type->GetNameStr() : "";
}

// name is prefix followed by nothing, "01", "01z" or "01zx".
bool IsDelayTypeName(const char *name, const char *prefix)
{
    // The comparison is exact, so callers pass lower-case prefixes. For example,
    // "vitaldelaytype01z" matches "vitaldelaytype", but "vitaldelaytype10" does not, and neither
    // does "vitaldelayarraytype01".
    const size_t length = std::strlen(prefix);
    if (std::strncmp(name, prefix, length) != 0)
        return false;
    const char *rest = name + length;
    return !*rest || !std::strcmp(rest, "01") || !std::strcmp(rest, "01z") ||
           !std::strcmp(rest, "01zx");
}

// A time rounded half away from zero (array elements) or truncated (scalars), held within
// 64 bits.
int64_t ToTime(float value, bool round)
{
    // Rounding, for example: 2.5 gives 3 and -2.5 gives -3. Without rounding, the cast truncates
    // 2.9 to 2.
    double x = value;
    if (round)
        x = x >= 0 ? std::floor(x + 0.5) : std::ceil(x - 0.5);
    // Values at or beyond the 64-bit range are clamped to INT64_MAX or INT64_MIN before the cast,
    // because casting an out-of-range double to int64_t is undefined.
    if (x >= 9223372036854775807.0)
        return INT64_MAX;
    if (x <= -9223372036854775808.0)
        return INT64_MIN;
    return static_cast<int64_t>(x);
}

// Writes one time: an undefined value changes nothing; INCREMENT adds.
void WriteTime(int64_t &element, CSSdfValue value, int increment, bool round)
{
    if (value.IsUndefined())
        return;
    const int64_t time = ToTime(value, round);
    // INCREMENT adds the SDF time to the time already in the generic through CSAddTime; ABSOLUTE
    // replaces it.
    element = increment ? CSAddTime(element, time) : time;
}

// The smaller of two values, an undefined one ignored.
CSSdfValue Min(CSSdfValue a, CSSdfValue b)
{
    // This is used for the third retained position when two RETAIN values are given; for example,
    // Min(undefined, 3) is 3, and Min(4, 9) is 4.
    if (a.IsUndefined())
        return b;
    if (b.IsUndefined())
        return a;
    return a.GetValue() < b.GetValue() ? a : b;
}

// One generic of one instance being annotated from one entry.
class GenericAnnotation {
public:
    // The instance's name is what the messages print as the cell.
    GenericAnnotation(CSElabInfo *instance, CSArchitecture *arch, std::string name)
        : m_instance(instance), m_arch(arch), m_name(std::move(name)),
          m_entity(instance->GetName())
    {
    }

    // Writes values (and the RETAIN values, may be null) into the generic over the ports
    // (port2 may be null): 1 on success, 0 after a message.
    int Annotate(const CSSdfPortPath *port1, const CSSdfPortPath *port2,
                 const CSSdfRvalueList &values, const CSSdfRvalueList *retain, int increment);

private:
    // The port of the path on the architecture, checked; null after a message.
    const CSName *CheckedPort(const CSSdfPortPath *path);
    // The range of a port (from its type, else from its value in the frame).
    bool PortRange(const CSName *port, CSRTRange &range);
    int WholeGeneric();
    int Indexed(const CSSdfPortPath *path, const CSName *port);
    int TwoIndexed(const CSSdfPortPath *path1, const CSName *port1, const CSSdfPortPath *path2,
                   const CSName *port2);
    // The position in the generic's array of the element of VHDL index vhdlIndex: 1, else 0
    // after the bad-index message.
    int ElementAt(CSRTArray *array, int vhdlIndex, int &position);
    int AssignElement(CSRTArray *array, int position);
    // AssignElement at the element of VHDL index index: 0 when the array has no such element
    // (no message for an index beyond any array's) or the values are refused.
    int AssignIndexed(CSRTArray *array, int64_t index);
    // The message that the generic's type does not take the entry's values; 0.
    int UnexpectedType() const;
    // The values mapped onto count times (IEEE 1076.4 for 1, 2, 3, 6 and 12 values).
    int MapValues(int64_t *const *times, int count);

    CSElabInfo *m_instance;
    CSArchitecture *m_arch;
    std::string m_name;
    const char *m_entity;
    const CSGeneric *m_generic = nullptr;
    const CSSdfRvalueList *m_values = nullptr;
    const CSSdfRvalueList *m_retain = nullptr;
    int m_increment = 0;
};

int GenericAnnotation::Annotate(const CSSdfPortPath *port1, const CSSdfPortPath *port2,
                                const CSSdfRvalueList &values, const CSSdfRvalueList *retain,
                                int increment)
{
    // The values, the RETAIN list and the increment are kept in members, because CheckedPort,
    // AssignElement and MapValues read them later.
    m_values = &values;
    m_retain = retain;
    m_increment = increment;
    const CSFormalParams *generics = m_arch->GetGenerics();
    // The generic is looked up ignoring case; one that is missing gives CSSDF0011.
    const CSName *generic = generics ? generics->GetNameIgnoreCase(m_name.c_str()) : nullptr;
    if (!generic) {
        MsgGenericMissing.PrintSource(nullptr, m_name.c_str(), m_entity);
        return 0;
    }
    // A name that is not a CSGeneric, or a generic not marked VITAL, gives CSSDF0019.
    m_generic = dynamic_cast<const CSGeneric *>(generic);
    if (!m_generic || !m_generic->IsVitalGeneric()) {
        MsgNotVitalGeneric.PrintSymbol(generic, m_name.c_str(), m_entity);
        return 0;
    }
    // A port path that is not a simple name (a bit or a range) makes the entry indexed. An indexed
    // entry needs an array generic; one that is not indexed needs one of the scalar delay types.
    const bool indexed1 = port1 && !port1->IsSimpleName();
    const bool indexed2 = port2 && !port2->IsSimpleName();
    const bool indexed = indexed1 || indexed2;
    const CSType *type = m_generic->GetType();
    // The scalar test reads the generic's declared type and the array test its base type, each
    // accepting the plain, 01, 01z and 01zx forms of the name.
    if (!indexed && !IsDelayTypeName(DeclaredTypeName(type), "vitaldelaytype")) {
        MsgNotScalarType.PrintSymbol(m_generic, m_name.c_str(), m_entity);
        return 0;
    }
    if (indexed && !IsDelayTypeName(DeclaredTypeName(type->GetBaseType()), "vitaldelayarraytype")) {
        MsgNotArrayType.PrintSymbol(m_generic, m_name.c_str(), m_entity);
        return 0;
    }
    // Each port that is given must exist on the architecture and, when indexed, be composite; a
    // null result means the message is already printed.
    const CSName *vhdlPort1 = port1 ? CheckedPort(port1) : nullptr;
    if (port1 && !vhdlPort1)
        return 0;
    const CSName *vhdlPort2 = port2 ? CheckedPort(port2) : nullptr;
    if (port2 && !vhdlPort2)
        return 0;
    // When both ports are indexed, their bits are crossed; when one is, only its bits are walked;
    // otherwise the whole generic takes the values.
    if (indexed1 && indexed2)
        return TwoIndexed(port1, vhdlPort1, port2, vhdlPort2);
    if (indexed1)
        return Indexed(port1, vhdlPort1);
    if (indexed2)
        return Indexed(port2, vhdlPort2);
    return WholeGeneric();
}

const CSName *GenericAnnotation::CheckedPort(const CSSdfPortPath *path)
{
    const CSFormalParams *ports = m_arch->GetPorts();
    const CSName *port = ports ? ports->GetNameIgnoreCase(path->GetPortName()) : nullptr;
    if (!port) {
        MsgPortMissing.PrintSymbol(m_generic, path->GetPortName(), m_name.c_str(), m_entity);
        return nullptr;
    }
    // A simple port name may be of any type; only a bit or range path needs a composite port.
    if (!path->IsSimpleName() && !(port->GetType() && port->GetType()->IsCompositeType())) {
        MsgPortNotVector.PrintSymbol(port, path->GetPortName(), m_name.c_str(), m_entity);
        return nullptr;
    }
    return port;
}

bool GenericAnnotation::PortRange(const CSName *port, CSRTRange &range)
{
    int left = 0;
    int right = 0;
    int direction = 0;
    // A constrained port type gives its bounds directly; note that CSRTRange takes left,
    // direction, right in that order.
    if (port->GetType()->GetConstRange(left, right, direction, 1)) {
        range = CSRTRange(left, direction, right);
        return true;
    }
    // An unconstrained port has the bounds of its value.
    const CSSdfGenericSlot value(m_instance, port);
    const CSRTArray *array = value.GetArray();
    // false here is reported by the callers as an unexpected type.
    if (!array || array->GetDimensions() < 1)
        return false;
    range = array->GetRange()[0];
    return true;
}

int GenericAnnotation::WholeGeneric()
{
    const int count = m_values->GetSize();
    // An empty value list leaves the generic unchanged and counts as success.
    if (count == 0)
        return 1;
    const CSSdfGenericSlot slot(m_instance, m_generic);
    const CSType *type = m_generic->GetType();
    // A time generic takes only the first value, truncated rather than rounded. Extra values are
    // reported, but the first is still written and the call succeeds.
    if (type->IsPhysicalType()) {
        if (count > 1)
            MsgTooManyValues.PrintSymbol(m_generic, count, m_name.c_str(), m_entity, 1);
        int64_t time = slot.GetTime();
        WriteTime(time, m_values->GetAt(0), m_increment, false);
        slot.SetTime(time);
        return 1;
    }
    const CSRTArray *array = type->IsArrayType() ? slot.GetArray() : nullptr;
    // Otherwise the generic must be an array of times. More values than elements gives CSSDF0018
    // and nothing is written.
    if (!array || array->GetElementType() != CSRTData_Physical)
        return UnexpectedType();
    if (count > array->GetSize()) {
        MsgTooManyValues.PrintSymbol(m_generic, count, m_name.c_str(), m_entity,
                                     array->GetSize());
        return 0;
    }
    // The elements are written through the array GetPrivateArray returns, not the const array read
    // for the checks above.
    CSRTArray *owned = slot.GetPrivateArray();
    std::vector<int64_t *> times(static_cast<size_t>(owned->GetSize()));
    for (int i = 0; i < owned->GetSize(); ++i)
        times[static_cast<size_t>(i)] = static_cast<int64_t *>(owned->GetElementAt(i));
    return MapValues(times.data(), owned->GetSize());
}

int GenericAnnotation::MapValues(int64_t *const *times, int length)
{
    const int n = m_values->GetSize();
    // s(i) numbers the values from 1, as the IEEE 1076.4 tables do. write skips positions at or
    // beyond the array's length, so a 2-element array keeps only positions 0 and 1 of any mapping
    // below.
    const auto s = [&](int i) { return m_values->GetAt(i - 1); };
    const auto write = [&](int position, CSSdfValue value) {
        if (position < length)
            WriteTime(*times[position], value, m_increment, true);
    };
    // e caps the positions filled: with 12 values every position, otherwise at most the first 6.
    const int e = n == 12 ? length : std::min(length, 6);
    switch (n) {
    // One value fills every position up to e; for example, (5) on a 6-element array writes 5 six
    // times.
    case 1:
        for (int i = 0; i < e; ++i)
            write(i, s(1));
        break;
    // Two values on a 6-element array give (s1, s2, s1, s1, s2, s2); for example, (3, 4) writes 3,
    // 4, 3, 3, 4, 4. Position 2 is written only when e is 6, so shorter arrays keep the first two.
    case 2:
        write(0, s(1));
        write(1, s(2));
        if (e == 6) {
            write(2, s(1));
            write(3, s(1));
            write(4, s(2));
            write(5, s(2));
        }
        break;
    // Three values on a 6-element array give (s1, s2, s3, s1, s3, s2); a 3-element array takes
    // just (s1, s2, s3).
    case 3:
        write(0, s(1));
        write(1, s(2));
        write(2, s(3));
        if (e == 6) {
            write(3, s(1));
            write(4, s(3));
            write(5, s(2));
        }
        break;
    // Six or twelve values are copied in order; with twelve, e is the whole array.
    case 6:
    case 12:
        for (int i = 0; i < e; ++i)
            write(i, s(i + 1));
        break;
    // Any other count is an internal error, and nothing has been written when it is reached.
    default:
        CSINTERR("Wrong number of sdf values");
        return 0;
    }
    // At most three RETAIN values are used. Positions 6, 8 and 11 exist only in arrays of more
    // than 11 elements; write drops them elsewhere.
    const int retained = m_retain ? std::min(m_retain->GetSize(), 3) : 0;
    if (retained == 0)
        return 1;
    const auto r = [&](int i) { return m_retain->GetAt(i - 1); };
    // The RETAIN writes come after the delay writes, so they overwrite the positions they name;
    // three values go to positions 6, 8 and 11 in order.
    if (retained == 3) {
        write(6, r(1));
        write(8, r(2));
        write(11, r(3));
    } else if (n == 1) {
        write(4, r(1));
    } else if (n == 2) {
        write(2, r(1));
        write(4, r(retained));
    } else if (retained == 1) {
        write(6, r(1));
        write(8, r(1));
        write(11, r(1));
    } else {
        // Two RETAIN values, for example (4, 9), write 4 at position 6, 9 at 8, and Min 4 at 11.
        write(6, r(1));
        write(8, r(2));
        write(11, Min(r(1), r(2)));
    }
    return 1;
}

int GenericAnnotation::ElementAt(CSRTArray *array, int vhdlIndex, int &position)
{
    const CSRTRange &range = array->GetRange()[0];
    // Ascending ranges (direction 1) count from the left bound up, and others count down. For
    // example, 7 downto 0 puts index 5 at position 2, and 0 to 7 puts it at 5.
    position = range.GetDir() == 1 ? vhdlIndex - range.GetLeft() : range.GetLeft() - vhdlIndex;
    // A zero direction, or a position outside the range, gives CSSDF0016.
    if (range.GetDir() == 0 || position < 0 || position >= range.GetSize()) {
        MsgBadIndex.PrintSymbol(m_generic, vhdlIndex, m_name.c_str(), m_entity);
        return 0;
    }
    return 1;
}

int GenericAnnotation::Indexed(const CSSdfPortPath *path, const CSName *port)
{
    CSRTRange portRange;
    const CSSdfGenericSlot slot(m_instance, m_generic);
    CSRTArray *array = slot.GetPrivateArray();
    // A generic without an array, or a port whose range cannot be found, is reported as an
    // unexpected type.
    if (!array || !PortRange(port, portRange))
        return UnexpectedType();
    const auto *bit = static_cast<const CSSdfPortPathBit *>(path);
    // The bits of the SDF range are visited from low to high, whichever order they were written
    // in.
    const int low = std::min(bit->GetLeft(), bit->GetRight());
    const int high = std::max(bit->GetLeft(), bit->GetRight());
    const CSRTRange &range = array->GetRange()[0];
    for (int k = low; k <= high; ++k) {
        // A bit's distance from the port's right bound selects the generic element at the same
        // distance from the generic's right bound, in the generic's direction. For example, on a
        // port 3 downto 0, bit 2 has d 2; on a generic 0 to 3 it lands at index 3 - 2 = 1.
        const int64_t d = std::abs(static_cast<int64_t>(k) - portRange.GetRight());
        const int64_t index = range.GetRight() - range.GetDir() * d;
        // The first failure stops the walk; elements already written stay written.
        if (!AssignIndexed(array, index))
            return 0;
    }
    return 1;
}

int GenericAnnotation::TwoIndexed(const CSSdfPortPath *path1, const CSName *port1,
                                  const CSSdfPortPath *path2, const CSName *port2)
{
    CSRTRange range1;
    CSRTRange range2;
    const CSSdfGenericSlot slot(m_instance, m_generic);
    CSRTArray *array = slot.GetPrivateArray();
    if (!array || !PortRange(port1, range1) || !PortRange(port2, range2))
        return UnexpectedType();
    const auto *bit1 = static_cast<const CSSdfPortPathBit *>(path1);
    const auto *bit2 = static_cast<const CSSdfPortPathBit *>(path2);
    // The two ports are flattened with port1 as the outer index: offset = width2 * d1 + d2. For
    // example, port2 3 downto 0 (width2 4) with d1 1 and d2 2 gives offset 6, and a generic 0 to 7
    // then puts it at index 1.
    const int64_t width2 = std::abs(static_cast<int64_t>(range2.GetLeft()) - range2.GetRight()) + 1;
    const CSRTRange &range = array->GetRange()[0];
    for (int i = std::min(bit1->GetLeft(), bit1->GetRight());
         i <= std::max(bit1->GetLeft(), bit1->GetRight()); ++i) {
        for (int j = std::min(bit2->GetLeft(), bit2->GetRight());
             j <= std::max(bit2->GetLeft(), bit2->GetRight()); ++j) {
            const int64_t d1 = std::abs(static_cast<int64_t>(i) - range1.GetRight());
            const int64_t d2 = std::abs(static_cast<int64_t>(j) - range2.GetRight());
            const int64_t index = range.GetRight() - range.GetDir() * (width2 * d1 + d2);
            if (!AssignIndexed(array, index))
                return 0;
        }
    }
    return 1;
}

int GenericAnnotation::UnexpectedType() const
{
    // The message names the generic's declared type, with any anonymous subtype resolved to its
    // named parent.
    MsgUnexpectedType.PrintSymbol(m_generic, DeclaredTypeName(m_generic->GetType()),
                                  m_name.c_str(), m_entity);
    return 0;
}

int GenericAnnotation::AssignIndexed(CSRTArray *array, int64_t index)
{
    int position = 0;
    // The 64-bit index is range-checked before it is narrowed to int for ElementAt.
    return index >= INT32_MIN && index <= INT32_MAX &&
           ElementAt(array, static_cast<int>(index), position) && AssignElement(array, position);
}

int GenericAnnotation::AssignElement(CSRTArray *array, int position)
{
    const int n = m_values->GetSize();
    // These RETAIN tests run for each element, so a refused combination fails at the first
    // element, before anything is written.
    if (m_retain && m_retain->GetSize() == 3 &&
        std::strcmp(DeclaredTypeName(m_generic->GetType()->GetBaseType()), "vitaldelaytype01zx") != 0) {
        MsgRetainType.PrintSymbol(m_generic, m_name.c_str(), m_entity);
        return 0;
    }
    if (m_retain && n > 6) {
        MsgRetainDelays.PrintSymbol(m_generic, m_name.c_str(), m_entity);
        return 0;
    }
    // An element that is a single time takes the first value, rounded. Extra values are reported,
    // but the call still succeeds.
    if (array->GetElementType() == CSRTData_Physical) {
        if (n == 0)
            return 1;
        WriteTime(*static_cast<int64_t *>(array->GetElementAt(position)), m_values->GetAt(0),
                  m_increment, true);
        if (n > 1)
            MsgTooManyValues.PrintSymbol(m_generic, n, m_name.c_str(), m_entity, 1);
        return 1;
    }
    if (array->GetElementType() != CSRTData_Array)
        return UnexpectedType();
    // Otherwise each element is a frame word holding its own array of times, which must be
    // physical and long enough for the values.
    auto *word = static_cast<DWORD *>(array->GetElementAt(position));
    const CSRTArray *element = CSFrameSlot::GetObject<CSRTArray>(word);
    if (!element || element->GetElementType() != CSRTData_Physical)
        return UnexpectedType();
    if (n > element->GetSize()) {
        MsgTooManyValues.PrintSymbol(m_generic, n, m_name.c_str(), m_entity, element->GetSize());
        return 0;
    }
    // The element's times are written through the array MakePrivate returns for the word, not
    // through the const one checked above.
    CSRTArray *owned = CSSdfGenericSlot::MakePrivate(word);
    std::vector<int64_t *> times(static_cast<size_t>(owned->GetSize()));
    for (int i = 0; i < owned->GetSize(); ++i)
        times[static_cast<size_t>(i)] = static_cast<int64_t *>(owned->GetElementAt(i));
    return MapValues(times.data(), owned->GetSize());
}

// "_" and the condition's text, or nothing.
std::string ConditionPart(const CSSdfExpr *condition)
{
    // A null condition adds nothing; otherwise the name gets "_" and the condition printed as
    // VHDL.
    if (!condition)
        return "";
    std::ostringstream text;
    text << '_';
    condition->PrintVhdl(text);
    return text.str();
}

// The edge suffix of a port: none is empty for a path delay and "_noedge" for a check.
std::string EdgeSuffix(const CSSdfPortPath *port, bool check)
{
    // Only a path delay's edgeless port gets no suffix; a check's edgeless port still goes through
    // MapEdgeToVhdl.
    if (port->GetEdge() == CSSdfEdge_None && !check)
        return "";
    const char *edge = port->MapEdgeToVhdl();
    if (!std::strcmp(edge, "??"))
        CSINTERR("bad edge ident");
    return std::string("_") + edge;
}

} // namespace

int CSSdfDelayPort::AnnotateVhdl(CSElabInfo *instance, CSArchitecture *arch, CSSdfEType) const
{
    const CSSdfPortPath *port = GetPortPath();
    // For example, PORT A annotates tipd_A; a bit or range path on A walks the elements of an
    // array generic instead.
    return GenericAnnotation(instance, arch, std::string("tipd_") + port->GetPortName())
        .Annotate(port, nullptr, *GetDelays(), nullptr, IsIncrement());
}

int CSSdfIoPath::AnnotateVhdl(CSElabInfo *instance, CSArchitecture *arch, CSSdfEType) const
{
    // CONDELSE is refused before any name is built or any generic touched.
    if (IsCondElse()) {
        MsgCondElse.PrintSource(nullptr);
        return 0;
    }
    const CSSdfPortPath *input = GetRefEdge();
    const CSSdfPortPath *output = GetPortPath();
    // For example, IOPATH A Y with no condition and no edge gives tpd_A_Y. The input is passed as
    // port1 and the output as port2, so either may index the generic.
    const std::string name = std::string("tpd_") + input->GetPortName() + "_" +
                             output->GetPortName() + ConditionPart(GetCondition()) +
                             EdgeSuffix(input, false);
    return GenericAnnotation(instance, arch, name)
        .Annotate(input, output, *GetDelays(), GetRetainList(), IsIncrement());
}

int CSSdfInterconnect::AnnotateVhdl(CSElabInfo *instance, CSArchitecture *arch, CSSdfEType) const
{
    const CSSdfPortPath *load = GetPortPath();
    // A load with an instance path annotates the instance found from this one, with
    // SdfNoteForeignWrite called on it first. A lookup that fails returns 0 without a message.
    if (const CSSdfInstPath *path = load->GetInstPath()) {
        CSElabInfo *target = instance->FindInstance(nullptr, path);
        if (!target || !target->GetArch())
            return 0;
        SdfNoteForeignWrite(target);
        instance = target;
        arch = target->GetArch();
    }
    return GenericAnnotation(instance, arch, std::string("tipd_") + load->GetPortName())
        .Annotate(load, nullptr, *GetDelays(), nullptr, IsIncrement());
}

int CSSdfDevice::AnnotateVhdl(CSElabInfo *, CSArchitecture *, CSSdfEType) const
{
    MsgDevice.PrintSource(nullptr);
    return 0;
}

int CSSdfTimingCheck::AnnotateVhdl(CSElabInfo *instance, CSArchitecture *arch,
                                   CSSdfEType type) const
{
    return AnnotateVhdlSimple(instance, arch, type, GetType(), GetPortPath1(), GetPortPath2(),
                              GetValue1());
}

int CSSdfTimingCheck::AnnotateVhdlSimple(CSElabInfo *instance, CSArchitecture *arch, CSSdfEType,
                                         CSSdfCheckType kind, const CSSdfPortPath *port1,
                                         const CSSdfPortPath *port2, CSSdfValue value)
{
    // The table is indexed by CSSdfCheckType; a null slot is a kind with no generic prefix of its
    // own and reaches the internal error below.
    static const char *const prefixes[] = {
        "tsetup_", "thold_", nullptr, "trecovery_", "tremoval_", nullptr, "tskew_",
        nullptr,   "tpw_",   "tperiod_", nullptr,  "tncsetup_", "tnchold_"};
    const char *prefix = kind >= 0 && kind < static_cast<int>(std::size(prefixes))
                             ? prefixes[kind]
                             : nullptr;
    if (!prefix) {
        CSINTERR("Illegal Timing check value");
        return 0;
    }
    // The name is the prefix, port1 and "_" port2, then port1's condition and edge, then port2's.
    // For example, PERIOD on an edgeless CLK gives tperiod_CLK_noedge.
    std::string name = prefix;
    name += port1->GetPortName();
    if (port2)
        name += std::string("_") + port2->GetPortName();
    name += ConditionPart(port1->GetCondition()) + EdgeSuffix(port1, true);
    if (port2)
        name += ConditionPart(port2->GetCondition()) + EdgeSuffix(port2, true);
    // A check always passes its one value as an ABSOLUTE list without RETAIN values.
    CSSdfRvalueList values;
    values.Add(value);
    return GenericAnnotation(instance, arch, name).Annotate(port1, port2, values, nullptr, 0);
}

int CSSdfTimingCheck2::AnnotateVhdl(CSElabInfo *instance, CSArchitecture *arch,
                                    CSSdfEType type) const
{
    const CSSdfPortPath *port1 = GetPortPath1();
    const CSSdfPortPath *port2 = GetPortPath2();
    // Because of &&, the second generic is annotated only when the first succeeded.
    switch (GetType()) {
    case CSSdfCheck_SetupHold:
        return AnnotateVhdlSimple(instance, arch, type, CSSdfCheck_Setup, port1, port2, GetValue1()) &&
               AnnotateVhdlSimple(instance, arch, type, CSSdfCheck_Hold, port1, port2, GetValue2());
    case CSSdfCheck_RecRem:
        return AnnotateVhdlSimple(instance, arch, type, CSSdfCheck_Recovery, port1, port2,
                                  GetValue1()) &&
               AnnotateVhdlSimple(instance, arch, type, CSSdfCheck_Removal, port1, port2,
                                  GetValue2());
    case CSSdfCheck_NoChange:
        return AnnotateVhdlSimple(instance, arch, type, CSSdfCheck_NoChangeSetup, port1, port2,
                                  GetValue1()) &&
               AnnotateVhdlSimple(instance, arch, type, CSSdfCheck_NoChangeHold, port1, port2,
                                  GetValue2());
    case CSSdfCheck_BidirectSkew:
        // The second skew is the first with the ports exchanged.
        return AnnotateVhdlSimple(instance, arch, type, CSSdfCheck_Skew, port1, port2, GetValue1()) &&
               AnnotateVhdlSimple(instance, arch, type, CSSdfCheck_Skew, port2, port1, GetValue2());
    // Single-value kinds do not reach this class, so any other type is an internal error.
    default:
        CSINTERR("bad timing check");
        return 0;
    }
}
