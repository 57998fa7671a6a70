// STANDARD and TEXTIO built in memory, declaration by declaration in the order that fixes
// their symbol ids, the statics of CSSymTable that point into them, and the names of the
// CHARACTER literals.
#include "VhdlBase/CSStdLibs.h"

#include <cfloat>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "Expressions/CSLiteral.h"
#include "Expressions/CSRangeExpr.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSLibrary.h"
#include "VhdlBase/CSPackage.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSAccessType.h"
#include "VhdlTypes/CSAttrName.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSEnumLiteral.h"
#include "VhdlTypes/CSEnumType.h"
#include "VhdlTypes/CSFileName.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSIntegerType.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSUCArrayType.h"
#include "VhdlTypes/CSUnitName.h"
#include "VhdlTypes/CSVariable.h"
#include "VhdlVM/CSTTable.h"

namespace {

// LRM 93 14.2: the control characters of CHARACTER.
constexpr const char *kControlNames[32] = {"nul", "soh", "stx", "etx", "eot", "enq", "ack", "bel",
                                           "bs",  "ht",  "lf",  "vt",  "ff",  "cr",  "so",  "si",
                                           "dle", "dc1", "dc2", "dc3", "dc4", "nak", "syn", "etb",
                                           "can", "em",  "sub", "esc", "fsp", "gsp", "rsp", "usp"};
// CSGetCharName names this code "del" instead of quoting it.
constexpr unsigned char kDelete = 127;
// CSGetCharName writes the codes from 128 up to but not including this bound as "c" and the
// number, and quotes the codes from here to 255.
constexpr unsigned char kFirstGraphicAbove = 160;

// TIME's range is -kTimeHigh to kTimeHigh, and delay_length's is 0 to kTimeHigh. The symmetric
// bounds let the low end be written as a negation without overflow.
constexpr LONGLONG kTimeHigh = INT64_MAX;
// The default unit of TEXTIO's write of TIME: 1 ns, written in femtoseconds with the
// position of ns in the femtosecond unit list.
constexpr LONGLONG kNanosecond = 1000000;
constexpr unsigned kNanosecondUnit = 2;

// Returns the symbol with its own type, so a caller can go on with SetFormals or SetDefaultValue
// on it. Each call is one declaration, in program order, which is what fixes the ids.
template <class T> T *Declare(CSSymTable *region, T *symbol)
{
    region->Add(symbol);
    return symbol;
}

// Parameters and the hidden mixed operators go into a child region rather than into the package's
// own region.
CSSymTable *ChildRegion(CSSymTable *parent)
{
    auto *child = new CSSymTable(nullptr, nullptr);
    parent->AddChild(child);
    return child;
}

// The literals, declared in the region in this order, as the list of a new type.
CSSymbolArray *Literals(CSSymTable *region, std::initializer_list<const char *> names)
{
    // The list's order is the literals' position order. For boolean, false is 0 and true is 1,
    // which BuildStandard reads back with GetEnumLiteral.
    auto *list = new CSSymbolArray;
    for (const char *name : names)
        list->Add(Declare(region, new CSEnumLiteral(name)));
    return list;
}

// The literals are declared before the type is constructed, because the argument list is evaluated
// first.
CSEnumType *EnumType(CSSymTable *region, const char *name,
                     std::initializer_list<const char *> literals)
{
    return new CSEnumType(name, region, Literals(region, literals));
}

// The bounds of STANDARD's ranges are literals without a type; every range is ascending.
template <class Literal, class Value> CSRangeExpr *Range(Value left, Value right)
{
    // Literal is the literal class and Value its value type. For example,
    // Range<CSIntegerLit>(INT32_MIN, INT32_MAX) gives integer's range.
    return new CSRangeExpr(nullptr, new Literal(nullptr, left), new Literal(nullptr, right),
                           CSRangeTo);
}

// Each name is wrapped in a new CSFormalParam, in order. The same parameter symbol may appear in
// several lists, as TEXTIO's shared parameters do.
CSFormalParams *Formals(std::initializer_list<CSName *> names)
{
    auto *formals = new CSFormalParams;
    for (CSName *name : names)
        formals->Add(new CSFormalParam(name));
    return formals;
}

// The package gets a fresh region and is added to std before any declaration. The caller then
// fills the region.
CSPackage *MakePackage(CSLibrary *std, const char *name)
{
    auto *package = new CSPackage(name, std);
    package->SetSymbolTable(new CSSymTable(nullptr, nullptr));
    package->SetTime(0);
    std->AddUnit(package, nullptr, nullptr);
    return package;
}

void DeclareTime(CSSymTable *region)
{
    // TimeType is set at once, before the units are added. DeclareReadWrite and OneNanosecond read
    // it later.
    auto *time = new CSPhysicalType("time", region, nullptr,
                                    Range<CSPhysicalLit, LONGLONG>(-kTimeHigh, kTimeHigh));
    CSSymTable::TimeType = time;
    // The primary unit is the resolution unit; the finer units stay declared, so that the
    // ids of STANDARD do not depend on the resolution, but no value has them.
    for (int i = 0; i < CSTTableSize; ++i) {
        // Units before the resolution unit get the index -1 under an "unused-unit-" name. The
        // others are numbered from the resolution unit. With CSResolutionUnitIx 2, entries 0 and 1
        // are unused, entry 2 is unit 0 and entry 3 is unit 1.
        const LONGLONG multiplier = CSTTableResolved[i].count;
        if (i < CSResolutionUnitIx) {
            const std::string unused = std::string("unused-unit-") + CSTTable[i].name;
            Declare(region, new CSUnitName(unused.c_str(), -1, multiplier));
        } else {
            time->AddUnit(Declare(
                region, new CSUnitName(CSTTable[i].name, i - CSResolutionUnitIx, multiplier)));
        }
    }
    // delay_length is a subtype of time ranging from 0 to kTimeHigh, and it is the return type of
    // now.
    CSSymTable::DelayLengthType = new CSPhysicalType(
        "delay_length", region, time, Range<CSPhysicalLit, LONGLONG>(0LL, kTimeHigh));
    auto *now = Declare(region, new CSFunctionName("now", nullptr, 0, 1));
    now->SetReturnType(CSSymTable::DelayLengthType);
}

// LRM 93 7.5: universal_integer * universal_real, the reverse and universal_real /
// universal_integer, which no name reaches. The division comes last: it keeps the ids of
// the declarations before it.
void DeclareUniversalMixedOperators(CSSymTable *region)
{
    // Both operand parameters are unnamed. Each is shared by all three operators.
    CSSymTable *hidden = ChildRegion(region);
    auto *integer = Declare(hidden, new CSConstantParam("", CSSymTable::IntegerType));
    auto *real = Declare(hidden, new CSConstantParam("", CSSymTable::RealType));
    // Every mixed operator returns real and takes exactly two formals, left then right.
    auto makeOperator = [&](const char *designator, CSName *left, CSName *right) {
        auto *function = Declare(hidden, new CSFunctionName(designator, nullptr, 1, 1));
        function->SetReturnType(CSSymTable::RealType);
        function->SetFormals(Formals({left, right}));
        return function;
    };
    // The designators are written as operator symbols, with the quotes. The multiplications differ
    // only in the order of their operands.
    CSSymTable::UMultIntReal = makeOperator("\"*\"", integer, real);
    CSSymTable::UMultRealInt = makeOperator("\"*\"", real, integer);
    CSSymTable::UDivRealInt = makeOperator("\"/\"", real, integer);
}

void BuildStandard(CSLibrary *std)
{
    CSSymTable *region = MakePackage(std, "standard")->GetSymbolTable();
    // boolean comes first in STANDARD. Its literals are then read back by position to set False
    // and True.
    EnumType(region, "boolean", {"false", "true"});
    auto *boolean = static_cast<CSEnumType *>(CSSymTable::BooleanType);
    CSSymTable::False = boolean->GetEnumLiteral(0);
    CSSymTable::True = boolean->GetEnumLiteral(1);
    CSSymTable::BitType = EnumType(region, "bit", {"'0'", "'1'"});
    auto *characters = new CSSymbolArray;
    // One literal is declared per byte value, so a character's position equals its code.
    for (int c = 0; c < 256; ++c)
        characters->Add(
            Declare(region, new CSEnumLiteral(CSGetCharName(static_cast<unsigned char>(c)))));
    CSSymTable::CharType = new CSEnumType("character", region, characters);
    CSSymTable::SeverityLevelType =
        EnumType(region, "severity_level", {"note", "warning", "error", "failure"});

    auto *integer =
        new CSIntegerType("integer", region, nullptr, Range<CSIntegerLit>(INT32_MIN, INT32_MAX));
    // The right bound is duplicated for each subtype, so natural and positive each hold their own
    // copy. Natural is 0 to INT32_MAX, and positive is 1 to INT32_MAX.
    auto *integerRange = static_cast<CSRangeExpr *>(integer->GetRangeConstraint(1));
    auto subtypeFrom = [&](const char *name, int low) {
        auto *range = new CSRangeExpr(nullptr, new CSIntegerLit(nullptr, low),
                                      integerRange->GetRight()->Dup(), CSRangeTo);
        return new CSIntegerType(name, region, integer, range);
    };
    CSSymTable::NaturalType = subtypeFrom("natural", 0);
    CSSymTable::PositiveType = subtypeFrom("positive", 1);
    CSSymTable::RealType =
        new CSRealType("real", region, nullptr, Range<CSRealLit>(-DBL_MAX, DBL_MAX));
    DeclareTime(region);

    // string is indexed by positive, and bit_vector by natural.
    auto *positive = new CSTypeArray;
    positive->Add(CSSymTable::PositiveType);
    CSSymTable::StringType =
        new CSUCArrayType("string", region, nullptr, CSSymTable::CharType, positive);
    auto *natural = new CSTypeArray;
    natural->Add(CSSymTable::NaturalType);
    CSSymTable::Bit_vectorType =
        new CSUCArrayType("bit_vector", region, nullptr, CSSymTable::BitType, natural);
    // Their positions are used below: input opens with position 0 (read_mode) and output with
    // position 1 (write_mode).
    CSSymTable::FileOpenKind =
        EnumType(region, "file_open_kind", {"read_mode", "write_mode", "append_mode"});
    CSSymTable::FileOpenStatus = EnumType(region, "file_open_status",
                                          {"open_ok", "status_error", "name_error", "mode_error"});

    Declare(region, new CSAttrName("foreign", CSSymTable::StringType));
    // Builtin is an integer-typed attribute declared under this name as it stands.
    CSSymTable::Builtin = Declare(region, new CSAttrName("\\@#\\", CSSymTable::IntegerType));
    CSSymTable::Others = Declare(region, CSSymbol::MakeSpecialSymbol("others"));
    CSSymTable::Open = Declare(region, CSSymbol::MakeSpecialSymbol("open"));
    CSSymTable::All = Declare(region, CSSymbol::MakeSpecialSymbol("all"));
    CSSymTable::Null = Declare(region, CSSymbol::MakeSpecialSymbol("null"));
    // The hidden operators are declared after everything else in STANDARD, so they shift no other
    // id.
    DeclareUniversalMixedOperators(region);
    // The region is made external only after all of its declarations are in.
    region->MakeExternal();
}

// The parameters that TEXTIO's subprograms share, in their child region.
struct TextioParams {
    CSSymTable *region = nullptr;
    CSName *file = nullptr;
    // Both line parameters are named "l". readline takes the mode-out one, while writeline and
    // every read and write take the inout one.
    CSName *lineInout = nullptr;
    CSName *lineOut = nullptr;
    CSName *good = nullptr;
    CSName *field = nullptr;
    CSName *justified = nullptr;
};

// TIME's default unit of TEXTIO's write: 1 ns. Outside the analyser's femtoseconds it is
// counted in resolution units, as every TIME literal that a simulator loads.
CSExpr *OneNanosecond()
{
    auto *literal = new CSPhysicalLit(CSSymTable::TimeType, kNanosecond);
    // At full resolution, the value stays in femtoseconds with ns's unit position recorded.
    // Otherwise the value is converted to resolution units.
    if (CSResolutionFull == 1) {
        literal->SetParseInfo(kNanosecondUnit, 1);
    } else {
        literal->SetValue(CSAdjustToResolution(kNanosecond));
    }
    return literal;
}

void DeclareReadWrite(CSSymTable *region, const TextioParams &shared, CSType *type)
{
    // Declares three procedures per type. There are two reads, with and without good, and each
    // read gets its own out-mode "value". The third is one write whose formals are l, value,
    // justified and field, plus digits for real or unit for time. The eight types give 24
    // procedures.
    auto *line = shared.lineInout;
    auto procedure = [&](const char *name, CSFormalParams *formals) {
        Declare(region, new CSProcedureName(name, nullptr, 1))->SetFormals(formals);
    };
    auto readValue = [&] {
        return Declare(shared.region, new CSVariableParam("value", type, CSModeOut));
    };
    procedure("read", Formals({line, readValue(), shared.good}));
    procedure("read", Formals({line, readValue()}));
    auto *value = Declare(shared.region, new CSConstantParam("value", type));
    CSFormalParams *formals = Formals({line, value, shared.justified, shared.field});
    if (type == CSSymTable::RealType) {
        auto *digits =
            Declare(shared.region, new CSConstantParam("digits", CSSymTable::NaturalType));
        // digits defaults to natural 0.
        digits->SetDefaultValue(new CSIntegerLit(CSSymTable::NaturalType, 0));
        formals->Add(new CSFormalParam(digits));
    } else if (type == CSSymTable::TimeType) {
        auto *unit = Declare(shared.region, new CSConstantParam("unit", CSSymTable::TimeType));
        unit->SetDefaultValue(OneNanosecond());
        formals->Add(new CSFormalParam(unit));
    }
    procedure("write", formals);
}

void BuildTextio(CSLibrary *std)
{
    CSSymTable *region = MakePackage(std, "textio")->GetSymbolTable();
    auto *line = new CSAccessType("line", region, nullptr, CSSymTable::StringType);
    auto *text = new CSFileType("text", region, nullptr, CSSymTable::StringType);
    // LRM 93 14.3: side is (right, left); its literal left is declared first.
    CSEnumLiteral *left = Declare(region, new CSEnumLiteral("left"));
    CSEnumLiteral *right = Declare(region, new CSEnumLiteral("right"));
    auto *sides = new CSSymbolArray;
    sides->Add(right);
    sides->Add(left);
    auto *side = new CSEnumType("side", region, sides);
    // width is a subtype of natural, with its own copy of natural's range.
    auto *width = new CSIntegerType("width", region, CSSymTable::NaturalType,
                                    CSSymTable::NaturalType->GetRangeConstraint(1)->Dup());
    auto *input = Declare(region, new CSFileName("input", text));
    input->SetOpenKind(new CSEnumLit(CSSymTable::FileOpenKind, 0));
    auto *output = Declare(region, new CSFileName("output", text));
    output->SetOpenKind(new CSEnumLit(CSSymTable::FileOpenKind, 1));

    // The shared parameters live in one child region and are declared before any procedure that
    // lists them.
    TextioParams shared{ChildRegion(region)};
    shared.file = Declare(shared.region, new CSFileNameParam("f", text));
    shared.lineInout = Declare(shared.region, new CSVariableParam("l", line, CSModeInout));
    shared.lineOut = Declare(shared.region, new CSVariableParam("l", line, CSModeOut));
    shared.good =
        Declare(shared.region, new CSVariableParam("good", CSSymTable::BooleanType, CSModeOut));
    shared.field = Declare(shared.region, new CSConstantParam("field", width));
    // field defaults to width 0.
    shared.field->SetDefaultValue(new CSIntegerLit(width, 0));
    shared.justified = Declare(shared.region, new CSConstantParam("justified", side));
    shared.justified->SetDefaultValue(new CSEnumLit(side, 0));

    Declare(region, new CSProcedureName("readline", nullptr, 1))
        ->SetFormals(Formals({shared.file, shared.lineOut}));
    Declare(region, new CSProcedureName("writeline", nullptr, 1))
        ->SetFormals(Formals({shared.file, shared.lineInout}));
    // The order of the types fixes the ids of TEXTIO's read and write procedures.
    for (CSType *type : {CSSymTable::BitType, CSSymTable::Bit_vectorType, CSSymTable::BooleanType,
                         CSSymTable::CharType, CSSymTable::IntegerType, CSSymTable::StringType,
                         CSSymTable::RealType, CSSymTable::TimeType})
        DeclareReadWrite(region, shared, type);
    region->MakeExternal();
}

} // namespace

// Builds the name of the CHARACTER literal at code c. Codes below 32 take the control names and
// 127 is "del". Codes 128 to 159 become "c" and the number, so 130 gives "c130". Every other code
// is quoted, so 65 gives "'A'". The quoted and numbered names are written into one static buffer,
// which the next call overwrites.
const char *CSGetCharName(unsigned char c)
{
    static char buffer[8];
    if (c < 32)
        return kControlNames[c];
    if (c == kDelete)
        return "del";
    if (c > kDelete && c < kFirstGraphicAbove)
        std::snprintf(buffer, sizeof buffer, "c%d", c);
    else
        std::snprintf(buffer, sizeof buffer, "'%c'", c);
    return buffer;
}

// Sets every static of CSSymTable that points into STANDARD back to null. It frees nothing.
void CSForgetStdLibs()
{
    for (CSType **type :
         {&CSSymTable::IntegerType, &CSSymTable::NaturalType, &CSSymTable::PositiveType,
          &CSSymTable::RealType, &CSSymTable::BooleanType, &CSSymTable::CharType,
          &CSSymTable::StringType, &CSSymTable::BitType, &CSSymTable::Bit_vectorType,
          &CSSymTable::TimeType, &CSSymTable::DelayLengthType, &CSSymTable::SeverityLevelType,
          &CSSymTable::FileOpenKind, &CSSymTable::FileOpenStatus})
        *type = nullptr;
    for (CSSymbol **symbol :
         {&CSSymTable::Others, &CSSymTable::Open, &CSSymTable::All, &CSSymTable::Null})
        *symbol = nullptr;
    CSSymTable::True = CSSymTable::False = nullptr;
    CSSymTable::BitNot = CSSymTable::BoolNot = nullptr;
    CSSymTable::UMultRealInt = CSSymTable::UMultIntReal = CSSymTable::UDivRealInt = nullptr;
    CSSymTable::Builtin = nullptr;
}

void CSInitializeStdLibs(const char *workName, const char *workDirectory)
{
    CSLibraries *all = CSLibraries::GetAllLibraries();
    CSLibrary *std = CSLibraries::GetStdLibrary();
    // The result is not used.
    CSLibraries::GetWorkLibrary(0);
    // With a -work name, the work library is renamed to that name. With only a directory, it keeps
    // the name "work" and takes the directory.
    if (workName)
        all->RenameWorkLibrary(workName, workDirectory);
    else if (workDirectory)
        all->RenameWorkLibrary("work", workDirectory);
    // Once std catalogues "standard", nothing more is built, so a repeated call only renames the
    // work library.
    if (std->FindCatalogUnit("standard") >= 0)
        return;
    // The statics are cleared before the build sets them again.
    CSForgetStdLibs();
    // m_pDoingStdPackage is 1 only while the two packages are built.
    CSType::m_pDoingStdPackage = 1;
    BuildStandard(std);
    // TEXTIO is built after STANDARD because it reads STANDARD's statics, such as StringType,
    // NaturalType and FileOpenKind.
    BuildTextio(std);
    CSType::m_pDoingStdPackage = 0;
}
