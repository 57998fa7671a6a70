// Paths (normalising, directories, absolute and relative forms, legal file names), the
// installation root and file modification times.
#pragma once

#include <memory>
#include <ostream>

#include "Platform/CString.h"

// A path text owned by the caller; null where a path function has no result.
using CSPathText = std::unique_ptr<char[]>;
// The text of a path result; "" for null.
inline CString CSPathString(const CSPathText& path)
{
    return path ? CString(path.get()) : CString();
}

// Paths use '/'. A '\' in a path (as stored in files written on other systems) is read as a
// separator and turned into '/'. File names are compared with case.

// The normalised path: separators as '/', $NAME, %NAME% and %NAME expanded ("KORVANEDA" and
// "KORVAN" stand for the installation root, other names for environment variables; unknown
// names stay as written), and, when the path has a "." or ".." step, rebuilt without doubled
// separators, "." steps and "name/.." pairs. Null for null.
CSPathText CSCleanUpPathName(const char* path);

// Creates the directory and every missing parent. 0 on success or when it already exists as
// a directory, -1 on failure. A zero isClean normalises the path first.
int CSMakeDir(const char* path, int isClean);

// dir + '/' (unless dir ends in a separator) + name without its leading separators; a null or
// empty dir counts as ".".
CSPathText CSAppendToPath(const char* dir, const char* name);

// The normalised path up to and including its last '/'; null when it has none or for null.
CSPathText CSGetBaseDir(const char* path);
// The normalised path after its last '/' (all of it when it has none); null for null.
CSPathText CSGetBaseName(const char* path);

// Turns every '\' into '/' in place; returns path (null for null).
char* CSUseUnixSlashes(char* path);
// Nonzero when the path starts with a separator.
int CSIsFullPathName(const char* path);

// The absolute, normalised form of path, relative paths taken against base (the current
// directory when base is null or empty). Null for null.
CSPathText CSGetFullPathName(const char* path, const char* base);
// The path relative to base (default: the current directory) when both share more than the
// root; otherwise the absolute path. A relative path is only normalised. Null for null.
CSPathText CSGetRelativePathName(const char* path, const char* base);

// The file's modification time in seconds since 1970 (0 for a time before it); -1 when the
// file's status cannot be read.
long CSGetFileModTime(const char* path);
// Nonzero when the file can be opened for reading; a directory cannot.
int CSCanReadFile(const char* path);
// Nonzero when the path names a directory (links followed). A directory opens for reading
// on Linux but its first read fails, so every reader of a named file refuses it first.
int CSIsDirectory(const char* path);

// A name safe as a file or directory name on every system the libraries are shared with:
// reserved device names get a '~' in front, names past 127 characters are folded to 127, a
// leading blank or '$' and a trailing blank become '~', and each illegal character (control,
// 127 and above, and ?"/\<>*|:) becomes one of "~@+=-_#" by its position. "" for null.
CString CSLegalizeName(const char* name);

// Fixes the installation root once per process: KORVANEDA when set and not empty, else three
// directories above the program's real file (/proc/self/exe, so a program reached through a
// symbolic link finds its own tree). A root that cannot be found ends the run with an
// internal error. A null programPath leaves an unset root unset. The programs call it at
// start-up with their own path.
void CSSetKorvanEnv(const char* programPath);
// The installation root, without a trailing separator; "" until it is set. Never null.
const char* CSGetKorvanEnv();
// Writes the path, with a leading installation root written as "$KORVANEDA" ('/' and '\'
// counted as equal; the root must end at a separator or at the end of the path).
void CSKorvanEnvPrintPath(std::ostream& out, const char* path);
