// The process-wide switches of the core library and their start values.
#include "Common/CSGlobals.h"

#include <fstream>

int CSCompiling = 0;
int CSGlobalOptionSilent = 0;
// This switch starts on, unlike the others here, which start at 0.
int CSGlobalOptionDashExplicit = 1;
int CSGlobalDashStrict = 0;
int CSAllow87 = 0;
int CSCompileUseVital2000 = 0;
int CSDisableTimeStampCheck = 0;
int CSAllowBuiltins = 0;
int CSGlobalDebugLevel = 0;
int CSGlobalOptionNoWireOpt = 0;
int CSGlobalOptionNoIfOpt = 0;
int CSGlobalOptionCoverage = 0;
int CSGlobalOptionNoMarkers = 0;
int CSGlobalExportSpecialized = 0;
int CSGlobalAutoFlush = 0;
int CSGlobalActiveAttrUsed = 0;
int CSIsConnected = 0;
uint32_t CSGlobalAccelOk = 0xFFFFFFFFu;
// The stream is default-constructed, so no file is open until the front end opens one.
std::ofstream CSElabLog;
