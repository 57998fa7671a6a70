// Archive helpers shared by the declared-name classes.
#pragma once

#include "Platform/CArchive.h"
#include "VhdlTypes/CSName.h"

// The mode in one byte; a stored value that is no mode is refused.
void VhdlTypesSerializeMode(CArchive &archive, CSPortMode &mode);

// Refuses a damaged record: a required object missing, a value out of its range.
[[noreturn]] void VhdlTypesRefuse();
