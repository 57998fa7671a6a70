// CSRecordType, a record type (LRM 93 3.2.2): its elements, predefined operators, the
// questions on its content and the run-time descriptor that elaboration gives it.
#pragma once

#include "VhdlTypes/CSType.h"

class CSRecordField;
class CSRTRecDesc;
class CSSymTable;

class CSRecordType : public CSType {
    DECLARE_SERIAL(CSRecordType)

public:
    // No elements yet; added to the scope with its operators (a type without parent).
    CSRecordType(const char *name, CSSymTable *scope, CSType *parent);
    // The field list is copied (its members mapped during a table duplication).
    CSRecordType(const CSRecordType &other);
    ~CSRecordType() override; // deletes the field list, not the fields

    // The type part, then the field list as an object; no run-time descriptor after it.
    void Serialize(CArchive &archive) override;
    CSSymbol *Dup() const override { return new CSRecordType(*this); }
    // Elaboration supplies the body.
    void Elaborate(CSElabInfo *info) override;
    void CreateFrameObject(CSElabInfo *info, CSName *object) const override;
    int IsGloballyStatic() const override { return 1; }
    // Every field type is.
    int IsLocallyStatic() const override;
    // "TYPE name IS RECORD", a line a field, "end RECORD;"
    void PrintVhdl(std::ostream &out, int indent) const override;
    // Also when a field type needs one.
    void SetTypeHaveUserResFunc() override;
    // Two for the parentheses, each field's width and a separator between fields.
    int GetPrintWidth(CSRTComposite *value) const override;
    // The first answer of the fields, the last field first.
    const char *HasAccessType() const override;
    const char *HasFileType() const override;
    const char *FindNonResolvedScalar() const override;

    // Gives the field the next position and appends it.
    void AddField(CSRecordField *field);
    int GetSize() const;
    // Null outside the fields.
    CSRecordField *GetField(int i) const;
    // The last field of exactly that name.
    CSRecordField *GetField(const char *name) const;
    CSType *GetFieldType(int i) const;
    CSType *GetFieldBaseType(int i) const;
    static int GetFieldPos(const CSRecordField *field);
    CSRTRecDesc *GetRTDesc() const { return m_rtDesc; }

protected:
    CSRecordType() = default; // dynamic creation
    WORD GetKindBits() const override { return CSTypeRecord; }

    void MakeImplicitFunctions(CSSymTable *scope);

private:
    // The first non-null answer of question over the field types, the last field first.
    template <class Question> const char *AskFields(Question question) const;

    CSSymbolArray *m_fields = nullptr; // the list is owned, its fields belong to the region
    CSRTRecDesc *m_rtDesc = nullptr;   // elaboration's; not owned, not archived
};

inline void CSReadSymbolRef(CArchive &archive, CSRecordType *&type)
{
    CSReadSymbolRefOf(archive, type, RUNTIME_CLASS(CSRecordType));
}
