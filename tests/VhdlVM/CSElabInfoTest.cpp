// Elaboration ids and the phase flag of the elaboration state.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

#include "Common/CSError.h"
#include "TestSupport.h"
#include "VhdlStmt/CSStatement.h"
#include "VhdlTypes/CSType.h"
#include "VhdlVM/CSElabInfo.h"

namespace {

TEST(CSEId, UnitAndSlotInThirtyTwoBits)
{
    EXPECT_TRUE(CSEId::NullId.IsNull());
    EXPECT_EQ(CSEId::NullId.GetValue(), 0xFFFFFFFFu);
    const CSEId id(3, -2);
    EXPECT_EQ(id.GetUnit(), 3);
    EXPECT_EQ(id.GetSlot(), -2);
    EXPECT_EQ(id.GetValue(), 0x0003FFFEu);
    EXPECT_FALSE(id.IsNull());
    EXPECT_EQ(CSEId::FromValue(0x0003FFFEu), id);
}

TEST(CSElabInfo, NextPhaseAllowsExactlyTwoPasses)
{
    CSElabInfo info(nullptr, 0, "*global*", 4);
    EXPECT_STREQ(info.GetName(), "*global*");
    EXPECT_EQ(info.GetFrameSize(), 4);
    int passes = 0;
    do {
        ++passes;
    } while (info.NextPhase());
    EXPECT_EQ(passes, 2);
    info.ClearPhase();
    EXPECT_EQ(info.NextPhase(), 1);
}

TEST(CSElabInfo, EachRecordOwnsAUnitOfItsOwnUntilItGoes)
{
    auto first = std::make_unique<CSElabInfo>(nullptr, 0, "first", 2);
    auto second = std::make_unique<CSElabInfo>(nullptr, 0, "second", 2);
    const int unit = first->GetCurrentUnit();
    EXPECT_NE(second->GetCurrentUnit(), unit);
    EXPECT_EQ(CSElabInfoBase::GetElabInfo(unit), first.get());
    EXPECT_LT(second->GetCurrentUnit(), CSElabInfoBase::GetNumElabs());
    EXPECT_EQ(CSElabInfoBase::GetAllElabInfos()[unit], first.get());
    EXPECT_EQ(CSElabInfoBase::GetData(CSEId(unit, 1)), first->GetVarData() + 1);
    first.reset();
    EXPECT_EQ(CSElabInfoBase::GetElabInfo(unit), nullptr);
    EXPECT_EQ(CSElabInfoBase::GetElabInfo(-1), nullptr);
    EXPECT_EQ(CSElabInfoBase::GetElabInfo(CSElabInfoBase::GetNumElabs()), nullptr);
}

TEST(CSElabInfo, AGrowingFrameKeepsItsVariablesAndStackItems)
{
    korvantest::ScopedThrowingExit exitThrows;
    std::ostringstream reports;
    CSError::InstallStream(&reports);
    CSElabInfo info(nullptr, 0, "grows", 3);
    EXPECT_EQ(info.GetStackSize(), 0);
    info.GrowFrameData(3, 2);
    DWORD *frame = info.GetVarData();
    frame[-2] = 20;
    frame[-1] = 10;
    frame[0] = 1;
    frame[2] = 3;
    info.GrowFrameData(100, 5);
    frame = info.GetVarData();
    EXPECT_EQ(info.GetFrameSize(), 100);
    EXPECT_EQ(info.GetStackSize(), 5);
    EXPECT_EQ(frame[-2], 20u);
    EXPECT_EQ(frame[-1], 10u);
    EXPECT_EQ(frame[0], 1u);
    EXPECT_EQ(frame[2], 3u);
    EXPECT_EQ(frame[-5], 0u);
    EXPECT_EQ(frame[99], 0u);
    info.GrowFrameData(10, 1); // never shrinks
    EXPECT_EQ(info.GetVarData(), frame);
    EXPECT_EQ(CSElabInfoBase::GetData(CSEId(info.GetCurrentUnit(), -2)), frame - 2);

    EXPECT_THROW(info.GrowFrameData(CSElabInfoBase::kUnitSlots + 1, 0), korvantest::ExitCalled);
    CSError::UnInstallStream();
    EXPECT_NE(reports.str().find("Bad unit index"), std::string::npos);
}

TEST(CSElabInfo, CodeSectionsCollectWordsAndJumpOffsets)
{
    CSElabInfo info(nullptr, 0, "code", 0);
    EXPECT_EQ(info.GetCurCodeSection(), 0);
    EXPECT_EQ(info.SetCurCodeSection(1), 0);
    info.AddCode(975);
    EXPECT_EQ(info.ReserveForJump(), 1);
    EXPECT_EQ(info.GetCodePos(), 3);
    info.SetCode(2, -1);
    const CArray<short> &body = *info.GetCodeForCurSection();
    EXPECT_EQ(std::vector<short>(body.begin(), body.end()), (std::vector<short>{975, 0, -1}));
    EXPECT_EQ(info.SetCurCodeSection(2), 1);
    EXPECT_EQ(info.GetCodePos(), 0);

    korvantest::ScopedThrowingExit exitThrows;
    std::ostringstream reports;
    CSError::InstallStream(&reports);
    EXPECT_THROW(info.SetCurCodeSection(3), korvantest::ExitCalled);
    CSError::UnInstallStream();
}

TEST(CSElabInfo, OperationsOfElaborationAreNotSilent)
{
    korvantest::ScopedThrowingExit exitThrows;
    std::ostringstream reports;
    CSError::InstallStream(&reports);
    CSElabInfo info(nullptr, 0, "top", 0);
    EXPECT_THROW(info.GetNextVarId(1, nullptr), korvantest::ExitCalled);
    EXPECT_THROW(info.ConsumePrologCode(), korvantest::ExitCalled);

    // The code-generation operations of the syntax tree, before elaboration supplies them;
    // a statement kind without code generation of its own is an unhandled statement.
    struct Statement : CSStatement {};
    Statement statement;
    EXPECT_THROW(statement.StmtCodeGen(&info, nullptr), korvantest::ExitCalled);
    std::unique_ptr<CObject> expr(RUNTIME_CLASS(CSExpr)->CreateObject());
    EXPECT_THROW(static_cast<CSExpr *>(expr.get())->CodeGen(&info, nullptr, 0),
                 korvantest::ExitCalled);
    std::unique_ptr<CObject> type(RUNTIME_CLASS(CSType)->CreateObject());
    EXPECT_THROW(static_cast<CSType *>(type.get())->CreateFrameObject(&info, nullptr),
                 korvantest::ExitCalled);
    CSError::UnInstallStream();

    std::istringstream lines(reports.str());
    const int statementReport = 2;
    int reported = 0;
    for (std::string line; std::getline(lines, line); ++reported) {
        const char *expected =
            reported == statementReport ? "Unhandled stmt" : "not yet elaborated";
        EXPECT_NE(line.find(expected), std::string::npos) << line;
    }
    EXPECT_EQ(reported, 5);
}

} // namespace
