// The statement base and statement lists: the print prefix, simplification in place,
// copies during a duplication and the archive record.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "SymbolTestKit.h"
#include "TreeKit.h"
#include "VhdlTypes/CSLabelName.h"

namespace {

using treekit::KitReturn;

// A statement that simplifies into what it was given: null keeps it, a list replaces it.
// It records the order in which statements are simplified.
class Simplifying : public CSStatement {
public:
    // Passes null for both base-class arguments, so the statement has neither of them. The list of
    // ids is shared by every statement of a test, and each one appends to it as it is simplified.
    Simplifying(int id, std::vector<int> *order, CSStatementArray *replacement = nullptr)
        : CSStatement(nullptr, nullptr), m_id(id), m_order(order), m_replacement(replacement)
    {
    }
    // Deletes a replacement that Simplify never handed over. After a call to Simplify the field is
    // null, so a list that was already handed over is not deleted a second time.
    ~Simplifying() override { delete m_replacement; }
    CSExpr *Dup() const override { return nullptr; }
    // Records the id first, then hands the replacement to the caller and clears the field, so
    // ownership moves to the caller. With no replacement it returns null, which the list takes as
    // keeping the statement unchanged.
    CSStatementArray *Simplify() override
    {
        m_order->push_back(m_id);
        CSStatementArray *replacement = m_replacement;
        m_replacement = nullptr;
        return replacement;
    }
    // Ignores the indent and prints the id and a space, so a printed list reads as its ids in
    // order, for example "21 22 3 ".
    void PrintVhdl(std::ostream &out, int indent) const override { out << m_id << " "; }

private:
    int m_id;
    std::vector<int> *m_order;
    CSStatementArray *m_replacement; // handed over by Simplify
};

// The text of the whole list printed at indent 0.
std::string Printed(const CSStatementArray &list)
{
    std::ostringstream out;
    list.PrintVhdl(out, 0);
    return out.str();
}

// A label and the postponed mark both go before the keyword in the print. The flag getters return
// the raw mask bit rather than 1, so after both are set the test expects the process-wait test to
// give 2 and the implicit-process test to give 4.
TEST(CSStatement, ALabelledPostponedStatementPrintsItsPrefix)
{
    CSLabelName label("check");
    KitReturn statement(&label, nullptr);
    statement.MakePostponed();
    std::ostringstream out;
    statement.PrintVhdl(out, 3);
    EXPECT_EQ(out.str(), "\t    check: POSTPONED RETURN;\n");
    EXPECT_EQ(statement.GetType(), nullptr);
    EXPECT_NE(statement.IsPostponed(), 0);
    EXPECT_EQ(statement.DoesProcessWait(), 0);
    statement.MakeProcessWaitFlag();
    statement.MakeImplicitProcess();
    EXPECT_EQ(statement.DoesProcessWait(), 2) << "the flag tests answer the mask";
    EXPECT_EQ(statement.IsImplicitProcess(), 4);
}

TEST(CSStatementArray, SimplifyingReplacesStatementsInPlace)
{
    std::vector<int> order;
    // 1 goes away, 2 becomes 21 and 22 (not simplified again), 3 stays.
    auto *twoParts = new CSStatementArray(new Simplifying(21, &order));
    twoParts->Add(new Simplifying(22, &order));
    // Statement 1 is replaced by an empty list, so it disappears. Statement 2 is replaced by the
    // two statements 21 and 22.
    CSStatementArray list(new Simplifying(1, &order, new CSStatementArray));
    list.Add(new Simplifying(2, &order, twoParts));
    list.Add(new Simplifying(3, &order));
    // The order 1, 2, 3 shows that the statements spliced in for 2 are not simplified again.
    // Statement 3 returns null and stays where it was.
    list.Simplify();
    EXPECT_EQ(Printed(list), "21 22 3 ");
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));

    order.clear();
    // When every statement simplifies to an empty list, the list ends up with no entries.
    CSStatementArray vanishing(new Simplifying(1, &order, new CSStatementArray));
    vanishing.Add(new Simplifying(2, &order, new CSStatementArray));
    vanishing.Simplify();
    EXPECT_EQ(vanishing.GetSize(), 0);

    // GetLast on an empty list gives null, and RemoveLast on an empty list leaves the size at 0.
    EXPECT_EQ(vanishing.GetLast(), nullptr);
    vanishing.RemoveLast();
    EXPECT_EQ(vanishing.GetSize(), 0);
    auto *last = new Simplifying(9, &order);
    vanishing.Add(last);
    EXPECT_EQ(vanishing.GetLast(), last);
    // The statement is deleted by hand on the next line, so the test relies on RemoveLast only
    // taking the entry out of the list and not deleting it.
    vanishing.RemoveLast();
    EXPECT_EQ(vanishing.GetSize(), 0);
    delete last;
}

TEST(CSStatement, ACopyDuringADuplicationRefersToTheCopiedLabelAndIsRecorded)
{
    // Duplicating the region starts a duplication, and copying the body happens inside it. The
    // original statement is then mapped to its copy, both by the table's static map and by
    // DupStmt.
    CSSymTable region(nullptr, nullptr);
    auto *label = static_cast<CSLabelName *>(region.Add(new CSLabelName("l")));
    CSStatementArray body(new KitReturn(label, nullptr));
    std::unique_ptr<CSSymTable> copy(region.Dup(nullptr, nullptr));
    std::unique_ptr<CSStatementArray> copiedBody(body.Dup());
    CSStatement *copied = copiedBody->GetAt(0);
    EXPECT_EQ(CSSymTable::StatementMap(body.GetAt(0)), copied);
    EXPECT_EQ(body.GetAt(0)->DupStmt(), copied);
    auto *copiedLabel = static_cast<CSLabelName *>(copy->LookupHere("l"));
    // The duplication is closed before the label checks. Only after this do the copied statement
    // and the copied label refer to each other instead of to the originals.
    CSSymTable::DupDone();
    EXPECT_EQ(copied->GetLabel(), copiedLabel);
    EXPECT_NE(copiedLabel, label);
    EXPECT_EQ(copiedLabel->GetStatement(), copied);
}

TEST(CSStatement, AStatementWithoutLabelOrScopeReadsBackWithout)
{
    // A statement with neither a label nor a scope is written through WriteObject and read back
    // with the extraction operator. The caller owns what is read.
    CSStatementArray body(new KitReturn(nullptr, nullptr));
    body.GetAt(0)->MakePostponed();
    CSStatementArray *read = nullptr;
    symkit::RoundTrip([&](CSArchive &ar) { ar.WriteObject(&body); },
                      [&](CSArchive &ar) { ar >> read; });
    std::unique_ptr<CSStatementArray> owned(read);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetSize(), 1);
    EXPECT_EQ(read->GetAt(0)->GetLabel(), nullptr);
    EXPECT_EQ(read->GetAt(0)->GetSymTable(), nullptr);
    EXPECT_NE(read->GetAt(0)->IsPostponed(), 0);
    // Without a label, nothing comes before the space that leads into the postponed prefix.
    EXPECT_EQ(Printed(*read), " POSTPONED RETURN;\n");
}

} // namespace
