// Helpers shared by the declared-name classes and the type kinds: archive checks, region
// printing, the predefined operations of new types and static ranges.
#pragma once

#include "Expressions/CSRangeExpr.h"

#include <initializer_list>
#include <ostream>
#include <type_traits>
#include <utility>
#include <vector>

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

// ---------------------------------------------------------------------------------------
// What the type kinds share

class CSConstantParam;
class CSExpr;
class CSFormalParams;
class CSFunctionName;
class CSIntegerLit;
class CSProcedureName;
class CSRangeExpr;
class CSRealLit;
class CSType;

// Declares the predefined operations of a new type (LRM 93 7.2, 3.2.1.1, 3.3, 3.4.1) in
// its declaring scope: implicit subprograms without a scope of their own whose parameters
// live in one nameless child scope of the declaring scope. Operator names are the operator
// symbols in double quotes, as a designator names them ("+").
class VhdlTypesImplicitOps {
public:
    explicit VhdlTypesImplicitOps(CSSymTable *scope);
    ~VhdlTypesImplicitOps(); // deletes the formal lists; the parameters stay in their scope
    VhdlTypesImplicitOps(const VhdlTypesImplicitOps &) = delete;
    VhdlTypesImplicitOps &operator=(const VhdlTypesImplicitOps &) = delete;

    // A pure function "op" over unnamed constant parameters of the types. One formal list
    // serves every operator of the same parameter types; each operator gets a copy.
    CSFunctionName *Operator(const char *op, std::initializer_list<CSType *> types, CSType *result);
    // A pure function or a procedure (null result) over these parameters.
    CSProcedureName *Subprogram(const char *name, std::initializer_list<CSName *> formals,
                                CSType *result);
    // Declares a parameter in the parameter scope.
    template <class T> T *Param(T *name)
    {
        AddParam(name);
        return name;
    }

private:
    void AddParam(CSName *name);
    const CSFormalParams *FormalsOf(std::initializer_list<CSType *> types);

    CSSymTable *m_scope;  // the declaring scope
    CSSymTable *m_params; // the parameter scope, a child of m_scope
    std::vector<std::pair<std::vector<CSType *>, CSFormalParams *>> m_lists; // owned lists
};

// A step of a walk over element, field and index types. A damaged archive can make a type
// contain itself, which VHDL never allows; walks that go deeper than any declared type
// give up (TooDeep) instead of exhausting the stack.
class VhdlTypesNesting {
public:
    VhdlTypesNesting() { ++Depth(); }
    ~VhdlTypesNesting() { --Depth(); }
    VhdlTypesNesting(const VhdlTypesNesting &) = delete;
    VhdlTypesNesting &operator=(const VhdlTypesNesting &) = delete;
    bool TooDeep() const { return Depth() > kMaxDepth; }

private:
    static constexpr int kMaxDepth = 256;
    static int &Depth();
};

// The static range of a finalized type: the range expression when it is a range whose
// bounds are literals; null otherwise.
const CSRangeExpr *VhdlTypesStaticRange(const CSType *type, const CSExpr *range);

// The direction code of a static range: 1 ascending, -1 descending, 0 a null range.
template <class T> int VhdlTypesDirection(T left, T right, bool ascending)
{
    if (ascending)
        return left <= right ? 1 : 0;
    return left >= right ? -1 : 0;
}

// The bounds of a static range whose two bounds are literals of the class (integer or
// real literals), with the direction code; 0 when the type has no such range.
template <class Literal, class T>
int VhdlTypesLiteralBounds(const CSType *type, const CSExpr *rangeExpr, T &left, T &right,
                           int &direction)
{
    // The literal's kind test, not a cast that searches the class tree: a subtype's range is
    // read for every object and check elaboration makes of it.
    const auto literal = [](const CSExpr *bound) -> const Literal * {
        const bool kind = std::is_same_v<Literal, CSRealLit> ? bound && bound->IsRealLiteral()
                                                             : bound && bound->IsIntegerLiteral();
        return kind ? static_cast<const Literal *>(bound) : nullptr;
    };
    static_assert(std::is_same_v<Literal, CSRealLit> || std::is_same_v<Literal, CSIntegerLit>);
    const CSRangeExpr *range = VhdlTypesStaticRange(type, rangeExpr);
    const Literal *low = range ? literal(range->GetLeft()) : nullptr;
    const Literal *high = range ? literal(range->GetRight()) : nullptr;
    if (!low || !high)
        return 0;
    left = low->GetValue();
    right = high->GetValue();
    direction = VhdlTypesDirection(left, right, range->IsAscending());
    return 1;
}

// The range of a scalar type as an object of its archive record (null allowed).
void VhdlTypesSerializeRange(CArchive &archive, CSExpr *&range);

// Every member of a list read from an archive is there and of the class (enumeration
// literals, units, record fields), else the record is refused.
void VhdlTypesCheckMembers(const CSSymbolArray *list, const CRuntimeClass *cls);
