// Elaboration of analysed VHDL: see ZorakElabKit.h.
#include "ZorakElabKit.h"

#include <iostream>
#include <sstream>

#include "../Zorak/ZorakProgramPath.h"
#include "Common/CSGlobals.h"
#include "ElabTestKit.h"
#include "LibraryCheck.h"
#include "TestSupport.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSLibrary.h"
#include "VhdlBase/CSRwords.h"
#include "VhdlBase/CSStdLibs.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSRTComposite.h"
#include "VhdlVM/CSRTSignal.h"
#include "VhdlVM/CSSimException.h"

namespace elabtest {

// The name is joined to the KORVAN_FIXTURES directory with a "/", so it may itself hold
// subdirectories.
std::string FixtureText(const std::string &name)
{
    return korvantest::ReadFile(std::string(KORVAN_FIXTURES) + "/" + name);
}

namespace {

// Reads every unit of library work, so that its packages join the packages to elaborate.
void ReadWorkUnits()
{
    // Without a library work there is nothing to read, and the function does nothing.
    CSLibrary *library = CSLibraries::FindLibrary("work");
    if (!library)
        return;
    // The full names are copied out before any unit is read, so the walk of the catalogue by index
    // does not depend on what GetUnit does to it.
    std::vector<std::string> names;
    for (int i = 0; i < library->GetLibCatalog().GetSize(); ++i)
        names.push_back(library->GetLibCatalog()[i]->GetFullName().str());
    for (const std::string &name : names)
        library->GetUnit(name.c_str());
}

// The end of a run: the packages' composites and signals go.
void EndRun()
{
    // Only records named "*global*", the record the packages elaborate into, free their
    // composites; signals are then destroyed for all records at once.
    for (CSElabInfo *record : CSElabInfo::GetAllElabs()) {
        if (std::string(record->GetName()) == "*global*")
            record->FreeCompositesNow();
    }
    CSRTSignal::DestroyAllSignals();
}

} // namespace

std::string ElaborateAnalysed(const std::vector<VhdlFile> &files,
                              const std::function<std::string()> &after)
{
    // The temporary directory holds library work for both the zorak run and the child, and lives
    // until the child has returned.
    korvantest::TempDir directory;
    std::vector<std::string> args{zorakkit::ZorakProgramPath()};
    for (const VhdlFile &file : files) {
        korvantest::WriteFile(directory.File(file.name), file.text);
        args.push_back(file.name);
    }
    korvantest::StartedProgram zorak(args, directory.Path());
    // Any status but 0 from Wait(60) ends here with zorak's output, and nothing is elaborated.
    if (zorak.Wait(60) != 0)
        return "zorak failed:\n" + zorak.Output();
    // The elaboration runs in a child over the directory's library, so the process-wide state it
    // builds (reserved words, standard libraries, "*global*") does not outlast the call.
    return korvantest::InLibraryChild(
        directory.Path(),
        [&] {
            InitRwords(nullptr);
            CSInitializeStdLibs(nullptr, nullptr);
            ReadWorkUnits();
            std::ostringstream dump;
            // The debug dump is written to std::cout; its buffer is swapped for the string
            // stream's so the dump becomes the returned text, and the old buffer is kept to put
            // back.
            std::streambuf *output = std::cout.rdbuf(dump.rdbuf());
            const int debugLevel = CSGlobalDebugLevel;
            CSGlobalDebugLevel = 1;
            std::string stopped;
            try {
                CSLibraries::ElaboratePackages();
            } catch (const CSSimException &exception) {
                stopped = "stopped: " + std::string(exception.what()) + "\n";
            } catch (...) {
                CSGlobalDebugLevel = debugLevel;
                std::cout.rdbuf(output);
                throw;
            }
            CSGlobalDebugLevel = debugLevel;
            std::cout.rdbuf(output);
            std::string text = dump.str() + stopped;
            // after runs before EndRun, while the composites and signals of "*global*" are still
            // alive.
            if (after)
                text += after();
            EndRun();
            return text;
        },
        60);
}

namespace {

CSSymbol *FindItem(const char *unit, const char *item)
{
    CSDesignUnit *package = CSLibraries::FindUnit("work", unit);
    CSSymTable *region = package ? package->GetSymbolTable() : nullptr;
    return region ? region->LookupHere(item) : nullptr;
}

} // namespace

CSEId IdOf(const char *unit, const char *item)
{
    CSSymbol *symbol = FindItem(unit, item);
    // A missing unit or item gives a default-constructed CSEId, the null id.
    return symbol ? symbol->GetEId() : CSEId();
}

Regenerated RegenerateValue(const char *unit, const char *constant, bool inSubprogram)
{
    // The item must be a CSName with a default value; no item, another kind of item or no value
    // gives the "no constant" result with a null id and no composite.
    auto *name = dynamic_cast<CSName *>(FindItem(unit, constant));
    CSExpr *value = name ? name->GetDefaultValue() : nullptr;
    if (!value)
        return {std::string("no constant ") + constant, CSEId(), nullptr};
    // A scratch region and record take the code, so the package's records are left as they were;
    // the subprogram lives on the stack until the function returns.
    CSSymTable region(nullptr, nullptr);
    auto *record = new CSElabInfo(&region, 0, "regenerated", 8);
    record->ClearAutoDelete();
    CSProcedureName subprogram("regenerated", nullptr, 0);
    if (inSubprogram)
        record->SetSubprogram(&subprogram);
    // Code goes into the prolog section with no target given to CodeGen, so result names wherever
    // CodeGen put the value.
    record->SetCurCodeSection(CSSection_Prolog);
    const CSEId result = value->CodeGen(record, nullptr, 0);
    record->GenCode();
    CArray<short, short> &code = *record->GetCodeForCurSection();
    // The last word, the sentinel, is left out; each line is cut at its first blank or dot, so a
    // short form "x.s" and a long form "x" both give "x".
    std::istringstream lines(Instructions(code.GetData(), code.GetSize() - 1));
    std::string opcodes;
    for (std::string line; std::getline(lines, line);)
        opcodes += (opcodes.empty() ? "" : " ") + line.substr(0, line.find_first_of(" ."));
    code.RemoveAll();
    // A stack id or the null id has no frame slot to read; otherwise the slot is read as a
    // CSRTComposite only when the unit's parent says it holds a composite.
    CSElabInfoBase *entry = result.IsStackId() || result.IsNull()
                                ? nullptr
                                : CSElabInfoBase::GetElabInfo(result.GetUnit());
    const CSRTComposite *composite =
        entry && entry->GetParent()->IsComposite(result)
            ? CSFrameSlot::GetObject<CSRTComposite>(CSElabInfoBase::GetData(result))
            : nullptr;
    record->DeleteEInfo();
    return {opcodes, result, composite};
}

// Only the first " = " of a line is tried, and ":name" must end right before it: for name "x", a
// line "...:x = 5" gives "5", while "...:xy = 5" does not match; the size check keeps equals -
// key.size() from going below 0.
std::string DumpedValue(const std::string &dump, const std::string &name)
{
    std::istringstream lines(dump);
    const std::string key = ":" + name;
    for (std::string line; std::getline(lines, line);) {
        const size_t equals = line.find(" = ");
        if (equals != std::string::npos && equals >= key.size() &&
            line.compare(equals - key.size(), key.size(), key) == 0)
            return line.substr(equals + 3);
    }
    return "missing " + name;
}

} // namespace elabtest
