// CSType, the root of VHDL types and subtypes, the type list CSTypeArray and CSSignature,
// the parameter-and-result profile that tells homographs apart.
#pragma once

#include <ostream>

#include "VhdlBase/CSSymbol.h"

class CSEId;
class CSElabInfo;
class CSEnumLiteral;
class CSExpr;
class CSFormalParams;
class CSFunctionName;
class CSName;
class CSProcedureName;
class CSRTComposite;

class CSType : public CSSymbol {
    DECLARE_SERIAL(CSType)

public:
    // The type flag word: the low byte is the kind (one bit, none for an incomplete type),
    // the high byte the state.
    enum CSTypeFlagPos : WORD {
        CSTypeInteger = 0x0001,
        CSTypeEnum = 0x0002,
        CSTypeReal = 0x0004,
        CSTypePhysical = 0x0008, // alone: a physical type is no integer type
        CSTypeArray = 0x0010,
        CSTypeAccess = 0x0020,
        CSTypeFile = 0x0040,
        CSTypeRecord = 0x0080,
        CSTypeIncomplete = 0x0100,
        CSTypeFinalized = 0x0400,     // range folded to literals: GetConstRange answers
        CSTypeUnConstrained = 0x0800, // unconstrained array
        CSTypeCharEnum = 0x1000,      // at most 256 literals
        CSTypeUserResFunc = 0x2000,   // resolved by an interpreted resolution function
        CSTypeExecuted = 0x4000,      // elaboration has processed the declaration
    };

    // Drops the literals that packed aggregates share for values of this type.
    ~CSType() override;

    // The symbol part, parent and resolution function as references, the flag word. Each
    // kind of type refuses a record whose kind bits are not its own.
    void Serialize(CArchive &archive) override;
    int IsGloballyStatic() const override { return 1; }
    int IsLocallyStatic() const override { return 0; }
    // TYPE without parent, SUBTYPE with one, none for an anonymous type ('name).
    CSEntityTag GetEntityTag() const override;
    // "TYPE name IS " or "SUBTYPE name IS resolution parent "; each kind ends the line.
    void PrintVhdl(std::ostream &out, int indent) const override;

    // Values print as characters (an enumeration with a character literal, an array of it).
    virtual int IsCharType() const { return 0; }
    // Sets the user-resolution flag when the values need an interpreted resolution.
    virtual void SetTypeHaveUserResFunc();
    // Characters a value takes in list output; value is given for composites; -1: none.
    virtual int GetPrintWidth(CSRTComposite *value) const { return -1; }
    // The name of an access (file) type that the type is or contains; null without.
    virtual const char *HasAccessType() const { return nullptr; }
    virtual const char *HasFileType() const { return nullptr; }
    // The name of a type that the type is or contains and that has no resolution function;
    // null when every scalar part is resolved.
    virtual const char *FindNonResolvedScalar() const;
    // The static range: 1 with left, right and direction (1 ascending, -1 descending, 0 a
    // null range); 0 when it is not known. The int form takes the 1-based dimension of an
    // array type, which scalar types ignore.
    virtual int GetConstRange(LONGLONG &left, LONGLONG &right, int &direction) const;
    virtual int GetConstRange(double &left, double &right, int &direction) const;
    virtual int GetConstRange(int &left, int &right, int &direction, int dimension) const;
    // The range expression of a scalar type or of a dimension of a constrained array.
    virtual CSExpr *GetRangeConstraint(int dimension) const { return nullptr; }
    // Creates the storage of an object of this type in the frame of the elaboration
    // state; each concrete type supplies its own, elaboration owns the bodies.
    virtual void CreateFrameObject(CSElabInfo *info, CSName *object) const;

    void SetBaseType(CSType *parent, CSSymbol *resolution);
    CSType *GetImmediateBaseType() const { return m_parent; }
    void SetResolutionFunc(CSSymbol *resolution) { m_resolution = resolution; }
    CSSymbol *GetResolutionFunc() const { return m_resolution; }
    // The type at the top of the parent chain. A base type and a subtype of one, the types
    // overload resolution compares for every operand and formal, are answered in line.
    CSType *GetBaseType() const
    {
        if (!m_parent)
            return const_cast<CSType *>(this);
        return m_parent->m_parent ? BaseTypeAfterWalk() : m_parent;
    }
    // 1 when the parent chain from this type meets type (a type is its own subtype).
    int IsSubTypeOf(const CSType *type) const;

    int IsIntegerType() const { return GetTypeFlag(CSTypeInteger); }
    int IsEnumType() const { return GetTypeFlag(CSTypeEnum); }
    int IsRealType() const { return GetTypeFlag(CSTypeReal); }
    int IsPhysicalType() const { return GetTypeFlag(CSTypePhysical); }
    int IsArrayType() const { return GetTypeFlag(CSTypeArray); }
    int IsAccessType() const { return GetTypeFlag(CSTypeAccess); }
    int IsFileType() const { return GetTypeFlag(CSTypeFile); }
    int IsRecordType() const { return GetTypeFlag(CSTypeRecord); }
    int IsIncompleteType() const { return GetTypeFlag(CSTypeIncomplete); }
    int IsFinalized() const { return GetTypeFlag(CSTypeFinalized); }
    int IsUnConstrained() const { return GetTypeFlag(CSTypeUnConstrained); }
    int IsConstrained() const { return !IsUnConstrained(); }
    int IsCharEnum() const { return GetTypeFlag(CSTypeCharEnum); }
    int DoesTypeHaveUserResFunc() const { return GetTypeFlag(CSTypeUserResFunc); }
    // A finalized type counts as executed.
    int IsExecuted() const
    {
        return GetTypeFlag(static_cast<WORD>(CSTypeExecuted | CSTypeFinalized));
    }
    int IsDiscreteType() const
    {
        return GetTypeFlag(static_cast<WORD>(CSTypeInteger | CSTypeEnum));
    }
    int IsScalarType() const { return GetTypeFlag(kScalarKinds); }
    int IsCompositeType() const
    {
        return GetTypeFlag(static_cast<WORD>(CSTypeArray | CSTypeRecord));
    }
    // Values are 64 bits wide.
    int IsDoubleWordType() const
    {
        return GetTypeFlag(static_cast<WORD>(CSTypeReal | CSTypePhysical));
    }
    // The same kind byte.
    int IsSimilarType(const CSType *other) const;
    int IsSubType() const { return m_parent ? 1 : 0; }
    int IsResolved() const { return m_resolution ? 1 : 0; }
    void SetExecuted() { SetTypeFlag(CSTypeExecuted); }
    WORD GetTypeFlags() const { return m_typeFlags; }

    // A copy that can be declared anew: id 0, not external.
    CSType *DupType() const;
    // 1 when a value of expr must be range-checked at run time before it is stored in an
    // object of this subtype.
    int NeedSubTypeCheck(const CSExpr *expr) const;
    // Adds the instruction that checks the scalar at checked against this subtype at run
    // time; where places the internal error of a type that is no scalar.
    void AddSubtypeCheck(CSElabInfo *info, const CSEId &checked, const CSExpr *where) const;
    // Structural match: the same type, or two array types whose element and index base
    // types match dimension by dimension.
    static int MatchType(const CSType *a, const CSType *b);

    // Time texts (LRM 93 14.2 units, compared without case) of the simulator front end and
    // the IDE. The multiplier of a unit in femtoseconds: 1 and the multiplier, or 0.
    static int GetTimeMultiplier(const char *unit, LONGLONG &mult);
    // The same, or 0 after the invalid-unit message on standard error.
    static LONGLONG UnitToMult(const char *unit);
    // "10 ns", "ns", "1.5us", "10 ns+3" (a delta count), "7" (resolution units): the time in
    // femtoseconds; the delta count, INT_MAX without one, through delta when given.
    static LONGLONG ParseTime(const char *text, int *delta);

    static int m_pDoingStdPackage; // nonzero while STANDARD is built: scalars finalize at once
    // Nonzero while an architecture's interface record is made: its generics take their
    // defaults unchecked, and each instance checks the value it binds. Set by elaboration.
    static int DeferGenericChecks;

protected:
    CSType(); // dynamic creation
    // The resolution function is the parent's.
    CSType(const char *name, CSType *parent);
    // During a table duplication parent and resolution function map to their copies.
    CSType(const CSType &other);

    // Only the concrete kinds copy.
    CSSymbol *Dup() const override { return nullptr; }

    void SetTypeFlag(WORD mask) { m_typeFlags |= mask; }
    void ClearTypeFlag(WORD mask) { m_typeFlags &= static_cast<WORD>(~mask); }
    int GetTypeFlag(WORD mask) const { return (m_typeFlags & mask) ? 1 : 0; }
    void SetFinalized() { SetTypeFlag(CSTypeFinalized); }
    // The kind bits (with the unconstrained mark) that a record of the class carries; a
    // record with others is refused.
    virtual WORD GetKindBits() const { return 0; }
    void SetUnConstrained() { SetTypeFlag(CSTypeUnConstrained); }
    // Elaboration of a scalar type over its range constraint (folded in place): the range
    // record as pooled constants or computed by prolog code, then the check against the
    // parent's range. Shared by the four scalar kinds.
    void ElaborateScalar(CSElabInfo *info, CSExpr *&range);
    // The frame object of a scalar type (one slot, two for 64-bit values).
    void CreateScalarObject(CSElabInfo *info, CSName *object) const;

private:
    // The first type of the parent chain from this one for which stop answers true, or
    // null at the end of the chain. A damaged archive can close a chain into a cycle while
    // its types are read (the last of them refuses it): then the walk ends where it comes
    // round, with cyclic set.
    template <class Stop> const CSType *WalkParents(Stop &&stop, bool &cyclic) const;
    // GetBaseType over a chain longer than one link.
    CSType *BaseTypeAfterWalk() const;

    static constexpr WORD kKindMask = 0x00FF;
    static constexpr WORD kAllKinds = kKindMask | CSTypeIncomplete;
    static constexpr WORD kScalarKinds = CSTypeInteger | CSTypeEnum | CSTypeReal | CSTypePhysical;

    CSType *m_parent = nullptr;       // the type mark a subtype was declared from; not owned
    CSSymbol *m_resolution = nullptr; // resolution function; not owned
    WORD m_typeFlags = 0;             // CSTypeFlagPos bits
};

// A list of types (index types, parameter types); owns nothing.
class CSTypeArray : public CSSymbolArray {
    DECLARE_SERIAL(CSTypeArray)

public:
    CSTypeArray() = default;

    CSType **GetData() { return reinterpret_cast<CSType **>(CSSymbolArray::GetData()); }
    CSType *GetAt(int i) const { return static_cast<CSType *>(CSSymbolArray::GetAt(i)); }
    void SetAt(int i, CSType *type) { CSSymbolArray::SetAt(i, type); }
    CSType *&ElementAt(int i) { return reinterpret_cast<CSType *&>(CSSymbolArray::ElementAt(i)); }
    void SetAtGrow(int i, CSType *type) { CSSymbolArray::SetAtGrow(i, type); }
    int Add(CSType *type) { return CSSymbolArray::Add(type); }
    int AddConst(const CSType *type) { return Add(const_cast<CSType *>(type)); }
    int Append(const CSTypeArray &other) { return CSSymbolArray::Append(other); }
    void Copy(const CSTypeArray &other) { CSSymbolArray::Copy(other); }
    CSType *operator[](int i) const { return GetAt(i); }
    CSType *&operator[](int i) { return ElementAt(i); }
    void InsertAt(int i, CSType *type, int count = 1) { CSSymbolArray::InsertAt(i, type, count); }
    void InsertAt(int i, const CSTypeArray *list);

    // During a table duplication the members map to their copies; otherwise the copy
    // holds the same types.
    CSTypeArray *Dup() const;
    // PrintVhdl of every member at the same level.
    void PrintVhdl(std::ostream &out, int indent) const override;
    // A list read from an archive holds types only.
    const CRuntimeClass *GetMemberClass() const override { return RUNTIME_CLASS(CSType); }
};

// Base types of the parameters and of the result; never archived (owners rebuild it).
class CSSignature : public CSObject {
public:
    // Takes the list, reducing every element and the result to its base type.
    CSSignature(CSTypeArray *types, const CSType *result);
    // The base types of the formals' declared types (null without formals or with none).
    CSSignature(const CSFormalParams *formals, const CSType *result);
    CSSignature(const CSSignature &) = delete;
    CSSignature &operator=(const CSSignature &) = delete;
    ~CSSignature() override;

    // During a table duplication the types map to their copies.
    CSSignature *Dup() const;
    const CSType *GetReturnType() const { return m_returnType; }
    CSTypeArray *GetArgTypes() const { return m_argTypes; }
    // Stores the base type of type, or null.
    void SetReturnType(const CSType *type);

    // Same return type and the same parameter base types (both lists absent counts as
    // equal); a null other never matches.
    int Match(const CSSignature *other) const;
    // The subprogram's return base type and formals' base types are these.
    int Match(const CSFunctionName *function) const;
    int Match(const CSProcedureName *procedure) const;
    // No parameters, and the return type is an enumeration type with a literal of l's name.
    int Match(const CSEnumLiteral *literal) const;
    // "[a, b RETURN c]"; nothing for an empty signature.
    void PrintVhdl(std::ostream &out, int indent) const;

private:
    // 1 when the formals' declared base types are the parameter types, last first.
    int CompareFormals(const CSFormalParams *formals) const;

    CSTypeArray *m_argTypes;    // owned; null without parameters
    const CSType *m_returnType; // base type; null for procedures
};

inline void CSReadSymbolRef(CArchive &archive, CSType *&type)
{
    CSReadSymbolRefOf(archive, type, RUNTIME_CLASS(CSType));
}

// Expressions refer to their types through const pointers.
inline void CSReadSymbolRef(CArchive &archive, const CSType *&type)
{
    CSReadSymbolRef(archive, const_cast<CSType *&>(type));
}
