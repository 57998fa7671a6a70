// Small declared items, expressions, use clauses and design units for the symbol-model
// tests, and an archive round trip through a temporary file.
#pragma once

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Common/CSError.h"
#include "Common/CSObject.h"
#include "Expressions/CSExpr.h"
#include "Platform/CFile.h"
#include "TestSupport.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlBase/CSUnitServices.h"
#include "VhdlBase/CSUseItem.h"
#include "VhdlTypes/CSAttrName.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSType.h"

namespace symkit {

// A type declaration ("TYPE name IS ... ;").
class TestType : public CSType {
    DECLARE_SERIAL(TestType)

public:
    explicit TestType(const char *name, CSType *parent = nullptr) : CSType(name, parent) {}
    TestType(const TestType &other) = default;
    CSSymbol *Dup() const override { return new TestType(*this); }
    void PrintVhdl(std::ostream &out, int indent) const override;

protected:
    TestType() = default;
};

// An object of an entity class (VARIABLE, SIGNAL, CONSTANT ...), optionally a port.
class TestObject : public CSName {
    DECLARE_SERIAL(TestObject)

public:
    TestObject(const char *name, CSType *type, CSEntityTag tag, bool port = false)
        : CSName(name, type), m_tag(tag), m_port(port)
    {
    }
    TestObject(const TestObject &other) = default;
    CSSymbol *Dup() const override { return new TestObject(*this); }
    CSEntityTag GetEntityTag() const override { return m_tag; }
    int IsPort() const override { return m_port; }
    void Elaborate(CSElabInfo *info) override;
    void Serialize(CArchive &archive) override;
    void PrintVhdl(std::ostream &out, int indent) const override;

    int m_elaborations = 0;

protected:
    TestObject() = default;

private:
    CSEntityTag m_tag = CSTagNone;
    int m_port = 0;
};

// An enumeration literal.
class TestLiteral : public CSName {
public:
    TestLiteral(const char *name, CSType *type) : CSName(name, type) { MakeEnum(); }
    TestLiteral(const TestLiteral &other) = default;
    CSSymbol *Dup() const override { return new TestLiteral(*this); }
    CSEntityTag GetEntityTag() const override { return CSTagLiteral; }
};

// An integer value expression.
class TestIntExpr : public CSExpr {
    DECLARE_SERIAL(TestIntExpr)

public:
    explicit TestIntExpr(int value) : m_value(value) { ++Live; }
    TestIntExpr(const TestIntExpr &other) : CSExpr(other), m_value(other.m_value) { ++Live; }
    ~TestIntExpr() override { --Live; }
    CSExpr *Dup() const override { return new TestIntExpr(*this); }
    void PrintVhdl(std::ostream &out, int indent) const override { out << m_value; }
    void Serialize(CArchive &archive) override;

    int m_value = 0;
    static int Live; // nodes alive, to see copies and deletions

protected:
    TestIntExpr() { ++Live; }
};

// A design unit with its root region, for use clauses and external references.
class TestUnit : public CSObject, public CSUnitServices {
public:
    explicit TestUnit(bool package = true)
        : m_region(new CSSymTable(nullptr, nullptr)), m_package(package)
    {
    }
    ~TestUnit() override { delete m_region; }

    CSSymTable *GetSymbolTable() const override { return m_region; }
    int IsPackageUnit() const override { return m_package; }
    // External units are listed in m_externs; the index of a symbol's unit is found by
    // its root region.
    WORD GetExternUnit(const CSSymbol *symbol) override;
    CSSymbol *GetExternSymbol(WORD index, DWORD id, CSSymbol **slot,
                              const CRuntimeClass *required) override;
    unsigned GetSourceNo(unsigned stored) const override { return stored + 100; }

    CSSymTable *m_region;
    bool m_package;
    std::vector<TestUnit *> m_externs; // not owned
};

// USE lib.unit.item: names one declaration.
class TestUseItem : public CSUseItem {
    DECLARE_SERIAL(TestUseItem)

public:
    explicit TestUseItem(CSSymbol *symbol) : m_symbol(symbol) {}
    TestUseItem(const TestUseItem &other) = default;
    CSSymbol *Dup() const override { return new TestUseItem(*this); }
    int IsCoverred(const CSUseItem *other) const override;
    int IsLibrary() const override { return 0; }
    int MatchName(const char *name, CSObject *&object, int &isSymbol, CSSymbol *set) override;
    // It names a declaration, never a library or a unit.
    bool ListLibraryOrUnitNames(std::vector<const CString *> &) const override { return true; }
    CSSymbol *GetSymbol() const override { return m_symbol; }
    CSUnitServices *GetUnitServices() const override { return m_unit; }

    CSSymbol *m_symbol = nullptr;
    TestUnit *m_unit = nullptr;

protected:
    TestUseItem() = default;
};

// USE lib.unit.ALL: every declaration of the unit's root region.
class TestUseAll : public CSUseItem {
    DECLARE_SERIAL(TestUseAll)

public:
    explicit TestUseAll(TestUnit *unit) : m_unit(unit) {}
    TestUseAll(const TestUseAll &other) = default;
    CSSymbol *Dup() const override { return new TestUseAll(*this); }
    int IsCoverred(const CSUseItem *other) const override;
    int IsLibrary() const override { return 0; }
    int MatchName(const char *name, CSObject *&object, int &isSymbol, CSSymbol *set) override;
    // It names the unit's declarations, never a library or a unit.
    bool ListLibraryOrUnitNames(std::vector<const CString *> &) const override { return true; }
    CSUnitServices *GetUnitServices() const override { return m_unit; }

    TestUnit *m_unit = nullptr;

protected:
    TestUseAll() = default;
};

// Captures report lines for the life of the object.
class CapturedReports {
public:
    CapturedReports() { CSError::InstallStream(&m_out); }
    ~CapturedReports() { CSError::UnInstallStream(); }
    std::string Text() const { return m_out.str(); }

private:
    std::ostringstream m_out;
};

// A function of the given result type, with a signature once the result is set.
CSFunctionName *MakeFunction(const char *name, CSType *result);

// Writes with store into a fresh archive file, then reads it back in a new archive with
// load; document is the archive's document pointer on both sides.
void RoundTrip(const std::function<void(CSArchive &)> &store,
               const std::function<void(CSArchive &)> &load, CObject *document = nullptr);

// The bytes that store writes after the archive starts.
std::string StoredBytes(const std::function<void(CSArchive &)> &store, CObject *document = nullptr);

// The VHDL text of a region.
std::string PrintRegion(const CSSymTable &region);

} // namespace symkit
