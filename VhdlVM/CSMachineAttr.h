// The interpreter's cases of the attribute instructions (scalar type attributes, range
// and array attributes, range set-up, path names), the subtype checks and the small
// constants. Part
// of CSMachine.h, which includes it where the routines it uses are defined.
#pragma once

#include "VhdlVM/CSMachineComposite.h"
#include "VhdlVM/CSRTAttrFuncs.h"
#include "VhdlVM/CSRTSignal.h"

namespace csmachine {

// clang-format off
#define CS_EXEC(Name) \
    template <int W, int kLength> \
    inline const short *Name(const short *ip, DWORD *frame, Units units)
#define CS_OPERANDS const Operands<W> op{ip, frame, units}
// clang-format on

// ---- scalar type attributes: dst, v, then the (sub)type

template <int W> inline const CSType *AttrType(const short *ip)
{
    return PointerAt<CSType>(ip + 1 + 2 * W);
}

CS_EXEC(Image)
{
    CS_OPERANDS;
    PutComposite(op.S(0), CSRTImage(*ip, op.S(1), AttrType<W>(ip)));
    return ip + kLength;
}

// The direction of the type's range, a stored 0 read from its bounds.
inline int TypeDirection(const CSType *type, bool wide)
{
    const DWORD *slots = CSRTTypeRangeSlots(type);
    const bool ascending =
        wide ? CSRTPhysRange::Read(slots).Ascending() : CSRTIntRange::Read(slots).Ascending();
    return ascending ? 1 : -1;
}

// One integer or physical result, range-checked under the attribute's name. LRM 93 14.1
#define CS_SCALAR_ATTR(Name, get, set, Type, expr, attribute)                                      \
    CS_EXEC(Name)                                                                                  \
    {                                                                                              \
        CS_OPERANDS;                                                                               \
        const CSType *type = AttrType<W>(ip);                                                      \
        const Type v = op.get(1);                                                                  \
        const Type result = static_cast<Type>(expr);                                               \
        CSRTCheckAttrRange(result, type, attribute);                                               \
        op.set(0, result);                                                                         \
        return ip + kLength;                                                                       \
    }
// The steps of an integer or physical value to its neighbour: a neighbour past the 32-bit
// or 64-bit range is outside the type's range too.
#define CS_STEP_ATTR(Name, get, set, result, step, attribute)                                      \
    CS_EXEC(Name)                                                                                  \
    {                                                                                              \
        CS_OPERANDS;                                                                               \
        const CSType *type = AttrType<W>(ip);                                                      \
        op.set(0, result(op.get(1), step, type, attribute));                                       \
        return ip + kLength;                                                                       \
    }
CS_STEP_ATTR(LeftOf, Int, SetInt, CSRTIntAttrStep, -TypeDirection(type, false), "leftof")
CS_STEP_ATTR(LeftOfPhys, Big, SetBig, CSRTPhysAttrStep, -TypeDirection(type, true), "leftof")
CS_STEP_ATTR(RightOf, Int, SetInt, CSRTIntAttrStep, TypeDirection(type, false), "rightof")
CS_STEP_ATTR(RightOfPhys, Big, SetBig, CSRTPhysAttrStep, TypeDirection(type, true), "rightof")
CS_STEP_ATTR(Pred, Int, SetInt, CSRTIntAttrStep, -1, "Pred")
CS_STEP_ATTR(PredPhys, Big, SetBig, CSRTPhysAttrStep, -1, "Pred")
CS_STEP_ATTR(Succ, Int, SetInt, CSRTIntAttrStep, 1, "Succ")
CS_STEP_ATTR(SuccPhys, Big, SetBig, CSRTPhysAttrStep, 1, "Succ")
#undef CS_STEP_ATTR
CS_SCALAR_ATTR(Val, Int, SetInt, int32_t, v, "val")
CS_SCALAR_ATTR(ValPhys, Int, SetBig, int64_t, v, "val") // an integer widened
#undef CS_SCALAR_ATTR

CS_EXEC(ValueDiscrete)
{
    CS_OPERANDS;
    op.SetInt(0, CSRTValueDiscrete(ArrayIn(op.S(1)), AttrType<W>(ip)));
    return ip + kLength;
}
CS_EXEC(ValueReal)
{
    CS_OPERANDS;
    op.SetReal(0, CSRTValueReal(ArrayIn(op.S(1)), AttrType<W>(ip)));
    return ip + kLength;
}
CS_EXEC(ValuePhys)
{
    CS_OPERANDS;
    op.SetBig(0, CSRTValuePhysical(ArrayIn(op.S(1)), AttrType<W>(ip)));
    return ip + kLength;
}

// ---- attributes of scalar ranges in frames: dst, range

#define CS_RANGE_ATTR(Name, read, set, expr)                                                       \
    CS_EXEC(Name)                                                                                  \
    {                                                                                              \
        CS_OPERANDS;                                                                               \
        const auto r = read(op.S(1));                                                              \
        op.set(0, expr);                                                                           \
        return ip + kLength;                                                                       \
    }
CS_RANGE_ATTR(AscendingInt, CSRTIntRange::Read, SetBool, r.Ascending())
CS_RANGE_ATTR(AscendingReal, CSRTRealRange::Read, SetBool, r.Ascending())
CS_RANGE_ATTR(AscendingPhys, CSRTPhysRange::Read, SetBool, r.Ascending())
CS_RANGE_ATTR(HighInt, CSRTIntRange::Read, SetInt, r.High())
CS_RANGE_ATTR(HighReal, CSRTRealRange::Read, SetReal, r.High())
CS_RANGE_ATTR(HighPhys, CSRTPhysRange::Read, SetBig, r.High())
CS_RANGE_ATTR(LowInt, CSRTIntRange::Read, SetInt, r.Low())
CS_RANGE_ATTR(LowReal, CSRTRealRange::Read, SetReal, r.Low())
CS_RANGE_ATTR(LowPhys, CSRTPhysRange::Read, SetBig, r.Low())
#undef CS_RANGE_ATTR

// 'LENGTH counts the values from left to right in the range's direction; none for a
// null range. A length past INTEGER'HIGH overflows like the rest of INTEGER arithmetic.
CS_EXEC(LengthInt)
{
    CS_OPERANDS;
    const CSRTIntRange r = CSRTIntRange::Read(op.S(1));
    int64_t length = 0;
    if (r.direction != 0)
        length = (r.direction > 0 ? int64_t{r.right} - r.left : int64_t{r.left} - r.right) + 1;
    length = std::max<int64_t>(length, 0);
    op.SetInt(0, CheckedInt(length > std::numeric_limits<int32_t>::max(),
                            static_cast<int32_t>(length)));
    return ip + kLength;
}

// Copies of range records: three slots, or six for real and physical ranges.
CS_EXEC(RangeInt)
{
    CS_OPERANDS;
    std::memmove(op.S(0), op.S(1), CSRTIntRange::kSlots * sizeof(DWORD));
    return ip + kLength;
}
CS_EXEC(RangeWide)
{
    CS_OPERANDS;
    std::memmove(op.S(0), op.S(1), CSRTRealRange::kSlots * sizeof(DWORD));
    return ip + kLength;
}
CS_EXEC(ReverseRangeInt)
{
    CS_OPERANDS;
    CSRTIntRange::Read(op.S(1)).Reversed().Write(op.S(0));
    return ip + kLength;
}
// The bounds are moved as raw 64-bit words: a real or a physical value alike.
CS_EXEC(ReverseRangeWide)
{
    CS_OPERANDS;
    CSRTPhysRange::Read(op.S(1)).Reversed().Write(op.S(0));
    return ip + kLength;
}

// Attributes of dimension n (from 1) of an array: dst, array, n. One routine per
// attribute, so that none tests the opcode.
[[gnu::always_inline]] inline const CSRTRange &DimensionRange(const CSRTArray *array, int dimension)
{
    if (dimension < 1 || dimension > array->GetDimensions())
        CSRTInconsistentCode("array attribute of a dimension the array does not have");
    return array->GetRange()[dimension - 1];
}
#define CS_ARRAY_ATTR(Name, store)                                                                 \
    CS_EXEC(Name)                                                                                  \
    {                                                                                              \
        CS_OPERANDS;                                                                               \
        const CSRTRange &range = DimensionRange(ArrayIn(op.S(1)), op.Int(2));                      \
        [[maybe_unused]] const int left = range.GetLeft();                                         \
        [[maybe_unused]] const int right = range.GetRight();                                       \
        store;                                                                                     \
        return ip + kLength;                                                                       \
    }
CS_ARRAY_ATTR(ArrayAscendingAttr,
              op.SetBool(0, range.GetDir() != 0 ? range.GetDir() > 0 : left >= right))
CS_ARRAY_ATTR(ArrayLeftAttr, op.SetInt(0, left))
CS_ARRAY_ATTR(ArrayRightAttr, op.SetInt(0, right))
CS_ARRAY_ATTR(ArrayLengthAttr, op.SetInt(0, range.GetSize()))
CS_ARRAY_ATTR(ArrayLowAttr, op.SetInt(0, std::min(left, right)))
CS_ARRAY_ATTR(ArrayHighAttr, op.SetInt(0, std::max(left, right)))
CS_ARRAY_ATTR(ArrayRangeAttr, (CSRTIntRange{left, right, range.GetDir()}.Write(op.S(0))))
CS_ARRAY_ATTR(ArrayReverseRangeAttr,
              (CSRTIntRange{left, right, range.GetDir()}.Reversed().Write(op.S(0))))
#undef CS_ARRAY_ATTR

// ---- range records built in place

CS_EXEC(SetRangeDirection)
{
    CS_OPERANDS;
    CSRTIntRange r = CSRTIntRange::Read(op.S(0));
    r.direction = r.right < r.left ? -1 : 1;
    r.Write(op.S(0));
    return ip + kLength;
}
CS_EXEC(SetRangeSingle)
{
    CS_OPERANDS;
    const int32_t left = CSRTIntRange::Read(op.S(0)).left;
    CSRTIntRange{left, left, 1}.Write(op.S(0));
    return ip + kLength;
}
CS_EXEC(SetRangeDownToZero)
{
    CS_OPERANDS;
    const int32_t left = CSRTIntRange::Read(op.S(0)).left;
    CSRTIntRange{left, 0, -1}.Write(op.S(0));
    return ip + kLength;
}

// ---- value checks: v within the bounds of c, either of them the lower

CS_EXEC(CheckValue)
{
    CS_OPERANDS;
    const int32_t v = op.Int(0);
    if (!CSRTIntRange::Read(op.S(1)).Holds(v))
        CSRTValueRangeError(v, op.S(1));
    return ip + kLength;
}
// NATURAL and POSITIVE: only the lower limit is tested; the range names the bounds.
#define CS_LOWER_LIMIT(Name, limit)                                                                \
    CS_EXEC(Name)                                                                                  \
    {                                                                                              \
        CS_OPERANDS;                                                                               \
        if (op.Int(0) < (limit))                                                                   \
            CSRTValueRangeError(op.Int(0), op.S(1));                                               \
        return ip + kLength;                                                                       \
    }
CS_LOWER_LIMIT(CheckNatural, 0)
CS_LOWER_LIMIT(CheckPositive, 1)
#undef CS_LOWER_LIMIT
CS_EXEC(CheckValueReal)
{
    CS_OPERANDS;
    const double v = op.Real(0);
    const CSRTRealRange c = CSRTRealRange::Read(op.S(1));
    if (!c.Holds(v))
        CSRTValueRangeError(v, c.left, c.right);
    return ip + kLength;
}
CS_EXEC(CheckValuePhys)
{
    CS_OPERANDS;
    const int64_t v = op.Big(0);
    const CSRTPhysRange c = CSRTPhysRange::Read(op.S(1));
    if (!c.Holds(v))
        CSRTValueRangeError(static_cast<double>(v), static_cast<double>(c.left),
                            static_cast<double>(c.right));
    return ip + kLength;
}

// ---- attributes of composite signals, given by their value: dst, the value's slot

CS_EXEC(EventComposite)
{
    CS_OPERANDS;
    op.SetBool(0, CSRTSignal::IsSigEventComp(CompositeIn(op.S(1))) != 0);
    return ip + kLength;
}
CS_EXEC(ActiveComposite)
{
    CS_OPERANDS;
    op.SetBool(0, CSRTSignal::IsSigActiveComp(CompositeIn(op.S(1))) != 0);
    return ip + kLength;
}
CS_EXEC(LastEventComposite)
{
    CS_OPERANDS;
    op.SetBig(0, CSRTTimeSince(CSRTSignal::GetLastEventComp(CompositeIn(op.S(1)))));
    return ip + kLength;
}
CS_EXEC(LastActiveComposite)
{
    CS_OPERANDS;
    op.SetBig(0, CSRTTimeSince(CSRTSignal::GetLastActiveComp(CompositeIn(op.S(1)))));
    return ip + kLength;
}
CS_EXEC(LastValueComposite)
{
    CS_OPERANDS;
    PutComposite(op.S(0), CSRTLastValueComposite(CompositeIn(op.S(1))));
    return ip + kLength;
}

// ---- constants and plain copies

#define CS_LOAD(Name, value)                                                                       \
    CS_EXEC(Name)                                                                                  \
    {                                                                                              \
        CS_OPERANDS;                                                                               \
        op.SetInt(0, value);                                                                       \
        return ip + kLength;                                                                       \
    }
CS_LOAD(LoadMinusOne, -1)
CS_LOAD(LoadZero, 0)
CS_LOAD(LoadOne, 1)
CS_LOAD(LoadTwo, 2)
CS_LOAD(LoadThree, 3)
#undef CS_LOAD

CS_EXEC(Move2)
{
    CS_OPERANDS;
    op.SetBig(0, op.Big(1));
    return ip + kLength;
}

#undef CS_OPERANDS
#undef CS_EXEC

// ---- range within range: control instructions, since the report names the declaration
// that owns the checked range, found by its unit and slot.

// The frame slot of storage operand i as an element id.
template <int W> inline CSEId OperandId(const short *ip, const Machine &m, int i)
{
    const short *at = ip + 1 + W * i;
    const int unit = W == 2 ? static_cast<uint16_t>(at[0]) : m.info->GetCurrentUnit();
    return CSEId(unit, at[W - 1]);
}

// clang-format off
#define CS_RANGE_CHECK(Name, check, itemOperand) \
    template <int W, int kLength> \
    inline const short *Name(const short *ip, Machine &m) \
    { \
        const Operands<W> op{ip, m.frame, m.units}; \
        check(op.S(0), op.S(1), OperandId<W>(ip, m, itemOperand)); \
        return ip + kLength; \
    }
// clang-format on
CS_RANGE_CHECK(CheckRangeInt, CSRTCheckRangeInt, 0)
CS_RANGE_CHECK(CheckRangeReal, CSRTCheckRangeReal, 0)
CS_RANGE_CHECK(CheckRangePhys, CSRTCheckRangePhys, 0)
CS_RANGE_CHECK(CheckRangeItem, CSRTCheckRangeInt, 2)
#undef CS_RANGE_CHECK

// 'PATH_NAME and 'INSTANCE_NAME: dst, the named symbol. A control instruction, since the
// text names the hierarchy of the record that runs the code.
template <int W, int kLength> inline const short *PathAttr(const short *ip, Machine &m)
{
    const Operands<W> op{ip, m.frame, m.units};
    PutComposite(op.S(0), CSRTGetPathAttr(*ip, PointerAt<CSSymbol>(ip + 1 + W), m.info));
    return ip + kLength;
}

} // namespace csmachine
