// CSName, the root of declared items that are not types, units or regions, and
// CSUnknownName, the placeholder of an identifier without declaration.
#pragma once

#include "VhdlBase/CSSymbol.h"

class CSExpr;
class CSType;

class CSName : public CSSymbol {
    DECLARE_SERIAL(CSName)

public:
    ~CSName() override; // deletes the value

    void Serialize(CArchive &archive) override;
    // Only the concrete classes copy.
    CSSymbol *Dup() const override { return nullptr; }
    // Elaboration supplies the body.
    void Elaborate(CSElabInfo *info) override;

    // Kind tests; each class answers 1 to its own.
    virtual int IsUnknown() const { return 0; }
    virtual int IsPort() const { return 0; }
    virtual int IsConstantParam() const { return 0; }
    virtual int IsGenerateParam() const { return 0; }
    virtual int IsVariableParam() const { return 0; }
    virtual int IsAliasedName() const { return 0; }
    virtual int IsUnitName() const { return 0; }

    CSType *GetType() const { return m_type; }
    // The base type of the type; null without type.
    CSType *GetBaseType() const;
    // Deletes the old value and takes the new one.
    void SetDefaultValue(CSExpr *value);
    CSExpr *GetDefaultValue() const { return m_value; }

protected:
    CSName(); // dynamic creation
    CSName(const char *name, CSType *type);
    // During a table duplication the type maps to its copy; the value is copied.
    CSName(const CSName &other);

    void SetType(CSType *type) { m_type = type; }

private:
    CSType *m_type = nullptr;  // declared (sub)type, a function's return type; not owned
    CSExpr *m_value = nullptr; // default or initial value, or the aliased name; owned
};

class CSUnknownName : public CSName {
    DECLARE_SERIAL(CSUnknownName)

public:
    explicit CSUnknownName(const char *name) : CSName(name, nullptr) {}
    CSUnknownName(const CSUnknownName &other) = default;

    CSSymbol *Dup() const override { return new CSUnknownName(*this); }
    int IsUnknown() const override { return 1; }

protected:
    CSUnknownName() = default; // dynamic creation
};
