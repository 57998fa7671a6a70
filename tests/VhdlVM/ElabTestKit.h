// Elaboration over syntax trees built by the test kits: the real STANDARD elaborated once
// into the packages' record, a region of the test's own declarations elaborated into a
// record of its own, its prolog code as text or run, the values of its objects, and the
// reports of the elaboration.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Expressions/CSLiteral.h"
#include "Expressions/CSNameExpr.h"
#include "Expressions/CSRangeExpr.h"
#include "TreeKit.h"
#include "VMTestKit.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSEnumType.h"
#include "VhdlTypes/CSIntegerType.h"
#include "VhdlTypes/CSUCArrayType.h"
#include "VhdlTypes/CSVariable.h"
#include "VhdlVM/CSElabInfo.h"

namespace elabtest {

// A literal of the type.
inline CSIntegerLit *Int(const CSType *type, int value)
{
    return new CSIntegerLit(type, value);
}
// An expression made as if the analyser had read it on the line.
template <class Make> auto OnLine(int line, Make &&make)
{
    int scannerLine = line;
    CSSymTable::CSLexerLineNum = &scannerLine;
    auto *expr = make();
    CSSymTable::CSLexerLineNum = nullptr;
    return expr;
}
inline CSRangeExpr *Range(const CSType *type, CSExpr *left, CSExpr *right,
                          CSRangeDir direction = CSRangeTo)
{
    return new CSRangeExpr(type, left, right, direction);
}
inline CSRangeExpr *IntRange(const CSType *type, int left, int right,
                             CSRangeDir direction = CSRangeTo)
{
    return Range(type, Int(type, left), Int(type, right), direction);
}
inline CSNameExpr *Ref(CSName *name)
{
    return new CSNameExpr(name);
}

class ElabTest : public vmtest::VMTest {
public:
    // STANDARD in the packages' record, made once: its types are elaborated there for
    // every test, as the simulator elaborates the packages before any design.
    static void SetUpTestSuite();

    void SetUp() override;
    void TearDown() override;
    // A new empty region and record, the old ones and their run-time objects gone.
    void Restart();

    template <class T> T *Declare(T *symbol, int line = 0)
    {
        symbol->SetLineNo(line);
        return treekit::Declare(m_region, symbol);
    }
    // An integer subtype of parent with a literal range.
    CSIntegerType *IntSubtype(const char *name, CSType *parent, int left, int right,
                              CSRangeDir direction = CSRangeTo, int line = 0);
    // An enumeration type of these literals, declared in the region.
    CSEnumType *EnumType(const char *name, std::initializer_list<const char *> literals);
    CSVariable *Variable(const char *name, CSType *type, CSExpr *value = nullptr);
    CSConstant *Constant(const char *name, CSType *type, CSExpr *value, int line = 0);

    // Both walks of the region into the record.
    void Elaborate();
    // The pending prolog instructions as text, as the prolog would run them, not run; the
    // prolog is emptied.
    std::string PrologText();
    // Runs the pending prolog code in the record's frame.
    void RunProlog() { m_record->ConsumePrologCode(); }
    // The pending prolog instructions as text, then run.
    std::string RunPrologShowing();
    // The objects of the region with their values.
    std::string Objects() const;

    CSSymTable *m_region = nullptr; // owned
    CSElabInfo *m_record = nullptr; // deleted with its composites at the end

private:
    void Open();
    void Close();
};

// The words of code as the disassembler writes them, one instruction a line, without
// the index column.
std::string Instructions(const short *code, int count);

} // namespace elabtest
