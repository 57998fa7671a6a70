// The start of a simulation: libraries, the top unit, elaboration, the -do script.
#include "Maxel/CSElabStart.h"

#include <string>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "Expressions/CSFunctionCall.h"
#include "Maxel/CSDoScript.h"
#include "Maxel/CSSimMain.h"
#include "VhdlBase/CSConfiguration.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSEntity.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSLibrary.h"
#include "VhdlBase/CSReadIni.h"
#include "VhdlBase/CSRwords.h"
#include "VhdlBase/CSStdLibs.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSRTKernel.h"
#include "Zorak/CSCompilerMain.h"

// Only a fully successful ElaborateTopDesign sets this, and FreeDesign clears it; while it is
// non-null, ElaborateTopDesign returns it without doing any work.
CSElabInfo *ElaboratedTop = nullptr;

namespace {

// The three %s are the option prefix, the generic's name and its value, so an unmatched "-g"
// override of width to 8 prints as '-gwidth=8'.
const CSError MsgUnusedOverride(CSErr_Warning, "CSVHE0048",
                                "Bad generic specification '%s%s=%s', no such generic or "
                                "duplicate specification. Ignored");
const CSError MsgNotAnEntity(CSErr_Error, "CSVHEL0002",
                             "Design unit '%s' is must be an entity or architecture or "
                             "configuration");
const CSError MsgNoArchitecture(CSErr_Error, "CSVHEL0003", "Entity '%s' has no architectures");
const CSError MsgNoUnit(CSErr_Error, "CSVHEL0004", "Can't find design unit '%s' in library 'work'");
// Elaborates the top unit with the command line's SDF files and overrides.
CSElabInfo *ElaborateTopUnit(CSDesignUnit *unit)
{
    // This switch handles only architectures and configurations. FindTopUnit already turns an
    // entity into an architecture, so any other type is reported as an internal error and gives
    // null.
    switch (unit->GetType()) {
    case CSUnitArchitecture:
        return static_cast<CSArchitecture *>(unit)->TopElaborate(
            nullptr, &SdfSpecs, &TopGenericOverrides, &AllGenericOverrides);
    case CSUnitConfiguration:
        return static_cast<CSConfiguration *>(unit)->TopElaborate(&SdfSpecs, &TopGenericOverrides,
                                                                  &AllGenericOverrides);
    default:
        CSError::InternalError("MaxelMain", __LINE__, "Bad design unit type");
        return nullptr;
    }
}

} // namespace

CSDesignUnit *FindTopUnit(const char *unitName)
{
    std::string name = unitName;
    // The name is cut at its last dot, so "CPU_Top.rtl" becomes "CPU_Top" and then "cpu_top".
    if (const std::string::size_type dot = name.rfind('.'); dot != std::string::npos)
        name.erase(dot);
    CString lower(name.c_str());
    lower.MakeLower();
    CSLibrary *work = CSLibraries::GetWorkLibrary(0);
    // The work library's directory is given as the source location of each of the three error
    // messages below.
    const char *where = work->GetDirectory().c_str();
    CSDesignUnit *unit = CSLibraries::FindUnit("work", lower);
    if (!unit) {
        MsgNoUnit.PrintSource(where, lower.c_str());
        return nullptr;
    }
    switch (unit->GetType()) {
    case CSUnitPackage:
    case CSUnitPackageBody:
        MsgNotAnEntity.PrintSource(where, lower.c_str());
        return nullptr;
    case CSUnitEntity:
        // An entity stands for the architecture compiled last in work. If it has none, CSVHEL0003
        // is reported and the null is returned.
        unit = work->GetLastCompiledArch(lower);
        if (!unit)
            MsgNoArchitecture.PrintSource(where, lower.c_str());
        return unit;
    // Architectures, configurations and any other unit type are returned as they were found.
    default:
        return unit;
    }
}

void ReportUnusedOverrides(const CSGenericOverrides &overrides, const char *prefix)
{
    for (int i = 0; i < overrides.GetSize(); ++i) {
        const CSGenericOverride *override = overrides[i];
        // Elaboration marks each override it applies, so this check is only meaningful after
        // TopElaborate.
        if (!override->HasMatched())
            MsgUnusedOverride.PrintSource(nullptr, prefix, override->GetName().c_str(),
                                          override->GetValue().c_str());
    }
}

CSElabInfo *ElaborateTopDesign()
{
    if (ElaboratedTop)
        return ElaboratedTop;
    ElabStartTicks = MonotonicMs();
    CSReadIni(WorkLibraryName, IniFileName);
    // ErrorCount counts errors from anywhere, so an error reported before this call also stops the
    // load here.
    if (CSError::ErrorCount > 0)
        return nullptr;
    InitRwords(nullptr);
    CSInitializeStdLibs(nullptr, nullptr);
    CSDesignUnit *unit = FindTopUnit(TopUnitName);
    if (!unit)
        return nullptr;
    // Processes 0 and 1 (the monitor and the cancel-force process) come before the design's.
    CSRTKernel::CreateMonitorProcess();
    CSLibraries::ElaboratePackages();
    CSElabInfo *top = ElaborateTopUnit(unit);
    if (!top)
        return nullptr;
    // Unused overrides are reported only after elaboration has had the chance to match them: "-g"
    // for top-level overrides, "-G" for those applied throughout.
    ReportUnusedOverrides(TopGenericOverrides, "-g");
    ReportUnusedOverrides(AllGenericOverrides, "-G");
    if (!CSGlobalOptionSilent) {
        CSRTKernel::PrintStats();
        if (CSElabInfo::CountVitalObjects() > 0)
            CSElabInfo::StatVitalObjects();
    }
    // The do script runs only when not connected and error-free. It gets the top record before
    // PrepareRun, and any error it raises fails the load at the next check.
    if (!CSIsConnected && CSError::ErrorCount == 0 && DoScriptName)
        ReadDoScript(DoScriptName, top);
    if (CSError::ErrorCount > 0)
        return nullptr;
    CSRTKernel::PrepareRun();
    if (!CSGlobalOptionSilent) {
        PrintElapsedTime("Design Load/Elaboration Elapsed Time:", MonotonicMs() - ElabStartTicks);
        // The tick count restarts here, so later elapsed times exclude loading and elaboration.
        ElabStartTicks = MonotonicMs(); // later elapsed times measure the simulation alone
    }
    // This is set only on success, so after a failure a later call goes through every step again.
    ElaboratedTop = top;
    return top;
}

void FreeDesign()
{
    CleanupKernelOnce();
    // Every frame's composites go while the types their values were made for exist: the
    // record types among them are deleted with their libraries.
    for (CSElabInfo *record : CSElabInfo::GetAllElabs())
        record->FreeCompositesNow();
    // The records are deleted before the libraries, while the types and units they refer to still
    // exist.
    CSElabInfoBase::DeleteAllEInfos();
    delete CSLibraries::AllLibraries;
    // The acceleration ids belong to the subprograms of the libraries just freed.
    CSFunctionCall::ClearAccelMap();
    // Clearing this lets a later ElaborateTopDesign elaborate the design again.
    ElaboratedTop = nullptr;
}

void EndDesignBeforeExit()
{
#if defined(__SANITIZE_ADDRESS__)
    FreeDesign();
#else
    CleanupKernelOnce();
    // When AllLibraries is null, the settle loop is skipped.
    if (CSLibraries *libraries = CSLibraries::AllLibraries) {
        for (int i = 0; i < libraries->GetSize(); ++i)
            libraries->GetAt(i)->Settle();
    }
#endif
}
