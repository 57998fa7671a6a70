// Group template and group declarations (LRM 93 4.6, 4.7): a group's constituents match its
// template's entity class entries in number and class. Templates are known to the unit that
// declares them; a group of a template declared in another unit is not checked.
#include <algorithm>
#include <string>

#include "Common/CSError.h"
#include "Expressions/CSNameExpr.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSName.h"
#include "Zorak/CSParseContext.h"
#include "Zorak/CSParserEngine.h"

namespace {

const CSError MsgGroupCount(CSErr_Error, "CSVHDL0324",
                            "Group '%s' has %d constituent(s); its template '%s' takes %s%d");
const CSError MsgGroupClass(CSErr_Error, "CSVHDL0325",
                            "Constituent %d of group '%s' is not of the entity class %s that "
                            "its template '%s' gives it");

// The entity class of a constituent that names a declared object or label; none when the
// name is of another kind or not declared yet (a label of a later statement).
int ConstituentClass(const CSExpr *constituent)
{
    if (!constituent || !constituent->IsNameExpr() || constituent->IsBad())
        return CSTagNone;
    const CSName *name = static_cast<const CSNameExpr *>(constituent)->GetValue();
    return name && !name->IsUnknown() ? name->GetEntityTag() : CSTagNone;
}

} // namespace

void CSParseContext::AddGroupTemplateEntry(int entityClass, int anyNumber)
{
    m_templateEntries.push_back(entityClass);
    m_templateEndsInBox = anyNumber != 0;
}

void CSParseContext::DeclareGroupTemplate(const char *name)
{
    m_groupTemplates.push_back({name, CSCurrentScope, m_templateEntries, m_templateEndsInBox});
    DiscardGroupParts();
}

void CSParseContext::AddGroupConstituent(CSExpr *constituent)
{
    m_groupConstituents.push_back(ConstituentClass(constituent));
    delete constituent;
}

const CSParseContext::GroupTemplate *CSParseContext::VisibleGroupTemplate(const char *name) const
{
    for (const CSSymTable *scope = CSCurrentScope; scope; scope = scope->GetParent()) {
        for (auto it = m_groupTemplates.rbegin(); it != m_groupTemplates.rend(); ++it) {
            if (it->region == scope && it->name == name)
                return &*it;
        }
    }
    return nullptr;
}

void CSParseContext::DeclareGroup(const char *name, const CSSymbol *templateName)
{
    const GroupTemplate *group =
        templateName ? VisibleGroupTemplate(templateName->GetNameStr()) : nullptr;
    if (group)
        CheckGroupConstituents(name, *group);
    DiscardGroupParts();
}

void CSParseContext::CheckGroupConstituents(const char *name, const GroupTemplate &group)
{
    const int count = static_cast<int>(m_groupConstituents.size());
    const int entries = static_cast<int>(group.classes.size());
    // An entry with a box, always the last, takes any number of constituents, none too.
    const int least = group.endsInBox ? entries - 1 : entries;
    if (count < least || (!group.endsInBox && count > entries)) {
        ReportAtScanner(MsgGroupCount, name, count, group.name.c_str(),
                        group.endsInBox ? "at least " : "", least);
        return;
    }
    for (int i = 0; i < count; ++i) {
        const int expected = group.classes[static_cast<size_t>(std::min(i, entries - 1))];
        const int actual = m_groupConstituents[static_cast<size_t>(i)];
        if (actual != CSTagNone && actual != expected)
            ReportAtScanner(MsgGroupClass, i + 1, name,
                            CSSymbol::EntityTagString(static_cast<CSEntityTag>(expected)),
                            group.name.c_str());
    }
}

void CSParseContext::DiscardGroupParts()
{
    m_templateEntries.clear();
    m_templateEndsInBox = false;
    m_groupConstituents.clear();
}
