// The flat-architecture elaboration kit.
#include "ArchElabKit.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <typeinfo>

#include "AnalysedElabKit.h"
#include "Common/CSStringHash.h"
#include "VhdlBase/CSEntity.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSLibrary.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlStmt/CSBlockStmt.h"
#include "VhdlStmt/CSProcess.h"
#include "VhdlStmt/CSStatement.h"
#include "VhdlTypes/CSLabelName.h"
#include "VhdlVM/CSCode.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSOpcodes.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSRTProcess.h"
#include "VhdlVM/CSTTable.h"

namespace elabtest {

namespace {

// Runs the prolog gathered so far as ConsumePrologCode does, its listing appended to
// prologs under the title when it holds code.
void ConsumeListed(CSElabInfo *record, const std::string &title, std::string &prologs)
{
    // The scope makes the prolog the current section only while this function runs. When the
    // prolog is empty, nothing is generated or run and prologs gets no title line.
    CSCodeSectionScope prolog(*record, CSSection_Prolog);
    if (!record->IsSectionEmpty(CSSection_Prolog)) {
        record->AddCode(new CSMiscCode(CSOp_End));
        record->GenCode();
        const CSCodeWords &code = *record->GetCodeForCurSection();
        // Without the end instruction and the sentinel.
        prologs += "-- " + title + "\n" + CodeListing(code.GetData(), code.GetSize() - 2);
        record->ExecuteCode();
    }
    // Called whether or not code ran, so each region's elaboration starts from a restarted code
    // stream.
    record->RestartCodeStream();
}

// Unlabelled statements fall back to kind, so they are listed as "-- process", "-- block guard"
// and so on.
std::string LabelOf(const CSStatement *statement, const char *kind)
{
    const CSLabelName *label = statement->GetLabel();
    return label ? label->GetNameStr() : kind;
}

// The statements of a region: blocks with their declarations and guard, then their own
// statements; every other statement with its region elaborated first (a process's with
// the record's enclosing process set), then generated into the body section.
void ElaborateStatements(CSElabInfo *record, CSStatementArray *statements, std::string &prologs)
{
    // A null array elaborates nothing. Nested blocks recurse into the same record, so their
    // listings follow their parent's guard listing.
    for (int i = 0; statements && i < statements->GetSize(); ++i) {
        CSStatement *statement = statements->GetAt(i);
        CSSymTable *scope = statement->GetSymTable();
        if (statement->IsABlock()) {
            auto *block = static_cast<CSBlockStmt *>(statement);
            if (scope)
                scope->Elaborate(record, 1);
            // Consumed before the guard is elaborated, so the declarations' prolog runs first and
            // is listed apart from the guard's.
            ConsumeListed(record, LabelOf(block, "block") + " declarations", prologs);
            block->ElabGuardExpr(record);
            ConsumeListed(record, LabelOf(block, "block") + " guard", prologs);
            ElaborateStatements(record, block->GetStatements(), prologs);
            continue;
        }
        if (scope) {
            // Objects of a labelled process print as ":top:label:name".
            if (const CSLabelName *name = statement->GetLabel()) {
                const std::string label = ":top:" + std::string(name->GetNameStr()) + ":";
                scope->SetLabel(CSStringHash::Get(label.c_str()));
            }
            // Set only around this region's elaboration and cleared right after, so later regions
            // never see this process as the enclosing one.
            if (statement->IsAProcess())
                record->SetEnclosingProcess(static_cast<CSProcess *>(statement));
            scope->Elaborate(record, 1);
            record->SetEnclosingProcess(nullptr);
            ConsumeListed(record, LabelOf(statement, "process") + " declarations", prologs);
        }
        {
            // The statement's code goes to the body section. Whatever it adds to the prolog is run
            // and listed just below under the statement's label, or under "process" for any
            // unlabelled statement.
            CSCodeSectionScope body(*record, CSSection_Body);
            statement->StmtCodeGen(record, nullptr);
        }
        ConsumeListed(record, LabelOf(statement, "process"), prologs);
    }
}

} // namespace

// The prolog is made current before elaboration, so the declarations' code lands there. The
// entity's region comes first; the architecture's own table is elaborated too only when it is a
// separate table.
CSElabInfo *DeclarationsRecord(CSArchitecture *arch, const char *name)
{
    CSSymTable *region = arch->GetSymbolTable();
    CSSymTable *own = arch->GetThisUnitSymTable();
    auto *record = new CSElabInfo(region, 0, name, 64);
    record->SetArch(arch);
    record->SetCurCodeSection(CSSection_Prolog);
    region->Elaborate(record, 1);
    if (own && own != region)
        own->Elaborate(record, 1);
    return record;
}

ElaboratedArch ElaborateArchitecture()
{
    const std::string entity = "top";
    ElaboratedArch result;
    CSLibrary *work = CSLibraries::GetWorkLibrary(0);
    // Only the last analysed architecture of entity top is used. Without one the result keeps a
    // null record and empty prologs.
    auto *arch = dynamic_cast<CSArchitecture *>(work->GetLastCompiledArch(entity.c_str()));
    if (!arch)
        return result;
    CSSymTable *region = arch->GetSymbolTable();
    CSSymTable *own = arch->GetThisUnitSymTable();
    const std::string label = ":" + entity + ":";
    // The labels are set before any elaboration, so the architecture's objects print as
    // ":top:name".
    region->SetLabel(CSStringHash::Get(label.c_str()));
    if (own && own != region)
        own->SetLabel(CSStringHash::Get(label.c_str()));
    CSElabInfo *record = DeclarationsRecord(arch, arch->GetFullName().c_str());
    // The declarations run before any statement is elaborated, so processes and guards are
    // generated after the objects they use.
    ConsumeListed(record, "declarations", result.prologs);
    ElaborateStatements(record, arch->GetStatements(), result.prologs);
    result.record = record;
    return result;
}

void RunDesign(int64_t stopNs)
{
    // The epilog's instructions become its code, which the run's preparation runs once.
    for (CSElabInfo *record : CSElabInfo::GetAllElabs()) {
        if (record->IsSectionEmpty(CSSection_Epilog))
            continue;
        CSCodeSectionScope epilog(*record, CSSection_Epilog);
        record->AddCode(new CSMiscCode(CSOp_End));
        record->GenCode();
    }
    CSRTKernel::PrepareRun();
    // stopNs is scaled by 1000000 before CSAdjustToResolution, so RunDesign(5) passes 5000000.
    CSRTKernel::SetSimStopTime(CSAdjustToResolution(stopNs * 1000000));
    CSRTKernel::Run();
}

std::string RecordObjects(const CSElabInfo *record)
{
    if (!record)
        return "";
    std::ostringstream objects;
    record->PrintObjects(objects);
    return objects.str();
}

namespace {

std::string ClassName(const CSRTProcessBase *process)
{
    // The dynamic type of the process is used, so derived classes, including wire templates, keep
    // their full names.
    const char *mangled = typeid(*process).name();
    int status = 0;
    // __cxa_demangle returns a buffer allocated with malloc, so it is released with free. On
    // failure the mangled name is returned instead.
    std::unique_ptr<char, void (*)(void *)> name(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && name ? name.get() : mangled;
}

std::vector<CSRTProcessBase *> ProcessesOf(const CSElabInfo *record)
{
    std::vector<CSRTProcessBase *> processes;
    // Scans every process id in ascending order and keeps those whose record is this one; the
    // order is therefore the order of the ids.
    for (int id = 0; id < CSRTProcessBase::GetNumProcesses(); ++id) {
        CSRTProcessBase *process = CSRTProcessBase::GetProcess(id);
        if (process->GetElabInfo() == record)
            processes.push_back(process);
    }
    return processes;
}

} // namespace

std::string ProcessKinds(const CSElabInfo *record)
{
    std::string text;
    // Flags are appended in a fixed order, e.g. a dynamic guarded process gives "<class> dyn
    // guard".
    for (const CSRTProcessBase *process : ProcessesOf(record)) {
        text += ClassName(process);
        const int id = process->GetId();
        if (CSRTProcessBase::IsDynamicProcess(id))
            text += " dyn";
        if (CSRTProcessBase::IsPostponedProcess(id))
            text += " postponed";
        if (CSRTProcessBase::IsGuardedProcess(id))
            text += " guard";
        text += "\n";
    }
    return text;
}

std::string ProcessCode(const CSElabInfo *record, int i)
{
    int seen = 0;
    for (const CSRTProcessBase *process : ProcessesOf(record)) {
        const auto *coded = dynamic_cast<const CSRTProcess *>(process);
        // Short-circuiting means seen counts only processes with code. So i = 1 skips the first
        // such process and lists the second; processes without code never count.
        if (!coded || !coded->GetCodeStart() || seen++ != i)
            continue;
        const short *code = coded->GetCodeStart();
        int words = 0;
        // The code is walked one instruction at a time by its length until the sentinel, which is
        // left out of the listing.
        while (code[words] != CSOp_Sentinel)
            words += CSInstructionLength(code + words);
        return CodeListing(code, words);
    }
    return "";
}

} // namespace elabtest
