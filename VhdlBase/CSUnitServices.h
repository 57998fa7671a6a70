// What the symbol model asks of design units: a unit's root region, the references into
// other units that its archive holds, and the process-wide numbering of source files.
#pragma once

#include "Platform/BaseTypes.h"

class CSSymbol;
class CSSymTable;
struct CRuntimeClass;

// A design unit implements this; regions and symbol references find the unit through an
// archive's document pointer or through the object that a use clause names.
class CSUnitServices {
public:
    // The unit's root region; null while the unit is still being read.
    virtual CSSymTable *GetSymbolTable() const = 0;
    // Nonzero for a package: iterating a use clause of one walks the package's region.
    virtual int IsPackageUnit() const = 0;
    // The extern-unit index of the unit that declares the symbol (writing a reference).
    virtual WORD GetExternUnit(const CSSymbol *symbol) = 0;
    // The symbol that a reference read from the unit's archive stands for, of class
    // required (null: any symbol). slot is the destination: when the referenced unit is
    // still being read the result is null and the slot is filled once that unit's table is
    // complete. A reference that cannot be resolved throws CArchiveException.
    virtual CSSymbol *GetExternSymbol(WORD index, DWORD id, CSSymbol **slot,
                                      const CRuntimeClass *required = nullptr) = 0;
    // The process's number of a source file numbered stored in the unit's archive.
    virtual unsigned GetSourceNo(unsigned stored) const = 0;

    // The process-wide source-file table, which the design-unit module installs: the
    // number of the file being analysed and the name of a file for messages.
    using CurrentSourceFunc = int (*)();
    using SourceNameFunc = const char *(*)(unsigned number);
    static void InstallSourceTable(CurrentSourceFunc current, SourceNameFunc name);
    // 0xFFFF (no file) while no table is installed.
    static int CurrentSource();
    // Null while no table is installed.
    static const char *SourceNoToSourceFile(unsigned number);

    static constexpr unsigned kNoSource = 0xFFFF;

protected:
    ~CSUnitServices() = default;
};
