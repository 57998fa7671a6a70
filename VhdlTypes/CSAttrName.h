// CSAttrName, the declared name of an attribute; its type is the attribute's type.
#pragma once

#include "VhdlTypes/CSName.h"

class CSAttrName : public CSName {
    DECLARE_SERIAL(CSAttrName)

public:
    CSAttrName(const char *name, CSType *type) : CSName(name, type) {}
    CSAttrName(const CSAttrName &other) = default;

    CSSymbol *Dup() const override { return new CSAttrName(*this); }
    // Elaboration supplies the body, which does nothing.
    void Elaborate(CSElabInfo *info) override {}
    int IsGloballyStatic() const override { return 1; }
    int IsLocallyStatic() const override { return 1; }
    // "ATTRIBUTE name:type;"
    void PrintVhdl(std::ostream &out, int indent) const override;
    int IsAttrName() const override { return 1; }

protected:
    CSAttrName() = default; // dynamic creation
};

inline void CSReadSymbolRef(CArchive &archive, CSAttrName *&attribute)
{
    CSReadSymbolRefOf(archive, attribute, RUNTIME_CLASS(CSAttrName));
}
