// A text dump of an SDF file as read for one value set: its header, its cells with their
// instances, and every timing entry with the generic-name text of its ports and condition
// and its values. The SDF tests compare it with golden files; the program sdfdump prints it.
#pragma once

#include <ostream>

class CSSdfData;

void SdfDump(const CSSdfData &data, std::ostream &out);
