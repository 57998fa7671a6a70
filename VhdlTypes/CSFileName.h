// File objects (CSFileName) and file parameters of subprograms (CSFileNameParam).
#pragma once

#include "VhdlTypes/CSName.h"

class CSFileName : public CSName {
    DECLARE_SERIAL(CSFileName)

public:
    CSFileName(const char *name, CSType *type) : CSName(name, type) {}
    // Copies the open-kind and file name expressions.
    CSFileName(const CSFileName &other);
    ~CSFileName() override; // deletes the two expressions

    // The name part, then the open kind and the file name as objects (either may be null).
    void Serialize(CArchive &archive) override;
    CSSymbol *Dup() const override { return new CSFileName(*this); }
    // Elaboration supplies the body.
    void Elaborate(CSElabInfo *info) override;
    CSEntityTag GetEntityTag() const override { return CSTagFile; }
    // "FILE name:type OPEN kind IS name;" or the ALIAS line of an object alias.
    void PrintVhdl(std::ostream &out, int indent) const override;
    int IsFileName() const override { return 1; }
    int IsVhdlObject() const override { return 1; }

    // The setters take the expression without deleting the one they replace.
    void SetOpenKind(CSExpr *openKind) { m_openKind = openKind; }
    CSExpr *GetOpenKind() const { return m_openKind; }
    void SetFileName(CSExpr *fileName) { m_fileName = fileName; }
    CSExpr *GetFileName() const { return m_fileName; }

protected:
    CSFileName() = default; // dynamic creation

private:
    CSExpr *m_openKind = nullptr; // owned; null when absent
    CSExpr *m_fileName = nullptr; // the external file name; owned; null when absent
};

class CSFileNameParam : public CSFileName {
    DECLARE_SERIAL(CSFileNameParam)

public:
    // A subprogram parameter.
    CSFileNameParam(const char *name, CSType *type);
    // A file parameter made from a copy of a file object.
    explicit CSFileNameParam(const CSFileName &file) : CSFileName(file) {}
    CSFileNameParam(const CSFileNameParam &other) = default;

    CSSymbol *Dup() const override { return new CSFileNameParam(*this); }
    // Elaboration supplies the body.
    void Elaborate(CSElabInfo *info) override;

protected:
    CSFileNameParam() = default; // dynamic creation
};

inline void CSReadSymbolRef(CArchive &archive, CSFileName *&name)
{
    CSReadSymbolRefOf(archive, name, RUNTIME_CLASS(CSFileName));
}
inline void CSReadSymbolRef(CArchive &archive, CSFileNameParam *&name)
{
    CSReadSymbolRefOf(archive, name, RUNTIME_CLASS(CSFileNameParam));
}
