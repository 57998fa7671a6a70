// Calls of the implicit procedures of files, access types and TEXTIO compile into their one
// instruction each, over calls bound as the analyser binds them.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "ElabTestKit.h"
#include "Expressions/CSActualParams.h"
#include "Expressions/CSAggregateExpr.h"
#include "Expressions/CSFunctionCall.h"
#include "Expressions/CSLiteral.h"
#include "TestSupport.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSOverloadedSymbol.h"
#include "VhdlTypes/CSAccessType.h"
#include "VhdlTypes/CSFileName.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlVM/CSSimException.h"

namespace {

using namespace elabtest;

class CSImplicitProcCodeGenTest : public ElabTest {
protected:
    // TEXTIO, read for these tests only: the packages that later tests elaborate stay as
    // they were.
    CSSymTable *Textio()
    {
        CSDesignUnitArrayRef &packages = CSLibraries::GetAllPackages();
        const int before = packages.GetSize();
        CSSymTable *region = CSLibraries::FindUnit("std", "textio")->GetSymbolTable();
        // Walks back from the end and removes only the packages that reading TEXTIO appended.
        for (int i = packages.GetSize() - 1; i >= before; --i)
            packages.RemoveAt(i);
        return region;
    }

    // A call of the procedure named name visible in region over the actuals, bound by
    // their types.
    std::unique_ptr<CSFunctionCall> Call(CSSymTable *region, const char *name,
                                         std::initializer_list<CSExpr *> actuals)
    {
        CSSymbol *found = region->LookupHere(name);
        EXPECT_NE(found, nullptr) << name;
        // A lookup hands homographs over in a new set of their own.
        CSOverloadedSymbol *set = nullptr;
        if (found && found->IsOverloadedSymbol()) {
            set = static_cast<CSOverloadedSymbol *>(found);
        } else {
            // A single symbol is wrapped in a new set holding only itself, so the call always gets
            // an overloaded set.
            set = new CSOverloadedSymbol(found);
            set->Add(found);
        }
        // Each actual is positional, with no formal name.
        auto *list = new CSActualParams(nullptr);
        for (CSExpr *actual : actuals)
            list->Add(new CSActualParamBase(nullptr, actual));
        auto call = std::make_unique<CSFunctionCall>(set, list);
        // Resolves the overload from the actuals' types, after which the call must be finalized.
        call->ResolveType();
        EXPECT_TRUE(call->IsFinalized()) << name;
        return call;
    }
    // The instruction names of the call, blank-separated.
    std::string OpcodesOf(CSFunctionCall &call)
    {
        m_record->SetCurCodeSection(CSSection_Prolog);
        call.CodeGenImplicitProc(m_record);
        std::string names;
        const std::string text = PrologText();
        // Each line's instruction name runs up to its first blank, dot or newline; the loop moves
        // to the start of the next line.
        for (size_t at = 0; at < text.size(); at = text.find('\n', at) + 1)
            names +=
                (names.empty() ? "" : " ") + text.substr(at, text.find_first_of(" .\n", at) - at);
        return names;
    }
    // The text of the call's code.
    std::string CodeOf(CSFunctionCall &call)
    {
        m_record->SetCurCodeSection(CSSection_Prolog);
        call.CodeGenImplicitProc(m_record);
        return PrologText();
    }
};

TEST_F(CSImplicitProcCodeGenTest, FileAndAccessProceduresAreOneInstruction)
{
    CSType *integer = CSSymTable::IntegerType;
    auto *intFile = new CSFileType("int_file", m_region, nullptr, integer);
    auto *vec = new CSUCArrayType("int_vec", m_region, nullptr, integer,
                                  treekit::IndexTypes({CSSymTable::NaturalType}));
    auto *vecFile = new CSFileType("vec_file", m_region, nullptr, vec);
    auto *pointer = new CSAccessType("int_ptr", m_region, nullptr, integer);
    auto *buf4 = new CSCArrayType("buf4", m_region, vec, integer,
                                  treekit::IndexTypes({CSSymTable::NaturalType}),
                                  treekit::Ranges({IntRange(CSSymTable::NaturalType, 1, 4)}));
    CSSymTable *standard = CSLibraries::FindUnit("std", "standard")->GetSymbolTable();
    auto *status = static_cast<CSType *>(standard->LookupHere("file_open_status"));
    auto *openKind = static_cast<CSType *>(standard->LookupHere("file_open_kind"));
    auto *f = Declare(new CSFileName("f", intFile));
    auto *vf = Declare(new CSFileName("vf", vecFile));
    CSVariable *v = Variable("v", integer);
    CSVariable *st = Variable("st", status);
    CSVariable *buf = Variable("buf", buf4);
    CSVariable *n = Variable("n", CSSymTable::NaturalType);
    CSVariable *p = Variable("p", pointer);
    Elaborate();
    // The prolog is run before the calls, so the objects exist before code for the calls is
    // generated.
    RunProlog();
    // The code below is only generated, never run, so the file name need not exist.
    auto name = []() -> CSExpr * { return new CSAggregateExpr("data.bin", nullptr, 1); };
    // Enumeration position 0 is the read mode, matching the write mode at position 1 used
    // elsewhere.
    auto readMode = [openKind]() -> CSExpr * { return new CSEnumLit(openKind, 0); };
    struct Case {
        const char *what;
        std::unique_ptr<CSFunctionCall> call;
        const char *opcodes;
    };
    // Each implicit procedure maps to its own instruction. READ and WRITE choose theirs by the
    // element type. For example, an unconstrained array READ with a length is FileReadUnc.
    Case cases[] = {
        {"file_open(f, name, kind)", Call(m_region, "file_open", {Ref(f), name(), readMode()}),
         "FileOpen"},
        {"file_open(st, f, name, kind)",
         Call(m_region, "file_open", {Ref(st), Ref(f), name(), readMode()}), "FileOpenStatus"},
        {"read(f, v)", Call(m_region, "read", {Ref(f), Ref(v)}), "FileReadInt"},
        {"write(f, v)", Call(m_region, "write", {Ref(f), Ref(v)}), "FileWriteInt"},
        {"read(vf, buf, n)", Call(m_region, "read", {Ref(vf), Ref(buf), Ref(n)}), "FileReadUnc"},
        {"deallocate(p)", Call(m_region, "deallocate", {Ref(p)}), "Deallocate"},
        {"file_close(f)", Call(m_region, "file_close", {Ref(f)}), "FileClose"},
    };
    for (Case &c : cases) {
        ASSERT_TRUE(c.call->IsFinalized()) << c.what;
        EXPECT_EQ(OpcodesOf(*c.call), c.opcodes) << c.what;
    }
    // The status of FILE_OPEN is written into its variable directly.
    const std::string open = CodeOf(*cases[1].call);
    // The status variable's slot ends the line, so FILE_OPEN writes the status into it with no
    // further move.
    EXPECT_NE(open.find("s" + std::to_string(st->GetEId().GetSlot()) + "\n"), std::string::npos)
        << open;
}

TEST_F(CSImplicitProcCodeGenTest, TextioProceduresAreOneInstruction)
{
    CSSymTable *textio = Textio();
    auto *lineType = static_cast<CSType *>(textio->LookupHere("line"));
    auto *textType = static_cast<CSType *>(textio->LookupHere("text"));
    auto *side = static_cast<CSType *>(textio->LookupHere("side"));
    ASSERT_TRUE(lineType && textType && side);
    auto *t = Declare(new CSFileName("t", textType));
    CSVariable *l = Variable("l", lineType);
    CSVariable *v = Variable("v", CSSymTable::IntegerType);
    CSVariable *ok = Variable("ok", CSSymTable::BooleanType);
    CSVariable *x = Variable("x", CSSymTable::RealType);
    Elaborate();
    RunProlog();
    // Position 0 of SIDE is named right.
    auto right = [side]() -> CSExpr * { return new CSEnumLit(side, 0); };
    auto width = [](int value) -> CSExpr * { return Int(CSSymTable::NaturalType, value); };
    struct Case {
        const char *what;
        std::unique_ptr<CSFunctionCall> call;
        const char *opcodes;
    };
    Case cases[] = {
        {"readline(t, l)", Call(textio, "readline", {Ref(t), Ref(l)}), "ReadLine"},
        {"read(l, v, ok)", Call(textio, "read", {Ref(l), Ref(v), Ref(ok)}), "ReadInteger"},
        {"read(l, x)", Call(textio, "read", {Ref(l), Ref(x)}), "ReadReal"},
        {"write(l, x, right, 0, 2)",
         Call(textio, "write", {Ref(l), Ref(x), right(), width(0), width(2)}), "WriteReal"},
        {"write(l, v, right, 8)", Call(textio, "write", {Ref(l), Ref(v), right(), width(8)}),
         "WriteInteger"},
        {"writeline(t, l)", Call(textio, "writeline", {Ref(t), Ref(l)}), "WriteLine"},
    };
    for (Case &c : cases) {
        ASSERT_TRUE(c.call->IsFinalized()) << c.what;
        EXPECT_EQ(OpcodesOf(*c.call), c.opcodes) << c.what;
    }
    // READ with GOOD names it; without, the line stands in and the has-good word is 0.
    const std::string slot = "s" + std::to_string(ok->GetEId().GetSlot());
    EXPECT_NE(CodeOf(*cases[1].call).find(slot), std::string::npos);
    EXPECT_EQ(CodeOf(*cases[2].call).find(slot), std::string::npos);
}

// What WRITE and WRITELINE put into a text file, READLINE and READ with GOOD take back out.
TEST_F(CSImplicitProcCodeGenTest, TextioRoundTripThroughAFile)
{
    korvantest::TempDir directory;
    const std::string path = directory.File("values.txt");
    CSSymTable *textio = Textio();
    CSSymTable *standard = CSLibraries::FindUnit("std", "standard")->GetSymbolTable();
    auto *lineType = static_cast<CSType *>(textio->LookupHere("line"));
    auto *textType = static_cast<CSType *>(textio->LookupHere("text"));
    auto *side = static_cast<CSType *>(textio->LookupHere("side"));
    auto *openKind = static_cast<CSType *>(standard->LookupHere("file_open_kind"));
    auto *t = Declare(new CSFileName("t", textType));
    CSVariable *l = Variable("l", lineType);
    CSVariable *v = Variable("v", CSSymTable::IntegerType, Int(CSSymTable::IntegerType, 42));
    CSVariable *back = Variable("back", CSSymTable::IntegerType);
    CSVariable *ok = Variable("ok", CSSymTable::BooleanType);
    Elaborate();
    RunProlog();
    auto name = [&path]() -> CSExpr * { return new CSAggregateExpr(path.c_str(), nullptr, 1); };
    auto mode = [openKind](int kind) -> CSExpr * { return new CSEnumLit(openKind, kind); };
    std::unique_ptr<CSFunctionCall> calls[] = {
        Call(textio, "file_open", {Ref(t), name(), mode(1)}),
        Call(textio, "write",
             {Ref(l), Ref(v), new CSEnumLit(side, 0), Int(CSSymTable::NaturalType, 5)}),
        Call(textio, "writeline", {Ref(t), Ref(l)}),
        Call(textio, "file_close", {Ref(t)}),
        Call(textio, "file_open", {Ref(t), name(), mode(0)}),
        Call(textio, "readline", {Ref(t), Ref(l)}),
        Call(textio, "read", {Ref(l), Ref(back), Ref(ok)}),
        Call(textio, "file_close", {Ref(t)}),
        Call(textio, "deallocate", {Ref(l)}),
    };
    m_record->SetCurCodeSection(CSSection_Prolog);
    for (auto &call : calls) {
        ASSERT_TRUE(call->IsFinalized());
        call->CodeGenImplicitProc(m_record);
    }
    RunProlog();
    // WRITE with width 5 puts 42 right-justified: three blanks and "42" make five characters.
    EXPECT_EQ(korvantest::ReadFile(path), "   42\n");
    EXPECT_EQ(vmtest::Int(back->GetEId()), 42);
    // GOOD is TRUE, read as 1.
    EXPECT_EQ(vmtest::Int(ok->GetEId()), 1);
    // Nothing is reported, so every call succeeded.
    EXPECT_EQ(Output(), "");
}

// A file of an unconstrained array type: WRITE puts a value's elements, READ with LENGTH
// takes them back into a larger buffer and says how many there were.
TEST_F(CSImplicitProcCodeGenTest, UnconstrainedArraysRoundTripThroughABinaryFile)
{
    korvantest::TempDir directory;
    const std::string path = directory.File("values.bin");
    CSType *integer = CSSymTable::IntegerType;
    auto *vec = new CSUCArrayType("int_vec", m_region, nullptr, integer,
                                  treekit::IndexTypes({CSSymTable::NaturalType}));
    auto *vecFile = new CSFileType("vec_file", m_region, nullptr, vec);
    auto rangeOf = [vec](const char *name, int left, int right) {
        // The subtypes are made without a region and added to m_region below.
        return new CSCArrayType(name, nullptr, vec, CSSymTable::IntegerType,
                                treekit::IndexTypes({CSSymTable::NaturalType}),
                                treekit::Ranges({IntRange(CSSymTable::NaturalType, left, right)}));
    };
    CSCArrayType *three = rangeOf("three", 0, 2);
    CSCArrayType *five = rangeOf("five", 0, 4);
    m_region->Add(three);
    m_region->Add(five);
    auto *openKind = static_cast<CSType *>(
        CSLibraries::FindUnit("std", "standard")->GetSymbolTable()->LookupHere("file_open_kind"));
    auto *vf = Declare(new CSFileName("vf", vecFile));
    auto *values = new CSAggregateExpr(new CSAggElement(Int(integer, 7)));
    values->Add(new CSAggElement(Int(integer, 8)));
    values->Add(new CSAggElement(Int(integer, 9)));
    // The aggregate is typed three, so written holds the three elements 7, 8 and 9.
    values->SetType(three);
    values->SetDimension(1);
    CSVariable *written = Variable("written", three, values);
    CSVariable *buf = Variable("buf", five);
    CSVariable *n = Variable("n", CSSymTable::NaturalType);
    Elaborate();
    RunProlog();
    auto name = [&path]() -> CSExpr * { return new CSAggregateExpr(path.c_str(), nullptr, 1); };
    auto mode = [openKind](int kind) -> CSExpr * { return new CSEnumLit(openKind, kind); };
    std::unique_ptr<CSFunctionCall> calls[] = {
        Call(m_region, "file_open", {Ref(vf), name(), mode(1)}),
        Call(m_region, "write", {Ref(vf), Ref(written)}),
        Call(m_region, "file_close", {Ref(vf)}),
        Call(m_region, "file_open", {Ref(vf), name(), mode(0)}),
        Call(m_region, "read", {Ref(vf), Ref(buf), Ref(n)}),
        Call(m_region, "file_close", {Ref(vf)}),
    };
    m_record->SetCurCodeSection(CSSection_Prolog);
    for (auto &call : calls) {
        ASSERT_TRUE(call->IsFinalized());
        call->CodeGenImplicitProc(m_record);
    }
    RunProlog();
    // READ's length is the number of elements in the file, 3, though buf has room for 5.
    EXPECT_EQ(vmtest::Int(n->GetEId()), 3);
    // The elements past the length keep INTEGER'LEFT.
    EXPECT_TRUE(rttest::Contains(Objects(), "buf = (7,8,9,-2147483648,-2147483648)"))
        << Objects();
    EXPECT_EQ(Output(), "");
}

// FILE_OPEN with STATUS reports a missing file as NAME_ERROR and goes on; READLINE past the
// end of a file is the run-time error CSSIM0021.
TEST_F(CSImplicitProcCodeGenTest, FileErrorsThroughStatusAndAtRunTime)
{
    korvantest::TempDir directory;
    const std::string missing = directory.File("missing.txt");
    const std::string empty = directory.File("empty.txt");
    ASSERT_TRUE(korvantest::WriteFile(empty, ""));
    CSSymTable *textio = Textio();
    CSSymTable *standard = CSLibraries::FindUnit("std", "standard")->GetSymbolTable();
    auto *openKind = static_cast<CSType *>(standard->LookupHere("file_open_kind"));
    auto *status = static_cast<CSType *>(standard->LookupHere("file_open_status"));
    auto *t = Declare(new CSFileName("t", static_cast<CSType *>(textio->LookupHere("text"))));
    CSVariable *l = Variable("l", static_cast<CSType *>(textio->LookupHere("line")));
    CSVariable *st = Variable("st", status);
    Elaborate();
    RunProlog();
    auto name = [](const std::string &path) -> CSExpr * {
        return new CSAggregateExpr(path.c_str(), nullptr, 1);
    };
    auto readMode = [openKind]() -> CSExpr * { return new CSEnumLit(openKind, 0); };
    m_record->SetCurCodeSection(CSSection_Prolog);
    // The file does not exist; with STATUS the failure goes into st and the prolog goes on.
    Call(textio, "file_open", {Ref(st), Ref(t), name(missing), readMode()})
        ->CodeGenImplicitProc(m_record);
    RunProlog();
    EXPECT_TRUE(rttest::Contains(Objects(), "st = name_error")) << Objects();
    // Nothing is reported, because the status carries the failure.
    EXPECT_EQ(Output(), "");

    m_record->SetCurCodeSection(CSSection_Prolog);
    // Without STATUS the open of the empty file must succeed for the prolog to reach READLINE.
    Call(textio, "file_open", {Ref(t), name(empty), readMode()})->CodeGenImplicitProc(m_record);
    Call(textio, "readline", {Ref(t), Ref(l)})->CodeGenImplicitProc(m_record);
    // READLINE on the empty file is past its end, so the run throws.
    EXPECT_THROW(RunProlog(), CSSimException);
    EXPECT_TRUE(rttest::Contains(Output(),
                                 "CSSIM0021: Access through a bad FILE value: Reason: End-Of-File"))
        << Output();
}

} // namespace
