// CFile: open flags, failures with their causes, and positioning.
#include <gtest/gtest.h>

#include <cerrno>

#include "Platform/CFile.h"
#include "TestSupport.h"

// Open reports a failure through the CFileException passed in and returns false, leaving the file
// closed. The constructor throws the exception instead. Each case pairs an errno with the cause it
// maps to: ENOENT to fileNotFound, ENOTDIR to badPath, EISDIR to accessDenied, EEXIST to
// genericException.
TEST(CFile, OpenFailuresCarryCauseErrnoAndPath)
{
    korvantest::TempDir dir;
    korvantest::WriteFile(dir.File("plain"), "x");
    struct Case {
        std::string path;
        UINT flags;
        int cause;
        int osError;
    } cases[] = {
        {dir.File("missing"), CFile::modeRead, CFileException::fileNotFound, ENOENT},
        {dir.File("no/such/dir"), CFile::modeCreate | CFile::modeWrite,
         CFileException::fileNotFound, ENOENT},
        {dir.File("plain/below"), CFile::modeRead, CFileException::badPath, ENOTDIR},
        {dir.Path(), CFile::modeWrite, CFileException::accessDenied, EISDIR},
        {dir.File("plain"), CFile::modeCreate | CFile::modeCreateNew | CFile::modeWrite,
         CFileException::genericException, EEXIST},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CFile file;
        CFileException error;
        EXPECT_FALSE(file.Open(c.path.c_str(), c.flags, &error));
        EXPECT_EQ(error.m_cause, c.cause);
        EXPECT_EQ(error.m_lOsError, c.osError);
        EXPECT_EQ(error.m_strFileName, c.path.c_str());
        EXPECT_FALSE(file.IsOpen());
    }
    // The constructor form of the first case throws rather than returning a status.
    EXPECT_THROW(CFile(dir.File("missing").c_str(), CFile::modeRead), CFileException);
}

TEST(CFile, CreateTruncatesUnlessNoTruncateIsGivenAndCreatesNewFilesOnly)
{
    korvantest::TempDir dir;
    std::string path = dir.File("data");
    korvantest::WriteFile(path, "abcdef");
    {
        // modeNoTruncate keeps the existing six bytes while modeCreate is given.
        CFile keep(path.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite);
        EXPECT_EQ(keep.GetLength(), 6u);
        // SeekToEnd returns the new position, which equals the length.
        EXPECT_EQ(keep.SeekToEnd(), 6u);
        keep.Write("gh", 2);
        keep.Close();
    }
    EXPECT_EQ(korvantest::ReadFile(path), "abcdefgh");
    // modeCreate without modeNoTruncate empties the eight-byte file.
    CFile fresh(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    EXPECT_EQ(fresh.GetLength(), 0u);
    // modeCreateNew succeeds only because "new" does not exist yet. On the existing "plain" file
    // it fails with EEXIST.
    CFile made(dir.File("new").c_str(), CFile::modeCreate | CFile::modeCreateNew | CFile::modeWrite);
    EXPECT_EQ(made.GetLength(), 0u);
}

TEST(CFile, ReadSeekAndPositions)
{
    korvantest::TempDir dir;
    std::string path = dir.File("data");
    korvantest::WriteFile(path, "0123456789");
    CFile file(path.c_str(), CFile::modeRead | CFile::shareDenyWrite);
    EXPECT_EQ(file.GetFilePath(), path.c_str());
    char buffer[8] = {};
    // Every Seek returns the resulting absolute position.
    EXPECT_EQ(file.Seek(4, CFile::begin), 4u);
    EXPECT_EQ(file.Read(buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "456");
    // After reading three bytes from 4 the position is 7, and -2 from there gives 5.
    EXPECT_EQ(file.Seek(-2, CFile::current), 5u);
    EXPECT_EQ(file.Seek(-1, CFile::end), 9u);
    // Eight bytes are asked for at position 9 of ten, so the read returns 1.
    EXPECT_EQ(file.Read(buffer, 8), 1u); // short only at the end
    EXPECT_EQ(file.GetPosition(), 10u);
    // Seeking 20 back from position 10 would go before the start and throws.
    EXPECT_THROW(file.Seek(-20, CFile::current), CFileException);
    try {
        file.Write("x", 1);
        ADD_FAILURE() << "writing a file opened for reading succeeded";
    } catch (const CFileException& e) {
        // The descriptor is open for reading only, so the write fails with the operating system's
        // EBADF.
        EXPECT_EQ(e.m_lOsError, EBADF);
    }
    file.Close();
    try {
        // A second Close finds no open file and raises invalidFile.
        file.Close();
        ADD_FAILURE() << "closing twice succeeded";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::invalidFile);
    }
}
