// Redeclarations and homographs (LRM 93 10.3): names declared twice in one region, enumeration
// literals and subprograms that clash with, hide or complete an earlier declaration, and the
// formal lists of a subprogram declaration and its body compared.
#include <algorithm>
#include <cstring>
#include <string>

#include "Common/CSError.h"
#include "Expressions/CSExpr.h"
#include "VhdlBase/CSOverloadedSymbol.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSEnumLiteral.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSType.h"
#include "Zorak/CSParseContext.h"
#include "Zorak/CSParseTypes.h"
#include "Zorak/CSParserEngine.h"

const CSError MsgRedeclared(CSErr_Error, "CSVHDL0014",
                            "Identifier '%s' already declared in this declarative region");

namespace {

const CSError MsgInitializerMismatch(CSErr_Error, "CSVHDL0007",
                                     "Attempt to create homograph of '%s' subprogram. "
                                     "Initializer mismatch at parameter '%s'");
const CSError MsgClassMismatch(CSErr_Error, "CSVHDL0008",
                               "Attempt to create homograph of '%s' subprogram. Class (SIGNAL, "
                               "CONSTANT, VARIABLE, etc.) mismatch at parameter '%s'");
const CSError MsgModeMismatch(CSErr_Error, "CSVHDL0009",
                              "Attempt to create homograph of '%s' subprogram. Mode mismatch at "
                              "parameter '%s'");
const CSError MsgNameMismatch(CSErr_Error, "CSVHDL0010",
                              "Attempt to create homograph of '%s' subprogram. Formal parameter "
                              "names mismatch for parameter '%s'");
const CSError MsgTypeMismatch(CSErr_Error, "CSVHDL0035",
                              "Attempt to create homograph of '%s' subprogram. Parameter '%s' "
                              "expected to have type '%s'");
const CSError MsgReturnTypeMismatch(CSErr_Error, "CSVHDL0308",
                                    "Attempt to create homograph of '%s' subprogram. Return type "
                                    "expected to be '%s'");
const CSError MsgPurityMismatch(CSErr_Error, "CSVHDL0295",
                                "Attempt to create homograph of '%s' subprogram. PURE/IMPURE "
                                "mismatch");
const CSError MsgHomograph(CSErr_Error, "CSVHDL0048",
                           "Identifier '%s' creates a homograph. Previous definition seen at "
                           "line %d, file %s");

// Placeholders of names that could not be read begin with '?': they clash with nothing.
bool IsPlaceholder(const char *name)
{
    return !name || name[0] == '?';
}

CSSymbol *DeclaredHere(const char *name)
{
    return CSCurrentScope ? CSCurrentScope->IsSymbolDefined(name, -1, 1) : nullptr;
}

void ReportHomographOf(const char *name, const CSSymbol *earlier)
{
    const char *file = earlier->GetSourceFile();
    ReportAtScanner(MsgHomograph, name, earlier->GetLineNo(), file ? file : "<unknown>");
}

// Both absent, or both present and alike.
bool SignaturesMatch(const CSSignature *a, const CSSignature *b)
{
    return (!a && !b) || (a && b && a->Match(b));
}

const CSSignature *SignatureOf(const CSSymbol *symbol)
{
    // An alias of a subprogram is marked as one too, but is no CSProcedureName.
    if (const auto *subprogram = dynamic_cast<const CSProcedureName *>(symbol))
        return subprogram->GetSignature();
    if (const auto *literal = dynamic_cast<const CSEnumLiteral *>(symbol))
        return literal->GetSignature();
    return nullptr;
}

std::string DefaultText(const CSExpr *value)
{
    char *text = value->AsAString();
    std::string copy = text ? text : "";
    delete[] text;
    return copy;
}

// Whether the defaults of two formals differ. Both keep the form they were written in: the
// same value written otherwise (1 + 1 and 2) does not conform (LRM 93 2.7), while the text
// of a tree leaves out what conformance allows to differ (spacing, case, an expanded name of
// the same declaration, a literal's notation, parentheses).
bool DefaultsDiffer(const CSName *earlier, const CSName *later)
{
    if (!earlier->HasDefaultValue() || !later->HasDefaultValue())
        return earlier->HasDefaultValue() != later->HasDefaultValue();
    return DefaultText(earlier->GetDefaultValue()) != DefaultText(later->GetDefaultValue());
}

// Whether two formals whose written forms are both recorded wrote the mode (or the class)
// alike: both or neither (LRM 93 2.7).
bool WrittenAlike(const CSName *was, const CSName *is, CSSymbolFlagPos part)
{
    if (!was->HasInterfaceForm() || !is->HasInterfaceForm())
        return true;
    return ((was->GetFlags() ^ is->GetFlags()) & part) == 0;
}

// The formal lists of an earlier declaration and a later specification of one subprogram,
// compared from the last formal to the first; the first difference found is reported. A
// function is pure or impure in both (LRM 93 2.7).
void CompareSpecifications(const CSProcedureName *earlier, const CSProcedureName *later)
{
    if (earlier->IsImpure() != later->IsImpure()) {
        ReportAtScanner(MsgPurityMismatch, later->GetNameStr());
        return;
    }
    // A function's result is written with the same type mark in both (a subtype of the same
    // base type makes the two homographs, not conforming ones).
    const CSType *wasResult = earlier->IsFunctionName() ? earlier->GetType() : nullptr;
    const CSType *isResult = later->IsFunctionName() ? later->GetType() : nullptr;
    if (wasResult && isResult && wasResult != isResult &&
        std::strcmp(wasResult->GetNameStr(), isResult->GetNameStr()) != 0) {
        ReportAtScanner(MsgReturnTypeMismatch, later->GetNameStr(), wasResult->GetNameStr());
        return;
    }
    const CSFormalParams *earlierFormals = earlier->GetFormals();
    const CSFormalParams *laterFormals = later->GetFormals();
    if (!earlierFormals || !laterFormals)
        return;
    const char *subprogram = later->GetNameStr();
    for (int i = std::min(earlierFormals->GetSize(), laterFormals->GetSize()) - 1; i >= 0; --i) {
        CSName *was = earlierFormals->GetName(i);
        const CSName *is = laterFormals->GetName(i);
        const char *formal = is->GetNameStr();
        const CSError *mismatch = nullptr;
        if (was->GetNameStr() != is->GetNameStr())
            mismatch = &MsgNameMismatch;
        else if (was->GetMode() != is->GetMode() || !WrittenAlike(was, is, CSSymModeWritten))
            mismatch = &MsgModeMismatch;
        else if (was->GetRuntimeClass() != is->GetRuntimeClass() ||
                 !WrittenAlike(was, is, CSSymClassWritten))
            mismatch = &MsgClassMismatch;
        else if (DefaultsDiffer(was, is))
            mismatch = &MsgInitializerMismatch;
        if (mismatch) {
            ReportAtScanner(*mismatch, subprogram, formal);
            return;
        }
        const CSType *wasType = was->GetType();
        const CSType *isType = is->GetType();
        if (wasType && isType && wasType != isType &&
            std::strcmp(wasType->GetNameStr(), isType->GetNameStr()) != 0) {
            ReportAtScanner(MsgTypeMismatch, subprogram, formal, wasType->GetNameStr());
            return;
        }
    }
}

} // namespace

void CSParseContext::CheckRedeclaration(const char *name)
{
    if (IsPlaceholder(name))
        return;
    int index = -1;
    if (DeclaredHere(name) || (m_formalList && m_formalList->Lookup(name, index)))
        ReportAtScanner(MsgRedeclared, name);
}

CSType *CSParseContext::CheckTypeRedeclaration(const char *name)
{
    if (IsPlaceholder(name))
        return nullptr;
    CSSymbol *earlier = DeclaredHere(name);
    if (!earlier)
        return nullptr;
    if (earlier->IsType() && static_cast<CSType *>(earlier)->IsIncompleteType())
        return static_cast<CSType *>(earlier);
    ReportAtScanner(MsgRedeclared, name);
    return nullptr;
}

void CSParseContext::CheckOverloadableRedeclaration(const char *name, int checkIdentifier)
{
    if (checkIdentifier && name && name[0] == '"') {
        CheckIdentifier(name);
        return;
    }
    CheckSubprogramRedeclaration(name);
}

void CSParseContext::CheckSubprogramRedeclaration(const char *name)
{
    if (IsPlaceholder(name))
        return;
    const CSSymbol *earlier = DeclaredHere(name);
    if (earlier && !earlier->IsEnumLiteral() && !earlier->IsSubprogram())
        ReportAtScanner(MsgRedeclared, name);
}

CSProcedureName *CSParseContext::CheckHomographs(CSSymbol *newDeclaration)
{
    CSSymbol *found = CSCurrentScope->LookupHere(newDeclaration->GetNameStr());
    if (!found)
        return nullptr;
    if (!found->IsOverloadedSymbol())
        return nullptr; // no overloadable declaration: the redeclaration checks tell
    auto *set = static_cast<CSOverloadedSymbol *>(found);
    const CSSignature *signature = SignatureOf(newDeclaration);
    const bool newIsSubprogram = newDeclaration->IsSubprogram();
    const char *name = newDeclaration->GetNameStr();
    CSProcedureName *completed = nullptr;
    for (int i = set->GetSize() - 1; i >= 0; --i) {
        CSSymbol *earlier = set->GetAt(i);
        if (earlier->IsEnumLiteral()) {
            const CSSignature *earlierSignature = SignatureOf(earlier);
            if (signature && earlierSignature && earlierSignature->Match(signature))
                ReportHomographOf(name, earlier);
            continue;
        }
        auto *subprogram = dynamic_cast<CSProcedureName *>(earlier);
        if (!newIsSubprogram || !subprogram)
            continue;
        if (!SignaturesMatch(subprogram->GetSignature(), signature))
            continue;
        if (subprogram->IsImplicit()) {
            // LRM 93 10.3: an explicit declaration hides the predefined operation of the
            // same profile.
            subprogram->MakeInvisible();
            continue;
        }
        if (subprogram->GetCount() >= 2 || subprogram->HasBody() || completed) {
            ReportHomographOf(name, subprogram);
            completed = subprogram;
            break;
        }
        CompareSpecifications(subprogram, static_cast<CSProcedureName *>(newDeclaration));
        completed = subprogram;
    }
    delete set;
    return completed;
}

void CSParseContext::ReportHomograph(CSProcedureName *subprogram)
{
    if (subprogram && subprogram->GetCount() >= 2)
        ReportHomographOf(subprogram->GetNameStr(), subprogram);
}
