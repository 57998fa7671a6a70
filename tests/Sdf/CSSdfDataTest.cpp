// SDF files as the data model holds them: interning of cells and timing entries, and the
// cache of files read that the simulator's requests share.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "Common/CSError.h"
#include "Sdf/CSSdfCell.h"
#include "Sdf/CSSdfData.h"
#include "Sdf/CSSdfRequests.h"
#include "Sdf/CSSdfTimingEntries.h"
#include "TestSupport.h"

namespace {

std::string Cell(const char *instance, const char *entries)
{
    return std::string("(CELL (CELLTYPE \"inv\") (INSTANCE ") + instance + ") (DELAY (ABSOLUTE " +
           entries + "))) ";
}

std::string File(const std::string &cells)
{
    return "(DELAYFILE (SDFVERSION \"3.0\") " + cells + ")";
}

// Loads text for the typical values; no message is expected.
class SdfFile {
public:
    explicit SdfFile(const std::string &text)
    {
        korvantest::WriteFile(m_dir.File("t.sdf"), text);
        CSError::InstallStream(&m_messages);
        EXPECT_EQ(m_data.LoadData(), 1);
        CSError::UnInstallStream();
        EXPECT_EQ(m_messages.str(), "");
    }
    const CSSdfData &Data() const { return m_data; }
    const CSSdfCell *CellAt(int i) const { return m_data.GetCells()[i]; }
    const CSSdfTimingSpec *SpecOf(int cell, int i) const
    {
        return CellAt(cell)->GetTimingSpecs()->GetAt(i);
    }

private:
    korvantest::TempDir m_dir;
    std::ostringstream m_messages;
    CSSdfData m_data{m_dir.File("t.sdf").c_str(), CSSdf_Typ};
};

TEST(SdfData, EqualCellsMergeAndEqualEntriesAreShared)
{
    // Same type and timing: one cell listing both instances.
    const SdfFile same(File(Cell("u1", "(IOPATH a y (1))") + Cell("u2", "(IOPATH a y (1))")));
    ASSERT_EQ(same.Data().GetCells().GetSize(), 1);
    EXPECT_EQ(same.CellAt(0)->GetInstanceCount(), 2);

    // Other values: two cells; the same port paths are one object.
    const SdfFile values(File(Cell("u1", "(IOPATH a y (1))") + Cell("u2", "(IOPATH a y (2))")));
    ASSERT_EQ(values.Data().GetCells().GetSize(), 2);
    const auto *first = static_cast<const CSSdfIoPath *>(values.SpecOf(0, 0));
    const auto *second = static_cast<const CSSdfIoPath *>(values.SpecOf(1, 0));
    EXPECT_NE(first, second);
    EXPECT_EQ(first->GetRefEdge(), second->GetRefEdge());

    // An entry repeated in two cells is one object; with a COND naming a port it is two.
    const SdfFile shared(File(Cell("u1", "(IOPATH a y (1)) (COND en (IOPATH b y (1)))") +
                              Cell("u2", "(IOPATH a y (1)) (COND en (IOPATH b y (1))) "
                                         "(PORT a (1))")));
    ASSERT_EQ(shared.Data().GetCells().GetSize(), 2);
    EXPECT_EQ(shared.SpecOf(0, 0), shared.SpecOf(1, 0));
    EXPECT_NE(shared.SpecOf(0, 1), shared.SpecOf(1, 1));

    // The wildcard, an empty path and a path never merge.
    const SdfFile kinds(File(Cell("*", "(IOPATH a y (1))") + Cell("", "(IOPATH a y (1))") +
                             Cell("u1", "(IOPATH a y (1))") + Cell("u2", "(IOPATH a y (1))")));
    ASSERT_EQ(kinds.Data().GetCells().GetSize(), 3);
    EXPECT_EQ(kinds.CellAt(2)->GetInstanceCount(), 2);
}

TEST(SdfData, TimingChecksCompareUndefinedValuesAlike)
{
    const SdfFile checks(File("(CELL (CELLTYPE \"ff\") (INSTANCE u1) (TIMINGCHECK "
                              "(SETUP d clk (1::)) (SETUP d clk (2::)) (SETUP d clk (:1:))))"));
    const CSSdfTimingSpecs &specs = *checks.CellAt(0)->GetTimingSpecs();
    ASSERT_EQ(specs.GetSize(), 3);
    EXPECT_EQ(specs[0], specs[1]); // both undefined for the typical value
    EXPECT_NE(specs[0], specs[2]);
}

class SdfCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_file = m_dir.File("c.sdf");
        korvantest::WriteFile(m_file, File(Cell("u1", "(IOPATH a y (1:2:3))")));
    }

    // Attaches a request per type to the file (or to name); returns the reading lines, then
    // the messages.
    std::string Attach(CSSdfSpecArray &specs, const std::vector<CSSdfEType> &types,
                       const std::string &name = "")
    {
        for (CSSdfEType type : types)
            specs.Add(new CSSdfSpec("/", (name.empty() ? m_file : name).c_str(), type));
        std::ostringstream messages;
        CSError::InstallStream(&messages);
        testing::internal::CaptureStdout();
        specs.Attach();
        std::string output = testing::internal::GetCapturedStdout() + messages.str();
        CSError::UnInstallStream();
        for (size_t at; (at = output.find(m_dir.Path())) != std::string::npos;)
            output.replace(at, m_dir.Path().size(), "<dir>");
        return output;
    }

    korvantest::TempDir m_dir;
    std::string m_file;
};

TEST_F(SdfCache, EachValueSetIsReadOnceAndSharedByItsRequests)
{
    const int cached = CSSdfData::AllSdfs().GetSize();
    {
        CSSdfSpecArray specs;
        EXPECT_EQ(Attach(specs, {CSSdf_Min, CSSdf_Max, CSSdf_Typ, CSSdf_Typ}),
                  "Reading SDF file <dir>/c.sdf...\nReading SDF file <dir>/c.sdf...\n"
                  "Reading SDF file <dir>/c.sdf...\n");
        ASSERT_EQ(specs.GetSize(), 4);
        EXPECT_EQ(specs[2]->GetSdfData(), specs[3]->GetSdfData());
        EXPECT_NE(specs[0]->GetSdfData(), specs[1]->GetSdfData());
        EXPECT_EQ(specs[2]->GetSdfData()->GetRefCount(), 2);
        EXPECT_EQ(CSSdfData::AllSdfs().GetSize(), cached + 3);
    }
    // Nobody holds them: the next attach frees them.
    CSSdfSpecArray none;
    Attach(none, {});
    EXPECT_EQ(CSSdfData::AllSdfs().GetSize(), cached);
}

TEST_F(SdfCache, AChangedFileIsReadAgainWhileItsOldDataStaysWithItsHolders)
{
    CSSdfSpecArray first;
    Attach(first, {CSSdf_Typ});
    CSSdfData *old = first[0]->GetSdfData();
    {
        CSSdfSpecArray again;
        EXPECT_EQ(Attach(again, {CSSdf_Typ}), "");
        EXPECT_EQ(again[0]->GetSdfData(), old);
    }
    korvantest::WriteFile(m_file, File(Cell("u9", "(IOPATH a y (7))")));
    const timespec later[2] = {{0, UTIME_OMIT}, {4000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, m_file.c_str(), later, 0), 0);
    CSSdfSpecArray changed;
    EXPECT_EQ(Attach(changed, {CSSdf_Typ}), "Reading SDF file <dir>/c.sdf...\n");
    EXPECT_NE(changed[0]->GetSdfData(), old);
    // The first request still reads its own data, which is freed with it.
    EXPECT_EQ(old->GetCells()[0]->GetInstanceCount(), 1);
    EXPECT_EQ(first[0]->GetSdfData(), old);
}

TEST_F(SdfCache, FailedFilesDropTheirRequestsOnce)
{
    korvantest::WriteFile(m_dir.File("bad.sdf"), "(DELAYFILE (SDFVERSION \"9\"))");
    CSSdfSpecArray specs;
    specs.Add(new CSSdfSpec("/u1", m_dir.File("bad.sdf").c_str(), CSSdf_Typ));
    specs.Add(new CSSdfSpec("/u2", m_dir.File("none.sdf").c_str(), CSSdf_Typ));
    specs.Add(new CSSdfSpec("/u3", m_file.c_str(), CSSdf_Typ));
    EXPECT_EQ(Attach(specs, {CSSdf_Typ}, m_dir.File("bad.sdf")),
              "Reading SDF file <dir>/bad.sdf...\nReading SDF file <dir>/c.sdf...\n"
              "Error: CSSDF0005: <dir>/bad.sdf: (line 1): SDF Version '9' not supported\n"
              "Error: CSSDF0004: '<dir>/none.sdf': Could not open file for reading\n");
    ASSERT_EQ(specs.GetSize(), 1);
    EXPECT_EQ(specs[0]->GetInstPath().str(), "/u3");
}

} // namespace
