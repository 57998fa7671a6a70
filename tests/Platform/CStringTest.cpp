// CString: the operations the rest of the system relies on.
#include <gtest/gtest.h>

#include "Platform/CString.h"

TEST(CString, SubstringsClampAtTheEnds)
{
    CString s("entity");
    EXPECT_EQ(s.Mid(2), "tity");
    EXPECT_EQ(s.Mid(2, 3), "tit");
    // Mid clamps a count that runs past the end: from index 4 of the six characters only "ty" is
    // left, and a start past the end gives an empty string.
    EXPECT_EQ(s.Mid(4, 100), "ty");
    EXPECT_EQ(s.Mid(100), "");
    EXPECT_EQ(s.Left(3), "ent");
    EXPECT_EQ(s.Right(2), "ty");
    // A negative count gives an empty string rather than failing.
    EXPECT_EQ(s.Left(-1), "");
}

TEST(CString, FindAndReverseFind)
{
    CString s("a/b/c");
    EXPECT_EQ(s.Find('/'), 1);
    EXPECT_EQ(s.Find('/', 2), 3);
    EXPECT_EQ(s.Find('/', 99), -1);
    EXPECT_EQ(s.Find("b/c"), 2);
    EXPECT_EQ(s.Find("x"), -1);
    EXPECT_EQ(s.ReverseFind('/'), 3);
    EXPECT_EQ(s.FindOneOf("cb"), 2);
}

TEST(CString, CaseAndComparison)
{
    CString s("Work");
    EXPECT_EQ(s.CompareNoCase("WORK"), 0);
    EXPECT_NE(s.Compare("WORK"), 0);
    s.MakeUpper();
    EXPECT_EQ(s, "WORK");
    s.MakeLower();
    EXPECT_EQ(s, "work");
    EXPECT_LT(CString("abc"), CString("abd"));
    EXPECT_TRUE(CString("b") > "a");
}

TEST(CString, FormatGrowsPastAnyFixedBuffer)
{
    CString s;
    s.Format("%d-%s", 42, "x");
    EXPECT_EQ(s, "42-x");
    std::string big(10000, 'q');
    s.Format("<%s>", big.c_str());
    // The 10000 characters plus the two angle brackets make 10002, so Format has to grow to the
    // full formatted length.
    EXPECT_EQ(s.GetLength(), 10002);
    s.AppendFormat("%c", '!');
    EXPECT_EQ(s.Right(2), ">!");
}

TEST(CString, BufferWritesAndRelease)
{
    CString s("ab");
    char* buffer = s.GetBuffer(10);
    std::snprintf(buffer, 11, "hello");
    // With no length given, ReleaseBuffer takes the length up to the terminating zero that
    // snprintf wrote after "hello".
    s.ReleaseBuffer();
    EXPECT_EQ(s, "hello");
    buffer = s.GetBuffer(0);
    buffer[1] = 'E';
    // An explicit length of 3 cuts "hEllo" to "hEl", whatever lies after it in the buffer.
    s.ReleaseBuffer(3);
    EXPECT_EQ(s, "hEl");
}

TEST(CString, EditingOperations)
{
    CString s("  a.b.c  ");
    s.TrimLeft();
    s.TrimRight();
    EXPECT_EQ(s, "a.b.c");
    EXPECT_EQ(s.Replace('.', '/'), 2);
    EXPECT_EQ(s.Replace("/", "::"), 2);
    EXPECT_EQ(s, "a::b::c");
    EXPECT_EQ(s.Remove(':'), 4);
    s.Insert(1, "-");
    // Removing the colons left "abc", inserting at 1 gave "a-bc", and deleting index 0 leaves
    // "-bc".
    s.Delete(0);
    EXPECT_EQ(s, "-bc");
    EXPECT_EQ(CString("x") + "y" + 'z', "xyz");
}
