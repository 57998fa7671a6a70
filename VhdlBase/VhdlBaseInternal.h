// Helpers shared by the archive readers and lookups of the symbol model.
#pragma once

#include "Common/CSObject.h"
#include "Platform/CArchive.h"
#include "Platform/CArray.h"

class CSSymbol;
class CSUnitServices;

// The version with which cls was written: 1 for archives without class records.
unsigned VhdlBaseStoredVersion(CArchive &archive, const CRuntimeClass *cls);

// The design unit that the archive writes or reads, or null. Whoever sets an archive's
// document pointer stores a CObject* there (the library, then the design unit).
CSUnitServices *VhdlBaseDocumentUnit(CArchive &archive);
// The unit services of an object (a design unit); null for any other object.
CSUnitServices *VhdlBaseUnitServicesOf(CObject *object);

// Two subprograms of the same profile: the same signature object or matching ones.
int VhdlBaseSameProfile(const CSSymbol *a, const CSSymbol *b);
