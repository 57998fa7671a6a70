// The instruction classes of accelerated VITAL calls: the bindings of an actual into a
// slot word of the running record's VITAL object, and the runs of an object.
#pragma once

#include "VhdlVM/CSCode.h"

// A binding (936, 938, 940): the slot word, the object's position, then the actual's
// storage operand; the long form when the actual lies in another unit.
class CSCodeVitalBind : public CSCode {
public:
    void Emit(CSElabInfo *info, POSITION) override
    {
        EmitOpcode(info, &m_actual, 1);
        EmitWord(info, m_slot);
        EmitWord(info, m_object);
        EmitStorage(info, m_actual);
    }
    int GetSlot() const { return m_slot; }
    int GetObject() const { return m_object; }
    const CSEId &GetActual() const { return m_actual; }

protected:
    CSCodeVitalBind(int opcode, int slot, int object, const CSEId &actual)
        : CSCode(opcode), m_slot(slot), m_object(object), m_actual(actual)
    {
    }

private:
    int m_slot;
    int m_object;
    CSEId m_actual;
};

// The address of the actual's slot: a constant, a variable, an expression's value.
class CSCodeVitalArg : public CSCodeVitalBind {
public:
    CSCodeVitalArg(int slot, int object, const CSEId &actual)
        : CSCodeVitalBind(CSOp_VitalArg, slot, object, actual)
    {
    }
};

// The scalar signal whose value slot the actual names.
class CSCodeVitalSigScalar : public CSCodeVitalBind {
public:
    CSCodeVitalSigScalar(int slot, int object, const CSEId &actual)
        : CSCodeVitalBind(CSOp_VitalSigScalar, slot, object, actual)
    {
    }
};

// The composite signal whose value slot the actual names.
class CSCodeVitalSigComposite : public CSCodeVitalBind {
public:
    CSCodeVitalSigComposite(int slot, int object, const CSEId &actual)
        : CSCodeVitalBind(CSOp_VitalSigComposite, slot, object, actual)
    {
    }
};

// An instruction whose one operand is the object's position (963 Execute, 964 Init).
class CSCodeVitalObjectWord : public CSCode {
public:
    void Emit(CSElabInfo *info, POSITION) override
    {
        EmitOpcode(info, nullptr, 0);
        EmitWord(info, m_object);
    }
    int GetObject() const { return m_object; }

protected:
    CSCodeVitalObjectWord(int opcode, int object) : CSCode(opcode), m_object(object) {}

private:
    int m_object;
};

class CSCodeVitalCall : public CSCodeVitalObjectWord {
public:
    explicit CSCodeVitalCall(int object) : CSCodeVitalObjectWord(CSOp_VitalStep, object) {}
};

class CSCodeVitalObjectInit : public CSCodeVitalObjectWord {
public:
    explicit CSCodeVitalObjectInit(int object) : CSCodeVitalObjectWord(CSOp_VitalInit, object) {}
};
