// Integer, real and physical types: construction and finalization, predefined operators,
// static bounds, units, printing, copying and the archive records.
#include "VhdlTypes/CSIntegerType.h"

#include "Expressions/CSLiteral.h"
#include "Expressions/CSRangeExpr.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSUnitName.h"
#include "VhdlTypes/VhdlTypesInternal.h"

// CSPhysicalType is archived as a subclass of CSIntegerType, so its record begins with the integer
// record.
IMPLEMENT_SERIAL(CSIntegerType, CSType, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSRealType, CSType, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSPhysicalType, CSIntegerType, VERSIONABLE_SCHEMA | 1)

namespace {

// Finalized at construction: while STANDARD is built, or when the range folds in place.
bool RangeIsStatic(CSExpr *&range)
{
    // The range is passed by reference, so EVALStatic can change the caller's m_range itself.
    return CSType::m_pDoingStdPackage || CSExpr::EVALStatic(range);
}

int RangeIsGloballyStatic(const CSExpr *range)
{
    // A type without a range counts as static.
    return range ? range->IsGloballyStatic() : 1;
}

int RangeIsLocallyStatic(const CSExpr *range)
{
    return range ? range->IsLocallyStatic() : 1;
}

// LRM 93 7.2: the predefined operators of an integer, floating point or physical type.
void DeclareNumericOperators(CSType *type, CSSymTable *scope)
{
    // STANDARD's INTEGER is the first integer type declared.
    if (!CSSymTable::IntegerType && type->IsIntegerType())
        CSSymTable::IntegerType = type;
    // The operator profiles use whatever these globals hold when the type is declared.
    CSType *integer = CSSymTable::IntegerType;
    CSType *real = CSSymTable::RealType;
    CSType *boolean = CSSymTable::BooleanType;
    VhdlTypesImplicitOps ops(scope);
    for (const char *op : {"=", "/=", "<", "<=", ">", ">="})
        ops.Operator(op, {type, type}, boolean);
    ops.Operator("+", {type, type}, type);
    ops.Operator("-", {type, type}, type);
    if (type->IsPhysicalType()) {
        // LRM 93 7.2.4: a physical value scales by an integer or a real; physical / physical
        // is universal_integer.
        ops.Operator("*", {type, integer}, type);
        ops.Operator("*", {type, real}, type);
        ops.Operator("*", {integer, type}, type);
        ops.Operator("*", {real, type}, type);
        // Dividing two physical values yields INTEGER, and dividing a physical value by an integer
        // or a real keeps the physical type.
        ops.Operator("/", {type, type}, integer);
        ops.Operator("/", {type, integer}, type);
        ops.Operator("/", {type, real}, type);
    } else {
        ops.Operator("*", {type, type}, type);
        ops.Operator("/", {type, type}, type);
        // LRM 93 7.2.4: MOD and REM are defined for integer types, not floating ones.
        if (type->IsIntegerType()) {
            ops.Operator("mod", {type, type}, type);
            ops.Operator("rem", {type, type}, type);
        }
    }
    // Unary plus, minus and abs are declared for every numeric kind.
    for (const char *op : {"+", "-", "abs"})
        ops.Operator(op, {type}, type);
    // Exponentiation takes an INTEGER exponent and is declared for integer and floating types
    // only.
    if (!type->IsPhysicalType())
        ops.Operator("**", {type, integer}, type);
}

void PrintRangeOf(std::ostream &out, const CSExpr *range)
{
    // LRM 93 3.1.2: a range constraint begins with RANGE, for a type as for a subtype.
    if (!range)
        return;
    out << "RANGE ";
    range->PrintVhdl(out, 0);
}

// A bound of a static physical range: a physical literal, or an integer literal widened.
bool WideBound(const CSExpr *bound, LONGLONG &value)
{
    // A physical literal is tried first. An integer literal is widened to LONGLONG, and any other
    // bound fails.
    if (const auto *physical = dynamic_cast<const CSPhysicalLit *>(bound)) {
        value = physical->GetValue();
        return true;
    }
    if (const auto *integer = dynamic_cast<const CSIntegerLit *>(bound)) {
        value = integer->GetValue();
        return true;
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------
// CSIntegerType

CSIntegerType::CSIntegerType(const char *name, CSSymTable *scope, CSType *parent, CSExpr *range)
    : CSIntegerType(name, parent, range)
{
    SetTypeFlag(CSTypeInteger);
    // The kind flag is set before Declare, which adds the type to the scope and declares its
    // operators.
    Declare(scope);
}

// This constructor neither sets a kind flag nor declares the type. CSPhysicalType builds on it and
// adds its own flag.
CSIntegerType::CSIntegerType(const char *name, CSType *parent, CSExpr *range)
    : CSType(name, parent), m_range(range)
{
    if (RangeIsStatic(m_range))
        SetFinalized();
}

CSIntegerType::CSIntegerType(const CSIntegerType &other)
    : CSType(other), m_range(other.m_range ? other.m_range->Dup() : nullptr)
{
}

CSIntegerType::~CSIntegerType()
{
    delete m_range;
}

void CSIntegerType::Declare(CSSymTable *scope)
{
    // With a null scope the type is neither added nor given operators.
    if (!scope)
        return;
    scope->Add(this);
    // A subtype is added to the scope but gets no operators of its own.
    if (!IsSubType())
        MakeImplicitFunctions(scope);
}

void CSIntegerType::MakeImplicitFunctions(CSSymTable *scope)
{
    DeclareNumericOperators(this, scope);
}

void CSIntegerType::SetRangeConstraint(CSExpr *range)
{
    // The old range is deleted unless the same pointer comes back, and the type owns the new
    // range.
    if (range != m_range)
        delete m_range;
    m_range = range;
}

int CSIntegerType::IsGloballyStatic() const
{
    return RangeIsGloballyStatic(m_range);
}

int CSIntegerType::IsLocallyStatic() const
{
    return RangeIsLocallyStatic(m_range);
}

void CSIntegerType::PrintRange(std::ostream &out) const
{
    PrintRangeOf(out, m_range);
}

void CSIntegerType::PrintVhdl(std::ostream &out, int indent) const
{
    CSType::PrintVhdl(out, indent);
    PrintRange(out);
    out << ";" << std::endl;
}

int CSIntegerType::GetConstRange(int &left, int &right, int &direction, int dimension) const
{
    // The bounds are read as CSIntegerLit values through VhdlTypesLiteralBounds.
    return VhdlTypesLiteralBounds<CSIntegerLit>(this, m_range, left, right, direction);
}

void CSIntegerType::Serialize(CArchive &archive)
{
    CSType::Serialize(archive);
    // The range record follows the type part through the same helper CSRealType uses.
    VhdlTypesSerializeRange(archive, m_range);
}

// ---------------------------------------------------------------------------------------
// CSRealType

CSRealType::CSRealType(const char *name, CSSymTable *scope, CSType *parent, CSExpr *range)
    : CSType(name, parent), m_range(range)
{
    SetTypeFlag(CSTypeReal);
    // This follows the same order as CSIntegerType: finalize when static, then add to the scope,
    // then declare operators for a type that is not a subtype.
    if (RangeIsStatic(m_range))
        SetFinalized();
    if (!scope)
        return;
    scope->Add(this);
    if (!IsSubType())
        MakeImplicitFunctions(scope);
}

CSRealType::CSRealType(const CSRealType &other)
    : CSType(other), m_range(other.m_range ? other.m_range->Dup() : nullptr)
{
}

CSRealType::~CSRealType()
{
    delete m_range;
}

void CSRealType::MakeImplicitFunctions(CSSymTable *scope)
{
    DeclareNumericOperators(this, scope);
}

void CSRealType::SetRangeConstraint(CSExpr *range)
{
    if (range != m_range)
        delete m_range;
    m_range = range;
}

int CSRealType::IsGloballyStatic() const
{
    return RangeIsGloballyStatic(m_range);
}

int CSRealType::IsLocallyStatic() const
{
    return RangeIsLocallyStatic(m_range);
}

void CSRealType::PrintVhdl(std::ostream &out, int indent) const
{
    CSType::PrintVhdl(out, indent);
    PrintRangeOf(out, m_range);
    out << ";" << std::endl;
}

int CSRealType::GetConstRange(double &left, double &right, int &direction) const
{
    // The bounds are read as CSRealLit values into doubles.
    return VhdlTypesLiteralBounds<CSRealLit>(this, m_range, left, right, direction);
}

void CSRealType::Serialize(CArchive &archive)
{
    CSType::Serialize(archive);
    VhdlTypesSerializeRange(archive, m_range);
}

// ---------------------------------------------------------------------------------------
// CSPhysicalType

CSPhysicalType::CSPhysicalType(const char *name, CSSymTable *scope, CSType *parent, CSExpr *range)
    : CSIntegerType(name, parent, range)
{
    SetTypeFlag(CSTypePhysical);
    // Declare runs after the physical flag is set.
    Declare(scope);
}

CSPhysicalType::CSPhysicalType(const CSPhysicalType &other)
    : CSIntegerType(other), m_units(other.m_units ? other.m_units->Dup() : nullptr)
{
}

CSPhysicalType::~CSPhysicalType()
{
    delete m_units;
}

void CSPhysicalType::AddUnit(CSUnitName *unit)
{
    // The list is created with the first unit and is owned by this type.
    if (!m_units)
        m_units = new CSSymbolArray;
    m_units->Add(unit);
    // Each unit points back to the physical type it belongs to.
    unit->SetPhysicalType(this);
}

const CSSymbolArray *CSPhysicalType::Units() const
{
    // A subtype without its own units reads the base type's list. A base that is not physical
    // gives null.
    if (m_units)
        return m_units;
    const auto *base = dynamic_cast<const CSPhysicalType *>(GetBaseType());
    return base ? base->m_units : nullptr;
}

CSUnitName *CSPhysicalType::GetUnit(int index) const
{
    const CSSymbolArray *units = Units();
    // Both a negative index and one past the end give null.
    if (!units || index < 0 || index >= units->GetSize())
        return nullptr;
    return static_cast<CSUnitName *>(units->GetAt(index));
}

CSUnitName *CSPhysicalType::GetUnit(const char *name) const
{
    const CSSymbolArray *units = Units();
    // With no units list at all the result is null.
    return units ? static_cast<CSUnitName *>(units->Lookup(name, nullptr)) : nullptr;
}

CSUnitName *CSPhysicalType::GetUnit(const CSUnitName *unit) const
{
    const CSSymbolArray *units = Units();
    // The argument itself is returned when it is in the list, otherwise null.
    return units && units->Lookup(unit) >= 0 ? const_cast<CSUnitName *>(unit) : nullptr;
}

int CSPhysicalType::GetSize() const
{
    const CSSymbolArray *units = Units();
    return units ? units->GetSize() : 0;
}

int CSPhysicalType::GetConstRange(LONGLONG &left, LONGLONG &right, int &direction) const
{
    // The range comes through GetRangeConstraint(1) rather than m_range directly. LONGLONG bounds
    // hold physical values beyond int, and both bounds must be literals, otherwise the result is
    // 0.
    const CSRangeExpr *range = VhdlTypesStaticRange(this, GetRangeConstraint(1));
    if (!range || !WideBound(range->GetLeft(), left) || !WideBound(range->GetRight(), right))
        return 0;
    direction = VhdlTypesDirection(left, right, range->IsAscending());
    return 1;
}

void CSPhysicalType::PrintVhdl(std::ostream &out, int indent) const
{
    CSType::PrintVhdl(out, indent);
    PrintRange(out);
    // Units are printed only when the type holds its own list. A subtype prints just its range.
    const CSUnitName *primary = m_units ? GetPrimaryUnitName() : nullptr;
    if (primary) {
        // Every unit is written in primary units, whatever unit its declaration used.
        out << std::endl;
        IndentVhdl(out, indent);
        out << "UNITS" << std::endl;
        IndentVhdl(out, indent + 1);
        out << CSSymbol::NameOf(primary) << ";" << std::endl;
        // The loop starts at 1 because unit 0 is the primary, already printed above. Each later
        // unit is written as name = multiplier primary.
        for (int i = 1; i < m_units->GetSize(); ++i) {
            const CSUnitName *unit = GetUnit(i);
            IndentVhdl(out, indent + 1);
            out << CSSymbol::NameOf(unit) << " = " << unit->GetUnitMultiplierStr().c_str() << " "
                << CSSymbol::NameOf(primary) << ";" << std::endl;
        }
        IndentVhdl(out, indent);
        // The type's name follows END UNITS, and the semicolon below closes it.
        out << "END UNITS " << CSSymbol::NameOf(this);
    }
    out << ";" << std::endl;
}

void CSPhysicalType::Serialize(CArchive &archive)
{
    CSIntegerType::Serialize(archive);
    if (archive.IsStoring()) {
        archive.WriteObject(m_units);
        return;
    }
    archive >> m_units;
    VhdlTypesCheckMembers(m_units, RUNTIME_CLASS(CSUnitName));
    // Units of archives without positions take their places in the list.
    if (m_units && m_units->GetSize() && !IsSubType() && GetUnit(0)->GetUnitPos() < 0) {
        for (int i = 0; i < m_units->GetSize(); ++i)
            GetUnit(i)->SetUnitPos(i);
    }
}
