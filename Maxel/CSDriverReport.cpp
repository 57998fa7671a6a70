// The driver report of the sim command.
#include "Maxel/CSDriverReport.h"

#include <iostream>
#include <string>

#include "Maxel/CSCommandInterpreter.h"
#include "Maxel/CSCommandProtocol.h"
#include "Maxel/CSCommandReader.h"
#include "Maxel/CSForceCommand.h"
#include "VhdlStmt/CSStatement.h"
#include "VhdlTypes/CSEnumLiteral.h"
#include "VhdlTypes/CSEnumType.h"
#include "VhdlTypes/CSType.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSRTComposite.h"
#include "VhdlVM/CSRTCompositeIter.h"
#include "VhdlVM/CSRTDriver.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSRTProcess.h"
#include "VhdlVM/CSRTSearchFilter.h"
#include "VhdlVM/CSRTSignal.h"
#include "VhdlVM/CSRTWave.h"

// The trailing 0 is passed on to CSError with both messages.
const CSError MsgMalformedDrivers(CSErr_Warning, "CSCMD0029",
                                  "Malformed 'drivers' command. Reason: %s", 0);
const CSError MsgDriverRegion(CSErr_Note, "CSCMD0030", "Driver in region '%s'", 0);

namespace {

constexpr const char *kNoType = "#Error: Could not determine signal type";

// A value of the signal's kind as the report shows it; false (nothing written) when an
// enumeration value has no literal.
bool WriteValue(std::ostream &out, const CSRTSignal *signal, int discrete, int64_t physical,
                double real)
{
    switch (signal->GetType()) {
    case CSRTData_Byte:
    case CSRTData_Int: {
        const CSType *type = signal->GetParseType();
        const CSType *base = type ? type->GetBaseType() : nullptr;
        // An integer base type prints the number. Otherwise the value selects a literal of an
        // enumeration base type. A negative value, or a type that is neither, writes nothing and
        // returns false.
        if (base && base->IsIntegerType()) {
            out << discrete;
            return true;
        }
        const auto *enumeration = dynamic_cast<const CSEnumType *>(base);
        const CSEnumLiteral *literal =
            enumeration && discrete >= 0 ? enumeration->GetEnumLiteral(discrete) : nullptr;
        if (!literal)
            return false;
        out << literal->GetNameStr();
        return true;
    }
    case CSRTData_Physical:
        out << physical;
        return true;
    case CSRTData_Float:
        out << real;
        return true;
    default:
        return false;
    }
}

// The source's current value. The driver of an accelerated element is not kept up to date:
// its composite's driver writes the element's driving value, which is the driver's value.
bool WriteSourceValue(std::ostream &out, const CSRTSignal *signal, const CSRTSource *source)
{
    // For an accelerated signal's driver, the value comes from the signal's driving value and not
    // from the source. A byte signal reads the char driving value.
    if (signal->IsAnAccelSignal() && source->IsDriver()) {
        switch (signal->GetType()) {
        case CSRTData_Physical:
            return WriteValue(out, signal, 0, signal->GetPhysicalDValue(), 0);
        case CSRTData_Float:
            return WriteValue(out, signal, 0, 0, signal->GetFloatDValue());
        case CSRTData_Byte:
            return WriteValue(out, signal, signal->GetCharDValue(), 0, 0);
        default:
            return WriteValue(out, signal, signal->GetIntDValue(), 0, 0);
        }
    }
    switch (signal->GetType()) {
    case CSRTData_Physical:
        return WriteValue(out, signal, 0, source->GetPhysicalValue(), 0);
    case CSRTData_Float:
        return WriteValue(out, signal, 0, 0, source->GetFloatValue());
    // Byte and integer signals both read the source's int value here.
    default:
        return WriteValue(out, signal, source->GetIntValue(), 0, 0);
    }
}

bool WriteWaveValue(std::ostream &out, const CSRTSignal *signal, const CSRTWaveBase *wave)
{
    // A null transaction prints "null" and counts as written.
    if (wave->IsNull()) {
        out << "null";
        return true;
    }
    // A Wave4 holds a discrete value only. A Wave8 passes both its physical and float values, and
    // WriteValue picks the one that matches the signal's type.
    if (wave->IsWave4())
        return WriteValue(out, signal, static_cast<const CSRTWave4 *>(wave)->GetValue(), 0, 0);
    const auto *wide = static_cast<const CSRTWave8 *>(wave);
    return WriteValue(out, signal, 0, wide->GetPhysicalValue(), wide->GetFloatValue());
}

// The note that names the region of the driver's process, at the process statement.
void NoteRegion(const CSRTDriver *driver)
{
    const int id = driver->GetProcessId();
    // No note for an id outside the process table, or for a process with neither a statement nor a
    // record. A process without a record is named "?Unknown?".
    if (id < 0 || id >= CSRTProcessBase::GetNumProcesses())
        return;
    const CSRTProcessBase *process = CSRTProcessBase::GetProcess(id);
    if (!process || (!process->GetParseStmt() && !process->GetElabInfo()))
        return;
    CString region;
    if (CSElabInfo *record = process->GetElabInfo())
        record->GetPathName(region);
    else
        region = "?Unknown?";
    // Flushed so that the note follows the report line it belongs to.
    std::cout.flush();
    MsgDriverRegion.PrintExpr(process->GetParseStmt(), region.c_str());
}

// The driver report's search keeps the first match as the force command's does.
class CSDriversAdder : public CSForceAdder {};

// Reports each scalar part of a composite signal.
class CSReportDriverIter : public CSRTCompositeIterator {
public:
    explicit CSReportDriverIter(CSElabInfo *record) : m_record(record) {}
    int ActOnSignal(CSRTSignal *signal) override
    {
        // Only scalar elements are reported, each under the record of the signal that matched.
        if (signal && signal->IsScalar())
            CSReportDrivers(std::cout, signal, m_record);
        return 1;
    }

private:
    CSElabInfo *m_record;
};

} // namespace

void CSReportDrivers(std::ostream &out, CSRTSignal *signal, CSElabInfo *record)
{
    CString name;
    signal->GetInstPathName(name, record);
    const int sources = signal->GetNumSources();
    // The header reads, for example, "Signal 'x' has 2 sources", or "No sources" when there are
    // none.
    out << "Signal '" << name.c_str() << "' has ";
    if (sources == 0)
        out << "No sources";
    else if (sources == 1)
        out << "1 source";
    else
        out << sources << " sources";
    out << "\n";
    for (int k = 0; k < sources; ++k) {
        CSRTSource *source = signal->GetSource(k);
        // Only drivers list pending transactions and get a region note; any other source shows
        // just its current value.
        auto *driver = source->IsDriver() ? static_cast<CSRTDriver *>(source) : nullptr;
        out << "    " << (k + 1) << ". " << (driver ? "Driver" : "Source") << " ==> ";
        bool known = WriteSourceValue(out, signal, source);
        if (known && driver) {
            const CSRTWaveArray &pending = driver->GetWaveform();
            // Each pending transaction adds ", value @ time". Listing stops at the first one whose
            // value cannot be written, and that line ends with the error text.
            for (int i = 0; known && i < pending.GetSize(); ++i) {
                out << ", ";
                known = WriteWaveValue(out, signal, pending.GetAt(i));
                if (known)
                    out << " @ " << CSRTKernel::GetFormattedTime(pending.GetAt(i)->GetTime(), 0).c_str();
                else
                    out << kNoType << "\n";
            }
        } else if (!known) {
            // A current value that cannot be written replaces the whole entry with the error text,
            // and no transactions are listed.
            out << kNoType;
        }
        out << "\n";
        out.flush();
        if (driver)
            NoteRegion(driver);
    }
    out.flush();
}

void CmdDrivers(CommandLineReader *reader)
{
    // Without an elaborated top instance, the command does nothing.
    CSElabInfo *top = InteractiveTop.load(std::memory_order_acquire);
    if (!top)
        return;
    // The lock is held across all names, so the report lines of one command are written as one
    // block.
    CSMutexLocker hold(OutputLock);
    // Signal names start at the third field.
    for (int i = 2; i < reader->count; ++i) {
        const std::string name = reader->fields[i];
        if (CSIsWildcardName(name)) {
            MsgMalformedDrivers.PrintSourceL(kPipeLocation, reader->line,
                                             "Wildcard not allowed in a force command");
            continue;
        }
        CSDriversAdder adder;
        // The search is given no script and line -1, since names come from the pipe.
        top->FindSignals(adder, name.c_str(), nullptr, -1, 0);
        if (!adder.m_signal) {
            const std::string reason = "Could not find signal '" + name + "'";
            MsgMalformedDrivers.PrintSourceL(kPipeLocation, reader->line, reason.c_str());
            continue;
        }
        // A scalar is reported directly. A composite is walked element by element. A non-scalar
        // without a composite value writes nothing.
        if (adder.m_signal->IsScalar()) {
            CSReportDrivers(std::cout, adder.m_signal, adder.m_record);
        } else if (CSRTComposite *value = adder.m_signal->GetCompositeValue()) {
            CSReportDriverIter report(adder.m_record);
            value->IterateBasicElementsSignal(&report);
        }
    }
}
