// Group template and group declarations (LRM 93 4.6, 4.7): a template and a group are
// declared in their region as any named entity is, so use clauses and expanded names reach
// them from other units and attribute specifications name a group; a group's constituents
// match its template's entity class entries in number and class.
#include <algorithm>
#include <string>

#include "Common/CSError.h"
#include "Expressions/CSNameExpr.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSGroupName.h"
#include "VhdlTypes/CSGroupTemplateName.h"
#include "Zorak/CSParseContext.h"
#include "Zorak/CSParserEngine.h"

namespace {

const CSError MsgGroupCount(CSErr_Error, "CSVHDL0324",
                            "Group '%s' has %d constituent(s); its template '%s' takes %s%d");
const CSError MsgGroupClass(CSErr_Error, "CSVHDL0325",
                            "Constituent %d of group '%s' is not of the entity class %s that "
                            "its template '%s' gives it");
const CSError MsgTemplateUndeclared(CSErr_Error, "CSVHDL0312",
                                    "Group template '%s' of group '%s' is not declared");
const CSError MsgNotATemplate(CSErr_Error, "CSVHDL0313",
                              "'%s' named by group '%s' is not a group template");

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
    m_templateEntries.push_back(static_cast<CSEntityTag>(entityClass));
    m_templateEndsInBox = anyNumber != 0;
}

void CSParseContext::DeclareGroupTemplate(const char *name)
{
    CheckRedeclaration(name);
    CSCurrentScope->Add(new CSGroupTemplateName(name, m_templateEntries, m_templateEndsInBox));
    DiscardGroupParts();
}

void CSParseContext::AddGroupConstituent(CSExpr *constituent)
{
    m_groupConstituents.push_back(ConstituentClass(constituent));
    delete constituent;
}

void CSParseContext::DeclareGroup(const char *name, const CSSymbol *templateName)
{
    CheckRedeclaration(name);
    CSCurrentScope->Add(new CSGroupName(name));
    if (!templateName) {
        // The template's name was refused already.
    } else if (templateName->IsName() &&
               static_cast<const CSName *>(templateName)->IsGroupTemplateName()) {
        CheckGroupConstituents(name, *static_cast<const CSGroupTemplateName *>(templateName));
    } else if (templateName->IsName() &&
               static_cast<const CSName *>(templateName)->IsUnknown()) {
        ReportAtScanner(MsgTemplateUndeclared, templateName->GetNameStr(), name);
    } else {
        ReportAtScanner(MsgNotATemplate, templateName->GetNameStr(), name);
    }
    DiscardGroupParts();
}

void CSParseContext::CheckGroupConstituents(const char *name, const CSGroupTemplateName &group)
{
    const int count = static_cast<int>(m_groupConstituents.size());
    const std::vector<CSEntityTag> &classes = group.GetClasses();
    const int entries = static_cast<int>(classes.size());
    // An entry with a box, always the last, takes any number of constituents, none too.
    const int least = group.EndsInBox() ? entries - 1 : entries;
    if (count < least || (!group.EndsInBox() && count > entries)) {
        ReportAtScanner(MsgGroupCount, name, count, group.GetNameStr(),
                        group.EndsInBox() ? "at least " : "", least);
        return;
    }
    for (int i = 0; i < count; ++i) {
        const CSEntityTag expected = classes[static_cast<size_t>(std::min(i, entries - 1))];
        const int actual = m_groupConstituents[static_cast<size_t>(i)];
        if (actual != CSTagNone && actual != expected)
            ReportAtScanner(MsgGroupClass, i + 1, name,
                            CSSymbol::EntityTagString(expected), group.GetNameStr());
    }
}

void CSParseContext::DiscardGroupParts()
{
    m_templateEntries.clear();
    m_templateEndsInBox = false;
    m_groupConstituents.clear();
}
