// Elaboration ids and the phase flag of the elaboration state.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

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

TEST(CSElabInfo, OperationsOfElaborationAreNotSilent)
{
    korvantest::ScopedThrowingExit exitThrows;
    std::ostringstream reports;
    CSError::InstallStream(&reports);
    CSElabInfo info(nullptr, 0, "top", 0);
    EXPECT_THROW(info.GetNextVarId(1, nullptr), korvantest::ExitCalled);
    EXPECT_THROW(info.ConsumePrologCode(), korvantest::ExitCalled);

    // The code-generation operations of the syntax tree, before elaboration supplies them.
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
    int reported = 0;
    for (std::string line; std::getline(lines, line); ++reported)
        EXPECT_NE(line.find("not yet elaborated"), std::string::npos) << line;
    EXPECT_EQ(reported, 5);
}

} // namespace
