// File parameters declared by the parse context over the real STANDARD: open information given
// with a file parameter is refused once per parameter name, and the parameters still join the
// subprogram's formal list.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "DeclarationTestKit.h"
#include "Expressions/CSLiteral.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSType.h"
#include "Zorak/CSParseContext.h"

namespace {

using zorakkit::WithStandard;

CStringArray *Identifiers(std::initializer_list<const char *> names)
{
    auto *list = new CStringArray;
    for (const char *name : names)
        list->Add(name);
    return list;
}

// "<designator>:" and the names of its formals, each followed by "(file)" when it is one.
std::string Formals(const CSProcedureName *subprogram)
{
    std::ostringstream text;
    text << subprogram->GetNameStr() << ":";
    if (const CSFormalParams *formals = subprogram->GetFormals())
        for (int i = 0; i < formals->GetSize(); ++i)
            text << " " << formals->GetName(i)->GetNameStr()
                 << (formals->GetName(i)->IsFileName() ? "(file)" : "");
    return text.str() + "\n";
}

TEST(FileParameters, OpenInformationIsRefusedOncePerParameterName)
{
    const std::string made = WithStandard([] {
        TheParseContext.DeclareFileType("int_file", CSSymTable::IntegerType);
        CSSymbol *symbol = CSCurrentScope->LookupHere("int_file");
        auto *fileType = symbol && symbol->IsType() ? static_cast<CSType *>(symbol) : nullptr;
        if (!fileType)
            return std::string("no file type\n");
        std::string text;
        TheParseContext.BeginSubprogram(CSParseContext::kProcedureList, "with_open", 0);
        TheParseContext.DeclareFiles(Identifiers({"f", "g"}), fileType,
                                     new CSEnumLit(CSSymTable::FileOpenKind, 0), nullptr, 1);
        text += Formals(TheParseContext.EndSubprogram(nullptr));
        TheParseContext.BeginSubprogram(CSParseContext::kProcedureList, "plain", 0);
        TheParseContext.DeclareFiles(Identifiers({"h"}), fileType, nullptr, nullptr, 1);
        text += Formals(TheParseContext.EndSubprogram(nullptr));
        return text;
    });
    EXPECT_EQ(made, "with_open: f(file) g(file)\n"
                    "plain: h(file)\n"
                    "Error: CSVHDL0263: t.vhd: (line 1): File-open information not allowed on a "
                    "parameter of FILE type\n"
                    "Error: CSVHDL0263: t.vhd: (line 1): File-open information not allowed on a "
                    "parameter of FILE type\n");
}

} // namespace
