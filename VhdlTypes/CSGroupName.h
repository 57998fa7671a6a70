// CSGroupName, a group: a named entity of its region (LRM 93 4.7) whose only use is to carry
// attributes. Its constituents are checked against the template when it is declared and
// are not kept.
#pragma once

#include "VhdlTypes/CSName.h"

class CSGroupName : public CSName {
    DECLARE_SERIAL(CSGroupName)

public:
    explicit CSGroupName(const char *name) : CSName(name, nullptr) {}
    CSGroupName(const CSGroupName &other) = default;

    // The name part; a group has no type and no value.
    void Serialize(CArchive &archive) override;
    CSSymbol *Dup() const override { return new CSGroupName(*this); }
    // A group has nothing to elaborate.
    void Elaborate(CSElabInfo *info) override {}
    CSEntityTag GetEntityTag() const override { return CSTagGroup; }
    int IsVhdlObject() const override { return 0; }

protected:
    CSGroupName() = default; // dynamic creation
};
