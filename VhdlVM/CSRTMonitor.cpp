// CSRTMonitor: the run-time class of the monitor process.
#include "VhdlVM/CSRTMonitor.h"

KORVAN_IMPLEMENT_RUNTIME_CLASS(CSRTMonitor, CSRTProcessBase, NON_SERIAL_SCHEMA, nullptr)
