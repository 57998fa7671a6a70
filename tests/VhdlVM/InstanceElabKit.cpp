// The instances of an elaborated top unit and the links of their signals.
#include "InstanceElabKit.h"

#include <sstream>

#include "AnalysedElabKit.h"
#include "Expressions/CSExpr.h"
#include "Platform/CString.h"
#include "VhdlBase/CSEntity.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSName.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSRTCompConn.h"
#include "VhdlVM/CSRTSignal.h"

namespace elabtest {

namespace {

// "u1.d(3)": the label of the record that holds the declared object, or its name.
std::string Name(const CSRTSignal *signal)
{
    // The record is found from the unit of the declared object's id, then its parent. Its label is
    // preferred to its name, and a signal with no declared object gets "?".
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
    // A conversion function is checked before a plain type conversion; anything else is a port.
    if (connection->IsTypeConvFunc())
        return "funccall";
    return connection->IsTypeConv() ? "typeconv" : "port";
}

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
    // Ids with no signal are skipped. Each signal gives a "shows" line if it is mapped, an
    // "=kind=>" line from itself down for each type conversion, and a "-kind->" line up to itself
    // from each source that is a component connection.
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

std::string PortSourceValues()
{
    std::ostringstream values;
    for (int id = 0; id < CSRTSignal::GetNumSignals(); ++id) {
        CSRTSignal *signal = CSRTSignal::GetSignal(id);
        // A null signal ends the loop at once through its condition.
        for (int i = 0; signal && i < signal->GetNumSources(); ++i) {
            auto *connection = dynamic_cast<CSRTCompConn *>(signal->GetSource(i));
            // Only plain port connections whose lower signal is not composite are printed, each
            // with its value.
            if (!connection || connection->IsTypeConv() || connection->GetLower()->IsComposite())
                continue;
            values << Name(connection->GetLower()) << " = ";
            connection->GetLower()->PrintValue(nullptr, values);
            values << " -port-> " << Name(signal) << "\n";
        }
    }
    return values.str();
}

std::string ElaboratedInstances()
{
    const CSElabInfo *top = TopRecord();
    // With no elaborated top, only this one line is returned.
    if (!top)
        return "no elaborated top\n";
    // The epilogue assigns the constant actuals, as the preparation of a run does.
    CSElabInfo::ConsumeEpilogCode();
    std::ostringstream bindings;
    std::ostringstream values;
    top->PrintObjects(values);
    for (int i = 0; i < top->GetNumComponents(); ++i) {
        const CSElabInfo *instance = top->GetComponentInfo(i);
        const CSArchitecture *arch = instance->GetArch();
        bindings << instance->GetLabel() << ": " << (arch ? arch->GetFullName().c_str() : "?");
        const CSFormalParams *generics = arch ? arch->GetGenerics() : nullptr;
        // A generic without a default value prints as "name=" with nothing after it.
        for (int g = 0; generics && g < generics->GetSize(); ++g) {
            const CSName *generic = generics->GetName(g);
            bindings << " " << generic->GetNameStr() << "=";
            if (const CSExpr *value = generic->GetDefaultValue())
                value->PrintVhdl(bindings, 0);
        }
        bindings << "\n";
        instance->PrintObjects(values);
    }
    // The result is the instance bindings, then the signal links, then the object values of the
    // top and of each instance.
    return bindings.str() + SignalLinks() + values.str();
}

} // namespace elabtest
