// CSGroupTemplateName, a group template: the entity classes that the constituents of its
// groups take, in order.
#pragma once

#include <vector>

#include "VhdlTypes/CSName.h"

class CSGroupTemplateName : public CSName {
    DECLARE_SERIAL(CSGroupTemplateName)

public:
    // classes holds one entity class per entry, at least one; with endsInBox the last entry
    // takes any number of constituents.
    CSGroupTemplateName(const char *name, std::vector<CSEntityTag> classes, bool endsInBox);
    CSGroupTemplateName(const CSGroupTemplateName &other) = default;

    // The name part, the count of entries, one byte per entry's class, the box byte.
    void Serialize(CArchive &archive) override;
    CSSymbol *Dup() const override { return new CSGroupTemplateName(*this); }
    // A template has nothing to elaborate.
    void Elaborate(CSElabInfo *info) override {}
    // GROUP name IS (class, ..., class <>);
    void PrintVhdl(std::ostream &out, int indent) const override;
    int IsGroupTemplateName() const override { return 1; }
    int IsVhdlObject() const override { return 0; }

    const std::vector<CSEntityTag> &GetClasses() const { return m_classes; }
    bool EndsInBox() const { return m_endsInBox; }

protected:
    CSGroupTemplateName() = default; // dynamic creation

private:
    std::vector<CSEntityTag> m_classes;
    bool m_endsInBox = false;
};
