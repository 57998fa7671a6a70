// The test items of the symbol-model tests and the archive round trip.
#include "SymbolTestKit.h"

#include <gtest/gtest.h>

#include "Common/CSStringHash.h"

namespace symkit {

// Only these classes are registered for archives; TestLiteral and TestUnit cannot be recreated on
// load.
IMPLEMENT_SERIAL(TestType, CSType, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(TestObject, CSName, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(TestIntExpr, CSExpr, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(TestUseItem, CSSymbol, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(TestUseAll, CSSymbol, VERSIONABLE_SCHEMA | 1)

int TestIntExpr::Live = 0;

void TestType::PrintVhdl(std::ostream &out, int indent) const
{
    IndentVhdl(out, indent);
    // The declaration is printed at the given indent in a fixed form, for example "TYPE bit IS
    // ...;".
    out << "TYPE " << GetNameStr() << " IS ...;" << std::endl;
}

void TestObject::Elaborate(CSElabInfo *info)
{
    // Elaborate only counts its calls; info is not used.
    ++m_elaborations;
}

void TestObject::Serialize(CArchive &archive)
{
    CSName::Serialize(archive);
    if (archive.IsStoring()) {
        // The tag is stored as an int after the base data, followed by the port flag. Loading
        // reads the same order and casts the int back to the tag.
        archive << static_cast<int>(m_tag) << m_port;
    } else {
        int tag;
        archive >> tag >> m_port;
        m_tag = static_cast<CSEntityTag>(tag);
    }
}

void TestObject::PrintVhdl(std::ostream &out, int indent) const
{
    IndentVhdl(out, indent);
    // The output is the tag text, the name, a colon and the type name, with "?" when there is no
    // type. When a default value exists, " := " and the value follow.
    out << EntityTagString(m_tag) << " " << GetNameStr() << ":"
        << (GetType() ? GetType()->GetNameStr() : "?");
    if (GetDefaultValue()) {
        out << " := ";
        GetDefaultValue()->PrintVhdl(out, indent);
    }
    out << ";" << std::endl;
}

void TestIntExpr::Serialize(CArchive &archive)
{
    CSExpr::Serialize(archive);
    if (archive.IsStoring())
        archive << m_value;
    else
        archive >> m_value;
}

WORD TestUnit::GetExternUnit(const CSSymbol *symbol)
{
    // The method climbs from the symbol's owner to its root region, then returns the index of the
    // extern unit with that root. For example, a symbol in a child region of m_externs[1]'s region
    // gives 1. When nothing matches, the test fails and 0 is returned.
    const CSSymTable *root = symbol->GetSymOwner();
    while (root && root->GetParent())
        root = root->GetParent();
    for (size_t i = 0; i < m_externs.size(); ++i) {
        if (m_externs[i]->m_region == root)
            return static_cast<WORD>(i);
    }
    ADD_FAILURE() << "symbol of an unknown unit";
    return 0;
}

CSSymbol *TestUnit::GetExternSymbol(WORD index, DWORD id, CSSymbol **slot,
                                    const CRuntimeClass *required)
{
    // An index past the list gives nullptr; slot and required are not used.
    if (index >= m_externs.size())
        return nullptr;
    return m_externs[index]->m_region->FindSymbolById(id);
}

int TestUseItem::IsCoverred(const CSUseItem *other) const
{
    // This assumes other is a TestUseItem. Two items cover each other exactly when they name the
    // same symbol.
    auto *item = static_cast<const TestUseItem *>(other);
    return item->m_symbol == m_symbol;
}

int TestUseItem::MatchName(const char *name, CSObject *&object, int &isSymbol, CSSymbol *set)
{
    object = nullptr;
    isSymbol = 0;
    // The name is compared through CSStringHash::Get with the symbol's name. On a mismatch the
    // method returns 0, with object null and isSymbol 0.
    if (CSStringHash::Get(name) != m_symbol->GetNameStr())
        return 0;
    object = m_symbol;
    isSymbol = 1;
    return 1;
}

int TestUseAll::IsCoverred(const CSUseItem *other) const
{
    return static_cast<const TestUseAll *>(other)->m_unit == m_unit;
}

int TestUseAll::MatchName(const char *name, CSObject *&object, int &isSymbol, CSSymbol *set)
{
    isSymbol = 0;
    // Nothing is resolved here: the unit is handed back as the object, with -1 and isSymbol 0.
    object = m_unit;
    return -1;
}

CSFunctionName *MakeFunction(const char *name, CSType *result)
{
    // The return type is set after construction.
    auto *function = new CSFunctionName(name, nullptr, 1, 0);
    function->SetReturnType(result);
    return function;
}

namespace {

void Store(const std::string &path, const std::function<void(CSArchive &)> &store,
           CObject *document)
{
    // modeCreate creates or truncates the file. The archive is closed before the file so that its
    // buffered data reaches the file.
    CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    CSArchive archive(&file, CArchive::store);
    archive.m_pDocument = document;
    store(archive);
    archive.Close();
    file.Close();
}

} // namespace

void RoundTrip(const std::function<void(CSArchive &)> &store,
               const std::function<void(CSArchive &)> &load, CObject *document)
{
    // The scratch directory lives until the function returns, so the file still exists while load
    // reads it.
    korvantest::TempDir dir;
    const std::string path = dir.File("objects.bin");
    Store(path, store, document);
    CFile file(path.c_str(), CFile::modeRead);
    // Loading uses a new archive on the same path, with the same document pointer that storing
    // used.
    CSArchive archive(&file, CArchive::load);
    archive.m_pDocument = document;
    load(archive);
    archive.Close();
}

std::string StoredBytes(const std::function<void(CSArchive &)> &store, CObject *document)
{
    korvantest::TempDir dir;
    const std::string path = dir.File("objects.bin");
    // The file's bytes are read before dir goes out of scope.
    Store(path, store, document);
    return korvantest::ReadFile(path);
}

std::string PrintRegion(const CSSymTable &region)
{
    std::ostringstream out;
    // The region is printed at indent level 1.
    region.PrintVhdl(out, 1);
    return out.str();
}

} // namespace symkit
