// CSLabelName, the label of a statement.
#pragma once

#include "VhdlTypes/CSName.h"

class CSStatement;

class CSLabelName : public CSName {
    DECLARE_SERIAL(CSLabelName)

public:
    explicit CSLabelName(const char *name) : CSName(name, nullptr) {}
    // During a table duplication the statement maps to its copy.
    CSLabelName(const CSLabelName &other);

    // The name part, then the labelled statement as an object.
    void Serialize(CArchive &archive) override;
    CSSymbol *Dup() const override { return new CSLabelName(*this); }
    // Elaboration supplies the body, which does nothing.
    void Elaborate(CSElabInfo *info) override {}
    CSEntityTag GetEntityTag() const override { return CSTagLabel; }
    int IsLabelName() const override { return 1; }
    int IsVhdlObject() const override { return 0; }

    void SetStatement(CSStatement *statement) { m_statement = statement; }
    CSStatement *GetStatement() const { return m_statement; }

protected:
    CSLabelName() = default; // dynamic creation

private:
    CSStatement *m_statement = nullptr; // the labelled statement; owned by its list
};

inline void CSReadSymbolRef(CArchive &archive, CSLabelName *&label)
{
    CSReadSymbolRefOf(archive, label, RUNTIME_CLASS(CSLabelName));
}
