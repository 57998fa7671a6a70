// Variables: CSVariable, CSSharedVariable and CSVariableParam, a variable parameter of a
// subprogram.
#pragma once

#include "VhdlTypes/CSName.h"

class CSVariable : public CSName {
    DECLARE_SERIAL(CSVariable)

public:
    CSVariable(const char *name, CSType *type) : CSName(name, type) {}
    CSVariable(const CSVariable &other) = default;

    CSSymbol *Dup() const override { return new CSVariable(*this); }
    int IsGloballyStatic() const override { return 0; }
    int IsLocallyStatic() const override { return 0; }
    CSEntityTag GetEntityTag() const override { return CSTagVariable; }
    // "VARIABLE name:type := value;", or the ALIAS line of an object alias.
    void PrintVhdl(std::ostream &out, int indent) const override;
    int IsVariable() const override { return 1; }

protected:
    CSVariable() = default; // dynamic creation
};

class CSSharedVariable : public CSVariable {
    DECLARE_SERIAL(CSSharedVariable)

public:
    CSSharedVariable(const char *name, CSType *type) : CSVariable(name, type) {}
    CSSharedVariable(const CSSharedVariable &other) = default;

    CSSymbol *Dup() const override { return new CSSharedVariable(*this); }
    int IsSharedVariable() const override { return 1; }

protected:
    CSSharedVariable() = default; // dynamic creation
};

class CSVariableParam : public CSVariable {
    DECLARE_SERIAL(CSVariableParam)

public:
    CSVariableParam(const char *name, CSType *type, CSPortMode mode)
        : CSVariable(name, type), m_mode(mode)
    {
    }
    CSVariableParam(const CSVariableParam &other) = default;

    // The variable part, then the mode in one byte.
    void Serialize(CArchive &archive) override;
    CSSymbol *Dup() const override { return new CSVariableParam(*this); }
    CSPortMode GetMode() const override { return m_mode; }
    int IsVariableParam() const override { return 1; }
    void SetMode(CSPortMode mode) { m_mode = mode; }

protected:
    CSVariableParam() = default; // dynamic creation

private:
    CSPortMode m_mode = CSModeNone;
};
