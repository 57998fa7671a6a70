// The one-level instance elaboration kit.
#include "InstanceElabKit.h"

#include <sstream>

#include "Common/CSError.h"
#include "Platform/CString.h"
#include "TestSupport.h"
#include "VhdlBase/CSEntity.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlStmt/CSCompInst.h"
#include "VhdlStmt/CSStatement.h"
#include "VhdlTypes/CSLabelName.h"
#include "VhdlVM/CSElabInfo.h"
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

std::string ElaborateTop(const char *topArch);

std::string Links()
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
                      << Name(conversion->GetLower()) << "\n";
            }
        }
        for (int i = 0; i < signal->GetNumSources(); ++i) {
            if (auto *connection = dynamic_cast<CSRTCompConn *>(signal->GetSource(i)))
                links << Name(connection->GetLower()) << " -" << Kind(connection) << "-> "
                      << Name(signal) << "\n";
        }
    }
    return links.str();
}

} // namespace

std::string ElaborateInstances(const char *topArch)
{
    // The reports of the elaboration come first; an internal error ends it.
    std::ostringstream reports;
    CSError::InstallStream(&reports);
    std::string links;
    try {
        links = ElaborateTop(topArch);
    } catch (const korvantest::ExitCalled &exit) {
        links = "-- the run ended with status " + std::to_string(exit.status) + "\n";
    }
    CSError::UnInstallStream();
    return reports.str() + links;
}

namespace {

std::string ElaborateTop(const char *topArch)
{
    auto *top = dynamic_cast<CSArchitecture *>(CSLibraries::FindUnit("work", topArch));
    if (!top)
        return std::string("no architecture ") + topArch + "\n";
    CSElabInfo *upper = ElaborateArchitecture(top, nullptr, nullptr);

    CSStatementArray *statements = top->GetStatements();
    for (int i = 0; statements && i < statements->GetSize(); ++i) {
        auto *instance = dynamic_cast<CSCompInst *>(statements->GetAt(i));
        if (!instance)
            continue;
        CSCompBinding binding;
        instance->Bind(upper, nullptr, binding);
        if (!binding.arch)
            continue;
        CSElabInfo *lower = ElaborateArchitecture(binding.arch, upper,
                                                  CSSymbol::NameOf(instance->GetLabel()));
        auto *component = new CSRTComponent(instance, lower);
        upper->AddComponent(component);
        instance->ConnectPorts(upper, lower, binding.arch, binding.ports, component);
        upper->ConsumePrologCode();
    }
    return Links();
}

} // namespace

} // namespace elabtest
