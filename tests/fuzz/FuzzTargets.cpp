// The fuzz targets: each reader of an outside file run on one input, with its reports,
// exceptions and left-over state checked.
#include "FuzzTargets.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <unistd.h>
#include <vector>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "Common/CSObject.h"
#include "Common/CSSrcCoverage.h"
#include "Platform/CFile.h"
#include "RunTimeFuzzTargets.h"
#include "Sdf/CSSdfData.h"
#include "SdfDump.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSLibrary.h"
#include "VhdlBase/CSReadIni.h"
#include "VhdlBase/CSRwords.h"
#include "VhdlBase/CSStdLibs.h"
#include "VhdlBase/CSSymTable.h"

namespace korvanfuzz {
namespace {

namespace fs = std::filesystem;

const std::string kPartMark = "~~KVL~PART~~\n";
constexpr const char *kLibraryDirectory = "work.kvl";
constexpr const char *kTooManyErrors = "Terminating run because of too many errors!";

// The exit function of a host that survives it: the run unwinds to the host.
struct ExitUnwound {
    int status;
};
[[noreturn]] void UnwindingExit(int status)
{
    throw ExitUnwound{status};
}

// An archive's file over the bytes of one input.
class MemoryFile : public CFile {
public:
    MemoryFile(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    UINT Read(void *buffer, UINT count) override
    {
        size_t chunk = std::min<size_t>(count, m_size - m_position);
        std::copy_n(m_data + m_position, chunk, static_cast<uint8_t *>(buffer));
        m_position += chunk;
        return static_cast<UINT>(chunk);
    }
    ULONGLONG Seek(LONGLONG offset, UINT from) override
    {
        LONGLONG base = from == current ? static_cast<LONGLONG>(m_position)
                        : from == end   ? static_cast<LONGLONG>(m_size)
                                        : 0;
        m_position = static_cast<size_t>(
            std::clamp<LONGLONG>(base + offset, 0, static_cast<LONGLONG>(m_size)));
        return m_position;
    }
    ULONGLONG GetLength() const override { return m_size; }
    ULONGLONG GetPosition() const override { return m_position; }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_position = 0;
};

// The reporter's stream: each report ends with a flush, so the text between two flushes is
// one report, whatever line ends a name it quotes holds.
class ReportBuffer : public std::stringbuf {
public:
    std::vector<std::string> Reports() const
    {
        const std::string text = str();
        std::vector<std::string> reports;
        size_t begin = 0;
        for (size_t end : m_ends) {
            reports.push_back(text.substr(begin, end - begin));
            begin = end;
        }
        if (begin < text.size())
            reports.push_back(text.substr(begin));
        return reports;
    }

protected:
    int sync() override
    {
        const size_t end = str().size();
        if (m_ends.empty() || m_ends.back() != end)
            m_ends.push_back(end);
        return 0;
    }

private:
    std::vector<size_t> m_ends;
};

// Reports and standard error of one input.
class Capture {
public:
    Capture() : m_reportStream(&m_reports), m_standardError(std::cerr.rdbuf(m_errors.rdbuf()))
    {
        CSError::InstallStream(&m_reportStream);
    }
    ~Capture()
    {
        CSError::UnInstallStream();
        std::cerr.rdbuf(m_standardError);
    }
    Capture(const Capture &) = delete;
    Capture &operator=(const Capture &) = delete;
    std::vector<std::string> Reports() const { return m_reports.Reports(); }

private:
    ReportBuffer m_reports;
    std::ostream m_reportStream;
    std::ostringstream m_errors;
    std::streambuf *m_standardError;
};

bool StartsWith(const std::string &text, const std::string &prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Every report must be one of the reader's family (CSLIB for the libraries): an error or
// abort of those turns the input away; anything else (an internal error, an assertion,
// another family, text that is no report) is a fault. Only a report's start is judged: its
// format or a name it quotes may hold line ends and text that looks like another report.
void CheckReports(const std::vector<std::string> &reports, Verdict &verdict,
                  const std::string &family)
{
    for (const std::string &report : reports) {
        const std::string line = report.substr(0, report.find('\n'));
        if (StartsWith(line, "Error: " + family) || StartsWith(line, "Abort: " + family))
            verdict.refused = true;
        else if (!StartsWith(line, "Warning: " + family) &&
                 !StartsWith(line, "Note: " + family) && line != kTooManyErrors)
            verdict.fault += "report: " + line + "\n";
    }
}

// What a read must leave behind once its library set is gone: nothing.
void CheckLibraryState(Verdict &verdict)
{
    if (CSLibraries::GetUnitsInProgressCount() != 0)
        verdict.fault += "units left in progress\n";
    if (CSLibraries::UnitReadScope::GetDepth() != 0)
        verdict.fault += "unit reads left open\n";
    if (CSLibraries::GetPackageCount() != 0)
        verdict.fault += "packages left listed\n";
}

// Runs one input's reading in the scratch directory. The library set it made is deleted
// whatever happened.
template <class Body> Verdict Guarded(Body &&body, const std::string &family = "CSLIB")
{
    InScratch scratch;
    Verdict verdict;
    {
        Capture capture;
        try {
            body(verdict);
        } catch (const ExitUnwound &) {
            // Ended through the exit function after a report, which is checked below.
        } catch (const CArchiveException &) {
            verdict.refused = true;
        } catch (const std::exception &e) {
            verdict.fault += std::string("exception: ") + e.what() + "\n";
        } catch (...) {
            verdict.fault += "unknown exception\n";
        }
        try {
            delete CSLibraries::AllLibraries;
        } catch (...) {
            verdict.fault += "exception while deleting the libraries\n";
        }
        CheckReports(capture.Reports(), verdict, family);
        // KORVAN_FUZZ_SHOW=1 shows what an input did, to look into a finding.
        if (std::getenv("KORVAN_FUZZ_SHOW")) {
            for (const std::string &report : capture.Reports())
                std::fputs(report.c_str(), stderr);
            std::fprintf(stderr, "%s%s", verdict.summary.c_str(), verdict.fault.c_str());
        }
    }
    CheckLibraryState(verdict);
    return verdict;
}

std::string &ScratchDirectory()
{
    static std::string directory;
    return directory;
}

bool WriteWholeFile(const fs::path &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Uses what a reader accepted the way the analyser and the simulator would: printing,
// name lookups through the scopes and their use clauses.
void UseRegion(CSSymTable *region)
{
    if (!region)
        return;
    std::ostringstream out;
    region->PrintVhdl(out, 1);
    for (int i = 0; i < region->GetLocalSymbolCount(); ++i) {
        if (const char *name = region->GetLocalSymbols()->GetAt(i)->GetNameStr())
            region->Lookup(name, 1);
    }
    region->LookForDesignUnit("p");
    for (int i = 0; i < region->GetNumChildren(); ++i)
        UseRegion(region->GetChild(i));
}

void UseUnit(CSDesignUnit *unit)
{
    std::ostringstream out;
    unit->PrintVhdl(out);
    unit->GetLineNo();
    UseRegion(unit->GetSymbolTable());
}

Verdict ReadObjects(const uint8_t *data, size_t size)
{
    return Guarded([&](Verdict &verdict) {
        if (size == 0)
            return;
        // The first byte: how many objects follow.
        const int count = data[0];
        MemoryFile file(data + 1, size - 1);
        std::vector<std::unique_ptr<CObject>> objects;
        CSArchive archive(&file, CArchive::load);
        for (int i = 0; i < count; ++i)
            objects.emplace_back(archive.ReadOwnedObject(nullptr));
        archive.Close();
        for (const std::unique_ptr<CObject> &object : objects) {
            if (auto *region = dynamic_cast<CSSymTable *>(object.get()))
                UseRegion(region);
        }
        verdict.summary = std::to_string(objects.size()) + " objects\n";
    });
}

// Writes the archives where the catalogue's entries say, as a writer would have.
void LayOutLibrary(const std::vector<std::string> &parts)
{
    fs::create_directory(kLibraryDirectory);
    const fs::path directory(kLibraryDirectory);
    WriteWholeFile(directory / "catalog.vlb", parts[0]);
    CSLibCatalog catalogue;
    CSLibCatalog::LoadCatalog(catalogue, (directory / "catalog.vlb").c_str());
    for (int i = 0; i < catalogue.GetSize() && static_cast<size_t>(i) + 1 < parts.size(); ++i) {
        const CSLibCatItem *entry = catalogue[i];
        std::error_code ignored;
        const fs::path unitDirectory = directory / entry->GetPrimaryDiskName().str();
        fs::create_directory(unitDirectory, ignored);
        WriteWholeFile(unitDirectory / (entry->GetActualFileName().str() + ".var"), parts[i + 1]);
    }
}

// Reads the library's units one by one, as the IDE's commands would ask: a failed read
// unwinds to the command, and the next one goes on with the units loaded so far. A line a
// unit: its full name, "read" or "refused".
std::string ReadEveryUnit(CSLibrary *library)
{
    std::string summary;
    const CSLibCatalog &catalogue = library->GetLibCatalog();
    for (int i = 0; i < catalogue.GetSize(); ++i) {
        CString fullName = catalogue[i]->GetFullName();
        CSDesignUnit *unit = nullptr;
        try {
            unit = library->GetUnit(fullName);
            if (unit)
                UseUnit(unit);
        } catch (const ExitUnwound &) {
            unit = nullptr;
        }
        summary += fullName.str() + (unit ? " read\n" : " refused\n");
    }
    return summary;
}

Verdict ReadLibrary(const uint8_t *data, size_t size)
{
    std::vector<std::string> parts =
        SplitParts(std::string(reinterpret_cast<const char *>(data), size));
    return Guarded([&](Verdict &verdict) {
        RemoveScratchContents();
        LayOutLibrary(parts);
        // Units refer into STANDARD, which every reading process builds in memory.
        InitRwords(nullptr);
        CSInitializeStdLibs(nullptr, nullptr);
        verdict.summary += ReadEveryUnit(CSLibraries::FindLibrary("work"));
    });
}

// The files of a staging directory that a writer which held the library's lock left: each
// part after the catalogue is a file name, a line end and the file's bytes.
void LayOutStagedFiles(const std::vector<std::string> &parts)
{
    const fs::path staging = fs::path(kLibraryDirectory) / "$staged";
    std::error_code ignored;
    fs::create_directory(staging, ignored);
    for (size_t i = 1; i < parts.size(); ++i) {
        const size_t end = parts[i].find('\n');
        const std::string name = parts[i].substr(0, end);
        // Only names a directory can hold.
        if (name.empty() || name == "." || name == ".." ||
            name.find_first_of(std::string("/\0", 2)) != std::string::npos)
            continue;
        WriteWholeFile(staging / name, end == std::string::npos ? "" : parts[i].substr(end + 1));
    }
}

// Files of the scratch directory outside the library's unit directories and its catalogue.
std::string FilesOutsideTheLibrary()
{
    std::string outside;
    std::error_code ignored;
    for (const fs::directory_entry &entry :
         fs::recursive_directory_iterator(".", fs::directory_options::none, ignored)) {
        const fs::path relative = fs::relative(entry.path(), ".", ignored);
        auto part = relative.begin();
        if (part == relative.end() || *part != kLibraryDirectory)
            outside += relative.string() + "\n";
    }
    return outside;
}

Verdict SettleStaged(const uint8_t *data, size_t size)
{
    std::vector<std::string> parts =
        SplitParts(std::string(reinterpret_cast<const char *>(data), size));
    return Guarded([&](Verdict &verdict) {
        RemoveScratchContents();
        fs::create_directory(kLibraryDirectory);
        WriteWholeFile(fs::path(kLibraryDirectory) / "catalog.vlb", parts[0]);
        LayOutStagedFiles(parts);
        InitRwords(nullptr);
        CSInitializeStdLibs(nullptr, nullptr);
        CSLibrary *library = CSLibraries::FindLibrary("work");
        {
            // The next holder of the lock settles what is staged.
            CSLibrary::LockScope lock(library);
            if (!lock.Held())
                verdict.fault += "the lock could not be taken\n";
        }
        verdict.fault += FilesOutsideTheLibrary();
        verdict.summary += ReadEveryUnit(library);
    });
}

std::string DescribeCatalogue(const CSLibCatalog &catalogue)
{
    std::string text;
    for (int i = 0; i < catalogue.GetSize(); ++i) {
        const CSLibCatItem *e = catalogue[i];
        text += std::to_string(e->GetTime()) + " " + e->GetPrimaryName().str() + " " +
                e->GetPrimaryDiskName().str() + " " + e->GetFullName().str() + " " +
                e->GetActualFileName().str() + " " + e->GetSource().str() + " " +
                std::to_string(e->GetLineNo()) + " " + std::to_string(e->GetType()) + "\n";
    }
    return text;
}

Verdict ReadCatalogue(const uint8_t *data, size_t size)
{
    return Guarded([&](Verdict &verdict) {
        RemoveScratchContents();
        WriteWholeFile("catalog.vlb", std::string(reinterpret_cast<const char *>(data), size));
        CSLibCatalog catalogue;
        CSLibCatalog::LoadCatalog(catalogue, "catalog.vlb");
        // Every entry is found by its name (an empty name finds nothing, by definition).
        for (int i = 0; i < catalogue.GetSize(); ++i) {
            const CString &name = catalogue[i]->GetFullName();
            int found = catalogue.FindUnit(name);
            if (!name.IsEmpty() && (found < 0 || catalogue[found]->GetFullName() != name))
                verdict.fault += "an entry is not found by its name\n";
        }
        // What was accepted is written back as it was read.
        if (!catalogue.WriteFile("copy.vlb"))
            verdict.fault += "the catalogue cannot be written back\n";
        CSLibCatalog copy;
        CSLibCatalog::LoadCatalog(copy, "copy.vlb");
        verdict.summary = DescribeCatalogue(catalogue);
        if (DescribeCatalogue(copy) != verdict.summary)
            verdict.fault += "the catalogue written back reads differently\n";
    });
}

Verdict ReadCoverage(const uint8_t *data, size_t size)
{
    return Guarded([&](Verdict &verdict) {
        std::istringstream in(std::string(reinterpret_cast<const char *>(data), size));
        CString error;
        std::unique_ptr<CSSrcCoverage> database(CSSrcCoverage::Load(in, error));
        if (!database) {
            verdict.refused = true;
            return;
        }
        database->CalcHitCounts();
        for (int key = CSCodeCov_Percentage; key <= CSCodeCov_None; ++key)
            database->SortEntries(static_cast<CSCodeCovSortKey>(key), key % 2);
        std::ostringstream saved;
        database->Save(saved);
        std::istringstream again(saved.str());
        std::unique_ptr<CSSrcCoverage> reloaded(CSSrcCoverage::Load(again, error));
        std::ostringstream savedAgain;
        if (reloaded)
            reloaded->Save(savedAgain);
        if (!reloaded || savedAgain.str() != saved.str())
            verdict.fault += "the database saved reads back differently\n";
        verdict.summary = std::to_string(database->GetNumFiles()) + " files\n";
    });
}

// Path separators and variable marks would let a library directory lie anywhere.
std::string Confined(std::string text)
{
    std::replace_if(
        text.begin(), text.end(),
        [](char ch) { return ch == '/' || ch == '\\' || ch == '$' || ch == '%'; }, '_');
    return text;
}

Verdict ReadIni(const uint8_t *data, size_t size)
{
    std::string text = Confined(std::string(reinterpret_cast<const char *>(data), size));
    std::string workName;
    bool withWork = StartsWith(text, "-work ");
    if (withWork) {
        size_t end = std::min(text.find('\n'), text.size());
        workName = text.substr(6, end - 6);
        text.erase(0, std::min(end + 1, text.size()));
    }
    return Guarded([&](Verdict &verdict) {
        RemoveScratchContents();
        WriteWholeFile("korvan.ini", text);
        CSReadIni(withWork ? workName.c_str() : nullptr, "korvan.ini");
        CSLibraries *all = CSLibraries::GetAllLibraries();
        for (int i = 0; i < all->GetSize(); ++i)
            verdict.summary += all->GetAt(i)->GetName().str() + "\n";
    });
}

// An SDF file read for the value set the input's size picks, then dumped as the annotation
// would use it (every port, condition and value). Every report must be the reader's own.
Verdict ReadSdf(const uint8_t *data, size_t size)
{
    return Guarded(
        [&](Verdict &verdict) {
            RemoveScratchContents();
            WriteWholeFile("s.sdf", std::string(reinterpret_cast<const char *>(data), size));
            const int errorLimit = CSError::SetMaxErrorCount(0);
            CSSdfData sdf("s.sdf", static_cast<CSSdfEType>(size % 3));
            const int loaded = sdf.LoadData();
            CSError::SetMaxErrorCount(errorLimit);
            std::ostringstream dump;
            SdfDump(sdf, dump);
            verdict.summary = (loaded ? "loaded\n" : "rejected\n") + dump.str();
        },
        "CSSDF");
}

} // namespace

InScratch::InScratch() : m_previous(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    if (m_previous < 0 || chdir(ScratchDirectory().c_str()) != 0)
        throw std::runtime_error("cannot enter the scratch directory");
}

InScratch::~InScratch()
{
    if (fchdir(m_previous) != 0)
        std::abort();
    close(m_previous);
}

void RemoveScratchContents()
{
    std::error_code ignored;
    for (const fs::directory_entry &entry : fs::directory_iterator(".", ignored))
        fs::remove_all(entry.path(), ignored);
}

std::string ReadWholeFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

const std::vector<NamedTarget> &Targets()
{
    static const std::vector<NamedTarget> targets = {
        {"archive", &ReadObjects},   {"unit", &ReadLibrary}, {"catalog", &ReadCatalogue},
        {"coverage", &ReadCoverage}, {"ini", &ReadIni},      {"textio", &ReadTextio},
        {"file", &ReadDataFile},     {"staged", &SettleStaged},
        {"sdf", &ReadSdf},
    };
    return targets;
}

Target FindTarget(const std::string &name)
{
    for (const NamedTarget &target : Targets()) {
        if (name == target.name)
            return target.run;
    }
    return nullptr;
}

void SetUp()
{
    const char *base = fs::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string scratch = std::string(base) + "/korvan-fuzz-XXXXXX";
    if (!mkdtemp(scratch.data()))
        throw std::runtime_error("no scratch directory");
    // Nothing of an installation is read: the scratch directory is the root.
    setenv("KORVANEDA", scratch.c_str(), 1);
    ScratchDirectory() = scratch;
    std::atexit(&TearDown);
    CSGlobalOptionSilent = 1;
    CSSetSafeExitFunc(&UnwindingExit);
}

void TearDown()
{
    if (ScratchDirectory().empty())
        return;
    std::error_code ignored;
    fs::remove_all(ScratchDirectory(), ignored);
    ScratchDirectory().clear();
}

void EndInput(const std::string &shown, const std::string &fault)
{
    if (std::getenv("KORVAN_FUZZ_SHOW"))
        std::fprintf(stderr, "%s%s", shown.c_str(), fault.c_str());
    if (!fault.empty()) {
        std::fputs(fault.c_str(), stderr);
        std::abort();
    }
}

std::string ReadGuarded(std::ostringstream &reports, const std::function<void()> &body)
{
    std::ostringstream stray;
    std::streambuf *const errors = std::cerr.rdbuf(stray.rdbuf());
    std::streambuf *const output = std::cout.rdbuf(stray.rdbuf());
    CSError::InstallStream(&reports);
    std::string fault;
    try {
        body();
    } catch (const std::exception &e) {
        fault += std::string("exception: ") + e.what() + "\n";
    } catch (...) {
        fault += "exit or unknown exception\n";
    }
    CSError::UnInstallStream();
    std::cerr.rdbuf(errors);
    std::cout.rdbuf(output);
    if (!stray.str().empty())
        fault += "written outside the reports: " + stray.str() + "\n";
    return fault;
}

std::vector<std::string> SplitParts(const std::string &input)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t mark; (mark = input.find(kPartMark, start)) != std::string::npos;
         start = mark + kPartMark.size())
        parts.push_back(input.substr(start, mark - start));
    parts.push_back(input.substr(start));
    return parts;
}

std::string JoinParts(const std::vector<std::string> &parts)
{
    std::string joined;
    for (size_t i = 0; i < parts.size(); ++i)
        joined += (i ? kPartMark : std::string()) + parts[i];
    return joined;
}

} // namespace korvanfuzz
