// CSRTDeclInfo: what the run-time signals and composite values read of their declared
// objects, their types and their resolution functions beyond the symbol classes' common
// interface: port modes, guard kinds, usage marks, enumeration literals, path names, the
// element, index and field types of composite types with their run-time kinds and record
// layouts, and the frame layout of a resolution function. The default instance answers
// from the declared signals, the syntax tree's types (literals, units, element, index and
// field types) and the elaborated records of types and subprograms.
#pragma once

#include "Platform/CArray.h"
#include "Platform/CString.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSRTComposite.h"

class CSName;
class CSRTRecDesc;
class CSSymbol;
class CSType;

// The port mode of a declared object (0 for anything that is not a port).
enum CSPortModeValue : int {
    CSMode_None = 0,
    CSMode_In = 1,
    CSMode_Out = 2,
    CSMode_InOut = 3,
    CSMode_Buffer = 4,
    CSMode_Linkage = 5,
};

// The guard kind of a signal declaration. LRM 93 4.3.1.2
enum CSSignalGuardValue : int {
    CSGuard_None = 0,
    CSGuard_Register = 1,
    CSGuard_Bus = 2,
};

// Where a resolution function runs and what its parameter looks like, for a binding to
// a number of sources.
struct CSRTResFuncLayout {
    CSElabInfoBase *unit = nullptr;             // the unit the function's code runs in
    const CSCodeWords *code = nullptr; // its code (current section of that unit)
    int resultUnit = -1;                        // the unit whose frame receives the result
    CSEId parameter;                            // the frame slot of the only parameter
    int constrained = 0;                        // the parameter's array type is constrained
    // Constrained: the parameter's index range (left, direction 1 or -1, right).
    // Unconstrained: the left bound and the step (0: unknown) of its index subtype.
    int left = 0;
    int step = 0;
    int right = 0;
    CSRTDataType dataType = CSRTData_Int; // of the function's result type
    const CSType *resultType = nullptr;   // the function's result type; null when unknown
};

class CSRTDeclInfo {
public:
    virtual ~CSRTDeclInfo() = default;

    // The port mode of a declared signal (CSPortModeValue).
    virtual int GetMode(const CSName *declared) const;
    // The guard kind of a declared signal (CSSignalGuardValue).
    virtual int GetGuardKind(const CSName *declared) const;
    // The analysis usage marks of a declared signal.
    virtual unsigned GetUsageFlags(const CSName *declared) const;
    // Adds usage marks to a declared signal (the activity marking of the net optimisation).
    virtual void AddUsageFlags(const CSName *declared, unsigned flags) const;
    // 1 for the declared object of an implicit signal ('STABLE, 'QUIET, 'TRANSACTION).
    virtual int IsImplicitSignal(const CSName *declared) const;
    // 1 for an integer or enumeration type whose values are stored in a byte (an
    // enumeration of at most 256 literals).
    virtual int IsByteEnumType(const CSType *type) const;
    // The literal at a position of an enumeration type, a character literal with its
    // quotes; null when the type is no enumeration or the position is outside it.
    virtual const char *GetEnumLiteral(const CSType *type, int position) const;
    // The number of literals of an enumeration type; 0 for any other type.
    virtual int GetNumEnumLiterals(const CSType *type) const;
    // The kind of a value of the type; byteAllowed lets an enumeration of at most 256
    // literals be stored in a byte. A type of no run-time kind is the internal error
    // "Illegal type".
    virtual CSRTDataType GetRTDataType(const CSType *type, int byteAllowed) const;
    // The element subtype of an array type.
    virtual const CSType *GetElementType(const CSType *arrayType) const;
    // The base type of the index subtype of a dimension (0 first) of an array type.
    virtual const CSType *GetIndexType(const CSType *arrayType, int dimension) const;
    // The run-time layout that elaboration made for a record type.
    virtual CSRTRecDesc *GetRecordDesc(const CSType *recordType) const;
    // The declared name and the subtype of a field of a record type.
    virtual const char *GetFieldName(const CSType *recordType, int field) const;
    virtual const CSType *GetFieldType(const CSType *recordType, int field) const;
    // The characters a value of the type needs in a column of the list file: for an array
    // or record type those of the value given, for an enumeration type its widest literal
    // (a character literal counting 1), for an integer, real or physical type the widest
    // value the type gives. The default asks a composite or numeric type for its width and
    // gives 1 for a type of no kind.
    virtual int GetPrintWidth(const CSType *type, const CSRTComposite *value) const;
    // The name of a physical type's primary unit; null when unknown.
    virtual const char *GetPrimaryUnitName(const CSType *type) const;
    // The value (in primary units) of the unit of a physical type named name, compared
    // without case; 0 when the type has no such unit. The default reads the units of a
    // physical type (its own, else its base type's).
    virtual int GetPhysicalUnit(const CSType *type, const char *name, int64_t &value) const;
    // The 'PATH_NAME of the declared object in the instance.
    virtual CString GetPathName(const CSName *declared, CSElabInfo *instance) const;
    // Fills the layout of a resolution function for a binding: the default elaborates the
    // function when no code called it yet and reads its parameter's index range from the
    // frame (an internal error for a function without parameter, code or elaborated type).
    virtual void GetResolutionLayout(const CSSymbol *function, CSRTResFuncLayout &layout) const;

    // The installed instance; the default one answers from the symbol classes alone.
    static const CSRTDeclInfo &Get() { return *Installed; }
    // Installs info (null: the default) and returns the previous one.
    static const CSRTDeclInfo *Install(const CSRTDeclInfo *info);

private:
    static const CSRTDeclInfo *Installed; // never null; not owned
};
