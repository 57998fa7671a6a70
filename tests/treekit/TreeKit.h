// The syntax-tree test kit: a minimal STANDARD-like fixture of scalar and composite types,
// the real STANDARD, small expression and statement nodes, package-like units with every
// declared-name kind and every type kind, a structural dump of region trees, a walk over
// the references of every symbol, golden files, and unit archives saved and read back
// through a library in child processes.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "Expressions/CSLiteral.h"
#include "Expressions/CSRangeExpr.h"
#include "Platform/CString.h"
#include "SymbolTestKit.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlStmt/CSStatement.h"
#include "VhdlTypes/CSEnumLiteral.h"
#include "VhdlTypes/CSIntegerType.h"
#include "VhdlTypes/CSType.h"

class CSDesignUnit;
class CSLibrary;
class CSPackage;

namespace treekit {

// The kind bits and the unconstrained mark of the stand-in types.
constexpr WORD kStandInKinds = 0x09FF;

// A scalar type with a static range: integer, enumeration, real or physical. An
// enumeration type lists its literals (not owned: they are symbols of its region).
class KitScalarType : public CSType {
    DECLARE_SERIAL(KitScalarType)

public:
    // kind is one of CSTypeInteger, CSTypeEnum, CSTypeReal, CSTypePhysical.
    KitScalarType(const char *name, CSType *parent, WORD kind);
    KitScalarType(const KitScalarType &other);
    ~KitScalarType() override;

    // Sets the range and marks the type finalized (its range is known statically).
    void SetRange(double left, double right, int direction);
    void SetLiterals(CSSymbolArray *literals);
    CSSymbolArray *GetLiterals() const { return m_literals; }

    void Serialize(CArchive &archive) override;
    CSSymbol *Dup() const override { return new KitScalarType(*this); }
    void PrintVhdl(std::ostream &out, int indent) const override;
    // A scalar type is locally static when its range is (LRM 93 7.4.1).
    int IsLocallyStatic() const override { return IsFinalized(); }
    using CSType::GetConstRange;
    int GetConstRange(LONGLONG &left, LONGLONG &right, int &direction) const override;
    int GetConstRange(double &left, double &right, int &direction) const override;
    int GetConstRange(int &left, int &right, int &direction, int dimension) const override;

protected:
    KitScalarType() = default;
    // A stand-in carries whatever kind it was made with.
    WORD GetKindBits() const override { return GetTypeFlags() & kStandInKinds; }

private:
    double m_left = 0;
    double m_right = 0;
    int m_direction = 1;
    CSSymbolArray *m_literals = nullptr; // enumeration literals; the list is owned
};

// A composite, access or file type printed as a fixed text after "IS "; flags are its
// kind and state bits.
class KitOtherType : public CSType {
    DECLARE_SERIAL(KitOtherType)

public:
    KitOtherType(const char *name, CSType *parent, WORD flags, const char *definition);
    KitOtherType(const KitOtherType &other) = default;

    void Serialize(CArchive &archive) override;
    CSSymbol *Dup() const override { return new KitOtherType(*this); }
    void PrintVhdl(std::ostream &out, int indent) const override;

protected:
    KitOtherType() = default;
    WORD GetKindBits() const override { return GetTypeFlags() & kStandInKinds; }

private:
    CString m_definition;
};

// An integer literal.
class KitInt : public CSLiteral {
    DECLARE_SERIAL(KitInt)

public:
    KitInt(const CSType *type, int value) : CSLiteral(type), m_value(value) {}
    KitInt(const KitInt &other) = default;

    void Serialize(CArchive &archive) override;
    CSExpr *Dup() const override { return new KitInt(*this); }
    void PrintVhdl(std::ostream &out, int indent) const override { out << m_value; }
    int IsIntegerLiteral() const override { return 1; }
    int GetDiscretePos(int &pos) const override;

protected:
    KitInt() = default;

private:
    int m_value = 0;
};

// An enumeration literal value; its type is the literal's.
class KitEnum : public CSLiteral {
    DECLARE_SERIAL(KitEnum)

public:
    explicit KitEnum(CSEnumLiteral *literal) : CSLiteral(literal->GetType()), m_literal(literal) {}
    KitEnum(const KitEnum &other);

    void Serialize(CArchive &archive) override;
    CSExpr *Dup() const override { return new KitEnum(*this); }
    void PrintVhdl(std::ostream &out, int indent) const override;
    int IsEnumLiteral() const override { return 1; }
    int GetDiscretePos(int &pos) const override;
    CSEnumLiteral *GetLiteral() const { return m_literal; }

protected:
    KitEnum() = default;

private:
    CSEnumLiteral *m_literal = nullptr; // not owned
};

// A literal printed as its source text (a string, a physical value with its unit).
class KitText : public CSLiteral {
    DECLARE_SERIAL(KitText)

public:
    KitText(const CSType *type, const char *text) : CSLiteral(type), m_text(text) {}
    KitText(const KitText &other) = default;

    void Serialize(CArchive &archive) override;
    CSExpr *Dup() const override { return new KitText(*this); }
    void PrintVhdl(std::ostream &out, int indent) const override { out << m_text.c_str(); }

protected:
    KitText() = default;

private:
    CString m_text;
};

// A reference to a declared name, typed by the name's type when it has one.
class KitRef : public CSExpr {
    DECLARE_SERIAL(KitRef)

public:
    explicit KitRef(CSSymbol *symbol);
    KitRef(const KitRef &other);

    void Serialize(CArchive &archive) override;
    CSExpr *Dup() const override { return new KitRef(*this); }
    void PrintVhdl(std::ostream &out, int indent) const override;
    CSSymbol *GetSymbol() const { return m_symbol; }

protected:
    KitRef() = default;

private:
    CSSymbol *m_symbol = nullptr; // not owned
};

// "RETURN value;"
class KitReturn : public CSStatement {
    DECLARE_SERIAL(KitReturn)

public:
    KitReturn(CSLabelName *label, CSExpr *value) : CSStatement(nullptr, label), m_value(value) {}
    KitReturn(const KitReturn &other);
    ~KitReturn() override { delete m_value; }

    void Serialize(CArchive &archive) override;
    CSExpr *Dup() const override { return new KitReturn(*this); }
    void PrintVhdl(std::ostream &out, int indent) const override;
    int IsReturnStmt() const override { return 1; }
    CSExpr *GetValue() const { return m_value; }

protected:
    KitReturn() = default;

private:
    CSExpr *m_value = nullptr; // owned
};

// The STANDARD-like declarations, made into a region: the types the tests name, with
// CSSymTable::IntegerType, RealType and TimeType pointing at them while the fixture lives.
class Standard {
public:
    explicit Standard(CSSymTable *region);
    ~Standard();
    Standard(const Standard &) = delete;
    Standard &operator=(const Standard &) = delete;

    KitScalarType *integer = nullptr;  // -2147483648 TO 2147483647
    KitScalarType *natural = nullptr;  // subtype of integer, 0 TO 2147483647
    KitScalarType *boolean = nullptr;  // (false, true)
    KitScalarType *bit = nullptr;      // ('0', '1')
    KitScalarType *real = nullptr;     // -1.0e308 TO 1.0e308
    CSPhysicalType *time = nullptr;    // -1e18 TO 1e18, with units fs, ps, ns
    KitScalarType *openKind = nullptr; // file_open_kind: (read_mode, write_mode, append_mode)
    KitOtherType *string = nullptr;    // array
    KitOtherType *text = nullptr;      // file of string
    KitOtherType *record = nullptr;    // a record type
    CSEnumLiteral *False = nullptr;
    CSEnumLiteral *True = nullptr;
    CSEnumLiteral *bit0 = nullptr;
    CSEnumLiteral *bit1 = nullptr;
    CSEnumLiteral *readMode = nullptr;
    CSEnumLiteral *writeMode = nullptr;

private:
    CSType *m_savedInteger;
    CSType *m_savedReal;
    CSType *m_savedTime;
};

// Adds the symbol to the region and returns it as its own class.
template <class T> T *Declare(CSSymTable *region, T *symbol)
{
    region->Add(symbol);
    return symbol;
}

// A test over a region that holds the STANDARD-like fixture.
class RegionTest : public ::testing::Test {
protected:
    template <class T> T *Declare(T *symbol) { return treekit::Declare(&m_region, symbol); }

    CSSymTable m_region{nullptr, nullptr};
    Standard std{&m_region};
};

// An enumeration type over literals of these names, each declared in region with its
// position and the type; the type is declared after its literals.
KitScalarType *MakeEnumType(CSSymTable *region, const char *name,
                            std::initializer_list<const char *> literals);
// The integer subtype name of parent with the range left to right (direction 1 or -1).
KitScalarType *MakeIntegerSubtype(CSSymTable *region, const char *name, CSType *parent, int left,
                                  int right, int direction);

// The real packages STANDARD and TEXTIO of this process (InitRwords, then
// CSInitializeStdLibs), built on first use and again once the library set that held them
// is gone.
void EnsureStdLibs();

// A test over a region of its own, with the real STANDARD built.
class StdRegionTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureStdLibs(); }
    template <class T> T *Declare(T *symbol) { return treekit::Declare(&m_region, symbol); }

    CSSymTable m_region{nullptr, nullptr};
};

// A range of two integer literals of the type (null: untyped bounds, as STANDARD's).
CSRangeExpr *IntegerRange(const CSType *type, int left, int right,
                          CSRangeDir direction = CSRangeTo);

// Lists of index types, of ranges, and of enumeration literals of these names each
// declared in region, as the type constructors take them over.
::CSTypeArray *IndexTypes(std::initializer_list<CSType *> types);
CSExprArray *Ranges(std::initializer_list<CSExpr *> ranges);
CSSymbolArray *EnumLiterals(CSSymTable *region, const std::vector<std::string> &names);

// Fills region with one type of every kind over the real STANDARD, each with its
// predefined operations: integer, enumeration, real and physical types with subtypes,
// unconstrained and constrained arrays (a constrained subtype, a two-dimensional array), an
// incomplete type completed by a record that an access type designates, file types, and
// constants whose values are literals of every class.
void BuildEveryTypeKind(CSSymTable *region);
// A package of library with BuildEveryTypeKind's region, depending on STANDARD.
CSPackage *MakeEveryTypePackage(CSLibrary *library);

// Fills region (a unit's root region) with the fixture and one declaration of every
// declared-name kind: constants (one deferred), an object alias, signals (ordinary,
// REGISTER, BUS with a default), a shared variable, files, an attribute, a component with
// a generic and a port of each mode, the operator function "+" with a labelled body, an
// implicit "=", a procedure with variable, signal and file parameters, non-object aliases
// (one of an alias), implicit signals, and in child regions the remaining kinds.
void BuildEveryNameKind(CSSymTable *region);

// A package of library with BuildEveryNameKind's region, its source and time set.
CSPackage *MakeEveryNamePackage(CSLibrary *library);

// One line a symbol, walking the region tree depth first: class, name, id, flags (without
// the external flag, which reading sets), line, type and the class's own fields.
std::string Describe(const CSSymTable &region);

// Everything a symbol refers to and does not own, and everything that its owned parts
// (values, lists, bodies) refer to: symbols, regions and statements.
void ForEachReference(const CSSymbol *symbol, const std::function<void(const void *)> &visit);

// The symbols, regions and statements of a region tree.
std::set<const void *> TreeObjects(const CSSymTable *root);

// References of the symbols of copy that point into original's tree (each as a text).
std::vector<std::string> UnmappedReferences(const CSSymTable *original, const CSSymTable *copy);

// The region's declarations as VHDL, at level 1.
std::string PrintRegion(const CSSymTable &region);

// An expression list of these expressions, in order.
CSExprArray *Exprs(std::initializer_list<CSExpr *> exprs);

// The VHDL text of a statement or a statement list at the level.
std::string Text(const CSStatement &statement, int level = 0);
std::string Text(const CSStatementArray &list, int level = 0);

// A region and an object of the tree written after it into one archive, both read back:
// the object's references into the region find the region read.
template <class T> struct ReadBack {
    ReadBack(const CSSymTable &written, const T &object)
    {
        CSSymTable *readRegion = nullptr;
        T *readObject = nullptr;
        symkit::RoundTrip(
            [&](CSArchive &ar) {
                ar.WriteObject(&written);
                ar.WriteObject(&object);
            },
            [&](CSArchive &ar) { ar >> readRegion >> readObject; });
        region.reset(readRegion);
        read.reset(readObject);
    }

    std::unique_ptr<CSSymTable> region;
    std::unique_ptr<T> read; // refers to the region's symbols
};

// Between a unit's VHDL text and its structure in TextAndStructure.
inline const std::string kStructureSeparator = "==== structure\n";
// The unit's VHDL text, then its structure (Describe).
std::string TextAndStructure(const CSDesignUnit &unit);

// A copy of the unit refers to its own symbols, regions and statements only, and prints as
// the unit does; the faults found, one a line. A unit read from a library is external
// (elaboration copies it as its own): it is made internal around the copy.
std::string DuplicationFaults(CSDesignUnit &unit, bool external);

// Compares with the golden file tests/fixtures/<name>; UPDATE_GOLDEN=1 rewrites it.
void ExpectGolden(const std::string &actual, const std::string &name);

// The bytes of an archive with the stored schema of a class changed in its class record.
std::string WithClassSchema(std::string bytes, const std::string &className, int schema);

} // namespace treekit
