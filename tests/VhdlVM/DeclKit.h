// Stand-ins for what the syntax tree and elaboration give the run-time signals: declared
// signals with their modes, guard kinds and usage marks, subtypes with their literals and
// range records, array and record types with their element, index and field types and
// record layouts, and resolution functions written in C++ behind the interpreter entry.
// The kit answers the run-time's questions about them while it exists.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Platform/CArray.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSSignal.h"
#include "VhdlTypes/CSType.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSRTArray.h"
#include "VhdlVM/CSRTDeclInfo.h"
#include "VhdlVM/CSRTRecord.h"

namespace kerneltest {

// A declared signal or port with its usage marks; its path name for the messages.
class DeclaredSignal : public CSPort {
public:
    DeclaredSignal(const char *name, int mode, int guardKind, unsigned usage)
        : CSPort(name, nullptr, static_cast<CSPortMode>(mode),
                 static_cast<CSSignalGuardKind>(guardKind))
    {
        SetSignalFlag(static_cast<CSSignalEnums>(usage));
    }

    using CSName::SetType; // the type of a signal object that code makes the value of

    std::string path; // 'PATH_NAME; empty: ":" and the name
};

class TestType : public CSType {
public:
    explicit TestType(const char *name) : CSType(name, nullptr) {}

    // The kind bits and state marks of the type flag word.
    void SetKind(WORD flags) { SetTypeFlag(flags); }

    std::vector<std::string> literals;                  // enumeration literals by position
    int printWidth = 0;                                 // of the list file; 0: the widest literal
    std::string unit;                                   // the primary unit of a physical type
    std::vector<std::pair<std::string, int64_t>> units; // a physical type's units and values
    const CSType *element = nullptr;                    // of an array type
    std::vector<const CSType *> indexes;                // of an array type, per dimension
    std::unique_ptr<CSRTRecDesc> record;                // of a record type
    std::vector<std::pair<std::string, const CSType *>> fields; // of a record type
};

// A resolution function: its frame (the parameter in slot 0, the result below slot 0) and a
// code word whose address the harness's interpreter recognises. The body sees the input
// array and returns the result (a 64-bit pattern for reals).
struct ResolutionFunction {
    using Body = std::function<int64_t(const CSRTArray &)>;

    CSSymbol *symbol = nullptr; // owned by the kit
    std::unique_ptr<CSElabInfo> frame;
    CSCodeWords code;
    CSRTResFuncLayout layout;
    Body body;
    int calls = 0;
    std::vector<std::string> seen; // per call: "left dir right: values"

    // Runs the function as the interpreter would, over the array in the parameter slot.
    void Run();
};

// The body of a resolution function over integers that adds them.
int64_t SumOfInts(const CSRTArray &array);

// Installs itself as the run-time's declaration info; owns everything it makes.
class DeclKit : public CSRTDeclInfo {
public:
    DeclKit();
    ~DeclKit() override;
    DeclKit(const DeclKit &) = delete;
    DeclKit &operator=(const DeclKit &) = delete;

    DeclaredSignal *Signal(const char *name, int mode = CSMode_None, int guardKind = CSGuard_None,
                           unsigned usage = 0);
    // The declared object of an implicit signal of the attribute ('STABLE 18, 'QUIET 19,
    // 'TRANSACTION 20).
    CSImplicitSignal *Implicit(const char *name, int attribute);
    TestType *Type(const char *name);
    // INTEGER range left to right.
    TestType *Integer(const char *name, int left, int right);
    // An enumeration stored in a byte (at most 256 literals), its range over them.
    TestType *Enum(const char *name, std::vector<std::string> literals);
    // std_logic: 'U' 'X' '0' '1' 'Z' 'W' 'L' 'H' '-' in a byte, resolved by the table.
    TestType *StdLogic();
    // A constrained array subtype: its element subtype, its index types and, per
    // dimension, the range (left, direction, right) elaboration left in the frames.
    TestType *Array(const char *name, const CSType *element, std::vector<const CSType *> indexes,
                    std::vector<CSRTRawDiscreteRange> ranges);
    // A record type of named fields with its run-time layout.
    TestType *Record(const char *name, std::vector<std::pair<std::string, const CSType *>> fields);
    // A subtype resolved by a function of the type's values.
    TestType *Resolved(const char *name, ResolutionFunction *function);
    // The range record of a subtype, in a frame of the kit.
    void SetRange(TestType *type, int left, int step, int right);
    void SetRange(TestType *type, double left, int step, double right);
    void SetRange(TestType *type, int64_t left, int step, int64_t right);
    // A function over an unconstrained parameter whose index subtype has left and step
    // (0: unknown, the direction from left to right), or over a constrained one of
    // left, direction, right.
    ResolutionFunction *Function(const char *name, CSRTDataType result,
                                 ResolutionFunction::Body body, int constrained, int left, int step,
                                 int right);

    // The function whose code starts at code, or null.
    static ResolutionFunction *FunctionAt(const short *code);

    const char *GetEnumLiteral(const CSType *type, int position) const override;
    int GetNumEnumLiterals(const CSType *type) const override;
    const CSType *GetElementType(const CSType *arrayType) const override;
    const CSType *GetIndexType(const CSType *arrayType, int dimension) const override;
    CSRTRecDesc *GetRecordDesc(const CSType *recordType) const override;
    const char *GetFieldName(const CSType *recordType, int field) const override;
    const CSType *GetFieldType(const CSType *recordType, int field) const override;
    int GetPrintWidth(const CSType *type, const CSRTComposite *value) const override;
    const char *GetPrimaryUnitName(const CSType *type) const override;
    int GetPhysicalUnit(const CSType *type, const char *name, int64_t &value) const override;
    CString GetPathName(const CSName *declared, CSElabInfo *instance) const override;
    void GetResolutionLayout(const CSSymbol *function, CSRTResFuncLayout &layout) const override;

private:
    DWORD *NewSlots(TestType *type, int count);

    const CSRTDeclInfo *m_previous;
    std::vector<std::unique_ptr<CSSymbol>> m_symbols;
    std::vector<std::unique_ptr<ResolutionFunction>> m_functions;
    std::unique_ptr<CSElabInfo> m_ranges; // the subtypes' range records
    int m_usedSlots = 0;
};

} // namespace kerneltest
