// CSName, the root of declared items that are not types, units or regions, the interface
// modes of ports and parameters, and CSUnknownName, the placeholder of an identifier
// without declaration.
#pragma once

#include <ostream>

#include "VhdlBase/CSSymbol.h"

class CSExpr;
class CSType;

// The interface mode of a port or parameter (LRM 93 4.3.2).
enum CSPortMode : int {
    CSModeNone = 0,
    CSModeIn,
    CSModeOut,
    CSModeInout,
    CSModeBuffer,
    CSModeLinkage,
};

// "" for none, "IN" ... "LINKAGE", "??mode??" for any other value.
const char *CSPortModeString(CSPortMode mode);

class CSName : public CSSymbol {
    DECLARE_SERIAL(CSName)

public:
    ~CSName() override; // deletes the value

    // The symbol part, the type as a reference, the value as an owned object.
    void Serialize(CArchive &archive) override;
    // Only the concrete classes copy.
    CSSymbol *Dup() const override { return nullptr; }
    // Elaboration supplies the bodies: the general rule of data objects, and an object
    // alias's own slot or its target's.
    void Elaborate(CSElabInfo *info) override;
    void ElaborateAlias(CSElabInfo *info);

    virtual CSPortMode GetMode() const { return CSModeNone; }
    // Kind tests; each class answers 1 to its own and its bases' tests.
    virtual int IsUnknown() const { return 0; }
    virtual int IsPort() const { return 0; }
    virtual int IsConstant() const { return 0; }
    virtual int IsConstantParam() const { return 0; }
    virtual int IsDeferredConstant() const { return 0; }
    virtual int IsGeneric() const { return 0; }
    virtual int IsLoopParam() const { return 0; }
    virtual int IsGenerateParam() const { return 0; }
    virtual int IsVariable() const { return 0; }
    virtual int IsVariableParam() const { return 0; }
    virtual int IsSharedVariable() const { return 0; }
    virtual int IsFileName() const { return 0; }
    virtual int IsAliasedName() const { return 0; }
    virtual int IsAttrName() const { return 0; }
    virtual int IsUnitName() const { return 0; }
    virtual int IsRecordField() const { return 0; }
    virtual int IsFunctionName() const { return 0; }
    virtual int IsProcedureName() const { return 0; }
    virtual int IsLabelName() const { return 0; }
    virtual int IsComponentName() const { return 0; }
    virtual int IsGroupTemplateName() const { return 0; }
    virtual int IsGroupName() const { return 0; }
    // A VHDL object: constant, signal, variable or file.
    virtual int IsVhdlObject() const { return 1; }

    CSType *GetType() const { return m_type; }
    // The base type of the type; null without type.
    CSType *GetBaseType() const;
    // Deletes the old value and takes the new one.
    void SetDefaultValue(CSExpr *value);
    // Takes the new value and hands the old one to the caller.
    CSExpr *ReplaceDefaultValue(CSExpr *value);
    CSExpr *GetDefaultValue() const { return m_value; }
    // A value that is not the aliased name of an alias.
    int HasDefaultValue() const { return m_value && !IsAlias() ? 1 : 0; }
    // An object alias of this object: a copy with id 0, the alias's name and type, the
    // aliased expression as value and the alias mark.
    CSName *MakeObjectAlias(const char *name, CSType *type, CSExpr *aliased) const;

protected:
    CSName(); // dynamic creation
    CSName(const char *name, CSType *type);
    // During a table duplication the type maps to its copy; the value is copied.
    CSName(const CSName &other);

    void SetType(CSType *type) { m_type = type; }
    // The type's name, or "" without type.
    const char *GetTypeNameStr() const;
    // "ALIAS name<separator>type IS <value>;" for an object alias, with its indentation
    // and the end of the line.
    void PrintObjectAlias(std::ostream &out, int indent, const char *separator) const;
    // "<keyword>name:type<suffix> := <value>;" with its indentation and the end of the
    // line; the value part only with withValue and a value.
    void PrintObjectDeclaration(std::ostream &out, int indent, const char *keyword,
                                const char *suffix, bool withValue) const;

private:
    CSType *m_type = nullptr;  // declared (sub)type, a function's return type; not owned
    CSExpr *m_value = nullptr; // default or initial value, or the aliased name; owned
};

// An identifier without declaration.
class CSUnknownName : public CSName {
    DECLARE_SERIAL(CSUnknownName)

public:
    explicit CSUnknownName(const char *name) : CSName(name, nullptr) {}
    CSUnknownName(const CSUnknownName &other) = default;

    CSSymbol *Dup() const override { return new CSUnknownName(*this); }
    int IsUnknown() const override { return 1; }
    int IsVhdlObject() const override { return 0; }

protected:
    CSUnknownName() = default; // dynamic creation
};

inline void CSReadSymbolRef(CArchive &archive, CSName *&name)
{
    CSReadSymbolRefOf(archive, name, RUNTIME_CLASS(CSName));
}
