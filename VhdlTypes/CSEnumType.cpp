// Enumeration types: literals and positions, the range, predefined operators, the print
// support of character types, printing, copying and the archive record.
#include "VhdlTypes/CSEnumType.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "Common/CSStringHash.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/CSRangeExpr.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSEnumLiteral.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/VhdlTypesInternal.h"

IMPLEMENT_SERIAL(CSEnumType, CSType, VERSIONABLE_SCHEMA | 1)

namespace {

// PrintVhdl breaks the literal list before every eighth literal after the first. With ten
// literals, the ninth and tenth go on a second line.
constexpr int kLiteralsPerLine = 8;

bool IsCharacterLiteral(const CSSymbol *literal)
{
    // A character literal's name keeps its quotes, so its first character is a quote. A null name
    // counts as not a character literal.
    return literal->GetNameStr() && literal->GetNameStr()[0] == '\'';
}

} // namespace

CSEnumType::CSEnumType(const char *name, CSSymTable *scope, CSSymbolArray *literals)
    : CSType(name, nullptr), m_literals(literals)
{
    SetTypeFlag(CSTypeEnum);
    const int count = literals ? literals->GetSize() : 0;
    // Any list of at most kMaxCharLiterals literals is marked byte-sized, an empty one included.
    // With 257 literals only CSTypeEnum stays set.
    if (count <= kMaxCharLiterals)
        SetTypeFlag(CSTypeCharEnum);
    for (int i = 0; i < count; ++i) {
        auto *literal = static_cast<CSEnumLiteral *>(literals->GetAt(i));
        literal->SetType(this);
        // A literal's position is its index in the list, so the third literal gets 2.
        literal->SetPos(i);
    }
    // Operators are declared only when there is a scope. A type built without a scope has no
    // predefined operators.
    if (scope) {
        scope->Add(this);
        MakeImplicitFunctions(scope);
    }
    // The range runs ascending from position 0 to count - 1. An empty list leaves m_range null.
    if (count)
        m_range = new CSRangeExpr(this, new CSEnumLit(this, 0), new CSEnumLit(this, count - 1),
                                  CSRangeTo);
    // This constructor finalizes unconditionally, because its bounds are literals it has just
    // made.
    SetFinalized();
}

CSEnumType::CSEnumType(const char *name, CSSymTable *scope, CSType *parent, CSExpr *range)
    : CSType(name, parent), m_range(range)
{
    SetTypeFlag(CSTypeEnum);
    if (parent && parent->IsCharEnum())
        SetTypeFlag(CSTypeCharEnum);
    // Otherwise the subtype stays unfinalized until its range is resolved elsewhere.
    if (m_pDoingStdPackage || CSExpr::EVALStatic(m_range))
        SetFinalized();
    if (scope)
        scope->Add(this);
}

// The list and the range are duplicated so each type deletes only its own. The two caches are
// copied as they stand.
CSEnumType::CSEnumType(const CSEnumType &other)
    : CSType(other), m_literals(other.m_literals ? other.m_literals->Dup() : nullptr),
      m_range(other.m_range ? other.m_range->Dup() : nullptr), m_charType(other.m_charType),
      m_printWidth(other.m_printWidth)
{
}

CSEnumType::~CSEnumType()
{
    delete m_literals;
    delete m_range;
}

void CSEnumType::MakeImplicitFunctions(CSSymTable *scope)
{
    // STANDARD's BOOLEAN is the first enumeration type declared.
    if (!CSSymTable::BooleanType)
        CSSymTable::BooleanType = this;
    VhdlTypesImplicitOps ops(scope);
    for (const char *op : {"=", "/=", "<", "<=", ">", ">="})
        ops.Operator(op, {this, this}, CSSymTable::BooleanType);
    // LRM 93 7.2.1: the logical operators are predefined for BIT and BOOLEAN only.
    const bool boolean = this == CSSymTable::BooleanType;
    // After the relations, only BOOLEAN goes on. So does a type named bit, but only while BitType
    // is still null. Every other enumeration returns here.
    if (!boolean && (CSSymTable::BitType || std::strcmp(CSSymbol::NameOf(this), "bit") != 0))
        return;
    for (const char *op : {"and", "or", "nand", "nor", "xor", "xnor"})
        ops.Operator(op, {this, this}, this);
    // The unary not of BOOLEAN or BIT is kept in BoolNot or BitNot, whichever matches.
    CSFunctionName *negation = ops.Operator("not", {this}, this);
    (boolean ? CSSymTable::BoolNot : CSSymTable::BitNot) = negation;
}

const CSSymbolArray *CSEnumType::Literals() const
{
    if (m_literals)
        return m_literals;
    // A subtype without its own list reads the base type's list. A base that is not an enumeration
    // gives null.
    const auto *base = dynamic_cast<const CSEnumType *>(GetBaseType());
    return base ? base->m_literals : nullptr;
}

int CSEnumType::GetEnumLiteralPos(const CSSymbol *literal) const
{
    const CSSymbolArray *literals = Literals();
    return literals ? literals->Lookup(literal) : -1;
}

CSEnumLiteral *CSEnumType::GetEnumLiteral(unsigned index) const
{
    const CSSymbolArray *literals = Literals();
    // The unsigned comparison also rejects a negative index that was cast to unsigned, since it
    // becomes a huge value.
    if (!literals || index >= static_cast<unsigned>(literals->GetSize()))
        return nullptr;
    return static_cast<CSEnumLiteral *>(literals->GetAt(static_cast<int>(index)));
}

int CSEnumType::GetSize() const
{
    const CSSymbolArray *literals = Literals();
    return literals ? literals->GetSize() : 0;
}

void CSEnumType::SetRangeConstraint(CSExpr *range)
{
    // The old range is deleted unless the same pointer comes back, and the type then owns the new
    // range.
    if (range != m_range)
        delete m_range;
    m_range = range;
}

CSEnumLiteral *CSEnumType::FindByInternedName(const char *name, int &pos) const
{
    const CSSymbolArray *literals = Literals();
    pos = -1;
    for (int i = literals ? literals->GetUpperBound() : -1; i >= 0; --i) {
        // Names are interned, so pointers are compared rather than text. Searching from the last
        // literal means a later duplicate wins; with no match pos stays -1.
        if (literals->GetAt(i)->GetNameStr() == name) {
            pos = i;
            return static_cast<CSEnumLiteral *>(literals->GetAt(i));
        }
    }
    return nullptr;
}

CSEnumLiteral *CSEnumType::FindEnumLiteral(const CSSymbol *symbol, int &pos) const
{
    return FindByInternedName(symbol->GetNameStr(), pos);
}

CSEnumLiteral *CSEnumType::FindEnumLiteral(const char *name, int &pos) const
{
    // The text is interned first so that the comparison by pointer can match.
    return FindByInternedName(CSStringHash::Get(name), pos);
}

CSEnumLiteral *CSEnumType::FindEnumLiteral(char c, int &pos) const
{
    const auto *character = dynamic_cast<const CSEnumType *>(CSSymTable::CharType);
    const CSEnumLiteral *named =
        character ? character->GetEnumLiteral(static_cast<unsigned char>(c)) : nullptr;
    if (!named) {
        pos = -1;
        return nullptr;
    }
    return FindByInternedName(named->GetNameStr(), pos);
}

int CSEnumType::IsGloballyStatic() const
{
    return m_range ? m_range->IsGloballyStatic() : 1;
}

int CSEnumType::IsLocallyStatic() const
{
    return m_range ? m_range->IsLocallyStatic() : 1;
}

int CSEnumType::IsCharType() const
{
    // The answer is computed once and cached. A type without literals caches 0.
    if (m_charType >= 0)
        return m_charType;
    const CSSymbolArray *literals = Literals();
    m_charType = 0;
    for (int i = 0; literals && i < literals->GetSize(); ++i) {
        if (IsCharacterLiteral(literals->GetAt(i))) {
            m_charType = 1;
            break;
        }
    }
    return m_charType;
}

int CSEnumType::GetPrintWidth(CSRTComposite *value) const
{
    // Only a positive width is served from the cache. With no literals the width stays -1 and is
    // recomputed on each call. Literals '0', '1' and high give widths 1, 1 and 4, so 4.
    if (m_printWidth > 0)
        return m_printWidth;
    const CSSymbolArray *literals = Literals();
    int width = -1;
    for (int i = 0; literals && i < literals->GetSize(); ++i) {
        const CSSymbol *literal = literals->GetAt(i);
        const int length = IsCharacterLiteral(literal)
                               ? 1
                               : static_cast<int>(std::strlen(CSSymbol::NameOf(literal)));
        width = std::max(width, length);
    }
    // The width is clamped so that it fits the short cache.
    m_printWidth = static_cast<short>(std::min<int>(width, SHRT_MAX));
    return m_printWidth;
}

int CSEnumType::GetConstRange(int &left, int &right, int &direction, int dimension) const
{
    const CSRangeExpr *range = VhdlTypesStaticRange(this, m_range);
    const auto *low = range ? dynamic_cast<const CSEnumLit *>(range->GetLeft()) : nullptr;
    const auto *high = range ? dynamic_cast<const CSEnumLit *>(range->GetRight()) : nullptr;
    // Both bounds must be enumeration literals with known positions. Otherwise the result is 0 and
    // left, right and direction are untouched.
    if (!low || !high || low->GetPos() < 0 || high->GetPos() < 0)
        return 0;
    left = low->GetPos();
    right = high->GetPos();
    direction = VhdlTypesDirection(left, right, range->IsAscending());
    return 1;
}

void CSEnumType::PrintVhdl(std::ostream &out, int indent) const
{
    CSType::PrintVhdl(out, indent);
    // A subtype with a range prints the range. A subtype with neither a range nor its own list
    // prints only the type part and the semicolon.
    if (IsSubType() && m_range) {
        out << "RANGE ";
        m_range->PrintVhdl(out, indent);
    } else if (m_literals) {
        out << "(";
        for (int i = 0; i < m_literals->GetSize(); ++i) {
            if (i)
                out << ", ";
            // The comma is written before the line break, so it ends the previous line.
            if (i && i % kLiteralsPerLine == 0) {
                out << std::endl;
                IndentVhdl(out, indent + 1);
            }
            out << CSSymbol::NameOf(m_literals->GetAt(i));
        }
        out << ")";
    }
    out << ";" << std::endl;
}

void CSEnumType::Serialize(CArchive &archive)
{
    CSType::Serialize(archive);
    if (archive.IsStoring()) {
        archive.WriteObject(m_literals);
        archive.WriteObject(m_range);
        return;
    }
    // Loading reads in the order stored: literals, then range.
    archive >> m_literals;
    VhdlTypesCheckMembers(m_literals, RUNTIME_CLASS(CSEnumLiteral));
    archive >> m_range;
    // The byte-sized mark must agree with the literals that values index.
    if (m_literals) {
        // The byte-sized mark is recomputed from the loaded count, overriding what
        // CSType::Serialize restored. A subtype, having no list, keeps the mark as loaded.
        ClearTypeFlag(CSTypeCharEnum);
        if (m_literals->GetSize() <= kMaxCharLiterals)
            SetTypeFlag(CSTypeCharEnum);
    }
    // The caches follow the literals of the base type, which may still be read.
    m_charType = -1;
    m_printWidth = -1;
}
