// Paths: normalising, absolute and relative forms, directories, legal names, modification
// times, and the installation root found by a real program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "Common/CSPathUtil.h"
#include "TestSupport.h"

namespace {

std::string Text(const CSPathText& text)
{
    // A null result is shown as "<null>", so a null and a path text can both be compared and
    // printed by EXPECT_EQ.
    return text ? std::string(text.get()) : std::string("<null>");
}

std::string CurrentDirectory()
{
    return std::filesystem::current_path().string();
}

// Runs checks in a child, where the installation root and the environment may change freely;
// the child's failures are printed there and turn into its exit status.
void ExpectInChild(const std::function<void()>& checks)
{
    int status = korvantest::RunInChild([&] {
        checks();
        // _exit does not flush stdio buffers, so the failure messages gtest printed in the child
        // would otherwise be lost.
        std::fflush(nullptr);
        // HasFailure sees only the checks that ran in this child.
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    });
    EXPECT_EQ(status, 0);
}

} // namespace

TEST(CSPathUtil, CleanUpPathNameCases)
{
    setenv("KORVAN_TEST_DIR", "/opt/x", 1);
    unsetenv("KORVAN_TEST_UNSET");
    // Backslashes become '/' and '.' and '..' steps fold. In a relative path, a '..' above the
    // start is kept; above '/' it is dropped. A doubled slash stays unless a '.' step is folded
    // there. A path folding to nothing gives "", not "/". $NAME and %NAME% expand when the
    // variable is set. An unset $NAME stays as written, while an unset %NAME% loses its closing
    // '%'.
    const struct {
        const char* path;
        const char* clean;
    } cases[] = {
        {"a/b/../c", "a/c"},
        {"a\\.\\b\\", "a/b/"},
        {"..\\a", "../a"},
        {"a\\..\\..\\b", "../b"},
        {"C:\\x\\..\\y", "C:/y"},
        {"\\\\srv\\share\\.\\d", "//srv/share/d"},
        {"a/b/c/../../d/./e/", "a/d/e/"},
        {"./.", "."},
        {"a//./b", "a/b"},
        {"a//b", "a//b"}, // no "." step: left as written
        {"/../a", "/a"},  // ".." above the root stays at the root
        {"/a/..", "/"},
        {"a/../", ""}, // never turns into the root "/"
        {"/", "/"},
        {"", ""},
        {"$KORVAN_TEST_DIR/lib", "/opt/x/lib"},
        {"%KORVAN_TEST_DIR%/lib/../src", "/opt/x/src"},
        {"$KORVAN_TEST_UNSET/x", "$KORVAN_TEST_UNSET/x"},
        {"%KORVAN_TEST_UNSET%/x", "%KORVAN_TEST_UNSET/x"},
        {"a/%KORVAN_TEST_UNSET/b%c", "a/%KORVAN_TEST_UNSET/b%c"},
        {"cost$", "cost$"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(CSCleanUpPathName(c.path)), c.clean) << c.path;
    // A null path gives null.
    EXPECT_EQ(CSCleanUpPathName(nullptr), nullptr);
    // The variable is unset again so it does not leak into later tests in this process.
    unsetenv("KORVAN_TEST_DIR");
}

TEST(CSPathUtil, FullAndRelativePathNames)
{
    const std::string cwd = CurrentDirectory();
    // A relative path is joined to the base, and a relative base is itself taken from the current
    // directory. A null or empty base means the current directory. An absolute path ignores the
    // base and is only normalised.
    const struct {
        const char* path;
        const char* base;
        std::string full;
    } fullCases[] = {
        {"c.vhd", "/w/src", "/w/src/c.vhd"},
        {"../c.vhd", "/w/src/", "/w/c.vhd"},
        {"/abs/./x", "/w", "/abs/x"},
        {"\\abs\\y", "/w", "/abs/y"},
        {"x", "rel", cwd + "/rel/x"},
        {"x", nullptr, cwd + "/x"},
        {"x", "", cwd + "/x"},
    };
    for (const auto& c : fullCases)
        EXPECT_EQ(Text(CSGetFullPathName(c.path, c.base)), c.full) << c.path;

    // Shared leading directories are replaced by '..' steps for each remaining base directory.
    // Names must match whole and with case, and sharing only the root gives the absolute path
    // back.
    const struct {
        const char* path;
        const char* base;
        const char* relative;
    } relativeCases[] = {
        {"/a/b/c.vhd", "/a/d", "../b/c.vhd"},
        {"/a/b/c.vhd", "/a/d/e/", "../../b/c.vhd"},
        {"/a/b/c.vhd", "/a/b", "c.vhd"},
        {"/a/bc/x", "/a/b", "../bc/x"},     // a shared prefix is not a shared directory
        {"/x/b/c.vhd", "/a", "/x/b/c.vhd"}, // only the root in common: absolute
        {"/A/b", "/a/c", "/A/b"},           // names compare with case
        {"rel/./x", "/a", "rel/x"},         // a relative path is only normalised
    };
    for (const auto& c : relativeCases)
        EXPECT_EQ(Text(CSGetRelativePathName(c.path, c.base)), c.relative) << c.path;
    // A null base means the current directory.
    EXPECT_EQ(Text(CSGetRelativePathName((cwd + "/q/r.vhd").c_str(), nullptr)), "q/r.vhd");
    EXPECT_EQ(CSGetFullPathName(nullptr, "/w"), nullptr);
    EXPECT_EQ(CSGetRelativePathName(nullptr, "/w"), nullptr);
}

TEST(CSPathUtil, BaseDirBaseNameAndAppend)
{
    // The base dir is taken from the normalised path and runs up to its last '/'. A name without a
    // directory gives null, and a trailing slash gives an empty base name.
    EXPECT_EQ(Text(CSGetBaseDir("a/b/c.vhd")), "a/b/");
    EXPECT_EQ(Text(CSGetBaseDir("a\\..\\b\\c")), "b/");
    EXPECT_EQ(CSGetBaseDir("c.vhd"), nullptr);
    EXPECT_EQ(CSGetBaseDir(nullptr), nullptr);
    EXPECT_EQ(Text(CSGetBaseName("a/b/c.vhd")), "c.vhd");
    EXPECT_EQ(Text(CSGetBaseName("c.vhd")), "c.vhd");
    EXPECT_EQ(Text(CSGetBaseName("a/b/")), "");
    EXPECT_EQ(CSGetBaseName(nullptr), nullptr);

    // An empty or null directory becomes ".". Leading separators of the name are dropped. A
    // separator is added only when the directory does not already end with one, and a trailing
    // backslash counts and is kept.
    EXPECT_EQ(Text(CSAppendToPath("", "\\x")), "./x");
    EXPECT_EQ(Text(CSAppendToPath(nullptr, "x")), "./x");
    EXPECT_EQ(Text(CSAppendToPath("dir", "x")), "dir/x");
    EXPECT_EQ(Text(CSAppendToPath("dir/", "//x")), "dir/x");
    EXPECT_EQ(Text(CSAppendToPath("dir\\", "x")), "dir\\x");

    // CSUseUnixSlashes rewrites its argument in place, so it needs a writable array rather than a
    // literal.
    char mixed[] = "a\\b/c\\";
    EXPECT_STREQ(CSUseUnixSlashes(mixed), "a/b/c/");
    EXPECT_EQ(CSUseUnixSlashes(nullptr), nullptr);
    // A leading '/' or '\' makes a path full; an empty path is not full.
    EXPECT_TRUE(CSIsFullPathName("/a"));
    EXPECT_TRUE(CSIsFullPathName("\\a"));
    EXPECT_FALSE(CSIsFullPathName("a/b"));
    EXPECT_FALSE(CSIsFullPathName(""));
}

TEST(CSPathUtil, LegalizeNameCases)
{
    // Lowercase reserved names such as con, nul, com1 and cas9 get a '~' prefix, while upper case
    // and longer names stay. ':' becomes '@', and illegal first or last characters become '~'. A
    // 128-character name loses its last character, which is XORed into the first; for example, 'a'
    // ^ 'Q' gives '0'.
    const struct {
        std::string name;
        std::string legal;
    } cases[] = {
        {"con", "~con"},
        {"CON", "CON"},
        {"nul", "~nul"},
        {"com1", "~com1"},
        {"cas9", "~cas9"},
        {"console", "console"},
        {"a:b", "a@b"},
        {"\\a/b\\", "~a+b-"}, // extended identifier: '\' and '/' replaced
        {"$x", "~x"},
        {" a ", "~a~"},
        {"\x80z", "~z"},
        {"ab\x01?", "ab+="},
        {"tab\x7f", "tab="},
        {"", ""},
        {std::string(127, 'a') + "Q", "0" + std::string(126, 'a')}, // 'a' ^ 'Q' is '0'
        {std::string(127, 'a') + "R", "3" + std::string(126, 'a')},
        {std::string(128, 'b'), "~" + std::string(126, 'b')}, // equal characters fold to 1
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSLegalizeName(c.name.c_str()).str(), c.legal) << c.name;
    // A null name gives an empty result.
    EXPECT_EQ(CSLegalizeName(nullptr).str(), "");
}

TEST(CSPathUtil, MakeDirCreatesParentsAndRefusesFiles)
{
    korvantest::TempDir dir;
    const std::string deep = dir.File("x/y/z");
    // All missing parents are created, and an existing directory, even with a trailing slash, also
    // returns 0.
    EXPECT_EQ(CSMakeDir(deep.c_str(), 1), 0);
    EXPECT_TRUE(std::filesystem::is_directory(deep));
    EXPECT_EQ(CSMakeDir((deep + "/").c_str(), 1), 0); // exists already

    // The path is normalised before creation, so "q" is never made, even though the flag is 0 and
    // "p" did not exist.
    EXPECT_EQ(CSMakeDir((dir.File("p/./q/../r")).c_str(), 0), 0);
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("p/r")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("p/q")));

    ASSERT_TRUE(korvantest::WriteFile(dir.File("file"), "x"));
    // A regular file where a directory is wanted, as the target or as a parent, gives -1.
    EXPECT_EQ(CSMakeDir(dir.File("file").c_str(), 1), -1);
    EXPECT_EQ(CSMakeDir(dir.File("file/sub").c_str(), 1), -1);

    // The root, '.', '..', an empty path and null have nothing to create and return 0.
    for (const char* nothingToDo : {"/", "//", ".", "..", ""})
        EXPECT_EQ(CSMakeDir(nothingToDo, 0), 0) << nothingToDo;
    EXPECT_EQ(CSMakeDir(nullptr, 0), 0);
}

TEST(CSPathUtil, FileModTime)
{
    korvantest::TempDir dir;
    const std::string file = dir.File("t.vhd");
    ASSERT_TRUE(korvantest::WriteFile(file, "x"));
    // utimensat sets the access time first and the modification time second. Only the second value
    // must come back.
    const struct timespec times[2] = {{1000000000, 0}, {1234567890, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    EXPECT_EQ(CSGetFileModTime(file.c_str()), 1234567890L);
    EXPECT_EQ(CSGetFileModTime(dir.File("missing").c_str()), -1L);

    // A modification time before 1970 is reported as 0. File systems that refuse negative times
    // skip this check.
    const struct timespec before1970[2] = {{0, 0}, {-100, 0}};
    if (utimensat(AT_FDCWD, file.c_str(), before1970, 0) == 0) {
        EXPECT_EQ(CSGetFileModTime(file.c_str()), 0L);
    }
}

// The readers' one open: a folder and a missing file fail with their errno; a FIFO opens at
// once, reads as empty without a writer and, with one, reads what it sends (the child's
// watchdog ends a blocked open). The stream and C-stream forms read the same bytes.
TEST(CSPathUtil, OpenForReadingRefusesFoldersAndNeverBlocksOnAFifo)
{
    korvantest::TempDir dir;
    ASSERT_TRUE(korvantest::WriteFile(dir.File("text"), "line\n"));
    ASSERT_TRUE(std::filesystem::create_directory(dir.File("folder")));
    ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
    // Each open form fails on a folder or a missing file. The descriptor form leaves the matching
    // errno.
    for (const auto &[name, error] : {std::pair{"folder", EISDIR}, {"missing", ENOENT}}) {
        errno = 0;
        EXPECT_EQ(CSOpenForReading(dir.File(name).c_str()), -1) << name;
        EXPECT_EQ(errno, error) << name;
        EXPECT_EQ(CSOpenInputStream(dir.File(name).c_str()), nullptr) << name;
        EXPECT_EQ(CSOpenInputFile(dir.File(name).c_str()), nullptr) << name;
    }
    EXPECT_EQ(CSOpenForReading(nullptr), -1);

    // This runs in a child, so an open that blocked by mistake ends in that child alone. The
    // expected text is built as follows: "line" from the stream, 'l' from the C stream, " 0" from
    // the FIFO without a writer, "x" sent through it, and " 0" after the writer closes.
    const std::string seen = korvantest::RunInChildForText(
        [&] {
            std::string text;
            std::unique_ptr<std::istream> stream = CSOpenInputStream(dir.File("text").c_str());
            std::getline(*stream, text);
            std::FILE *file = CSOpenInputFile(dir.File("text").c_str());
            text += static_cast<char>(std::fgetc(file));
            std::fclose(file);
            // With no writer, the open still returns at once, and a read reports end of file (0).
            const int alone = CSOpenForReading(dir.File("fifo").c_str());
            char byte = 0;
            text += " " + std::to_string(read(alone, &byte, 1));
            // A writer opened non-blocking succeeds while a reader has the FIFO open.
            const int writer = open(dir.File("fifo").c_str(), O_WRONLY | O_NONBLOCK);
            const int fed = CSOpenForReading(dir.File("fifo").c_str());
            // The second reader, fed, keeps the FIFO open for the writer after the first one is
            // closed.
            close(alone);
            if (write(writer, "x", 1) == 1 && read(fed, &byte, 1) == 1)
                text += byte;
            close(writer);
            // Once the writer is closed, the read on fed returns 0 instead of waiting.
            text += " " + std::to_string(read(fed, &byte, 1));
            close(fed);
            return text;
        },
        10);
    EXPECT_EQ(seen, "linel 0x 0");
}

TEST(CSPathUtil, VariablesAndPrintPathWithTheRoot)
{
    // The root is fixed once per process, so these checks need a fresh child.
    ExpectInChild([] {
        // Until the root is set, $KORVANEDA has no value and stays as written.
        setenv("KORVANEDA", " /inst/ ", 1);
        EXPECT_EQ(Text(CSCleanUpPathName("$KORVANEDA/lib")), "$KORVANEDA/lib");
        EXPECT_STREQ(CSGetKorvanEnv(), "");
        // A null program path does not set the root.
        CSSetKorvanEnv(nullptr);
        EXPECT_STREQ(CSGetKorvanEnv(), "");

        CSSetKorvanEnv("anything");
        // KORVANEDA takes precedence over the program path, and its value is trimmed of spaces and
        // the trailing slash: " /inst/ " becomes "/inst".
        EXPECT_STREQ(CSGetKorvanEnv(), "/inst");
        setenv("KORVANEDA", "/elsewhere", 1);
        CSSetKorvanEnv("again"); // fixed once per process
        EXPECT_STREQ(CSGetKorvanEnv(), "/inst");

        // With HOME unset, $HOME stays as written. $KORVAN expands to the root just as $KORVANEDA
        // does.
        unsetenv("HOME");
        const struct {
            const char* path;
            const char* clean;
        } cases[] = {
            {"$KORVANEDA\\lib", "/inst/lib"},
            {"%KORVANEDA%\\lib", "/inst/lib"},
            {"$KORVAN/bin/../lib", "/inst/lib"},
            {"$HOME", "$HOME"},
            {"$HOME/x", "$HOME/x"},
        };
        for (const auto& c : cases)
            EXPECT_EQ(Text(CSCleanUpPathName(c.path)), c.clean) << c.path;
        EXPECT_EQ(Text(CSGetFullPathName("$KORVANEDA/lib/ieee.kvl", "/w")), "/inst/lib/ieee.kvl");

        // The root prefix is printed as $KORVANEDA only when the match has the same case and ends
        // at a separator. The rest keeps its own slash style.
        const struct {
            const char* path;
            const char* printed;
        } printCases[] = {
            {"/inst/lib/x", "$KORVANEDA/lib/x"},
            {"\\inst\\lib", "$KORVANEDA\\lib"},
            {"/inst", "$KORVANEDA"},
            {"/install/x", "/install/x"}, // the root must end at a separator
            {"/INST/lib", "/INST/lib"},
            {"lib/x", "lib/x"},
        };
        for (const auto& c : printCases) {
            std::ostringstream out;
            CSKorvanEnvPrintPath(out, c.path);
            EXPECT_EQ(out.str(), c.printed) << c.path;
        }
    });
}

namespace {

std::string ProbeTree()
{
    // Resolves links to the probe's real file and goes up three levels to the tree it is installed
    // in.
    return std::filesystem::canonical(KORVAN_ROOTPROBE).parent_path().parent_path().parent_path();
}

} // namespace

TEST(CSPathUtil, RootIsTheTreeOfTheProgramsRealFile)
{
    korvantest::TempDir other;
    std::filesystem::create_directories(other.File("bin/linux64"));
    const std::string link = other.File("bin/linux64/prog");
    // The link sits in a tree with the same bin/linux64 layout as the real one, so going up from
    // the link would give a different root.
    std::filesystem::create_symlink(KORVAN_ROOTPROBE, link);

    // Reached through a symbolic link in another tree, the program still finds the tree it
    // is installed in (its libraries and files live there), not the link's.
    korvantest::ProgramResult run = korvantest::RunProgram({link}, [] { unsetenv("KORVANEDA"); });
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, ProbeTree() + "\n");

    // Started by name through PATH, argv[0] holds no directory at all.
    run = korvantest::RunProgram({"prog"}, [&] {
        unsetenv("KORVANEDA");
        setenv("PATH", other.File("bin/linux64").c_str(), 1);
    });
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, ProbeTree() + "\n");
}

TEST(CSPathUtil, RootFromKorvanedaWins)
{
    korvantest::ProgramResult run =
        korvantest::RunProgram({KORVAN_ROOTPROBE}, [] { setenv("KORVANEDA", "  /opt/kv//  ", 1); });
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "/opt/kv\n");

    // An empty value counts as missing.
    run = korvantest::RunProgram({KORVAN_ROOTPROBE}, [] { setenv("KORVANEDA", " / ", 1); });
    EXPECT_EQ(run.output, ProbeTree() + "\n");
}

TEST(CSPathUtil, MissingRootIsAnInternalError)
{
    // A copy of the program two levels below "/" has no tree above it.
    std::string pattern = "/tmp/kvrootXXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    // canonical resolves any links in /tmp, so the slash count reflects the real depth.
    const std::string dir = std::filesystem::canonical(pattern).string();
    const std::string program = dir + "/prog";
    std::filesystem::copy_file(KORVAN_ROOTPROBE, program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);

    korvantest::ProgramResult run{};
    // The copy runs only when the directory is exactly one level below "/", so that going up three
    // levels from the program leaves the file system.
    if (std::count(dir.begin(), dir.end(), '/') == 2) {
        run = korvantest::RunProgram({program}, [] {
            unsetenv("KORVANEDA");
            // The copied program now lies outside the build tree, so the loader is pointed at
            // KORVAN_VELMAR_DIR for its libraries.
            setenv("LD_LIBRARY_PATH", KORVAN_VELMAR_DIR, 1);
        });
    }
    // The directory is removed before any skip, so nothing is left behind in /tmp.
    std::filesystem::remove_all(dir);
    if (std::count(dir.begin(), dir.end(), '/') != 2)
        GTEST_SKIP() << "/tmp is not directly below the root here: " << dir;

    // A missing root ends the program with status 1 and an "Internal Error: " line.
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(run.output.rfind("Internal Error: ", 0), 0u) << run.output;
    EXPECT_NE(run.output.find("Coult not detect installation location or KORVANEDA environment "
                              "variable missing\n"),
              std::string::npos)
        << run.output;
}
