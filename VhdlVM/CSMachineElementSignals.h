// The interpreter's cases of the signal roles of array elements and record fields: reads
// that also fetch the element's signal, drives of a value or of a null transaction on the
// running process's driver of the element, and the attributes of scalar signals. Part of
// CSMachine.h, which includes it after the composite instructions it builds on.
#pragma once

#include <limits>

#include "VhdlVM/CSMachineComposite.h"
#include "VhdlVM/CSMachineProcess.h"
#include "VhdlVM/CSRTAttrFuncs.h"
#include "VhdlVM/CSRTSignal.h"

namespace csmachine {

// The signal of an element of an array signal; a variable array has none, and code that
// asks for one is broken.
inline CSRTSignal *ElementSignal(const CSRTArray *array, int position)
{
    CSRTSignal **signals = array->GetSignals();
    if (!signals || !signals[position])
        CSRTInconsistentCode("signal role of an element of a variable");
    return signals[position];
}
inline CSRTSignal *FieldSignal(const CSRTRecord *record, int field)
{
    CSRTSignal **signals = record->GetSignals();
    if (!signals || !signals[field])
        CSRTInconsistentCode("signal role of a field of a variable");
    return signals[field];
}
inline CSRTComposite *ElementComposite(const CSRTArray *array, int position)
{
    CSRTComposite *element = static_cast<const CSRTCompositeArray *>(array)->GetComposite(position);
    if (!element)
        CSRTMissingComposite();
    return element;
}
inline CSRTComposite *FieldComposite(const CSRTRecord *record, int field)
{
    CSRTComposite *composite = record->GetCompositeField(field);
    if (!composite)
        CSRTMissingComposite();
    return composite;
}

// clang-format off
#define CS_CONTROL(Name) \
    template <int W, int kLength> \
    inline const short *Name(const short *ip, Machine &m)
// clang-format on

// The roles of an element, each given the operands (x first), the array and the checked
// position of the element; m is the machine, for the running process.
#define CS_ROLE_READ_SIGNAL                                                                        \
    ReadElement(op.S(0), array, position);                                                         \
    CSRTSetSignalInSlot(op.S(0) - 1, ElementSignal(array, position))
#define CS_ROLE_DRIVE_INT CSRTDriveInteger(ElementSignal(array, position), op.Int(0), m.process)
#define CS_ROLE_DRIVE_REAL CSRTDriveReal(ElementSignal(array, position), op.Real(0), m.process)
#define CS_ROLE_DRIVE_PHYS CSRTDrivePhysical(ElementSignal(array, position), op.Big(0), m.process)
#define CS_ROLE_DRIVE_NULL CSRTDriveNull(ElementSignal(array, position), m.process)
#define CS_ROLE_DRIVE_COMPOSITE                                                                    \
    CSRTAssignCompositeSignal(ElementComposite(array, position), CompositeIn(op.S(0)), m.process)
#define CS_ROLE_NULL_COMPOSITE CSRTNullCompositeSignal(ElementComposite(array, position), m.process)

// One role for the one-, two- and n-index forms and, with a position form, for the
// unchecked position.
#define CS_ELEMENT_ROLE(Name, role)                                                                \
    CS_CONTROL(Name##1)                                                                            \
    {                                                                                              \
        const Operands<W> op{ip, m.frame, m.units};                                                \
        const CSRTArray *array = ArrayIn(op.S(1));                                                 \
        const int position = CSRTCheckedPosition(array, op.Int(2));                                \
        role;                                                                                      \
        return ip + kLength;                                                                       \
    }                                                                                              \
    CS_CONTROL(Name##2)                                                                            \
    {                                                                                              \
        const Operands<W> op{ip, m.frame, m.units};                                                \
        const CSRTArray *array = ArrayIn(op.S(1));                                                 \
        const int position = CSRTCheckedPosition(array, op.Int(2), op.Int(3));                     \
        role;                                                                                      \
        return ip + kLength;                                                                       \
    }                                                                                              \
    CS_CONTROL(Name##N)                                                                            \
    {                                                                                              \
        const Operands<W> op{ip + 1, m.frame, m.units};                                            \
        const CSRTArray *array = ArrayIn(op.S(1));                                                 \
        const int position = CheckedPositionN(ip, op, array);                                      \
        role;                                                                                      \
        return AfterIndexesN<W>(ip);                                                               \
    }                                                                                              \
    CS_CONTROL(Name##Pos)                                                                          \
    {                                                                                              \
        const Operands<W> op{ip, m.frame, m.units};                                                \
        const CSRTArray *array = ArrayIn(op.S(1));                                                 \
        const int position = op.Int(2);                                                            \
        role;                                                                                      \
        return ip + kLength;                                                                       \
    }
CS_ELEMENT_ROLE(IndexReadSig, CS_ROLE_READ_SIGNAL)
CS_ELEMENT_ROLE(IndexDriveInt, CS_ROLE_DRIVE_INT)
CS_ELEMENT_ROLE(IndexDriveReal, CS_ROLE_DRIVE_REAL)
CS_ELEMENT_ROLE(IndexDrivePhys, CS_ROLE_DRIVE_PHYS)
CS_ELEMENT_ROLE(IndexDriveNull, CS_ROLE_DRIVE_NULL)
CS_ELEMENT_ROLE(IndexDriveComposite, CS_ROLE_DRIVE_COMPOSITE)
CS_ELEMENT_ROLE(IndexNullComposite, CS_ROLE_NULL_COMPOSITE)
#undef CS_ELEMENT_ROLE
#undef CS_ROLE_READ_SIGNAL
#undef CS_ROLE_DRIVE_INT
#undef CS_ROLE_DRIVE_REAL
#undef CS_ROLE_DRIVE_PHYS
#undef CS_ROLE_DRIVE_NULL
#undef CS_ROLE_DRIVE_COMPOSITE
#undef CS_ROLE_NULL_COMPOSITE

// The roles of a record field: the field number, then x and the record.
#define CS_FIELD_ROLE(Name, role)                                                                  \
    CS_CONTROL(Name)                                                                               \
    {                                                                                              \
        const Operands<W> op{ip + 1, m.frame, m.units};                                            \
        const CSRTRecord *record = RecordIn(op.S(1));                                              \
        const int field = ip[1];                                                                   \
        role;                                                                                      \
        return ip + kLength;                                                                       \
    }
CS_FIELD_ROLE(FieldReadSig, ReadField(op.S(0), record, field);
              CSRTSetSignalInSlot(op.S(0) - 1, FieldSignal(record, field)))
CS_FIELD_ROLE(FieldDriveInt, CSRTDriveInteger(FieldSignal(record, field), op.Int(0), m.process))
CS_FIELD_ROLE(FieldDriveReal, CSRTDriveReal(FieldSignal(record, field), op.Real(0), m.process))
CS_FIELD_ROLE(FieldDrivePhys, CSRTDrivePhysical(FieldSignal(record, field), op.Big(0), m.process))
CS_FIELD_ROLE(FieldDriveNull, CSRTDriveNull(FieldSignal(record, field), m.process))
CS_FIELD_ROLE(FieldDriveComposite, CSRTAssignCompositeSignal(FieldComposite(record, field),
                                                             CompositeIn(op.S(0)), m.process))
CS_FIELD_ROLE(FieldNullComposite, CSRTNullCompositeSignal(FieldComposite(record, field), m.process))
#undef CS_FIELD_ROLE
#undef CS_CONTROL

// ---- attributes of scalar signals: dst, the signal's value slot (its signal below it)

// clang-format off
#define CS_EXEC(Name) \
    template <int W, int kLength> \
    inline const short *Name(const short *ip, DWORD *frame, Units units)
#define CS_OPERANDS const Operands<W> op{ip, frame, units}
// clang-format on

// The scalar signal of a value operand; a value without one is broken code.
template <int W> inline CSRTSignal *ScalarSignalOf(const Operands<W> &op, int i)
{
    CSRTSignal *signal = CSRTSignalInSlot(op.S(i) - 1);
    if (!signal)
        CSRTInconsistentCode("signal attribute of a value without signal");
    return signal;
}

CS_EXEC(EventScalar)
{
    CS_OPERANDS;
    op.SetBool(0, ScalarSignalOf(op, 1)->IsSigEvent() != 0);
    return ip + kLength;
}
CS_EXEC(ActiveScalar)
{
    CS_OPERANDS;
    op.SetBool(0, ScalarSignalOf(op, 1)->IsSigActive() != 0);
    return ip + kLength;
}
CS_EXEC(LastEventScalar)
{
    CS_OPERANDS;
    op.SetBig(0, CSRTTimeSince(ScalarSignalOf(op, 1)->GetLastEvent()));
    return ip + kLength;
}
CS_EXEC(LastActiveScalar)
{
    CS_OPERANDS;
    op.SetBig(0, CSRTTimeSince(ScalarSignalOf(op, 1)->GetLastActive()));
    return ip + kLength;
}
// The previous value by the signal's data kind: a byte widened, 32 bits, or 64 bits.
CS_EXEC(LastValueScalar)
{
    CS_OPERANDS;
    const CSRTSignal *signal = ScalarSignalOf(op, 1);
    const void *last = signal->GetLastValueRef();
    if (!last || signal->GetType() > CSRTData_Float)
        CSRTInconsistentCode("Bad prev-value reference");
    CSRTLoadScalar(op.S(0), last, signal->GetType());
    return ip + kLength;
}

#undef CS_OPERANDS
#undef CS_EXEC

} // namespace csmachine
