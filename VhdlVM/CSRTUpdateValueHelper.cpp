// The update helpers: 23 families of class templates over the upper type, the implicit
// flag and the accelerated flag, one shared instance of each of their 368 classes, and the
// choice of a signal's helper.
#include "VhdlVM/CSRTUpdateValueHelper.h"

#include <array>
#include <bit>
#include <cstring>
#include <iterator>
#include <utility>

#include "VhdlTypes/CSName.h"
#include "VhdlVM/CSRTCompConn.h"
#include "VhdlVM/CSRTDeclInfo.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSRTSignal.h"
#include "VhdlVM/VhdlVMInternal.h"

namespace {

using rtinternal::LoadUnaligned;

static_assert(std::endian::native == std::endian::little,
              "an 8-bit value is the first byte of the 32-bit value a driver holds");

// ---- value types: where a value of the signal's kind is read, stored and checked

struct CharKind {
    using Value = int;
    static constexpr bool kReadsPointer = true;
    static Value FromPointer(const void *value)
    {
        return *static_cast<const unsigned char *>(value);
    }
    static Value FromSource(const CSRTSource *source) { return source->GetIntValue(); }
    static Value Driving(const CSRTSignal *signal) { return signal->GetCharDValue(); }
    static void StoreDriving(CSRTSignal *signal, Value v) { signal->SetCharDValue(v); }
    static void Check(Value v, CSRTSignal *signal) { CSRTSignal::CheckRange(v, signal); }
    static void SetEffective(CSRTSignal *signal, Value v) { signal->SetCharValue(v); }
    static void SetCurrentOnly(CSRTSignal *signal, Value v) { signal->_SetCharValueQuick(v); }
};

struct IntKind {
    using Value = int;
    static constexpr bool kReadsPointer = true;
    static Value FromPointer(const void *value) { return LoadUnaligned<int32_t>(value); }
    static Value FromSource(const CSRTSource *source) { return source->GetIntValue(); }
    static Value Driving(const CSRTSignal *signal) { return signal->GetIntDValue(); }
    static void StoreDriving(CSRTSignal *signal, Value v) { signal->SetIntDValue(v); }
    static void Check(Value v, CSRTSignal *signal) { CSRTSignal::CheckRange(v, signal); }
    static void SetEffective(CSRTSignal *signal, Value v) { signal->SetIntValue(v); }
    static void SetCurrentOnly(CSRTSignal *signal, Value v) { signal->_SetIntValueQuick(v); }
};

struct PhysicalKind {
    using Value = int64_t;
    static constexpr bool kReadsPointer = true;
    static Value FromPointer(const void *value) { return LoadUnaligned<int64_t>(value); }
    static Value FromSource(const CSRTSource *source) { return source->GetPhysicalValue(); }
    static Value Driving(const CSRTSignal *signal) { return signal->GetPhysicalDValue(); }
    static void StoreDriving(CSRTSignal *signal, Value v) { signal->SetPhysicalDValue(v); }
    static void Check(Value v, CSRTSignal *signal) { CSRTSignal::CheckRangePhysical(v, signal); }
    static void SetEffective(CSRTSignal *signal, Value v) { signal->SetPhysicalValue(v); }
    static void SetCurrentOnly(CSRTSignal *signal, Value v) { signal->_SetPhysicalValueQuick(v); }
};

// A real is always read from the source: its pointer would not tell a real from a
// converted value.
struct FloatKind {
    using Value = double;
    static constexpr bool kReadsPointer = false;
    static Value FromPointer(const void *value) { return LoadUnaligned<double>(value); }
    static Value FromSource(const CSRTSource *source) { return source->GetFloatValue(); }
    static Value Driving(const CSRTSignal *signal) { return signal->GetFloatDValue(); }
    static void StoreDriving(CSRTSignal *signal, Value v) { signal->SetFloatDValue(v); }
    static void Check(Value v, CSRTSignal *signal) { CSRTSignal::CheckRangeFloat(v, signal); }
    static void SetEffective(CSRTSignal *signal, Value v) { signal->SetFloatValue(v); }
    static void SetCurrentOnly(CSRTSignal *signal, Value v) { signal->_SetFloatValueQuick(v); }
};

// ---- where the new driving value comes from; false: the signal keeps its value

// The only source's value (given by pointer when the driver passes it), or with C the
// driving value an accelerated composite driver stored.
struct NormalSource {
    template <class K, int C> static bool Get(CSRTSignal *signal, void *value, typename K::Value &v)
    {
        if constexpr (C == 1)
            v = K::Driving(signal);
        else if (K::kReadsPointer && value)
            v = K::FromPointer(value);
        else
            v = K::FromSource(signal->GetSource(0));
        return true;
    }
};

// The std_logic table over every connected source.
struct TableSource {
    template <class K, int C> static bool Get(CSRTSignal *signal, void *, typename K::Value &v)
    {
        int value = 0;
        if (!signal->GetAccelValue(value))
            return false;
        v = value;
        return true;
    }
};

// A std_logic signal with one source: 'Z' when it is disconnected, unless a register.
struct SingleSource {
    template <class K, int C> static bool Get(CSRTSignal *signal, void *value, typename K::Value &v)
    {
        if constexpr (C == 1) {
            v = K::Driving(signal);
            return true;
        }
        if (value) {
            v = K::FromPointer(value);
            return true;
        }
        int single = 0;
        if (!signal->GetSingleSourceValue(single))
            return false;
        v = single;
        return true;
    }
};

template <class K> void StoreDriving(CSRTSignal *signal, typename K::Value v)
{
    K::StoreDriving(signal, v);
    if (signal->NeedsSubtypeCheck())
        K::Check(v, signal);
}

// The effective-value pass: the driving value becomes the current value.
template <class K, int B> void EffectiveStep(CSRTSignal *signal)
{
    K::SetEffective(signal, K::Driving(signal));
    if (signal->HaveTconv())
        signal->UpdateEffValueForTConv();
    if constexpr (B == 1)
        CSRTSignal::NotifyImplicitsEffective(signal);
}

// ---- the families

// The upper step of upper type A, after the driving value is stored.
template <class Conn, int A> class CSUpperHandler : public CSRTUpdateValueHelper {
protected:
    // A = 1, and A = 2 outside the quick classes: the upper signal's helper reads the new
    // value through the connection; A = 3: the connection schedules its upper signals.
    static void PassUp(CSRTSignal *signal)
    {
        if constexpr (A == 1 || A == 2) {
            auto *connection = static_cast<Conn *>(signal->GetUpperConn());
            Conn::UpdateUpperSignal(connection->GetUpper(), connection->GetValueRef());
        } else if constexpr (A == 3) {
            static_cast<Conn *>(signal->GetUpperConn())->ScheduleUpperSignals();
        }
    }
    // A = 2 in the quick classes: the signal (an OUT port nobody reads) takes the value
    // without an event, and its top signal takes it with one.
    template <class K> static void StoreStraightUp(CSRTSignal *signal, typename K::Value v)
    {
        K::SetCurrentOnly(signal, v);
        CSRTSignal *upper = signal->GetUpperSignal();
        K::StoreDriving(upper, v);
        if (upper->NeedsSubtypeCheck())
            K::Check(v, upper);
        K::SetEffective(upper, v);
    }
};

// Quick: the effective value follows the driving value at once.
template <class K, class Src, int A, int B, int C>
class CSDrvQuick : public CSUpperHandler<CSRTCompConn, A> {
public:
    void UpdateDrivingValue(CSRTSignal *signal, void *value) override
    {
        typename K::Value v;
        if (!Src::template Get<K, C>(signal, value, v))
            return;
        StoreDriving<K>(signal, v);
        if constexpr (A == 2) {
            this->template StoreStraightUp<K>(signal, v);
        } else {
            K::SetEffective(signal, v);
            this->PassUp(signal);
        }
        if constexpr (B == 1)
            CSRTSignal::NotifyImplicitsBoth(signal);
    }
};

// Mapped: the signal it was collapsed into writes its effective value.
template <class K, class Src, int A, int B, int C>
class CSDrvMapped : public CSDrvQuick<K, Src, A, B, C> {
public:
    void UpdateDrivingValue(CSRTSignal *signal, void *value) override
    {
        typename K::Value v;
        if (!Src::template Get<K, C>(signal, value, v))
            return;
        StoreDriving<K>(signal, v);
        this->PassUp(signal);
        if constexpr (B == 1)
            CSRTSignal::NotifyImplicitsBoth(signal);
    }
};

// Plain: the effective value follows in the kernel's effective-value pass.
template <class K, class Src, int A, int B, int C>
class CSDrvPlain : public CSDrvQuick<K, Src, A, B, C> {
public:
    void UpdateDrivingValue(CSRTSignal *signal, void *value) override
    {
        typename K::Value v;
        if (!Src::template Get<K, C>(signal, value, v))
            return;
        StoreDriving<K>(signal, v);
        CSRTKernel::ScheduleEffectiveValue(signal->GetId());
        this->PassUp(signal);
        if constexpr (B == 1)
            CSRTSignal::NotifyImplicitsActive(signal);
    }
    void UpdateEffectiveValue(CSRTSignal *signal) override { EffectiveStep<K, B>(signal); }
};

// User-resolved: the resolution function makes the driving value (and the effective value
// of a quick signal).
template <int A, int B, int C>
class CSDrvUserResolvedGeneric : public CSUpperHandler<CSRTCompConn, A> {
public:
    constexpr CSDrvUserResolvedGeneric() = default;

    void UpdateDrivingValue(CSRTSignal *signal, void *) override
    {
        signal->Resolve();
        if (m_scheduleEffective)
            CSRTKernel::ScheduleEffectiveValue(signal->GetId());
        this->PassUp(signal);
        if constexpr (B == 1) {
            if (m_scheduleEffective)
                CSRTSignal::NotifyImplicitsBoth(signal);
            else
                CSRTSignal::NotifyImplicitsActive(signal);
        }
    }

protected:
    explicit constexpr CSDrvUserResolvedGeneric(int scheduleEffective)
        : m_scheduleEffective(scheduleEffective)
    {
    }

private:
    int32_t m_scheduleEffective = 0; // 1 in the typed classes
};

template <class K, int A, int B, int C>
class CSDrvUserResolved : public CSDrvUserResolvedGeneric<A, B, C> {
public:
    constexpr CSDrvUserResolved() : CSDrvUserResolvedGeneric<A, B, C>(1) {}

    void UpdateEffectiveValue(CSRTSignal *signal) override { EffectiveStep<K, B>(signal); }
};

// The family names of the table.
template <int A, int B, int C>
using CSDrvNormalCharQuick = CSDrvQuick<CharKind, NormalSource, A, B, C>;
template <int A, int B, int C>
using CSDrvNormalIntQuick = CSDrvQuick<IntKind, NormalSource, A, B, C>;
template <int A, int B, int C>
using CSDrvNormalFloatQuick = CSDrvQuick<FloatKind, NormalSource, A, B, C>;
template <int A, int B, int C>
using CSDrvNormalPhysicalQuick = CSDrvQuick<PhysicalKind, NormalSource, A, B, C>;
template <int A, int B, int C>
using CSDrvNormalCharMapped = CSDrvMapped<CharKind, NormalSource, A, B, C>;
template <int A, int B, int C>
using CSDrvNormalIntMapped = CSDrvMapped<IntKind, NormalSource, A, B, C>;
template <int A, int B, int C>
using CSDrvNormalFloatMapped = CSDrvMapped<FloatKind, NormalSource, A, B, C>;
template <int A, int B, int C>
using CSDrvNormalPhysicalMapped = CSDrvMapped<PhysicalKind, NormalSource, A, B, C>;
template <int A, int B, int C> using CSDrvNormalChar = CSDrvPlain<CharKind, NormalSource, A, B, C>;
template <int A, int B, int C> using CSDrvNormalInt = CSDrvPlain<IntKind, NormalSource, A, B, C>;
template <int A, int B, int C>
using CSDrvNormalFloat = CSDrvPlain<FloatKind, NormalSource, A, B, C>;
template <int A, int B, int C>
using CSDrvNormalPhysical = CSDrvPlain<PhysicalKind, NormalSource, A, B, C>;
template <int A, int B, int C>
using CSDrvAccelCharQuick = CSDrvQuick<CharKind, TableSource, A, B, C>;
template <int A, int B, int C>
using CSDrvAccelCharMapped = CSDrvMapped<CharKind, TableSource, A, B, C>;
template <int A, int B, int C> using CSDrvAccelChar = CSDrvPlain<CharKind, TableSource, A, B, C>;
template <int A, int B, int C>
using CSDrvAccelSingleCharQuick = CSDrvQuick<CharKind, SingleSource, A, B, C>;
template <int A, int B, int C>
using CSDrvAccelSingleCharMapped = CSDrvMapped<CharKind, SingleSource, A, B, C>;
template <int A, int B, int C>
using CSDrvAccelSingleChar = CSDrvPlain<CharKind, SingleSource, A, B, C>;
template <int A, int B, int C> using CSDrvUserResolvedChar = CSDrvUserResolved<CharKind, A, B, C>;
template <int A, int B, int C> using CSDrvUserResolvedInt = CSDrvUserResolved<IntKind, A, B, C>;
template <int A, int B, int C> using CSDrvUserResolvedFloat = CSDrvUserResolved<FloatKind, A, B, C>;
template <int A, int B, int C>
using CSDrvUserResolvedPhysical = CSDrvUserResolved<PhysicalKind, A, B, C>;

// ---- the shared instances: made when the library is loaded, never destroyed in a run

template <template <int, int, int> class Family, int A, int B, int C>
constinit Family<A, B, C> HelperInstance{};

constexpr int kClassesPerFamily = 16; // A 0-3, B 0-1, C 0-1

constexpr int ClassIndex(int a, int b, int c)
{
    return a * 4 + b * 2 + c;
}

template <template <int, int, int> class Family, size_t... I>
constexpr std::array<CSRTUpdateValueHelper *, kClassesPerFamily>
HelperRow(std::index_sequence<I...>)
{
    return {&HelperInstance<Family, I / 4, (I / 2) % 2, I % 2>...};
}

constexpr std::array<CSRTUpdateValueHelper *, kClassesPerFamily> HelperTable[] = {
#define CSRT_HELPER_FAMILY(family) HelperRow<family>(std::make_index_sequence<kClassesPerFamily>()),
#include "VhdlVM/CSRTHelperFamilies.def"
#undef CSRT_HELPER_FAMILY
};
static_assert(std::size(HelperTable) == CSHelper_Count, "one row per family");
static_assert(CSHelper_Count * kClassesPerFamily == 368, "23 families of 16 classes");

// ---- the choice: rows by data type (8-bit, integer, physical, real), columns by variant
// (Quick, Mapped, plain)

enum Variant { Quick = 0, Mapped = 1, Plain = 2 };

constexpr CSRTHelperFamily kNormalFamilies[4][3] = {
    {CSHelper_CSDrvNormalCharQuick, CSHelper_CSDrvNormalCharMapped, CSHelper_CSDrvNormalChar},
    {CSHelper_CSDrvNormalIntQuick, CSHelper_CSDrvNormalIntMapped, CSHelper_CSDrvNormalInt},
    {CSHelper_CSDrvNormalPhysicalQuick, CSHelper_CSDrvNormalPhysicalMapped,
     CSHelper_CSDrvNormalPhysical},
    {CSHelper_CSDrvNormalFloatQuick, CSHelper_CSDrvNormalFloatMapped, CSHelper_CSDrvNormalFloat},
};
constexpr CSRTHelperFamily kTableFamilies[3] = {
    CSHelper_CSDrvAccelCharQuick, CSHelper_CSDrvAccelCharMapped, CSHelper_CSDrvAccelChar};
constexpr CSRTHelperFamily kSingleFamilies[3] = {CSHelper_CSDrvAccelSingleCharQuick,
                                                 CSHelper_CSDrvAccelSingleCharMapped,
                                                 CSHelper_CSDrvAccelSingleChar};
constexpr CSRTHelperFamily kUserResolvedFamilies[4] = {
    CSHelper_CSDrvUserResolvedChar, CSHelper_CSDrvUserResolvedInt,
    CSHelper_CSDrvUserResolvedPhysical, CSHelper_CSDrvUserResolvedFloat};

// Whether a signal from top upwards along the upper connections has implicit signals.
bool ImplicitsFrom(const CSRTSignal *top)
{
    for (const CSRTSignal *signal = top; signal;) {
        if (signal->HasImplicits())
            return true;
        const CSRTCompConn *connection = signal->GetUpperConn();
        signal = connection ? connection->GetUpper() : nullptr;
    }
    return false;
}

} // namespace

CSRTUpdateValueHelper *CSRTGetUpdateHelper(CSRTHelperFamily family, int upperType, int implicits,
                                           int accelerated)
{
    return HelperTable[family][ClassIndex(upperType, implicits, accelerated)];
}

void CSRTSignal::SetHelperFunc()
{
    // The accelerated composite driver updates the signal.
    if (IsSigHasAccelDrv())
        return;
    CSRTCompConn *connection = GetUpperConn();
    m_upperSignal = nullptr;
    int upper = 0;
    if (connection) {
        CSRTSignal *top = connection->GetUpper();
        m_upperSignal = top;
        if ((top->GetFlags() & (CSSig_Quick | CSSig_Mapped)) && !connection->IsTypeConv()) {
            // An OUT port that nobody reads, below a top signal that has no upper
            // connection, may hand its value straight to the top.
            const bool straight = CSRTDeclInfo::Get().GetMode(GetParseName()) == CSMode_Out &&
                                  !top->GetUpperConn() && m_effDeps.GetSize() == 0 &&
                                  !SigCanTriggerProcess() && !ImplicitsFrom(top);
            upper = straight ? 2 : 1;
        } else {
            upper = 3;
        }
    }
    m_upperType = static_cast<uint8_t>(upper);
    const int implicits = HasImplicits() ? 1 : 0;
    const int accelerated = IsAnAccelSignal() ? 1 : 0;
    m_canAvoidDrvScheduling = upper != 3 && GetNumSources() <= 1;
    const int variant = (m_flags & CSSig_Quick) ? Quick : (m_flags & CSSig_Mapped) ? Mapped : Plain;

    CSRTHelperFamily family;
    switch (m_driverType) {
    case Drv_Normal:
        if (!IsScalar())
            return;
        family = kNormalFamilies[GetType()][variant];
        break;
    case Drv_UserResolved:
        if (variant != Plain) {
            family = CSHelper_CSDrvUserResolvedGeneric;
        } else if (IsScalar()) {
            family = kUserResolvedFamilies[GetType()];
        } else {
            CSINTERR("bad type");
            return;
        }
        break;
    case Drv_StdLogicTable:
        family = kTableFamilies[variant];
        break;
    default:
        family = kSingleFamilies[variant];
        break;
    }
    m_helper = CSRTGetUpdateHelper(family, upper, implicits, accelerated);
}

void CSRTSignal::ResetHelperFunc()
{
    if (m_helper && m_helper->IsForceHelper())
        return;
    m_helper = nullptr;
    if (GetNumSources() != 0) {
        SetHelperFunc();
        return;
    }
    if (GetUpperConn())
        return;
    // The implicit GUARD signal is set by its guard process. LRM 93 9.1
    const CSName *name = GetParseName();
    if (name && name->GetNameStr() && std::strcmp(name->GetNameStr(), "guard") == 0)
        return;
    if (IsScalar())
        m_helper =
            CSRTGetUpdateHelper(kUserResolvedFamilies[GetType()], 0, HasImplicits() ? 1 : 0, 0);
}
