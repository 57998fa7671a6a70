// Paths, the installation root and file modification times.
#include "Common/CSPathUtil.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Common/CSError.h"

namespace {

CString& TheRoot()
{
    static CString root;
    return root;
}

bool IsSeparator(char ch)
{
    return ch == '/' || ch == '\\';
}

CSPathText ToPathText(const std::string& text)
{
    CSPathText copy(new char[text.size() + 1]);
    std::memcpy(copy.get(), text.c_str(), text.size() + 1);
    return copy;
}

std::string WithSlashes(const char* path)
{
    std::string text(path);
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

// The value a path variable stands for; none for an unknown name. An unset installation
// root is no value: "$KORVANEDA/lib" must not turn into "/lib".
std::optional<std::string> VariableValue(const std::string& name)
{
    if (name == "KORVANEDA" || name == "KORVAN") {
        const char* root = CSGetKorvanEnv();
        if (*root)
            return std::string(root);
        return std::nullopt;
    }
    if (name.empty())
        return std::nullopt;
    if (const char* value = std::getenv(name.c_str()))
        return std::string(value);
    return std::nullopt;
}

// Expands $NAME and %NAME% from the left; a name runs to the next '/'. Values are not scanned
// again.
void ExpandVariables(std::string& path)
{
    size_t at = 0;
    while (at < path.size()) {
        char sign = path[at];
        if (sign != '$' && sign != '%') {
            ++at;
            continue;
        }
        size_t nameStart = at + 1;
        size_t nameEnd = std::min(path.find('/', nameStart), path.size());
        if (sign == '%') {
            // Only a closing '%' inside this step belongs to the name.
            size_t closing = path.find('%', nameStart);
            if (closing < nameEnd) {
                path.erase(closing, 1);
                --nameEnd;
            }
        }
        std::optional<std::string> value =
            VariableValue(path.substr(nameStart, nameEnd - nameStart));
        if (!value) {
            ++at;
            continue;
        }
        path.replace(at, nameEnd - at, *value);
        at += value->size();
    }
}

// True when a '.' touches a separator: only then can the path hold "." or ".." steps.
bool HasDotStep(const std::string& path)
{
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '.')
            continue;
        if ((i > 0 && path[i - 1] == '/') || (i + 1 < path.size() && path[i + 1] == '/'))
            return true;
    }
    return false;
}

// Removes "." steps and "name/.." pairs from a path with '/' separators. A leading "/" (and a
// second one, as in "//host/share") is kept as the root; ".." directly under the root is
// dropped, as the system resolves "/.." to "/".
std::string RemoveDotSteps(const std::string& path)
{
    constexpr std::string_view kDot = ".";
    constexpr std::string_view kDotDot = "..";
    if (path == "/" || path == "//" || !HasDotStep(path))
        return path;

    size_t rootSlashes = 0;
    while (rootSlashes < 2 && rootSlashes < path.size() && path[rootSlashes] == '/')
        ++rootSlashes;
    std::vector<std::string_view> steps;
    std::string_view rest(path);
    rest.remove_prefix(rootSlashes);
    while (!rest.empty()) {
        size_t slash = std::min(rest.find('/'), rest.size());
        if (slash > 0)
            steps.push_back(rest.substr(0, slash));
        rest.remove_prefix(std::min(slash + 1, rest.size()));
    }

    // "." steps go from the last to the first while more than one step (the root counted)
    // remains.
    for (size_t i = steps.size(); i-- > 0;) {
        if (steps[i] == kDot && rootSlashes + steps.size() > 1)
            steps.erase(steps.begin() + static_cast<long>(i));
    }
    std::vector<std::string_view> kept;
    for (std::string_view step : steps) {
        if (step == kDotDot && !kept.empty() && kept.back() != kDotDot)
            kept.pop_back();
        else if (step == kDotDot && kept.empty() && rootSlashes > 0)
            continue;
        else
            kept.push_back(step);
    }

    std::string result(rootSlashes, '/');
    for (size_t i = 0; i < kept.size(); ++i) {
        if (i > 0)
            result += '/';
        result += kept[i];
    }
    if (path.back() == '/' && !result.empty() && result.back() != '/')
        result += '/';
    return result;
}

std::string CleanUp(const char* path)
{
    std::string text = WithSlashes(path);
    ExpandVariables(text);
    return RemoveDotSteps(text);
}

std::optional<std::string> CurrentDirectory()
{
    std::vector<char> buffer(4096);
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
    return std::string(buffer.data());
}

void EnsureTrailingSlash(std::string& path)
{
    if (path.empty() || path.back() != '/')
        path += '/';
}

// The absolute form of a path whose variables are already expanded. Without a readable
// current directory a relative path stays relative.
std::string FullPath(const std::string& expanded, const char* base)
{
    if (!expanded.empty() && expanded[0] == '/')
        return RemoveDotSteps(expanded);
    std::string directory;
    if (base && *base) {
        std::string expandedBase = WithSlashes(base);
        ExpandVariables(expandedBase);
        directory = FullPath(expandedBase, nullptr);
    } else if (std::optional<std::string> current = CurrentDirectory()) {
        directory = *current;
    } else {
        return RemoveDotSteps(expanded);
    }
    EnsureTrailingSlash(directory);
    return RemoveDotSteps(directory + expanded);
}

// The texts between the slashes of an absolute path ("" for the root in front).
std::vector<std::string_view> SplitSteps(std::string_view path)
{
    std::vector<std::string_view> steps;
    while (true) {
        size_t slash = path.find('/');
        steps.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    return steps;
}

std::string RelativePath(const std::string& absolute, std::string base)
{
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    EnsureTrailingSlash(base);
    if (absolute.compare(0, base.size(), base) == 0)
        return absolute.substr(base.size());

    std::vector<std::string_view> pathSteps = SplitSteps(absolute);
    std::vector<std::string_view> baseSteps =
        SplitSteps(std::string_view(base).substr(0, base.size() - 1));
    size_t shared = 0;
    while (shared < pathSteps.size() && shared < baseSteps.size() &&
           pathSteps[shared] == baseSteps[shared])
        ++shared;
    // Only the root in common: a relative path would climb to the root anyway.
    if (shared <= 1)
        return absolute;

    std::string result;
    for (size_t i = shared; i < baseSteps.size(); ++i)
        result += "../";
    for (size_t i = shared; i < pathSteps.size(); ++i) {
        result += pathSteps[i];
        if (i + 1 < pathSteps.size())
            result += '/';
    }
    return result;
}

// Device names that some systems refuse as file names (compared with case).
bool IsReservedDeviceName(const std::string& name)
{
    static const std::array<const char*, 31> kReserved = {
        "con",  "aux",  "prn",  "nul",  "com1", "com2", "com3", "com4", "com5", "com6", "com7",
        "com8", "com9", "prt1", "prt2", "prt3", "prt4", "prt5", "prt6", "prt7", "prt8", "prt9",
        "cas1", "cas2", "cas3", "cas4", "cas5", "cas6", "cas7", "cas8", "cas9"};
    if (name.size() > 4)
        return false;
    return std::any_of(kReserved.begin(), kReserved.end(),
                       [&](const char* reserved) { return name == reserved; });
}

constexpr size_t kMaxLegalLength = 127;

// Folds the characters from position 127 on into the first 127, so that long names that
// differ only at their end stay different.
void FoldLongName(std::string& name)
{
    if (name.size() <= kMaxLegalLength)
        return;
    for (size_t j = kMaxLegalLength; j < name.size(); ++j) {
        char& target = name[(j - kMaxLegalLength) % kMaxLegalLength];
        target = target == name[j] ? '\1' : static_cast<char>(target ^ name[j]);
    }
    name.resize(kMaxLegalLength);
}

// Control characters, 127, every byte of 128 or more (negative as a signed byte) and the
// characters that file systems refuse.
bool IsIllegalNameChar(char ch)
{
    return static_cast<signed char>(ch) < 32 || ch == 127 || std::strchr("?\"/\\<>*|:", ch);
}

// The root without surrounding blanks and trailing separators; none when nothing is left.
std::optional<std::string> TrimmedRoot(const char* text)
{
    CString root(text);
    root.TrimLeft();
    root.TrimRight();
    std::string result = root.str();
    while (!result.empty() && IsSeparator(result.back()))
        result.pop_back();
    if (result.empty())
        return std::nullopt;
    return result;
}

std::optional<std::string> ProgramFile()
{
    std::vector<char> buffer(4096);
    while (true) {
        ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return std::nullopt;
        if (static_cast<size_t>(length) < buffer.size())
            return std::string(buffer.data(), static_cast<size_t>(length));
        buffer.resize(buffer.size() * 2);
    }
}

// <root>/bin/<platform>/<program> gives <root>. A program fewer than three directories
// below "/" has no root (the root cannot be "/": an empty root means "not set").
std::optional<std::string> RootAboveProgram()
{
    std::optional<std::string> path = ProgramFile();
    if (!path)
        return std::nullopt;
    for (int level = 0; level < 3; ++level) {
        size_t slash = path->rfind('/');
        if (slash == std::string::npos || slash == 0)
            return std::nullopt;
        path->resize(slash);
    }
    return TrimmedRoot(path->c_str());
}

} // namespace

CSPathText CSCleanUpPathName(const char* path)
{
    if (!path)
        return nullptr;
    return ToPathText(CleanUp(path));
}

int CSMakeDir(const char* path, int isClean)
{
    if (!path)
        return 0;
    std::string target = isClean ? std::string(path) : CleanUp(path);
    while (target.size() > 1 && target.back() == '/')
        target.pop_back();
    if (target.empty() || target == "." || target == ".." || target == "/")
        return 0;

    size_t slash = target.rfind('/');
    if (slash != std::string::npos && slash > 0 && CSMakeDir(target.substr(0, slash).c_str(), 1))
        return -1;
    struct stat status;
    if (stat(target.c_str(), &status) == 0)
        return S_ISDIR(status.st_mode) ? 0 : -1;
    return mkdir(target.c_str(), 0777) == 0 || errno == EEXIST ? 0 : -1;
}

CSPathText CSAppendToPath(const char* dir, const char* name)
{
    std::string result = dir && *dir ? dir : ".";
    if (!IsSeparator(result.back()))
        result += '/';
    if (name) {
        while (IsSeparator(*name))
            ++name;
        result += name;
    }
    return ToPathText(result);
}

CSPathText CSGetBaseDir(const char* path)
{
    if (!path)
        return nullptr;
    std::string clean = CleanUp(path);
    size_t slash = clean.rfind('/');
    if (slash == std::string::npos)
        return nullptr;
    return ToPathText(clean.substr(0, slash + 1));
}

CSPathText CSGetBaseName(const char* path)
{
    if (!path)
        return nullptr;
    std::string clean = CleanUp(path);
    size_t slash = clean.rfind('/');
    return ToPathText(slash == std::string::npos ? clean : clean.substr(slash + 1));
}

char* CSUseUnixSlashes(char* path)
{
    if (path)
        std::replace(path, path + std::strlen(path), '\\', '/');
    return path;
}

int CSIsFullPathName(const char* path)
{
    return IsSeparator(path[0]);
}

CSPathText CSGetFullPathName(const char* path, const char* base)
{
    if (!path)
        return nullptr;
    // Variables are expanded once, before the path is judged absolute: "$KORVANEDA/lib" is.
    std::string expanded = WithSlashes(path);
    ExpandVariables(expanded);
    return ToPathText(FullPath(expanded, base));
}

CSPathText CSGetRelativePathName(const char* path, const char* base)
{
    if (!path)
        return nullptr;
    if (!CSIsFullPathName(path))
        return ToPathText(CleanUp(path));
    std::string expanded = WithSlashes(path);
    ExpandVariables(expanded);
    std::string absolute = FullPath(expanded, nullptr);
    std::string absoluteBase = FullPath(".", base);
    return ToPathText(RelativePath(absolute, absoluteBase));
}

long CSGetFileModTime(const char* path)
{
    struct stat status;
    if (!path || stat(path, &status) != 0)
        return -1;
    return status.st_mtime < 0 ? 0 : static_cast<long>(status.st_mtime);
}

int CSCanReadFile(const char* path)
{
    // Non-blocking: a FIFO without a writer must not stop the test.
    int fd = path ? open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK) : -1;
    if (fd < 0)
        return 0;
    struct stat status;
    const bool readable = fstat(fd, &status) == 0 && !S_ISDIR(status.st_mode);
    close(fd);
    return readable ? 1 : 0;
}

int CSIsDirectory(const char* path)
{
    struct stat status;
    return path && stat(path, &status) == 0 && S_ISDIR(status.st_mode) ? 1 : 0;
}

CString CSLegalizeName(const char* name)
{
    if (!name)
        return CString();
    std::string legal(name);
    if (IsReservedDeviceName(legal))
        legal.insert(0, 1, '~');
    FoldLongName(legal);
    if (legal.empty())
        return CString();

    unsigned char first = static_cast<unsigned char>(legal.front());
    if (first <= 32 || first >= 128 || first == '$')
        legal.front() = '~';
    if (legal.back() == ' ')
        legal.back() = '~';
    static const char kReplacements[] = "~@+=-_#";
    for (size_t i = 0; i < legal.size(); ++i) {
        if (IsIllegalNameChar(legal[i]))
            legal[i] = kReplacements[i % 7];
    }
    return CString(legal);
}

void CSSetKorvanEnv(const char* programPath)
{
    CString& root = TheRoot();
    if (!root.IsEmpty() || !programPath)
        return;
    std::optional<std::string> found;
    if (const char* fromEnvironment = std::getenv("KORVANEDA"))
        found = TrimmedRoot(fromEnvironment);
    if (!found)
        found = RootAboveProgram();
    if (!found) {
        CSINTERR("Coult not detect installation location or KORVANEDA environment variable "
                 "missing");
        return;
    }
    root = *found;
}

const char* CSGetKorvanEnv()
{
    return TheRoot();
}

void CSKorvanEnvPrintPath(std::ostream& out, const char* path)
{
    if (!path)
        return;
    std::string_view root(CSGetKorvanEnv());
    std::string_view text(path);
    bool startsWithRoot = !root.empty() && text.size() >= root.size() &&
                          std::equal(root.begin(), root.end(), text.begin(), [](char a, char b) {
                              return a == b || (IsSeparator(a) && IsSeparator(b));
                          });
    if (startsWithRoot && (text.size() == root.size() || IsSeparator(text[root.size()]))) {
        out << "$KORVANEDA" << text.substr(root.size());
        return;
    }
    out << path;
}
