// Composite-signal utilities of CSRTSignal: the signal attributes of composite signals and
// slices, signals found by a name with element suffixes, and a signal's value as text.
#include <algorithm>
#include <cstring>
#include <ios>

#include "Common/CSError.h"
#include "VhdlTypes/CSName.h"
#include "VhdlVM/CSRTDeclInfo.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSRTSignal.h"

namespace {

// The composite signal a value belongs to, as its mapped signal.
CSRTSignal *OwnerOf(const CSRTComposite *value)
{
    auto *owner = dynamic_cast<CSRTSignal *>(value->GetSigOwner());
    return owner ? owner->GetMapping() : nullptr;
}

// The element signals of a value; none for a value that is not a signal's.
int ElementsOf(const CSRTComposite *value, CSRTSignal **&elements)
{
    elements = nullptr;
    return value ? value->GetNumSignals(elements) : 0;
}

// Whether any element of a slice passes the test of its mapped signal.
template <class Test> int AnyElement(const CSRTComposite *value, Test test)
{
    CSRTSignal **elements;
    const int count = ElementsOf(value, elements);
    for (int i = 0; i < count; ++i) {
        if (test(elements[i]->GetMapping()))
            return 1;
    }
    return 0;
}

// The latest of the elements' times; kNever when none of them had one.
template <class Time> int64_t LatestOfElements(const CSRTComposite *value, Time time)
{
    CSRTSignal **elements;
    const int count = ElementsOf(value, elements);
    int64_t latest = CSRTSignalTimeFields::kNever;
    for (int i = 0; i < count; ++i)
        latest = std::max(latest, time(elements[i]->GetMapping()));
    return latest;
}

// A view that holds part of an array signal's elements (a slice, an alias of a slice, with
// or without bounds of its own) answers from its elements; any other composite from its
// owner, to which element activity and events are propagated.
bool IsPart(const CSRTComposite *value)
{
    return value->IsArrayAlias() != 0;
}

} // namespace

int CSRTSignal::IsSigActiveComp(CSRTComposite *value)
{
    if (IsPart(value))
        return AnyElement(value, [](CSRTSignal *s) { return s->IsSigActive(); });
    const CSRTSignal *owner = OwnerOf(value);
    return owner && owner->IsSigActive();
}

int CSRTSignal::IsSigEventComp(CSRTComposite *value)
{
    if (IsPart(value))
        return AnyElement(value, [](CSRTSignal *s) { return s->IsSigEvent(); });
    const CSRTSignal *owner = OwnerOf(value);
    return owner && owner->IsSigEvent();
}

int64_t CSRTSignal::GetLastEventComp(CSRTComposite *value)
{
    if (IsPart(value))
        return LatestOfElements(value, [](CSRTSignal *s) { return s->GetLastEvent(); });
    const CSRTSignal *owner = OwnerOf(value);
    return owner ? owner->GetLastEvent() : CSRTSignalTimeFields::kNever;
}

int64_t CSRTSignal::GetLastActiveComp(CSRTComposite *value)
{
    if (IsPart(value))
        return LatestOfElements(value, [](CSRTSignal *s) { return s->GetLastActive(); });
    const CSRTSignal *owner = OwnerOf(value);
    return owner ? owner->GetLastActive() : CSRTSignalTimeFields::kNever;
}

CSRTSignal *CSRTSignal::MatchName(const char *text)
{
    const CSName *declared = GetParseName();
    const char *name = declared ? declared->GetNameStr() : nullptr;
    if (!name || !text)
        return nullptr;
    const size_t length = std::strlen(name);
    if (std::strncmp(name, text, length) != 0)
        return nullptr;
    const char *rest = text + length;
    CSRTSignal *found = this;
    while (*rest) {
        if (found->IsScalar())
            return nullptr;
        // The first element whose suffix starts the rest of the text.
        CSRTSignal **elements;
        const int count = ElementsOf(found->GetCompositeValue(), elements);
        CSRTSignal *next = nullptr;
        for (int i = 0; i < count && !next; ++i) {
            const char *suffix = elements[i]->GetSuffix();
            const size_t suffixLength = std::strlen(suffix);
            if (suffixLength != 0 && std::strncmp(suffix, rest, suffixLength) == 0) {
                next = elements[i];
                rest += suffixLength;
            }
        }
        if (!next)
            return nullptr;
        found = next;
    }
    return found;
}

void CSRTSignal::PrintValue(const CSType *type, std::ostream &out) const
{
    if (IsComposite()) {
        GetCompositeValue()->Print(out, type);
        return;
    }
    const CSRTDeclInfo &info = CSRTDeclInfo::Get();
    switch (GetType()) {
    case CSRTData_Byte:
    case CSRTData_Int: {
        // An enumeration value by its literal, a character literal as its character alone.
        const int value = GetType() == CSRTData_Byte ? GetCharValue() : GetIntValue();
        const char *literal = info.GetEnumLiteral(type, value);
        if (!literal)
            out << value;
        else if (literal[0] == '\'' && literal[1] && literal[2] == '\'')
            out << literal[1];
        else
            out << literal;
        break;
    }
    case CSRTData_Physical: {
        out << GetPhysicalValue();
        if (const char *unit = info.GetPrimaryUnitName(type))
            out << ' ' << unit;
        break;
    }
    case CSRTData_Float: {
        const std::streamsize precision = out.precision(6);
        out << GetFloatValue();
        out.precision(precision);
        break;
    }
    default:
        CSINTERR("bad type");
        break;
    }
}
