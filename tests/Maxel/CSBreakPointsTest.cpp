// Breakpoints patch the markers of their line: set, every marker takes the breakpoint
// form; deleted, each gets back the form the code generator gave it (fused with the
// instruction after it where that has a fused form).
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

#include "Maxel/CSBreakPoints.h"
#include "VhdlVM/CSOpcodes.h"
#include "VhdlVM/CSRTDebugFile.h"

namespace {

TEST(CSBreakPointsTest, DeletingABreakpointRestoresEachMarkersForm)
{
    struct Case {
        short next;   // the instruction after the marker
        short marker; // the marker's form without the breakpoint
    };
    const Case cases[] = {
        {CSOp_Inc, CSOp_MarkedInc},
        {CSOp_JumpLt, CSOp_MarkedJumpLt},
        {static_cast<short>(CSOp_Inc + 1), CSOp_Marker}, // a long form
        {CSOp_CountLine, CSOp_Marker},                   // coverage counts after the marker
        {CSOp_End, CSOp_Marker},
    };
    // Every case is a marker of the one line, each in code of its own.
    std::vector<std::vector<short>> code;
    for (const Case &c : cases)
        code.push_back({c.marker, 0, 0, 0, 0, c.next, CSOp_Sentinel});
    CSRTDbgLineInfo line(code[0].data(), 7);
    for (size_t i = 1; i < code.size(); ++i)
        line.AddCodeIndex(code[i].data());

    CSBreakPoints points;
    CSBreakPt *point = points.Add(std::make_unique<CSBreakPt>(nullptr, &line, 0, 1));
    for (const std::vector<short> &words : code)
        EXPECT_EQ(words[0], CSOp_BreakMarker);
    std::ostringstream records;
    points.Delete(point, records);
    EXPECT_EQ(points.GetSize(), 0);
    for (size_t i = 0; i < code.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(code[i][0], cases[i].marker);
        EXPECT_EQ(code[i][5], cases[i].next);
    }
}

} // namespace
