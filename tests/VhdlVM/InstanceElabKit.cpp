// The one-level instance elaboration kit.
#include "InstanceElabKit.h"

#include <sstream>

#include "Common/CSError.h"
#include "Expressions/CSActualParams.h"
#include "Platform/CString.h"
#include "TestSupport.h"
#include "VhdlBase/CSConfiguration.h"
#include "VhdlBase/CSEntity.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlStmt/CSBlockStmt.h"
#include "VhdlStmt/CSCompInst.h"
#include "VhdlStmt/CSStatement.h"
#include "VhdlTypes/CSLabelName.h"
#include "VhdlVM/CSCode.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSOpcodes.h"
#include "VhdlVM/CSRTCompConn.h"
#include "VhdlVM/CSRTSignal.h"

namespace elabtest {

namespace {

CSElabInfo *ElaborateArchitecture(CSArchitecture *arch, CSElabInfo *parent, const char *label)
{
    auto *record = new CSElabInfo(arch->GetSymbolTable(), 1, arch->GetName(), 16);
    record->SetArch(arch);
    record->SetHierParent(parent, label);
    // The interface, then the architecture's own region below it.
    CSSymTable *region = arch->GetSymbolTable();
    region->Elaborate(record, 1);
    if (region->GetNumChildren() > 0)
        region->GetChild(0)->Elaborate(record, 1);
    record->ConsumePrologCode();
    return record;
}

// "u1.d(3)": the label of the record that holds the declared object, or its name.
std::string Name(const CSRTSignal *signal)
{
    CString text;
    signal->GetSignalName(text);
    const CSName *declared = signal->GetParseName();
    CSElabInfoBase *entry =
        declared ? CSElabInfoBase::GetElabInfo(declared->GetEIdRef().GetUnit()) : nullptr;
    std::string owner = "?";
    if (entry) {
        const CSElabInfo *record = entry->GetParent();
        owner = record->GetLabel() ? record->GetLabel() : record->GetName();
    }
    return owner + "." + text.c_str();
}

const char *Kind(const CSRTCompConn *connection)
{
    if (connection->IsTypeConvFunc())
        return "funccall";
    return connection->IsTypeConv() ? "typeconv" : "port";
}

std::string ElaborateTop(const char *topUnit);

// " global" for a connection registered as one onto a package signal, with the record
// that made it.
std::string Global(const CSRTCompConn *connection)
{
    const CSElabInfo *record = CSElabInfo::GetGlobalConnElabInfo(connection);
    return record ? std::string(" global of ") + record->GetName() : "";
}

} // namespace

std::string SignalLinks()
{
    std::ostringstream links;
    for (int id = 0; id < CSRTSignal::GetNumSignals(); ++id) {
        CSRTSignal *signal = CSRTSignal::GetSignal(id);
        if (!signal)
            continue;
        if (signal->IsMapped())
            links << Name(signal) << " shows " << Name(signal->GetMapping()) << "\n";
        if (auto *conversions = signal->GetTconv()) {
            for (int i = 0; i < conversions->GetSize(); ++i) {
                CSRTCompConnTypeConv *conversion = (*conversions)[i];
                links << Name(signal) << " =" << Kind(conversion) << "=> "
                      << Name(conversion->GetLower()) << Global(conversion) << "\n";
            }
        }
        for (int i = 0; i < signal->GetNumSources(); ++i) {
            if (auto *connection = dynamic_cast<CSRTCompConn *>(signal->GetSource(i)))
                links << Name(connection->GetLower()) << " -" << Kind(connection) << "-> "
                      << Name(signal) << Global(connection) << "\n";
        }
    }
    return links.str();
}

std::string ElaborateInstances(const char *topUnit)
{
    // The reports of the elaboration come first; an internal error ends it.
    std::ostringstream reports;
    CSError::InstallStream(&reports);
    std::string links;
    try {
        links = ElaborateTop(topUnit);
    } catch (const korvantest::ExitCalled &exit) {
        links = "-- the run ended with status " + std::to_string(exit.status) + "\n";
    }
    CSError::UnInstallStream();
    return reports.str() + links;
}

namespace {

std::string ElaborateTop(const char *topUnit)
{
    CSDesignUnit *unit = CSLibraries::FindUnit("work", topUnit);
    CSBlockConf *conf = nullptr;
    if (auto *configuration = dynamic_cast<CSConfiguration *>(unit)) {
        conf = configuration->GetBlockConfig();
        unit = configuration->GetArchitecture();
    }
    auto *top = dynamic_cast<CSArchitecture *>(unit);
    if (!top)
        return std::string("no architecture ") + topUnit + "\n";
    std::ostringstream bindings;
    CSElabInfo *upper = ElaborateArchitecture(top, nullptr, nullptr);

    CSStatementArray *statements = top->GetStatements();
    for (int i = 0; statements && i < statements->GetSize(); ++i) {
        if (auto *block = dynamic_cast<CSBlockStmt *>(statements->GetAt(i)))
            block->ElabInterface(upper);
        auto *instance = dynamic_cast<CSCompInst *>(statements->GetAt(i));
        if (!instance)
            continue;
        CSCompBinding binding;
        instance->Bind(upper, conf, binding);
        if (!binding.arch)
            continue;
        bindings << CSSymbol::NameOf(instance->GetLabel()) << ": "
                 << binding.arch->GetFullName().c_str() << " GENERIC MAP ";
        if (binding.generics)
            binding.generics->PrintVhdl(bindings, 0, 0);
        bindings << " PORT MAP ";
        if (binding.ports)
            binding.ports->PrintVhdl(bindings, 0, 0);
        bindings << "\n";
        CSElabInfo *lower =
            ElaborateArchitecture(binding.arch, upper, CSSymbol::NameOf(instance->GetLabel()));
        auto *component = new CSRTComponent(instance, lower);
        upper->AddComponent(component);
        instance->ConnectPorts(upper, lower, binding.arch, binding.ports, component);
        upper->ConsumePrologCode();
    }
    // The epilogue assigns the constant actuals once the design is complete.
    upper->SetCurCodeSection(CSSection_Epilog);
    if (!upper->IsSectionEmpty(CSSection_Epilog)) {
        upper->AddCode(new CSMiscCode(CSOp_End));
        upper->GenCode();
    }
    upper->SetCurCodeSection(CSSection_Prolog);
    CSElabInfo::ConsumeEpilogCode();
    std::ostringstream values;
    upper->PrintObjects(values);
    for (int i = 0; i < upper->GetNumComponents(); ++i)
        upper->GetComponentInfo(i)->PrintObjects(values);
    return bindings.str() + SignalLinks() + values.str();
}

} // namespace

} // namespace elabtest
