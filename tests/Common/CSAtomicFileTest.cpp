// Files replaced through a temporary file: the target changes only on Commit, and nothing
// is left behind either way.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Common/CSAtomicFile.h"
#include "TestSupport.h"

namespace {

using korvantest::ReadFile;
using korvantest::WriteFile;

// Counts every entry the directory iterator yields, files and folders alike. A count of 1 shows
// that only the target is left and no temporary file remains.
int FilesIn(const std::string &directory)
{
    int count = 0;
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(directory))
        ++count;
    return count;
}

// Writes the text's bytes, with no terminating zero, through the object that GetFile returns. The
// length is narrowed to UINT for Write.
void WriteText(CSAtomicFile &file, const std::string &text)
{
    file.GetFile().Write(text.data(), static_cast<UINT>(text.size()));
}

// Before Commit the target still reads "old". After Commit and the end of scope it holds the new
// text, and the directory again holds one entry.
TEST(CSAtomicFileTest, CommitReplacesTheTargetAndLeavesNoTemporary)
{
    korvantest::TempDir dir;
    std::string target = dir.File("catalog.vlb");
    ASSERT_TRUE(WriteFile(target, "old"));
    {
        CSAtomicFile file(target.c_str());
        WriteText(file, "new content");
        EXPECT_EQ(ReadFile(target), "old") << "the target changes only on Commit";
        file.Commit();
        file.Close(); // harmless after Commit
    }
    EXPECT_EQ(ReadFile(target), "new content");
    EXPECT_EQ(FilesIn(dir.Path()), 1);
}

// Close without Commit must keep the old content and remove the temporary, so the directory count
// stays at 1.
TEST(CSAtomicFileTest, AnUncommittedFileLeavesTheTargetAsItWas)
{
    korvantest::TempDir dir;
    std::string target = dir.File("prim.var");
    ASSERT_TRUE(WriteFile(target, "old"));
    {
        CSAtomicFile file(target.c_str());
        WriteText(file, "half a unit");
        file.Close();
    }
    EXPECT_EQ(ReadFile(target), "old");
    EXPECT_EQ(FilesIn(dir.Path()), 1);
}

// Two calls for one target must give different names. Each name starts with the target's full path
// and already exists on disk, so the temporary lies in the target's own folder.
TEST(CSAtomicFileTest, TemporaryNamesAreFreshAndBesideTheTarget)
{
    korvantest::TempDir dir;
    std::string target = dir.File("x.dep");
    CString first = CSAtomicFile::CreateTemporaryBeside(target.c_str());
    CString second = CSAtomicFile::CreateTemporaryBeside(target.c_str());
    EXPECT_NE(first, second);
    EXPECT_EQ(first.Left(static_cast<int>(target.size())), target.c_str());
    EXPECT_TRUE(std::filesystem::exists(first.str()));
}

// When the target's folder is absent, CreateTemporaryBeside returns an empty CString. The
// constructor reports the same case by throwing CFileException.
TEST(CSAtomicFileTest, ATargetInAMissingDirectoryThrows)
{
    korvantest::TempDir dir;
    std::string target = dir.File("missing/catalog.vlb");
    EXPECT_EQ(CSAtomicFile::CreateTemporaryBeside(target.c_str()), "");
    EXPECT_THROW(CSAtomicFile file(target.c_str()), CFileException);
}

} // namespace
