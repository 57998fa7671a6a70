// The simulation exception's message copy: always terminated, cut to the buffer.
#include <gtest/gtest.h>

#include "VhdlVM/CSRunCode.h"
#include "VhdlVM/CSSimException.h"

namespace {

TEST(CSSimException, MessageCopyIsAlwaysTerminated)
{
    char buffer[32];
    UINT help = 77;
    const CSSimException missingReturn(CSSimException::MissingReturn);
    // A size of 10 keeps nine characters, "function ", plus the terminator; a size of 1 leaves
    // only the terminator.
    EXPECT_EQ(missingReturn.GetErrorMessage(buffer, 10, &help), 1);
    EXPECT_STREQ(buffer, "function ");
    EXPECT_EQ(help, 0u);
    EXPECT_EQ(missingReturn.GetErrorMessage(buffer, 1), 1);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(missingReturn.GetErrorMessage(buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "function returning without exec");

    // help is set to 0 even when nothing can be copied, as with this null buffer, which returns 0.
    help = 77;
    EXPECT_EQ(missingReturn.GetErrorMessage(nullptr, 10, &help), 0);
    EXPECT_EQ(help, 0u);
    EXPECT_EQ(missingReturn.GetErrorMessage(buffer, 0), 0);
    // Code 14 returns 0 and still leaves an empty, terminated buffer.
    EXPECT_EQ(CSSimException(14).GetErrorMessage(buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
}

TEST(CSSimException, CarriesTheInterpretersCallStack)
{
    EXPECT_EQ(CSSimException(CSSimException::RangeCheck).GetStack(), nullptr);
    static char identity; // the stack is only compared, never used
    auto *stack = reinterpret_cast<CSRTStack *>(&identity);
    // The exception reads CSCurrentStack when it is constructed, so the stack is set just before
    // and cleared after, leaving later tests without one.
    CSCurrentStack = stack;
    EXPECT_EQ(CSSimException(CSSimException::RangeCheck).GetStack(), stack);
    CSCurrentStack = nullptr;
}

} // namespace
