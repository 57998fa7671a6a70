// The vectors that the built-in numeric routines make: the logical operators give a null
// result over -1 downto 0, not the package's shared null vector.
#include <gtest/gtest.h>

#include <string>

#include "RuntimeTestKit.h"
#include "VhdlVM/CSAccelIds.h"
#include "VhdlVM/CSAccelRoutines.h"
#include "VhdlVM/CSFrameSlot.h"

namespace {

using rttest::R;

class CSAccelVectorTest : public rttest::RuntimeTest {
protected:
    // A vector of std_ulogic codes over the range.
    static CSRTByteArray *Vector(const std::string &codes, R range)
    {
        auto *vector =
            new CSRTByteArray(1, rttest::Ranges({range}), 0, CSRTData_Byte, nullptr, nullptr);
        for (size_t i = 0; i < codes.size(); ++i)
            vector->GetElements()[i] = static_cast<unsigned char>(codes[i]);
        return vector;
    }
    static void Put(DWORD *slot, CSRTArray *vector) { CSFrameSlot::SetObject(slot, vector); }
    static CSRTArray *At(const DWORD *slot) { return CSFrameSlot::GetObject<CSRTArray>(slot); }
    // The result slot's vector is released; the operands are the caller's.
    void ReleaseResult()
    {
        At(&result)->Deref();
        result = 0;
    }

    DWORD result = 0, operand = 0;
};

TEST_F(CSAccelVectorTest, LogicalOperatorsGiveANullResultOverMinusOneDownto0)
{
    struct Case {
        const char *what;
        CSAccelFunction *table;
        int routine;
    };
    const Case cases[] = {
        {"numeric_std not", CSNumericStdAccelTable, CSNS_NotU},
        {"numeric_std and", CSNumericStdAccelTable, CSNS_AndS},
        {"numeric_bit not", CSNumericBitAccelTable, CSNB_NotS},
        {"numeric_bit xor", CSNumericBitAccelTable, CSNB_XorU},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CSRTByteArray *empty = Vector("", {0, 1, -1});
        Put(&operand, empty);
        c.table[c.routine](&result, &operand, &operand);
        // The shared null vector (NAU, NAS) is over 0 downto 1.
        const CSRTArray *null = At(&result);
        EXPECT_NE(null, empty);
        EXPECT_TRUE(rttest::Is(*null->GetRange(), -1, -1, 0));
        ReleaseResult();
        empty->Deref();
    }
}

} // namespace
