// CSAliasedName, a non-object alias: a name that stands for another declared entity.
#pragma once

#include "VhdlTypes/CSName.h"

class CSAliasedName : public CSName {
    DECLARE_SERIAL(CSAliasedName)

public:
    // The aliased entity is always the final target, never another alias; an alias of a
    // subprogram is a subprogram too.
    CSAliasedName(const char *name, CSType *type, CSSymbol *aliased);
    // During a table duplication the aliased entity maps to its copy.
    CSAliasedName(const CSAliasedName &other);

    // The name part, then the aliased entity as a reference.
    void Serialize(CArchive &archive) override;
    CSSymbol *Dup() const override { return new CSAliasedName(*this); }
    // Elaboration supplies the body.
    void Elaborate(CSElabInfo *info) override;
    int IsGloballyStatic() const override { return m_aliased->IsGloballyStatic(); }
    int IsLocallyStatic() const override { return m_aliased->IsLocallyStatic(); }
    // "ALIAS name: type IS target[signature];"
    void PrintVhdl(std::ostream &out, int indent) const override;
    int IsAliasedName() const override { return 1; }

    CSSymbol *GetAliasedName() const { return m_aliased; }

protected:
    CSAliasedName() = default; // dynamic creation

private:
    CSSymbol *m_aliased = nullptr; // not owned
};

inline void CSReadSymbolRef(CArchive &archive, CSAliasedName *&alias)
{
    CSReadSymbolRefOf(archive, alias, RUNTIME_CLASS(CSAliasedName));
}
