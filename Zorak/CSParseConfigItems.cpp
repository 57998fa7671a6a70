// The items of a configuration declaration: block configurations of blocks and generate
// statements (with generate indexes), nested level by level, and component configurations
// with their optional block configuration of the bound architecture.
#include "Common/CSError.h"
#include "Expressions/CSExpr.h"
#include "VhdlBase/CSConfiguration.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlStmt/CSForGenerate.h"
#include "VhdlStmt/CSStatement.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSLabelName.h"
#include "VhdlTypes/CSType.h"
#include "Zorak/CSParseContext.h"
#include "Zorak/CSParserEngine.h"

namespace {

const CSError MsgUnknownBlockLabel(CSErr_Error, "CSVHDL0236",
                                   "Unknown label '%s' in block configuration");
const CSError MsgNotABlockLabel(CSErr_Error, "CSVHDL0237",
                                "Label '%s' is not a label for a block/generate statement");
const CSError MsgNotAForGenerate(CSErr_Error, "CSVHDL0238",
                                 "Label '%s' is not a label for a FOR-GENERATE statement. Range "
                                 "expression not allowed here");
const CSError MsgIndexType(CSErr_Error, "CSVHDL0239",
                           "Index/Range specified in block configuration for label '%s' does "
                           "not have the same type as the range for the corresponding "
                           "for-generate");
const CSError MsgSeeStatement(CSErr_Error, "CSVHDL0240",
                              "Hint for error above: See definition of statement at label '%s'");
const CSError MsgDuplicateBlock(CSErr_Error, "CSVHDL0241",
                                "Duplicate configuration for block label '%s'");
const CSError MsgIndexNotStatic(CSErr_Error, "CSVHDL0253",
                                "Index specification for a for-generate label must be a constant "
                                "expression (globally static)");

// The report of a label, and the hint at the declaration of the symbol found under it.
void ReportLabel(const CSError &message, const char *label, const CSSymbol *found)
{
    ReportAtScanner(message, label);
    if (found)
        MsgSeeStatement.PrintSymbol(found, label);
}

// The index specification checked against the generate parameter's type; false after a
// report that refuses it.
bool CheckGenerateIndex(CSExpr *&index, const CSForGenerate *generate, const CSLabelName *label)
{
    const CSGenerateParam *parameter = generate->GetGenerateParam();
    const CSType *type = parameter ? parameter->GetType() : nullptr;
    const int errorsBefore = CSError::GetErrCount();
    TheParseContext.FinalizeExpression(index, type, 1, 1);
    // A literal that the type refuses keeps its own type (or none) without a report.
    const bool reported = CSError::GetErrCount() != errorsBefore;
    if (index->IsBad() && reported)
        return false;
    if (type &&
        (index->IsBad() || !index->GetType() || index->GetBaseType() != type->GetBaseType())) {
        ReportLabel(MsgIndexType, label->GetNameStr(), label);
        return false;
    }
    if (!index->IsGloballyStatic())
        ReportAtScanner(MsgIndexNotStatic);
    return true;
}

} // namespace

void CSParseContext::EndTopBlockConfiguration(CSBlockConfArray *items)
{
    auto *configuration = dynamic_cast<CSConfiguration *>(CSCurrentUnit);
    CSBlockConf *top = configuration ? configuration->GetBlockConfig() : nullptr;
    if (!top) {
        delete items;
        return;
    }
    top->SetSubBlocks(items);
}

CSBlockConf *CSParseContext::BeginBlockConfiguration(const char *label, CSExpr *index)
{
    if (!CSConfigurationScope || !label) {
        delete index;
        return nullptr;
    }
    CSSymbol *found = CSConfigurationScope->LookupHere(label);
    if (found && found->IsOverloadedSymbol()) {
        delete found;
        found = nullptr;
        ReportAtScanner(MsgUnknownBlockLabel, label);
        delete index;
        return nullptr;
    }
    auto *labelName = dynamic_cast<CSLabelName *>(found);
    CSStatement *statement = labelName ? labelName->GetStatement() : nullptr;
    const CSError *refusal = nullptr;
    if (!labelName)
        refusal = &MsgUnknownBlockLabel;
    else if (!statement || !(statement->IsAGenerate() || statement->IsABlock()))
        refusal = &MsgNotABlockLabel;
    else if (index && !dynamic_cast<CSForGenerate *>(statement))
        refusal = &MsgNotAForGenerate;
    if (refusal) {
        ReportLabel(*refusal, label, found);
        delete index;
        return nullptr;
    }
    if (index && !CheckGenerateIndex(index, static_cast<CSForGenerate *>(statement), labelName)) {
        delete index;
        return nullptr;
    }
    auto *blockConf = new CSBlockConf(labelName, OpenScope());
    blockConf->SetRange(index);
    if (CSSymTable *inner = statement->GetSymTable())
        CSConfigurationScope = inner;
    return blockConf;
}

CSBlockConf *CSParseContext::EndBlockConfiguration(CSBlockConf *blockConf, CSBlockConfArray *items)
{
    if (!blockConf) {
        delete items;
        return nullptr;
    }
    blockConf->SetSubBlocks(items);
    CSConfigurationScope = blockConf->GetLabel()->GetSymOwner();
    CSCurrentScope = CSCurrentScope->PopChild();
    return blockConf;
}

CSBlockConfArray *CSParseContext::AddConfigurationItem(CSBlockConfArray *list, CSBlockConf *item)
{
    if (!item)
        return list;
    if (!list) {
        list = new CSBlockConfArray;
        list->Add(item);
        return list;
    }
    for (int i = 0; i < list->GetSize(); ++i) {
        const CSBlockConf *earlier = list->GetAt(i);
        // LRM 93 1.3.1: one block configuration per block, or per index of a generate.
        if (earlier->GetLabel() == item->GetLabel() &&
            (!item->GetRange() || !earlier->GetRange())) {
            ReportAtScanner(MsgDuplicateBlock, item->GetLabel()->GetNameStr());
            delete item;
            return list;
        }
    }
    list->Add(item);
    return list;
}
