// VITAL negative timing constraints (IEEE 1076.4-2000): after SDF annotation, the internal
// clock and signal delays and the biased propagation delays are computed from the annotated
// generics of every instance whose entity declares them, and the timing checks and path
// delays are shifted so that every constraint is non-negative.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Common/CSError.h"
#include "Sdf/CSSdfGenericSlot.h"
#include "Sdf/SdfInternal.h"
#include "VhdlBase/CSEntity.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSType.h"
#include "VhdlTypes/CSUCArrayType.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSRTArray.h"
#include "VhdlVM/CSTTable.h"

namespace {

// Printed by BiasedPropagationDelays when no tpd_ generic of the same base type has the tbpd_
// generic's suffix; the first argument is that suffix and the second is the entity's name.
const CSError MsgMissingTpd(CSErr_Error, "CSSDF0020",
                            "Missing generic 'tpd_%s' for to satisfy biased prop. delay in "
                            "entity '%s'");
// Printed by CopyDelay against the tbpd_ generic; both name slots take the same suffix.
const CSError MsgLengthsDiffer(CSErr_Error, "CSSDF0021",
                               "Array lengths for generics 'tpd_%s' and 'tbpd_%s' do not match "
                               "in entity '%s'");

// Base types are compared, so any subtype of TIME counts as a time; a null type is not one.
bool IsTime(const CSType *type)
{
    return type && type->GetBaseType() == CSSymTable::TimeType->GetBaseType();
}

// Null for a null type and for any base type that is not a CSUCArrayType, so callers may chain it:
// ElementOf(ElementOf(t)) is safe.
const CSType *ElementOf(const CSType *type)
{
    const auto *array = dynamic_cast<const CSUCArrayType *>(type ? type->GetBaseType() : nullptr);
    return array ? array->GetElementType() : nullptr;
}

// A generic whose minimum is taken: a time, or a VitalDelayArrayType of times.
bool PassesCheckTest(const CSType *type)
{
    // type must be non-null. The base type's name is compared exactly with the lower-case
    // spelling.
    const CSType *base = type->GetBaseType();
    return IsTime(base) || (base->GetNameStr() &&
                            !std::strcmp(base->GetNameStr(), "vitaldelayarraytype") &&
                            IsTime(ElementOf(base)));
}

// A generic that is adjusted: a time, an array of times, or an array of time arrays.
bool PassesDelayTest(const CSType *type)
{
    // Three depths are tested: a time, an array of times, or an array whose elements are arrays of
    // times.
    const CSType *element = ElementOf(type);
    return IsTime(type) || IsTime(element) || IsTime(ElementOf(element));
}

bool StartsWith(const std::string &text, const char *prefix)
{
    // A text shorter than the prefix compares unequal, so it is false rather than out of range.
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// text begins with part, followed by its end or '_'.
bool BeginsWithPart(const std::string &text, const std::string &part)
{
    // The size test comes before the index, so text[part.size()] is never read past the end.
    // Example: "clk_posedge" begins with part "clk", but "clkb" does not.
    return StartsWith(text, part.c_str()) &&
           (text.size() == part.size() || text[part.size()] == '_');
}

// The text after the first '_' of a check generic's rest (its reference part).
std::string ReferencePart(const std::string &rest)
{
    // Example: the rest "d_clk_posedge" gives "clk_posedge"; a rest without '_' gives "", which no
    // non-empty clock name begins with.
    const size_t underscore = rest.find('_');
    return underscore == std::string::npos ? "" : rest.substr(underscore + 1);
}

// A ticd_ or tisd_ generic and the delay written into it, kept so the later steps reuse that value
// without reading the generic back.
struct NccDelay {
    const CSName *generic;
    int64_t value;
};

// The calculation for one instance.
class NegativeConstraints {
public:
    // Only CSGeneric entries with a type are kept, so every later GetType() on m_generics is
    // non-null.
    NegativeConstraints(CSElabInfo *instance, const CSFormalParams &generics)
        : m_instance(instance), m_entity(instance->GetName())
    {
        for (int i = 0; i < generics.GetSize(); ++i) {
            const auto *generic = dynamic_cast<const CSGeneric *>(generics.GetName(i));
            if (generic && generic->GetType())
                m_generics.push_back(generic);
        }
    }

    // The order matters. Signal delays subtract the clock delays recorded first. Biased delays
    // subtract signal delays, and they copy tpd_ values before the shift steps change those. The
    // shifts come last and skip the tpd_ generics already copied.
    void Run()
    {
        InternalClockDelays();
        InternalSignalDelays();
        BiasedPropagationDelays();
        ShiftByClockDelays();
        ShiftBySignalDelays();
    }

private:
    // A fresh view on this instance's value of the generic; the helpers below each make their own.
    CSSdfGenericSlot Slot(const CSName *generic) const { return CSSdfGenericSlot(m_instance, generic); }
    // The minimum of the value and of m.
    int64_t Minimum(const CSName *generic, int64_t m) const
    {
        // m starts as the caller's running minimum, so folding several checks into one call chain
        // gives the minimum over all of them.
        Slot(generic).ForEachTime(false, [&](int64_t &time) { m = std::min(m, time); });
        return m;
    }
    void Write(const CSName *generic, int64_t value) const
    {
        // Every time element gets the same value, for a scalar and for arrays alike.
        Slot(generic).ForEachTime(true, [&](int64_t &time) { time = value; });
    }
    // Every time element moved by delta, a result below 0 becoming 0.
    void Shift(const CSName *generic, int64_t delta) const
    {
        Slot(generic).ForEachTime(true, [&](int64_t &time) {
            // Example: a time of 2 shifted by -5 is stored as 0, not -3.
            const int64_t moved = CSAddTime(time, delta);
            time = moved < 0 ? 0 : moved;
        });
    }
    // The caller has checked that the name starts with prefix; the result is the name after it.
    static std::string Rest(const CSName *generic, const char *prefix)
    {
        return std::string(generic->GetNameStr()).substr(std::strlen(prefix));
    }
    // Linear search by full name; the first record with that name is returned.
    const NccDelay *Recorded(const std::vector<NccDelay> &list, const std::string &name) const
    {
        for (const NccDelay &delay : list) {
            if (name == delay.generic->GetNameStr())
                return &delay;
        }
        return nullptr;
    }

    void InternalClockDelays();
    void InternalSignalDelays();
    void BiasedPropagationDelays();
    // Copies the tpd_ generic into the tbpd_ one; false after a message.
    bool CopyDelay(const CSName *from, const CSName *to, const std::string &suffix);
    void ShiftByClockDelays();
    void ShiftBySignalDelays();

    CSElabInfo *m_instance;
    const char *m_entity;
    std::vector<const CSGeneric *> m_generics; // in declaration order
    std::vector<NccDelay> m_clockDelays;
    std::vector<NccDelay> m_signalDelays;
    std::vector<const CSName *> m_consumed; // tpd_ generics copied into a tbpd_ one
};

// Each ticd_<clock> time generic becomes minus the most negative tsetup_/trecovery_ value whose
// reference part begins with the clock. Example: tsetup_d_clk at -3 and trecovery_r_clk at -1 give
// ticd_clk = 3.
void NegativeConstraints::InternalClockDelays()
{
    for (const CSGeneric *generic : m_generics) {
        const std::string name = generic->GetNameStr();
        if (!StartsWith(name, "ticd_") || !IsTime(generic->GetType()->GetBaseType()))
            continue;
        const std::string clock = Rest(generic, "ticd_");
        // A generic named just "ticd_" has no clock; it is neither written nor recorded.
        if (clock.empty())
            continue;
        // Starting at 0 means only negative check values produce a delay; all non-negative checks
        // leave 0.
        int64_t m = 0;
        for (const CSGeneric *check : m_generics) {
            const std::string checkName = check->GetNameStr();
            const char *prefix = StartsWith(checkName, "tsetup_")      ? "tsetup_"
                                 : StartsWith(checkName, "trecovery_") ? "trecovery_"
                                                                       : nullptr;
            if (prefix && PassesCheckTest(check->GetType()) &&
                BeginsWithPart(ReferencePart(Rest(check, prefix)), clock))
                m = Minimum(check, m);
        }
        const int64_t delay = m < 0 ? -m : 0;
        Write(generic, delay);
        m_clockDelays.push_back({generic, delay});
    }
}

// Each tisd_<input>_<clock> generic becomes the clock's delay minus the most negative
// thold_/tremoval_ value whose rest begins with "<input>_<clock>". Example: with ticd_clk at 3 and
// thold_d_clk at -2, tisd_d_clk becomes 5.
void NegativeConstraints::InternalSignalDelays()
{
    for (const CSGeneric *generic : m_generics) {
        const std::string name = generic->GetNameStr();
        if (!StartsWith(name, "tisd_") || !PassesDelayTest(generic->GetType()))
            continue;
        const std::string suffix = Rest(generic, "tisd_");
        const size_t underscore = suffix.find('_');
        // A suffix with no '_' or with nothing after it has no clock; such a generic is left
        // unwritten and unrecorded.
        if (underscore == std::string::npos || underscore + 1 == suffix.size())
            continue;
        const std::string clock = suffix.substr(underscore + 1);
        int64_t m = 0;
        for (const CSGeneric *check : m_generics) {
            const std::string checkName = check->GetNameStr();
            const char *prefix = StartsWith(checkName, "thold_")      ? "thold_"
                                 : StartsWith(checkName, "tremoval_") ? "tremoval_"
                                                                      : nullptr;
            if (prefix && PassesCheckTest(check->GetType()) &&
                BeginsWithPart(Rest(check, prefix), suffix))
                m = Minimum(check, m);
        }
        // A clock without a recorded ticd_ generic counts as 0.
        const NccDelay *clockDelay = Recorded(m_clockDelays, "ticd_" + clock);
        const int64_t t = clockDelay ? clockDelay->value : 0;
        // m is at most 0 and t at least 0, so this is t - m except when both are 0.
        const int64_t delay = m < t ? t - m : 0;
        Write(generic, delay);
        m_signalDelays.push_back({generic, delay});
    }
}

// A scalar is copied directly. For arrays, both runtime arrays must exist with equal size and
// element type, and both must hold the same number of time elements. Otherwise the message is
// printed and the tbpd_ generic keeps its value.
bool NegativeConstraints::CopyDelay(const CSName *from, const CSName *to, const std::string &suffix)
{
    const CSSdfGenericSlot source = Slot(from);
    if (!from->GetType()->IsArrayType()) {
        const int64_t value = source.GetTime();
        Slot(to).SetTime(value);
        return true;
    }
    const CSRTArray *fromArray = source.GetArray();
    const CSRTArray *toArray = Slot(to).GetArray();
    if (!fromArray || !toArray || fromArray->GetSize() != toArray->GetSize() ||
        fromArray->GetElementType() != toArray->GetElementType()) {
        MsgLengthsDiffer.PrintSymbol(to, suffix.c_str(), suffix.c_str(), m_entity);
        return false;
    }
    std::vector<int64_t> times;
    // Visiting order is the same for source and target, so element i of one lines up with element
    // i of the other.
    source.ForEachTime(false, [&](int64_t &time) { times.push_back(time); });
    size_t next = 0;
    bool fits = true;
    // Counting stops once the target has more elements than the source; a shorter target leaves
    // next below the source's count.
    Slot(to).ForEachTime(false, [&](int64_t &) { fits = fits && next++ < times.size(); });
    if (!fits || next != times.size()) {
        MsgLengthsDiffer.PrintSymbol(to, suffix.c_str(), suffix.c_str(), m_entity);
        return false;
    }
    next = 0;
    // Second pass: the checks passed, so times[next] stays in range.
    Slot(to).ForEachTime(true, [&](int64_t &time) { time = times[next++]; });
    return true;
}

// tbpd_<a>_<b>_<c>... gets a copy of tpd_ with the same suffix, less the tisd_<a>_<c> delay when
// one was recorded. Example: tbpd_a_y_clk copies tpd_a_y_clk and subtracts tisd_a_clk.
void NegativeConstraints::BiasedPropagationDelays()
{
    for (const CSGeneric *generic : m_generics) {
        const std::string name = generic->GetNameStr();
        if (!StartsWith(name, "tbpd_") || !PassesDelayTest(generic->GetType()))
            continue;
        const std::string suffix = Rest(generic, "tbpd_");
        std::vector<std::string> tokens;
        // Empty tokens are dropped. Example: "a__y_clk" gives a, y, clk; the last token ends where
        // find returns npos.
        for (size_t start = 0; start <= suffix.size();) {
            const size_t end = std::min(suffix.find('_', start), suffix.size());
            if (end > start)
                tokens.push_back(suffix.substr(start, end - start));
            start = end + 1;
        }
        // Fewer than three tokens leave the generic untouched and print no message.
        if (tokens.size() < 3)
            continue;
        const CSGeneric *path = nullptr;
        // Searching backwards makes the last matching declaration win.
        for (auto other = m_generics.rbegin(); other != m_generics.rend() && !path; ++other) {
            if ((*other)->GetType()->GetBaseType() == generic->GetType()->GetBaseType() &&
                "tpd_" + suffix == (*other)->GetNameStr())
                path = *other;
        }
        if (!path) {
            MsgMissingTpd.PrintSymbol(generic, suffix.c_str(), m_entity);
            continue;
        }
        // After a failed copy the tpd_ generic is not marked consumed, so the signal-delay shift
        // still applies to it.
        if (!CopyDelay(path, generic, suffix))
            continue;
        if (const NccDelay *signal = Recorded(m_signalDelays, "tisd_" + tokens[0] + "_" + tokens[2]))
            Shift(generic, -signal->value);
        m_consumed.push_back(path);
    }
}

// For each clock delay, tpd_ generics whose rest begins with the clock are reduced by it. Setup
// and recovery checks on that reference clock grow by it, and hold and removal checks shrink by
// it, clamped at 0. Example: with ticd_clk at 3, tsetup_d_clk at -3 becomes 0 and thold_d_clk at 5
// becomes 2.
void NegativeConstraints::ShiftByClockDelays()
{
    for (const NccDelay &delay : m_clockDelays) {
        const std::string clock = Rest(delay.generic, "ticd_");
        for (const CSGeneric *generic : m_generics) {
            // Only time-valued generics are shifted; a name matches at most one of the prefixes
            // below.
            if (!PassesDelayTest(generic->GetType()))
                continue;
            const std::string name = generic->GetNameStr();
            if (StartsWith(name, "tpd_") && BeginsWithPart(Rest(generic, "tpd_"), clock))
                Shift(generic, -delay.value);
            for (const char *prefix : {"tsetup_", "trecovery_"}) {
                if (StartsWith(name, prefix) && BeginsWithPart(ReferencePart(Rest(generic, prefix)), clock))
                    Shift(generic, delay.value);
            }
            for (const char *prefix : {"thold_", "tremoval_"}) {
                if (StartsWith(name, prefix) && BeginsWithPart(ReferencePart(Rest(generic, prefix)), clock))
                    Shift(generic, -delay.value);
            }
        }
    }
}

// For each signal delay, tpd_ generics starting with the input are reduced, except those copied
// into a tbpd_ one. Setup and recovery checks on "<input>_<clock>" shrink, and hold and removal
// checks grow. Example: with tisd_d_clk at 5, tsetup_d_clk at 7 becomes 2 and thold_d_clk at 1
// becomes 6.
void NegativeConstraints::ShiftBySignalDelays()
{
    for (const NccDelay &delay : m_signalDelays) {
        const std::string suffix = Rest(delay.generic, "tisd_");
        // InternalSignalDelays records only suffixes with a '_' followed by a clock, so underscore
        // is found here.
        const size_t underscore = suffix.find('_');
        const std::string input = suffix.substr(0, underscore);
        const std::string inputAndClock = input + "_" + suffix.substr(underscore + 1);
        for (const CSGeneric *generic : m_generics) {
            if (!PassesDelayTest(generic->GetType()))
                continue;
            const std::string name = generic->GetNameStr();
            if (StartsWith(name, "tpd_") && BeginsWithPart(Rest(generic, "tpd_"), input) &&
                std::find(m_consumed.begin(), m_consumed.end(), generic) == m_consumed.end())
                Shift(generic, -delay.value);
            for (const char *prefix : {"tsetup_", "trecovery_"}) {
                if (StartsWith(name, prefix) && BeginsWithPart(Rest(generic, prefix), inputAndClock))
                    Shift(generic, -delay.value);
            }
            for (const char *prefix : {"thold_", "tremoval_"}) {
                if (StartsWith(name, prefix) && BeginsWithPart(Rest(generic, prefix), inputAndClock))
                    Shift(generic, delay.value);
            }
        }
    }
}


} // namespace

// Only instances whose architecture reports NCC generics and has a generics list are computed;
// each instance gets its own calculation object.
void CSElabInfo::CalcNegConstraints()
{
    SdfForEachInstance(this, [](CSElabInfo *instance) {
        const CSArchitecture *arch = instance->GetArch();
        if (arch && arch->HasNccGenerics() && arch->GetGenerics())
            NegativeConstraints(instance, *arch->GetGenerics()).Run();
    });
}
