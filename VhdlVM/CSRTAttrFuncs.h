// The run-time routines of the attribute and subtype-check instructions: 'IMAGE and
// 'VALUE of scalar types, the range checks of the type attributes, and the checks of a
// range within a range and of a value within a range with their reports.
#pragma once

#include <cstdint>

#include "Platform/BaseTypes.h"
#include "Platform/CString.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSRTArray.h"
#include "VhdlVM/CSRTScalarRange.h"

class CSSymbol;
class CSType;

// The frame slots of a scalar (sub)type's range.
const DWORD *CSRTTypeRangeSlots(const CSType *type);

// T'IMAGE(value) for the opcode's kind (376 enumeration, 378 integer, 380 real as a real
// literal, 382 physical with the primary unit), after the range check: a new STRING over
// 1 to n.
CSRTByteArray *CSRTImage(int opcode, const DWORD *value, const CSType *type);
// The range checks of the type attributes: CSSIM0026 naming the attribute (upper case
// in the message) and the range-check exception when the value lies outside the range.
void CSRTCheckAttrRange(int32_t value, const CSType *type, const char *attribute);
void CSRTCheckAttrRange(int64_t value, const CSType *type, const char *attribute);
// value + step for 'SUCC, 'PRED, 'LEFTOF and 'RIGHTOF, checked the same way; a neighbour
// that the 32-bit or 64-bit representation cannot hold is outside the range.
int32_t CSRTIntAttrStep(int32_t value, int step, const CSType *type, const char *attribute);
int64_t CSRTPhysAttrStep(int64_t value, int step, const CSType *type, const char *attribute);
// T'VALUE(text): leading and trailing blanks are allowed, any other text that is not the
// literal is CSSIM0027. LRM 93 14.1
int32_t CSRTValueDiscrete(const CSRTArray *text, const CSType *type);
double CSRTValueReal(const CSRTArray *text, const CSType *type);
int64_t CSRTValuePhysical(const CSRTArray *text, const CSType *type);

// ---- 'PATH_NAME and 'INSTANCE_NAME of a named item. LRM 93 14.1

// The path of the symbol in the instance: the labels of the regions around it and the
// names of the subprograms among them, the hierarchy of the instance in front (its
// instance form with instanceName set, else its path form; nothing for a null instance or
// a region whose path starts with a colon, as a package's :lib:pkg: does), then, unless
// the symbol names a design unit (whose region is already in the path), a colon and its
// name, followed by a colon for a subprogram or a concurrent statement's label, which are
// levels of the path themselves. A component instance's label gives the path of the
// entity's instance it names, when bound. Segments the analyser generates (a colon, "__",
// text, "_") keep only the colon.
CString CSRTGetObjectPathName(const CSSymbol *symbol, int instanceName, const CSElabInfo *instance);
// The text of the opcode's attribute (478 'PATH_NAME, 480 'INSTANCE_NAME, either form)
// as a new STRING over 1 to n.
CSRTByteArray *CSRTGetPathAttr(int opcode, const CSSymbol *symbol, const CSElabInfo *instance);

// ---- signal attributes of composite signals (or of slices of array signals) given by
// their value.

// The time since a last event or activity: TIME'HIGH when there was none.
int64_t CSRTTimeSince(int64_t time);
// s'LAST_VALUE: the signal's previous value (the matching slice of it for a slice), or a
// copy of the current value when the value has no signal or no previous value. One
// reference for the caller.
CSRTComposite *CSRTLastValueComposite(CSRTComposite *value);

// ---- subtype checks. r and c are range records in frames; item is the slot of the
// frame whose declaration owns the checked range.
void CSRTCheckRangeInt(const DWORD *r, const DWORD *c, const CSEId &item);
void CSRTCheckRangeReal(const DWORD *r, const DWORD *c, const CSEId &item);
void CSRTCheckRangePhys(const DWORD *r, const DWORD *c, const CSEId &item);
// The value checks: CSSIM0023 or CSSIM0024 with the range's left and right bound.
[[noreturn]] void CSRTValueRangeError(int32_t value, const DWORD *c);
[[noreturn]] void CSRTValueRangeError(double value, double left, double right);
