// The browse records that carry values to the IDE on the command pipe: an object's value
// text by its type, and the object and update records with their value, scalar as text or
// composite as a binary dump between two line feeds.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "Platform/BaseTypes.h"

class CSName;
class CSType;

// The value text of a scalar object from its frame slot by the object's type: integers
// and enumeration positions "%d", physicals their 64-bit count, reals "%.16g", files and
// accesses "FILE:%08x" / "ACSS:%08x" of the slot's 32-bit value. Empty for composites and
// any other type.
std::string CSObjectValueText(const CSType *type, const DWORD *slot);

// What an object record says of its object.
struct CSObjectRecordFields {
    bool signal;       // "S" for a signal or port, else "V"
    int64_t handle;
    char objectClass;  // i o b s l g c v
    int typeId;
    std::string name;
};

// Writes the object record. A big object (its type record said "big") ends after the
// name; a scalar gets its value text; a composite's text part ends with a line feed after
// the name, and its dump and a line feed follow (the dump is empty when the value holds
// more than 16384 elements or fields). The value is read from slot (the composite's
// reference for a composite).
void CSWriteObjectRecord(std::ostream &out, const CSObjectRecordFields &object,
                         const CSType *type, const DWORD *slot, bool big);
// Writes the update record of an object: "U", the handle as the command gave it, and the
// value (a composite: an empty text, a line feed, its dump and a line feed).
void CSWriteUpdateRecord(std::ostream &out, const char *handleText, const CSType *type,
                         const DWORD *slot);

// The slot of a declared object's value in the frame installed for its unit (a scalar, or
// the reference of a composite); null when the object has no frame slot.
DWORD *CSObjectValueSlot(const CSName *symbol);
