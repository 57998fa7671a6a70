// The hostile files of the bad-input tables.
#include "HostileInputs.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace korvantest {

// The table of kinds is filled before any file is made, and only the unreadable entry is appended
// later. On any failure the test gets a non-fatal gtest failure and an empty list, so a
// table-driven test then runs no cases.
std::vector<HostileInput> MakeHostileInputs(const TempDir& dir)
{
    std::vector<HostileInput> inputs = {{"a folder", "folder.in", false},
                                        {"an empty file", "empty.in", true},
                                        {"a FIFO without a writer", "fifo.in", true},
                                        {"a file gone since it was named", "gone.in", false}};
    std::error_code error;
    // removed.in is never created here, so gone.in is a link to nothing. A failure is kept in
    // error rather than thrown, and the check below reads it.
    std::filesystem::create_symlink(dir.File("removed.in"), dir.File("gone.in"), error);
    if (!std::filesystem::create_directory(dir.File("folder.in")) || error ||
        !WriteFile(dir.File("empty.in"), "") || mkfifo(dir.File("fifo.in").c_str(), 0600) != 0) {
        ADD_FAILURE() << "the hostile inputs could not be made in " << dir.Path();
        return {};
    }
    // Root opens a mode-0 file anyway, so the entry would not be refused and is left out.
    if (geteuid() != 0) {
        if (!WriteFile(dir.File("unreadable.in"), "text\n") ||
            chmod(dir.File("unreadable.in").c_str(), 0) != 0) {
            ADD_FAILURE() << "the unreadable input could not be made in " << dir.Path();
            return {};
        }
        inputs.push_back({"a file without read permission", "unreadable.in", false});
    }
    return inputs;
}

} // namespace korvantest
