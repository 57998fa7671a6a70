// CSReadIni: the library-mapping ini reader (korvan.ini and the -work option).
#include "VhdlBase/CSReadIni.h"

#include <cctype>
#include <cstdio>
#include <iostream>
#include <memory>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "Common/CSPathUtil.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSLibrary.h"

namespace {

const CSError MsgNoIniFile(CSErr_Error, "CSLIB0014", "Could not to open file '%s' for reading");
const CSError MsgBadWorkName(CSErr_Error, "CSLIB0016",
                             "Logical library name '%s' supplied with -work is not a legal "
                             "VHDL normal identifier");
const CSError MsgUseIniFile(CSErr_Note, "CSLIB0017",
                            "Try using the korvan.ini file or the Pelorin workspace file to "
                            "specify library mappings");

constexpr int kLineBufferSize = 4095; // a line is read 4094 characters at a time

// LRM 93 13.3.1: letter { [ underline ] letter_or_digit }.
bool IsBasicIdentifier(const CString &name)
{
    int length = name.GetLength();
    if (length == 0 || !std::isalpha(static_cast<unsigned char>(name[0])))
        return false;
    for (int i = 1; i < length; ++i) {
        unsigned char ch = static_cast<unsigned char>(name[i]);
        if (ch == '_') {
            if (i + 1 == length || name[i + 1] == '_')
                return false;
        } else if (!std::isalnum(ch)) {
            return false;
        }
    }
    return true;
}

// Blanks of the file: every byte that, read as a signed 8-bit number, is at most 32
// (control characters, the space, and all bytes from 0x80 on).
bool IsIniBlank(char ch)
{
    return static_cast<signed char>(ch) <= 32;
}

CString TrimIniBlanks(const CString &text)
{
    int first = 0;
    int end = text.GetLength();
    while (first < end && IsIniBlank(text[first]))
        ++first;
    while (end > first && IsIniBlank(text[end - 1]))
        --end;
    return text.Mid(first, end - first);
}

// The default ini file: korvan.ini here, else in the bin directory of the installation.
CString DefaultIniPath()
{
    if (CSCanReadFile("korvan.ini"))
        return "korvan.ini";
    CString root = CSGetKorvanEnv();
    if (root.IsEmpty())
        return CString();
    CString installed = root + "/bin/korvan.ini";
    return CSCanReadFile(installed) ? installed : CString();
}

struct FileCloser {
    void operator()(FILE *file) const { std::fclose(file); }
};
using IniFile = std::unique_ptr<FILE, FileCloser>;

// The ini file as a sequence of trimmed, comment-free lines; null at the end.
class IniLines {
public:
    explicit IniLines(FILE *file) : m_file(file) {}
    bool Next(CString &line)
    {
        char buffer[kLineBufferSize];
        while (std::fgets(buffer, sizeof buffer, m_file)) {
            line = TrimIniBlanks(buffer);
            if (line.IsEmpty() || line[0] == '#')
                continue;
            int comment = line.Find('#');
            if (comment >= 0)
                line = line.Left(comment); // not trimmed again
            return true;
        }
        return false;
    }

private:
    FILE *m_file; // not owned
};

class IniReader {
public:
    explicit IniReader(const char *workName) : m_workName(workName) {}

    void ReadFile(FILE *file);
    void SetUpWorkLibrary();

private:
    void MapLibrary(const CString &line);
    void Announce(CSLibrary *library, const char *directoryText) const;

    const char *m_workName; // the -work argument or null
    bool m_workMapped = false;
};

void IniReader::ReadFile(FILE *file)
{
    IniLines lines(file);
    CString line;
    bool more = lines.Next(line);
    while (more) {
        if (line.CompareNoCase("[libraries]") != 0) {
            more = lines.Next(line);
            continue;
        }
        // The section runs to the next line that begins with '['; that line is looked at
        // again, since it may start another [libraries] section.
        while ((more = lines.Next(line)) && line[0] != '[')
            MapLibrary(line);
    }
}

void IniReader::MapLibrary(const CString &line)
{
    int equals = line.Find('=');
    if (equals < 0)
        return;
    CString name = TrimIniBlanks(line.Left(equals));
    CString directory = TrimIniBlanks(line.Mid(equals + 1));
    name.MakeLower();
    CSLibraries *all = CSLibraries::GetAllLibraries();
    if (name == "work" || all->Lookup(name))
        return;
    CSLibrary *library = new CSLibrary(name, directory);
    if (m_workName && !m_workMapped && name.CompareNoCase(m_workName) == 0) {
        library->SetWorkLib(1);
        m_workMapped = true;
    }
    Announce(library, directory);
    all->Add(library);
}

void IniReader::Announce(CSLibrary *library, const char *directoryText) const
{
    if (!CSGlobalOptionSilent)
        library->PrintMapping(std::cout, directoryText);
}

void IniReader::SetUpWorkLibrary()
{
    if (m_workName && !m_workMapped && CString(m_workName).CompareNoCase("work") != 0) {
        CString name = m_workName;
        name.MakeLower();
        CString directory = name + ".kvl";
        CSLibrary *library = new CSLibrary(name, directory);
        library->SetWorkLib(1);
        Announce(library, directory);
        CSLibraries::GetAllLibraries()->Add(library);
    }
    CSLibrary *work = CSLibraries::GetWorkLibrary(0);
    if (CSGlobalOptionSilent)
        return;
    std::cout << "Library 'work'\t\t==> ";
    if (work->GetName() != "work")
        std::cout << "Library '" << work->GetName() << "' ==> ";
    std::cout << work->GetDirectory();
    if (work->IsReadonly())
        std::cout << " (readonly)";
    std::cout << std::endl;
}

} // namespace

void CSReadIni(const char *workName, const char *iniPath)
{
    if (workName) {
        CString lowered = workName;
        lowered.MakeLower();
        if (!IsBasicIdentifier(lowered)) {
            MsgBadWorkName.PrintSource(nullptr, workName);
            MsgUseIniFile.PrintSource(nullptr);
            // Through the installable exit function: a host such as the IDE survives.
            CSSafeExit(1);
            return;
        }
    }
    CString path = iniPath ? CString(iniPath) : DefaultIniPath();
    IniFile file(path.IsEmpty() || CSIsDirectory(path) ? nullptr : std::fopen(path, "rb"));
    if (iniPath && !file) {
        MsgNoIniFile.PrintSource(nullptr, iniPath);
        return;
    }
    IniReader reader(workName);
    if (file) {
        if (!CSGlobalOptionSilent)
            std::cout << "Reading " << path << " ..." << std::endl;
        reader.ReadFile(file.get());
    }
    reader.SetUpWorkLibrary();
}
