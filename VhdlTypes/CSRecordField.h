// CSRecordField, an element of a record type.
#pragma once

#include "VhdlTypes/CSName.h"

class CSRecordType;

class CSRecordField : public CSName {
    DECLARE_SERIAL(CSRecordField)

public:
    CSRecordField(const char *name, CSType *type) : CSName(name, type) {}
    CSRecordField(const CSRecordField &other) = default;

    // The name part, then the position as a signed 16-bit value.
    void Serialize(CArchive &archive) override;
    CSSymbol *Dup() const override { return new CSRecordField(*this); }
    int IsRecordField() const override { return 1; }
    int IsVhdlObject() const override { return 0; }
    // The field's type; elaboration supplies the body.
    void Elaborate(CSElabInfo *info) override;

    // The element's index in its record; -1 until the record adds it.
    int GetPos() const { return m_pos; }

protected:
    friend class CSRecordType;
    CSRecordField() = default; // dynamic creation
    void SetPos(int pos) { m_pos = static_cast<short>(pos); }

private:
    short m_pos = -1;
};
