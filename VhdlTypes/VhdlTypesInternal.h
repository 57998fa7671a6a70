// Archive helpers shared by the declared-name classes.
#pragma once

#include <ostream>

#include "Platform/CArchive.h"
#include "VhdlTypes/CSName.h"

class CSSymTable;

// The mode in one byte; a stored value that is no mode is refused.
void VhdlTypesSerializeMode(CArchive &archive, CSPortMode &mode);

// Prints the region of a declaration (a component's, a subprogram's) at the level, unless
// this thread prints it already: a damaged archive can make a declaration's region hold the
// declaration itself.
void VhdlTypesPrintRegion(const CSSymTable *region, std::ostream &out, int indent);

// Refuses a damaged record: a required object missing, a value out of its range.
[[noreturn]] void VhdlTypesRefuse();
