// The syntax-tree test kit: fixture types and nodes, the every-name unit, the structural
// dump, the reference walk and golden files.
#include "TreeKit.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <sstream>

#include "Expressions/CSRangeExpr.h"
#include "TestSupport.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSPackage.h"
#include "VhdlBase/CSRwords.h"
#include "VhdlBase/CSStdLibs.h"
#include "VhdlTypes/CSAccessType.h"
#include "VhdlTypes/CSAliasedName.h"
#include "VhdlTypes/CSAttrName.h"
#include "VhdlTypes/CSComponentName.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSEnumType.h"
#include "VhdlTypes/CSFileName.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSIntegerType.h"
#include "VhdlTypes/CSLabelName.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSRecordField.h"
#include "VhdlTypes/CSRecordType.h"
#include "VhdlTypes/CSSignal.h"
#include "VhdlTypes/CSUCArrayType.h"
#include "VhdlTypes/CSUnitName.h"
#include "VhdlTypes/CSVariable.h"

namespace treekit {

// Registers each kit class with its base class and schema 1, so that archives can store and
// recreate it; WithClassSchema at the end rewrites this schema in stored bytes.
IMPLEMENT_SERIAL(KitScalarType, CSType, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(KitOtherType, CSType, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(KitInt, CSLiteral, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(KitEnum, CSLiteral, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(KitText, CSLiteral, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(KitRef, CSExpr, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(KitReturn, CSStatement, VERSIONABLE_SCHEMA | 1)

namespace {

// The compile time of the every-name unit: fixed, so that archives compare byte by byte.
constexpr LONG kEveryTime = 1100000000;
// Attribute ids of the implicit signals.
constexpr auto kAttrDelayed = static_cast<CSAttrEnum>(17);
// These two ids are the attributes given to the implicit signals clk'delayed and clk'stable in
// AddObjects.
constexpr auto kAttrStable = static_cast<CSAttrEnum>(18);

// Setters that the type classes of later issues call as friends; the kit reaches them
// through member pointers named in derived classes.
struct NameAccess : CSName {
    // Writing name->SetType(type) would not compile here, since a protected member can only be
    // used through the derived type. The member pointer formed as &NameAccess::SetType has type
    // CSName's member and can be applied to any CSName.
    static void SetTypeOf(CSName *name, CSType *type) { (name->*(&NameAccess::SetType))(type); }
};

// Integer-like values go through to_chars of the truncated value, so 2147483647.0 prints as
// "2147483647" instead of the stream's "2.14748e+09". Reals use the stream's default form, so
// 1e308 prints as "1e+308".
std::string Number(double value, WORD kind)
{
    if (kind == CSType::CSTypeReal) {
        std::ostringstream text;
        text << value;
        return text.str();
    }
    char digits[24];
    char *end = std::to_chars(digits, digits + sizeof digits, static_cast<LONGLONG>(value)).ptr;
    return std::string(digits, end);
}

// The code of the direction: 0 for a null range.
int DirectionOf(double left, double right, int direction)
{
    // A positive direction means TO: (0, 3, 1) gives 1 and (3, 0, 1) is a null range, giving 0.
    // Any other direction means DOWNTO: (3, 0, -1) gives -1 and (0, 3, -1) gives 0.
    if (direction > 0)
        return left <= right ? 1 : 0;
    return left >= right ? -1 : 0;
}

CSSymTable *ChildRegion(CSSymTable *parent)
{
    // The child is registered with its parent so that recursive walks such as DescribeRegion and
    // ForEachRegion reach it.
    auto *child = new CSSymTable(parent, nullptr);
    parent->AddChild(child);
    return child;
}

const char *NameOf(const CSSymbol *symbol)
{
    // "-" stands for a missing symbol and for a symbol without a name, so that dump lines keep
    // their shape.
    return symbol && symbol->GetNameStr() ? symbol->GetNameStr() : "-";
}

std::string Printed(const CSExpr *expr)
{
    // A missing expression prints as "-" instead of being left out, which keeps the dump's fields
    // in fixed places.
    if (!expr)
        return "-";
    std::ostringstream text;
    expr->PrintVhdl(text, 0);
    return text.str();
}

} // namespace

// ---------------------------------------------------------------------------------------
// Fixture types

KitScalarType::KitScalarType(const char *name, CSType *parent, WORD kind) : CSType(name, parent)
{
    // The kind flag makes the type answer as an enum, integer or real type in GetConstRange and
    // PrintVhdl.
    SetTypeFlag(kind);
}

// The copy gets its own duplicate of the literal list, since each object deletes its own list in
// its destructor.
KitScalarType::KitScalarType(const KitScalarType &other)
    : CSType(other), m_left(other.m_left), m_right(other.m_right), m_direction(other.m_direction),
      m_literals(other.m_literals ? other.m_literals->Dup() : nullptr)
{
}

KitScalarType::~KitScalarType()
{
    delete m_literals;
}

void KitScalarType::SetRange(double left, double right, int direction)
{
    m_left = left;
    m_right = right;
    m_direction = direction;
    // Only finalized types report a range; before SetRange, GetConstRange answers 0 and PrintVhdl
    // prints no range.
    SetFinalized();
}

void KitScalarType::SetLiterals(CSSymbolArray *literals)
{
    // The type takes ownership of the list. Its range covers the positions 0 to n-1 upward, so
    // boolean with two literals gets 0 TO 1.
    m_literals = literals;
    SetRange(0, literals->GetSize() - 1, 1);
}

int KitScalarType::GetConstRange(LONGLONG &left, LONGLONG &right, int &direction) const
{
    // Each overload answers only for its own kind (physical here, real and discrete below) and
    // returns 0 otherwise, so callers learn from the result which form applies.
    if (!IsFinalized() || !IsPhysicalType())
        return 0;
    // The stored doubles are truncated to whole numbers.
    left = static_cast<LONGLONG>(m_left);
    right = static_cast<LONGLONG>(m_right);
    direction = DirectionOf(m_left, m_right, m_direction);
    return 1;
}

int KitScalarType::GetConstRange(double &left, double &right, int &direction) const
{
    if (!IsFinalized() || !IsRealType())
        return 0;
    left = m_left;
    right = m_right;
    direction = DirectionOf(m_left, m_right, m_direction);
    return 1;
}

int KitScalarType::GetConstRange(int &left, int &right, int &direction, int dimension) const
{
    if (!IsFinalized() || !IsDiscreteType())
        return 0;
    // The dimension is ignored, since a scalar type has one range.
    left = static_cast<int>(m_left);
    right = static_cast<int>(m_right);
    direction = DirectionOf(m_left, m_right, m_direction);
    return 1;
}

void KitScalarType::PrintVhdl(std::ostream &out, int indent) const
{
    CSType::PrintVhdl(out, indent);
    // base is used only in the enum branch below.
    const auto *base = static_cast<const KitScalarType *>(GetBaseType());
    // A type with literals and no immediate base is a full enumeration declaration and prints its
    // literal list, such as "(false, true)".
    if (m_literals && !GetImmediateBaseType()) {
        out << "(";
        for (int i = 0; i < m_literals->GetSize(); ++i)
            out << (i ? ", " : "") << NameOf(m_literals->GetAt(i));
        out << ")";
    } else if (IsEnumType() && IsFinalized() && base->m_literals) {
        out << "RANGE " << NameOf(base->m_literals->GetAt(static_cast<int>(m_left)))
            << (m_direction > 0 ? " TO " : " DOWNTO ")
            << NameOf(base->m_literals->GetAt(static_cast<int>(m_right)));
    } else if (IsFinalized()) {
        // The low byte of the flags picks integer or real formatting in Number, so natural prints
        // "RANGE 0 TO 2147483647".
        const WORD kind = GetTypeFlags() & 0xFF;
        out << "RANGE " << Number(m_left, kind) << (m_direction > 0 ? " TO " : " DOWNTO ")
            << Number(m_right, kind);
    }
    out << ";" << std::endl;
}

void KitScalarType::Serialize(CArchive &archive)
{
    CSType::Serialize(archive);
    if (archive.IsStoring()) {
        // Loading reads the fields in this same order. WriteObject also stores a null list, which
        // is read back as nullptr.
        archive << m_left << m_right << m_direction;
        archive.WriteObject(m_literals);
        return;
    }
    archive >> m_left >> m_right >> m_direction;
    archive >> m_literals;
}

KitOtherType::KitOtherType(const char *name, CSType *parent, WORD flags, const char *definition)
    : CSType(name, parent), m_definition(definition)
{
    SetTypeFlag(flags);
}

void KitOtherType::PrintVhdl(std::ostream &out, int indent) const
{
    CSType::PrintVhdl(out, indent);
    // The stored definition text follows the header unchanged, for example "ARRAY (natural RANGE
    // <>) OF character;".
    out << m_definition.c_str() << ";" << std::endl;
}

void KitOtherType::Serialize(CArchive &archive)
{
    CSType::Serialize(archive);
    if (archive.IsStoring())
        archive << m_definition;
    else
        archive >> m_definition;
}

// ---------------------------------------------------------------------------------------
// Fixture nodes

void KitInt::Serialize(CArchive &archive)
{
    CSLiteral::Serialize(archive);
    if (archive.IsStoring())
        archive << m_value;
    else
        archive >> m_value;
}

// An integer literal's position is its value.
int KitInt::GetDiscretePos(int &pos) const
{
    pos = m_value;
    return 1;
}

KitEnum::KitEnum(const KitEnum &other)
    : CSLiteral(other), m_literal(CSMapWhileDuplicating(other.m_literal))
{
}

void KitEnum::Serialize(CArchive &archive)
{
    CSLiteral::Serialize(archive);
    if (archive.IsStoring())
        CSWriteSymbolRef(archive, m_literal);
    else
        CSReadSymbolRef(archive, m_literal);
}

void KitEnum::PrintVhdl(std::ostream &out, int indent) const
{
    out << NameOf(m_literal);
}

int KitEnum::GetDiscretePos(int &pos) const
{
    // The position is the literal's place in its type, for example 1 for bit's '1'.
    pos = m_literal->GetPos();
    return 1;
}

void KitText::Serialize(CArchive &archive)
{
    CSLiteral::Serialize(archive);
    if (archive.IsStoring())
        archive << m_text;
    else
        archive >> m_text;
}

// A name gives its type to the expression; any other symbol, such as a type, leaves the expression
// without a type.
KitRef::KitRef(CSSymbol *symbol)
    : CSExpr(symbol->IsName() ? static_cast<CSName *>(symbol)->GetType() : nullptr),
      m_symbol(symbol)
{
}

KitRef::KitRef(const KitRef &other) : CSExpr(other), m_symbol(CSMapWhileDuplicating(other.m_symbol))
{
}

void KitRef::Serialize(CArchive &archive)
{
    CSExpr::Serialize(archive);
    if (archive.IsStoring())
        CSWriteSymbolRef(archive, m_symbol);
    else
        CSReadSymbolRef(archive, m_symbol);
}

void KitRef::PrintVhdl(std::ostream &out, int indent) const
{
    out << NameOf(m_symbol);
}

KitReturn::KitReturn(const KitReturn &other)
    : CSStatement(other), m_value(other.m_value ? other.m_value->Dup() : nullptr)
{
}

void KitReturn::Serialize(CArchive &archive)
{
    CSStatement::Serialize(archive);
    if (archive.IsStoring())
        archive.WriteObject(m_value);
    else
        archive >> m_value;
}

void KitReturn::PrintVhdl(std::ostream &out, int indent) const
{
    CSStatement::PrintVhdl(out, indent);
    // Prints "RETURN l;" when there is a value and "RETURN;" when there is none.
    out << "RETURN";
    if (m_value) {
        out << " ";
        m_value->PrintVhdl(out, indent);
    }
    out << ";" << std::endl;
}

// ---------------------------------------------------------------------------------------
// The STANDARD-like fixture

KitScalarType *MakeEnumType(CSSymTable *region, const char *name,
                            std::initializer_list<const char *> literals)
{
    // Each literal gets as position the number of literals before it, so "false" is 0 and "true"
    // is 1. The literals are declared in the region before the type itself.
    auto *type = new KitScalarType(name, nullptr, CSType::CSTypeEnum);
    auto *list = new CSSymbolArray;
    for (const char *literalName : literals) {
        auto *literal = Declare(region, new CSEnumLiteral(literalName));
        literal->SetPos(list->GetSize());
        NameAccess::SetTypeOf(literal, type);
        list->Add(literal);
    }
    type->SetLiterals(list);
    return Declare(region, type);
}

KitScalarType *MakeIntegerSubtype(CSSymTable *region, const char *name, CSType *parent, int left,
                                  int right, int direction)
{
    // The subtype is declared first and then given its range, which also finalizes it.
    auto *type = Declare(region, new KitScalarType(name, parent, CSType::CSTypeInteger));
    type->SetRange(left, right, direction);
    return type;
}

Standard::Standard(CSSymTable *region)
    : m_savedInteger(CSSymTable::IntegerType), m_savedReal(CSSymTable::RealType),
      m_savedTime(CSSymTable::TimeType)
{
    // As every client does before it builds STANDARD: operator designators get their ids.
    InitRwords(nullptr);
    // The lower bound is written as -2147483647 - 1 because 2147483648 does not fit in an int
    // literal.
    integer = MakeIntegerSubtype(region, "integer", nullptr, -2147483647 - 1, 2147483647, 1);
    natural = MakeIntegerSubtype(region, "natural", integer, 0, 2147483647, 1);
    boolean = MakeEnumType(region, "boolean", {"false", "true"});
    bit = MakeEnumType(region, "bit", {"'0'", "'1'"});
    real = Declare(region, new KitScalarType("real", nullptr, CSType::CSTypeReal));
    real->SetRange(-1.0e308, 1.0e308, 1);
    // Declared without its predefined operators, which the fixture's units do not need.
    constexpr LONGLONG kTimeBound = 1000000000000000000;
    // The range of time is -10^18 to 10^18, built from physical literals.
    time = Declare(region, new CSPhysicalType(
                               "time", nullptr, nullptr,
                               new CSRangeExpr(nullptr, new CSPhysicalLit(nullptr, -kTimeBound),
                                               new CSPhysicalLit(nullptr, kTimeBound), CSRangeTo)));
    LONGLONG multiplier = 1;
    int position = 0;
    // The multiplier grows by 1000 per unit: fs is 1 at position 0, ps is 1000 at position 1 and
    // ns is 1000000 at position 2.
    for (const char *unitName : {"fs", "ps", "ns"}) {
        time->AddUnit(Declare(region, new CSUnitName(unitName, position++, multiplier)));
        multiplier *= 1000;
    }
    openKind = MakeEnumType(region, "file_open_kind", {"read_mode", "write_mode", "append_mode"});
    string = Declare(region, new KitOtherType("string", nullptr,
                                              CSType::CSTypeArray | CSType::CSTypeUnConstrained,
                                              "ARRAY (natural RANGE <>) OF character"));
    text = Declare(region, new KitOtherType("text", nullptr, CSType::CSTypeFile, "FILE OF string"));
    record = Declare(region, new KitOtherType("pair", nullptr, CSType::CSTypeRecord,
                                              "RECORD a, b: integer; END RECORD"));
    // Fetches the literal at a position from a type built by MakeEnumType.
    auto literal = [](KitScalarType *type, int pos) {
        return static_cast<CSEnumLiteral *>(type->GetLiterals()->GetAt(pos));
    };
    False = literal(boolean, 0);
    True = literal(boolean, 1);
    bit0 = literal(bit, 0);
    bit1 = literal(bit, 1);
    readMode = literal(openKind, 0);
    writeMode = literal(openKind, 1);
    // The globals are set only once all the types exist, and they point at types declared in
    // region.
    CSSymTable::IntegerType = integer;
    CSSymTable::RealType = real;
    CSSymTable::TimeType = time;
}

Standard::~Standard()
{
    CSSymTable::IntegerType = m_savedInteger;
    CSSymTable::RealType = m_savedReal;
    CSSymTable::TimeType = m_savedTime;
}

// ---------------------------------------------------------------------------------------
// The real STANDARD and the every-type unit

void EnsureStdLibs()
{
    // The real standard library is built only once per process; later calls find the "standard"
    // unit in the catalog and return.
    if (CSLibraries::GetStdLibrary()->FindCatalogUnit("standard") >= 0)
        return;
    InitRwords(nullptr);
    CSInitializeStdLibs(nullptr, nullptr);
}

CSRangeExpr *IntegerRange(const CSType *type, int left, int right, CSRangeDir direction)
{
    // Both bounds are integer literals of the range's own type.
    return new CSRangeExpr(type, new CSIntegerLit(type, left), new CSIntegerLit(type, right),
                           direction);
}

namespace {

// The compile time of the every-type unit.
constexpr LONG kEveryTypeTime = 1100000001;

void Constant(CSSymTable *region, const char *name, CSType *type, CSExpr *value)
{
    // The constant is declared first and then gets its value.
    Declare(region, new CSConstant(name, type))->SetDefaultValue(value);
}

} // namespace

::CSTypeArray *IndexTypes(std::initializer_list<CSType *> types)
{
    auto *list = new ::CSTypeArray;
    for (CSType *type : types)
        list->Add(type);
    return list;
}

CSExprArray *Ranges(std::initializer_list<CSExpr *> ranges)
{
    auto *list = new CSExprArray;
    for (CSExpr *range : ranges)
        list->Add(range);
    return list;
}

CSSymbolArray *EnumLiterals(CSSymTable *region, const std::vector<std::string> &names)
{
    auto *list = new CSSymbolArray;
    for (const std::string &name : names)
        list->Add(Declare(region, new CSEnumLiteral(name.c_str())));
    return list;
}

void BuildEveryTypeKind(CSSymTable *region)
{
    // small is 0 to 15, and tiny is a subtype of small over 0 to 3.
    auto *small = new CSIntegerType("small", region, nullptr, IntegerRange(nullptr, 0, 15));
    new CSIntegerType("tiny", region, small, IntegerRange(small, 0, 3));
    auto *color = new CSEnumType("color", region, EnumLiterals(region, {"red", "green", "blue"}));
    // warm is the subtype red TO green, positions 0 and 1 of color.
    new CSEnumType(
        "warm", region, color,
        new CSRangeExpr(color, new CSEnumLit(color, 0), new CSEnumLit(color, 1), CSRangeTo));
    auto *ratio = new CSRealType("ratio", region, nullptr,
                                 new CSRangeExpr(nullptr, new CSRealLit(nullptr, 0.0),
                                                 new CSRealLit(nullptr, 1.0), CSRangeTo));
    auto *distance =
        new CSPhysicalType("distance", region, nullptr, IntegerRange(nullptr, 0, 1000000000));
    CSUnitName *millimetre = nullptr;
    const std::pair<const char *, LONGLONG> units[] = {{"um", 1}, {"mm", 1000}, {"m", 1000000}};
    // Each unit's position is the number of units added so far: um is 0, mm is 1 and m is 2. The
    // mm unit is kept for the constant span.
    for (const auto &[name, multiplier] : units) {
        auto *unit = Declare(region, new CSUnitName(name, distance->GetSize(), multiplier));
        distance->AddUnit(unit);
        if (multiplier == 1000)
            millimetre = unit;
    }

    // The array element types come from the CSSymTable globals, which must point at live types
    // before this runs.
    CSType *bit = CSSymTable::BitType;
    // word is unconstrained over small; byte is 7 downto 0; nibble is a subtype of word over 3
    // downto 0; matrix has two index types, small and color.
    auto *word = new CSUCArrayType("word", region, nullptr, bit, IndexTypes({small}));
    new CSCArrayType("byte", region, nullptr, bit, IndexTypes({small}),
                     Ranges({IntegerRange(small, 7, 0, CSRangeDownTo)}));
    new CSCArrayType("nibble", region, word, bit, IndexTypes({small}),
                     Ranges({IntegerRange(small, 3, 0, CSRangeDownTo)}));
    new CSUCArrayType("matrix", region, nullptr, CSSymTable::IntegerType,
                      IndexTypes({small, color}));

    // LRM 93 3.3.1: an access type to a type declared later, through its incomplete type.
    auto *incomplete = new CSIncompleteType("cell", region);
    // The access type must exist before the record, because the record's field next has the type
    // cell_ptr. The incomplete type is given its final type only after cell has its fields.
    auto *cellPtr = new CSAccessType("cell_ptr", region, nullptr, incomplete);
    incomplete->AddRef(cellPtr->GetAccessTypeRef());
    incomplete->Invalidate();
    auto *cell = new CSRecordType("cell", region, nullptr);
    // The record's fields live in their own table, added as a child of region so that region walks
    // reach them.
    auto *fields = new CSSymTable(nullptr, nullptr);
    region->AddChild(fields);
    cell->AddField(Declare(fields, new CSRecordField("value", CSSymTable::IntegerType)));
    cell->AddField(Declare(fields, new CSRecordField("next", cellPtr)));
    incomplete->SetFinalType(cell);
    new CSFileType("numbers", region, nullptr, CSSymTable::IntegerType);
    new CSFileType("texts", region, nullptr, CSSymTable::StringType);

    Constant(region, "limit", small, new CSIntegerLit(small, 15));
    Constant(region, "first", color, new CSEnumLit(color, 0));
    Constant(region, "half", ratio, new CSRealLit(ratio, 0.5));
    // 5 * 1000 gives span the value 5000 in um, which is 5 mm.
    Constant(region, "span", distance,
             new CSPhysicalLit(distance, 5 * millimetre->GetUnitMultiplier()));
    // 1000000 fs is 1 ns.
    auto *delay = new CSPhysicalLit(CSSymTable::TimeType, 1000000);
    delay->SetParseInfo(2, 1);
    Constant(region, "delay", CSSymTable::TimeType, delay);
    // sizeof counts the terminating NUL, so 1 is subtracted; the embedded quotes check how the
    // printer escapes them.
    const char greeting[] = "say \"hi\"";
    Constant(region, "greeting", CSSymTable::StringType,
             new CSStringLit(CSSymTable::StringType, greeting, sizeof greeting - 1));
    // The string literal is created without a type and typed as word afterwards.
    auto *pattern = new CSStringLit(nullptr, "0101", 4);
    pattern->FinalizeType(word);
    Constant(region, "pattern", word, pattern);
    // The null literal gets cell_ptr as its type.
    auto *nothing = new CSNullExpr;
    nothing->FinalizeType(cellPtr);
    Constant(region, "nothing", cellPtr, nothing);
}

CSPackage *MakeEveryTypePackage(CSLibrary *library)
{
    auto *package = new CSPackage("types", library);
    auto *region = new CSSymTable(nullptr, nullptr);
    package->SetSymbolTable(region);
    package->AddExternUnit(CSLibraries::FindUnit("std", "standard"));
    BuildEveryTypeKind(region);
    package->SetSource("types.vhd");
    package->SetTime(kEveryTypeTime);
    return package;
}

// ---------------------------------------------------------------------------------------
// The every-name unit

namespace {

void AddObjects(CSSymTable *root, const Standard &std)
{
    // width has the value 8, depth is declared without a value, and w aliases width as a natural.
    auto *width = Declare(root, new CSConstant("width", std.integer));
    width->SetDefaultValue(new KitInt(std.integer, 8));
    Declare(root, new CSConstant("depth", std.integer));
    Declare(root, width->MakeObjectAlias("w", std.natural, new KitRef(width)));

    // The sensitive flag shows up in the dump's signal marks.
    auto *clk = Declare(root, new CSSignal("clk", std.bit, CSGuardNone));
    clk->SetSignalFlag(CSSignal::CSSigSensitive);
    // r and data use the register and bus guard kinds, next to the unguarded clk.
    Declare(root, new CSSignal("r", std.bit, CSGuardRegister));
    auto *data = Declare(root, new CSSignal("data", std.bit, CSGuardBus));
    data->SetDefaultValue(new KitEnum(std.bit0));
    Declare(root, clk->MakeObjectAlias("clock", std.bit, new KitRef(clk)));

    auto *counter = Declare(root, new CSSharedVariable("counter", std.integer));
    counter->SetDefaultValue(new KitInt(std.integer, 0));
    Declare(root, counter->MakeObjectAlias("cnt", std.integer, new KitRef(counter)));

    auto *log = Declare(root, new CSFileName("log", std.text));
    log->SetOpenKind(new KitEnum(std.writeMode));
    log->SetFileName(new KitText(std.string, "\"log.txt\""));
    Declare(root, new CSFileName("input", std.text))->SetOpenKind(new KitEnum(std.readMode));
    Declare(root, new CSFileName("scratch", std.text));
    Declare(root, new CSAttrName("note", std.string));

    // The implicit signals keep the attribute in their names, and their prefix refers to clk;
    // clk'delayed also has a parameter and takes clk as its default.
    auto *stable = Declare(root, new CSImplicitSignal("clk'stable", std.boolean, kAttrStable,
                                                      new KitRef(clk), nullptr));
    stable->SetDefaultValue(new KitEnum(std.True));
    auto *delayed =
        Declare(root, new CSImplicitSignal("clk'delayed", std.bit, kAttrDelayed, new KitRef(clk),
                                           new KitText(std.time, "1 ns")));
    delayed->SetDefaultValue(new KitRef(clk));
}

void AddComponent(CSSymTable *root, const Standard &std)
{
    auto *component = Declare(root, new CSComponentName("cmp"));
    // The component's generics and ports are declared in its own region, a child of root.
    CSSymTable *region = ChildRegion(root);
    component->SetSymTable(region);
    auto *generic = Declare(region, new CSGeneric("g", std.integer));
    generic->SetDefaultValue(new KitInt(std.integer, 4));
    // The VITAL flag shows in the dump as vital=1.
    generic->SetVitalFlag();
    component->AddGeneric(generic);
    // There is one port of each port mode.
    const std::pair<const char *, CSPortMode> ports[] = {
        {"a", CSModeIn},     {"b", CSModeOut},     {"c", CSModeInout},
        {"d", CSModeBuffer}, {"e", CSModeLinkage},
    };
    for (const auto &[name, mode] : ports)
        component->AddPort(Declare(region, new CSPort(name, std.bit, mode, CSGuardNone)));
}

CSFormalParams *Formals(std::initializer_list<CSName *> names)
{
    auto *formals = new CSFormalParams;
    for (CSName *name : names)
        formals->Add(new CSFormalParam(name));
    return formals;
}

void AddSubprograms(CSSymTable *root, const Standard &std)
{
    CSSymTable *plusScope = ChildRegion(root);
    auto *plus = Declare(root, new CSFunctionName("\"+\"", plusScope, 1, 0));
    auto *l = Declare(plusScope, new CSConstantParam("l", std.integer));
    auto *r = Declare(plusScope, new CSConstantParam("r", std.integer));
    // The label ret is the label of the KitReturn in the body below.
    auto *label = Declare(plusScope, new CSLabelName("ret"));
    Declare(plusScope, new CSVariable("sum", std.integer))->SetDefaultValue(new KitRef(l));
    plus->SetReturnType(std.integer);
    plus->SetFormals(Formals({l, r}));
    // The body is a single RETURN of the parameter l.
    plus->AddStatements(new CSStatementArray(new KitReturn(label, new KitRef(l))));

    CSSymTable *equalScope = ChildRegion(root);
    auto *equal = Declare(root, new CSFunctionName("\"=\"", equalScope, 1, 1));
    equal->SetReturnType(std.boolean);
    equal->SetFormals(Formals({Declare(equalScope, new CSConstantParam("l", std.bit)),
                               Declare(equalScope, new CSConstantParam("r", std.bit))}));

    CSSymTable *procScope = ChildRegion(root);
    auto *proc = Declare(root, new CSProcedureName("log_it", procScope, 0));
    auto *v = Declare(procScope, new CSVariableParam("v", std.integer, CSModeInout));
    auto *s = Declare(procScope, new CSPort("s", std.bit, CSModeIn, CSGuardNone));
    auto *f = Declare(procScope, new CSFileNameParam("f", std.text));
    proc->SetFormals(Formals({v, s, f}));
    // These calls set what the dump prints as wait= and count=.
    proc->HasWait(1);
    proc->IncCount();
    proc->AddStatements(new CSStatementArray(new KitReturn(nullptr, nullptr)));

    CSSymTable *resolvedScope = ChildRegion(root);
    auto *resolved = Declare(root, new CSFunctionName("resolved", resolvedScope, 1, 0));
    resolved->SetReturnType(std.bit);
    resolved->SetFormals(Formals({Declare(resolvedScope, new CSConstantParam("s", std.string))}));
    // rbit is a subtype of bit whose resolution function is resolved.
    auto *rbit = Declare(root, new KitScalarType("rbit", std.bit, CSType::CSTypeEnum));
    rbit->SetRange(0, 1, 1);
    rbit->SetResolutionFunc(resolved);
    rbit->SetTypeHaveUserResFunc();
    Declare(root, new CSSignal("wire", rbit, CSGuardNone));

    // plus2 aliases the alias plus, int aliases a type, and small aliases width.
    auto *plusAlias = Declare(root, new CSAliasedName("plus", nullptr, plus));
    Declare(root, new CSAliasedName("plus2", nullptr, plusAlias));
    Declare(root, new CSAliasedName("int", nullptr, std.integer));
    // LookupHere finds width only because AddObjects declared it before AddSubprograms runs.
    Declare(root, new CSAliasedName("small", std.natural, root->LookupHere("width")));
}

// The kinds that print nothing in a package: loop and generate parameters, an unknown
// name, a record element, a label without statement and a variable of a nested region.
void AddNestedKinds(CSSymTable *root, const Standard &std)
{
    CSSymTable *region = ChildRegion(root);
    Declare(region, new CSLoopParam("i", std.integer));
    Declare(region, new CSGenerateParam("k", std.natural));
    Declare(region, new CSUnknownName("nowhere"));
    Declare(region, new CSRecordField("a", std.integer));
    Declare(region, new CSLabelName("blk"));
    Declare(region, new CSVariable("local", std.real))
        ->SetDefaultValue(new KitText(std.real, "0.5"));
}

} // namespace

void BuildEveryNameKind(CSSymTable *region)
{
    // std lives only for this call: its destructor restores the global types on return, while the
    // types it declared stay in region.
    Standard std(region);
    AddObjects(region, std);
    AddComponent(region, std);
    AddSubprograms(region, std);
    AddNestedKinds(region, std);
}

CSPackage *MakeEveryNamePackage(CSLibrary *library)
{
    auto *package = new CSPackage("every", library);
    auto *region = new CSSymTable(nullptr, nullptr);
    // This package is built before its table is attached, while MakeEveryTypePackage attaches the
    // table and the external unit first.
    BuildEveryNameKind(region);
    package->SetSymbolTable(region);
    package->SetSource("every.vhd");
    package->SetTime(kEveryTime);
    return package;
}

// ---------------------------------------------------------------------------------------
// The structural dump

namespace {

std::string KindTests(const CSName *name)
{
    // The tests are listed in a fixed order, so the answers join in the same order in every dump.
    const std::pair<const char *, int> tests[] = {
        {"unknown", name->IsUnknown()},
        {"port", name->IsPort()},
        {"constant", name->IsConstant()},
        {"constparam", name->IsConstantParam()},
        {"deferred", name->IsDeferredConstant()},
        {"generic", name->IsGeneric()},
        {"loopparam", name->IsLoopParam()},
        {"genparam", name->IsGenerateParam()},
        {"variable", name->IsVariable()},
        {"varparam", name->IsVariableParam()},
        {"shared", name->IsSharedVariable()},
        {"file", name->IsFileName()},
        {"alias", name->IsAliasedName()},
        {"attr", name->IsAttrName()},
        {"unit", name->IsUnitName()},
        {"field", name->IsRecordField()},
        {"function", name->IsFunctionName()},
        {"procedure", name->IsProcedureName()},
        {"label", name->IsLabelName()},
        {"component", name->IsComponentName()},
        {"object", name->IsVhdlObject()},
        {"gstatic", name->IsGloballyStatic()},
        {"lstatic", name->IsLocallyStatic()},
    };
    std::string text;
    for (const auto &[word, answer] : tests) {
        // The names of the true answers are joined with commas, so two true answers give "a,b".
        if (answer)
            text += std::string(text.empty() ? "" : ",") + word;
    }
    return text;
}

std::string FormalNames(const CSFormalParams *formals)
{
    std::string text = "(";
    // Missing formals print as "()".
    for (int i = 0; formals && i < formals->GetSize(); ++i)
        text += std::string(i ? "," : "") + NameOf(formals->GetName(i)) + ":" +
                CSPortModeString(formals->GetAt(i)->GetMode());
    return text + ")";
}

std::string DescribeName(const CSName *name)
{
    std::ostringstream text;
    // Every name gets these fields; the kinds below add their own.
    text << " type=" << NameOf(name->GetType()) << " value=" << Printed(name->GetDefaultValue())
         << " mode=" << name->GetMode() << " tag=" << name->GetEntityTag() << " ["
         << KindTests(name) << "]";
    if (auto *generic = dynamic_cast<const CSGeneric *>(name))
        text << " vital=" << generic->IsVitalGeneric();
    if (auto *field = dynamic_cast<const CSRecordField *>(name))
        text << " pos=" << field->GetPos();
    if (auto *unit = dynamic_cast<const CSUnitName *>(name))
        text << " mult=" << unit->GetUnitMultiplierStr().c_str() << " pos=" << unit->GetUnitPos()
             << " of=" << NameOf(unit->GetPhysicalType());
    if (auto *literal = dynamic_cast<const CSEnumLiteral *>(name))
        text << " pos=" << literal->GetPos();
    if (auto *file = dynamic_cast<const CSFileName *>(name))
        text << " open=" << Printed(file->GetOpenKind())
             << " name=" << Printed(file->GetFileName());
    if (auto *alias = dynamic_cast<const CSAliasedName *>(name))
        text << " aliased=" << NameOf(alias->GetAliasedName()) << "#"
             << alias->GetAliasedName()->GetId();
    if (auto *component = dynamic_cast<const CSComponentName *>(name))
        text << " region=" << (component->GetSymTable() ? "yes" : "no")
             << " generics=" << FormalNames(component->GetGenerics())
             << " ports=" << FormalNames(component->GetPorts());
    if (auto *label = dynamic_cast<const CSLabelName *>(name))
        text << " statement="
             << (label->GetStatement() ? label->GetStatement()->GetRuntimeClass()->m_lpszClassName
                                       : "-");
    if (auto *subprogram = dynamic_cast<const CSProcedureName *>(name)) {
        std::ostringstream signature;
        if (subprogram->GetSignature())
            subprogram->GetSignature()->PrintVhdl(signature, 0);
        text << " op=" << subprogram->GetOperator() << " implicit=" << subprogram->IsImplicit()
             << " impure=" << subprogram->IsImpure() << " wait=" << subprogram->HasWait()
             << " count=" << subprogram->GetCount()
             << " formals=" << FormalNames(subprogram->GetFormals())
             << " signature=" << signature.str() << " body=" << subprogram->HasBody() << " scope="
             << (subprogram->GetSymTable() ? subprogram->GetSymTable()->IsSubprog() : -1);
    }
    if (auto *signal = dynamic_cast<const CSSignal *>(name)) {
        unsigned marks = 0;
        // The answers of the 16 single-bit signal flags are packed bit by bit into one hex number.
        for (unsigned bit = 0; bit < 16; ++bit)
            marks |= signal->GetSignalFlag(static_cast<CSSignal::CSSignalEnums>(1u << bit)) << bit;
        text << " guard=" << static_cast<int>(signal->GetGuardKind()) << " marks=0x" << std::hex
             << marks << std::dec;
    }
    if (auto *implicit = dynamic_cast<const CSImplicitSignal *>(name))
        text << " attribute=" << static_cast<int>(implicit->GetAttribute())
             << " prefix=" << Printed(implicit->GetPrefix())
             << " parameter=" << Printed(implicit->GetParameter());
    return text.str();
}

std::string DescribeType(const CSType *type)
{
    std::ostringstream text;
    text << " parent=" << NameOf(type->GetImmediateBaseType())
         << " resolution=" << NameOf(type->GetResolutionFunc()) << " typeflags=0x" << std::hex
         << type->GetTypeFlags() << std::dec << " tag=" << type->GetEntityTag();
    int left, right, direction;
    // Only dimension 1 is asked for; types that give no discrete range print no range field.
    if (type->GetConstRange(left, right, direction, 1))
        text << " range=" << left << "," << right << "," << direction;
    return text.str();
}

void DescribeRegion(const CSSymTable &region, const std::string &path, std::ostream &out)
{
    out << "region " << path << " subprog=" << region.IsSubprog()
        << " children=" << region.GetNumChildren() << "\n";
    for (int i = 0; i < region.GetLocalSymbolCount(); ++i) {
        const CSSymbol *symbol = region.GetLocalSymbols()->GetAt(i);
        out << "  " << symbol->GetRuntimeClass()->m_lpszClassName << " " << NameOf(symbol)
            << " id=" << symbol->GetId() << " flags=0x" << std::hex
            << (symbol->GetFlags() & ~static_cast<DWORD>(CSSymExternal)) << std::dec
            << " line=" << symbol->GetLineNo();
        if (auto *name = dynamic_cast<const CSName *>(symbol))
            out << DescribeName(name);
        if (auto *type = dynamic_cast<const CSType *>(symbol))
            out << DescribeType(type);
        out << "\n";
    }
    for (int i = 0; i < region.GetNumChildren(); ++i)
        DescribeRegion(*region.GetChild(i), path + "." + std::to_string(i), out);
}

} // namespace

std::string Describe(const CSSymTable &region)
{
    std::ostringstream out;
    DescribeRegion(region, "0", out);
    return out.str();
}

// ---------------------------------------------------------------------------------------
// References

namespace {

using Visit = std::function<void(const void *)>;

void VisitStatement(const CSStatement *statement, const Visit &visit);

// Every node of an owned expression tree: its type and what the kit nodes name.
void VisitExpr(const CSExpr *expr, const Visit &visit)
{
    if (!expr)
        return;
    CSExprIterHelper nodes;
    // Iterate collects every node of the tree into nodes; the const_cast is needed only because
    // Iterate takes a non-const object.
    const_cast<CSExpr *>(expr)->Iterate(&nodes);
    for (int i = 0; i < nodes.GetItems()->GetSize(); ++i) {
        const CSExpr *node = nodes.GetItems()->GetAt(i);
        visit(node->GetType());
        // Kit nodes and enum literals also contribute the symbols they name.
        if (auto *literal = dynamic_cast<const KitEnum *>(node))
            visit(literal->GetLiteral());
        if (auto *ref = dynamic_cast<const KitRef *>(node))
            visit(ref->GetSymbol());
        if (auto *literal = dynamic_cast<const CSEnumLit *>(node))
            visit(literal->GetSymbol());
        if (auto *statement = dynamic_cast<const CSStatement *>(node))
            VisitStatement(statement, visit);
    }
}

void VisitStatement(const CSStatement *statement, const Visit &visit)
{
    visit(statement->GetLabel());
    visit(statement->GetSymTable());
    if (auto *ret = dynamic_cast<const KitReturn *>(statement))
        VisitExpr(ret->GetValue(), visit);
}

void VisitFormals(const CSFormalParams *formals, const Visit &visit)
{
    for (int i = 0; formals && i < formals->GetSize(); ++i)
        visit(formals->GetName(i));
}

void VisitSignature(const CSSignature *signature, const Visit &visit)
{
    if (!signature)
        return;
    // A signature contributes its return type and each argument type.
    visit(signature->GetReturnType());
    for (int i = 0; signature->GetArgTypes() && i < signature->GetArgTypes()->GetSize(); ++i)
        visit(signature->GetArgTypes()->GetAt(i));
}

void VisitSubprogram(const CSProcedureName *subprogram, const Visit &visit)
{
    VisitFormals(subprogram->GetFormals(), visit);
    visit(subprogram->GetSymTable());
    VisitSignature(subprogram->GetSignature(), visit);
    const CSStatementArray *body = subprogram->GetBody();
    for (int i = 0; body && i < body->GetSize(); ++i)
        VisitStatement(body->GetAt(i), visit);
}

void VisitName(const CSName *name, const Visit &visit)
{
    visit(name->GetType());
    VisitExpr(name->GetDefaultValue(), visit);
    if (auto *alias = dynamic_cast<const CSAliasedName *>(name))
        visit(alias->GetAliasedName());
    if (auto *unit = dynamic_cast<const CSUnitName *>(name))
        visit(unit->GetPhysicalType());
    if (auto *file = dynamic_cast<const CSFileName *>(name)) {
        VisitExpr(file->GetOpenKind(), visit);
        VisitExpr(file->GetFileName(), visit);
    }
    if (auto *component = dynamic_cast<const CSComponentName *>(name)) {
        visit(component->GetSymTable());
        VisitFormals(component->GetGenerics(), visit);
        VisitFormals(component->GetPorts(), visit);
    }
    if (auto *label = dynamic_cast<const CSLabelName *>(name))
        visit(label->GetStatement());
    if (auto *literal = dynamic_cast<const CSEnumLiteral *>(name))
        VisitSignature(literal->GetSignature(), visit);
    if (auto *subprogram = dynamic_cast<const CSProcedureName *>(name))
        VisitSubprogram(subprogram, visit);
    if (auto *implicit = dynamic_cast<const CSImplicitSignal *>(name)) {
        VisitExpr(implicit->GetPrefix(), visit);
        VisitExpr(implicit->GetParameter(), visit);
    }
}

template <class F> void ForEachRegion(const CSSymTable *region, const F &act)
{
    act(region);
    for (int i = 0; i < region->GetNumChildren(); ++i)
        ForEachRegion(region->GetChild(i), act);
}

template <class F> void ForEachSymbol(const CSSymTable *root, const F &act)
{
    ForEachRegion(root, [&](const CSSymTable *region) {
        for (int i = 0; i < region->GetLocalSymbolCount(); ++i)
            act(region->GetLocalSymbols()->GetAt(i));
    });
}

// What the kinds of types refer to: their literals, units, element, index and field
// types, designated and full types, and what their ranges name.
void VisitType(const CSType *type, const Visit &visit)
{
    visit(type->GetImmediateBaseType());
    visit(type->GetResolutionFunc());
    if (auto *scalar = dynamic_cast<const KitScalarType *>(type)) {
        for (int i = 0; scalar->GetLiterals() && i < scalar->GetLiterals()->GetSize(); ++i)
            visit(scalar->GetLiterals()->GetAt(i));
    }
    const auto *array = dynamic_cast<const CSUCArrayType *>(type);
    // Arrays have their range constraints visited for every dimension; other types for dimension 1
    // only.
    for (int d = 1; d <= (array ? array->GetNumDimensions() : 1); ++d)
        VisitExpr(type->GetRangeConstraint(d), visit);
    if (auto *enumeration = dynamic_cast<const CSEnumType *>(type)) {
        // Subtypes skip the literals and units that belong to their base type.
        for (int i = 0; !type->IsSubType() && i < enumeration->GetSize(); ++i)
            visit(enumeration->GetEnumLiteral(i));
    }
    if (auto *physical = dynamic_cast<const CSPhysicalType *>(type)) {
        for (int i = 0; !type->IsSubType() && i < physical->GetSize(); ++i)
            visit(physical->GetUnit(i));
    }
    if (array) {
        visit(array->GetElementType());
        for (int i = 0; i < array->GetNumDimensions(); ++i)
            visit(array->GetRangeType(i));
    }
    if (auto *record = dynamic_cast<const CSRecordType *>(type)) {
        for (int i = 0; i < record->GetSize(); ++i)
            visit(record->GetField(i));
    }
    if (auto *access = dynamic_cast<const CSAccessType *>(type))
        visit(access->GetAccessType());
    if (auto *file = dynamic_cast<const CSFileType *>(type))
        visit(file->GetFileType());
    if (auto *incomplete = dynamic_cast<const CSIncompleteType *>(type))
        visit(incomplete->GetFinalType());
}

} // namespace

void ForEachReference(const CSSymbol *symbol, const std::function<void(const void *)> &visit)
{
    // Both checks run, so a symbol that is both a type and a name gets both kinds of references
    // visited.
    if (auto *type = dynamic_cast<const CSType *>(symbol))
        VisitType(type, visit);
    if (auto *name = dynamic_cast<const CSName *>(symbol))
        VisitName(name, visit);
}

std::set<const void *> TreeObjects(const CSSymTable *root)
{
    // The set holds what the tree owns: its regions, its symbols and the statements of subprogram
    // bodies.
    std::set<const void *> objects;
    ForEachRegion(root, [&](const CSSymTable *region) { objects.insert(region); });
    ForEachSymbol(root, [&](const CSSymbol *symbol) {
        objects.insert(symbol);
        auto *subprogram = dynamic_cast<const CSProcedureName *>(symbol);
        const CSStatementArray *body = subprogram ? subprogram->GetBody() : nullptr;
        for (int i = 0; body && i < body->GetSize(); ++i)
            objects.insert(body->GetAt(i));
    });
    return objects;
}

std::vector<std::string> UnmappedReferences(const CSSymTable *original, const CSSymTable *copy)
{
    const std::set<const void *> originals = TreeObjects(original);
    std::vector<std::string> found;
    ForEachRegion(copy, [&](const CSSymTable *region) {
        // The copy's root is exempt, and each other copied region must not have an original region
        // as parent.
        if (region != copy && originals.count(region->GetParent()))
            found.push_back("a region's parent");
    });
    ForEachSymbol(copy, [&](const CSSymbol *symbol) {
        ForEachReference(symbol, [&](const void *target) {
            // Null targets and targets outside the original tree, such as shared standard types,
            // are not faults.
            if (target && originals.count(target))
                found.push_back(std::string(NameOf(symbol)) + " refers to the original");
        });
    });
    return found;
}

std::string PrintRegion(const CSSymTable &region)
{
    std::ostringstream out;
    region.PrintVhdl(out, 1);
    return out.str();
}

CSExprArray *Exprs(std::initializer_list<CSExpr *> exprs)
{
    auto *list = new CSExprArray;
    for (CSExpr *expr : exprs)
        list->Add(expr);
    return list;
}

std::string Text(const CSStatement &statement, int level)
{
    std::ostringstream out;
    statement.PrintVhdl(out, level);
    return out.str();
}

std::string Text(const CSStatementArray &list, int level)
{
    std::ostringstream out;
    list.PrintVhdl(out, level);
    return out.str();
}

void ExpectGolden(const std::string &actual, const std::string &name)
{
    // KORVAN_FIXTURES names the fixture directory, which is fixed when the tests are built.
    const std::string path = std::string(KORVAN_FIXTURES) + "/" + name;
    if (std::getenv("UPDATE_GOLDEN")) {
        korvantest::WriteFile(path, actual);
        return;
    }
    EXPECT_EQ(actual, korvantest::ReadFile(path)) << name;
}

std::string TextAndStructure(const CSDesignUnit &unit)
{
    std::ostringstream text;
    unit.PrintVhdl(text);
    return text.str() + kStructureSeparator + Describe(*unit.GetSymbolTable());
}

std::string DuplicationFaults(CSDesignUnit &unit, bool external)
{
    // The unit is duplicated in its internal state and made external again right after, so it ends
    // as it began.
    if (external)
        unit.MakeInternal();
    CSDesignUnit *copy = unit.Dup();
    if (external)
        unit.MakeExternal();
    std::string faults;
    for (const std::string &fault :
         UnmappedReferences(unit.GetSymbolTable(), copy->GetSymbolTable()))
        faults += fault + "\n";
    std::ostringstream original, copied;
    unit.PrintVhdl(original);
    copy->PrintVhdl(copied);
    // The copy must also print exactly like the original.
    if (original.str() != copied.str())
        faults += "the copy prints differently:\n" + copied.str();
    // The copy is deleted only after both checks.
    delete copy;
    return faults;
}

std::string WithClassSchema(std::string bytes, const std::string &className, int schema)
{
    // New-class record: 0xFFFF, the schema word, the name's length word, the name.
    const std::string record =
        std::string(1, static_cast<char>(className.size())) + '\0' + className;
    const size_t at = bytes.find(record);
    if (at == std::string::npos || at < 2) {
        ADD_FAILURE() << "no class record of " << className;
        return bytes;
    }
    // The schema word before the length is written low byte first, so schema 2 sets the two bytes
    // to 2 and 0; only the first record found is changed.
    bytes[at - 2] = static_cast<char>(schema);
    bytes[at - 1] = static_cast<char>(schema >> 8);
    return bytes;
}

} // namespace treekit
