// CSCode and its subclasses: the instruction objects that code generators append to a
// code stream, and CSCodeStream, which turns a stream into the words of a code array.
#pragma once

#include <array>
#include <vector>

#include "Platform/BaseTypes.h"
#include "Platform/CList.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSOpcodes.h"

class CSCodeLabel;
class CSStatement;
class CSSymbol;

class CSCodeOperand {
public:
    // The unit of an operand after checking that the unit table has an owner for it;
    // otherwise the internal error "bad design unit" (an id whose unit was never assigned).
    static int CheckUnit(const CSEId &id);
};

// One instruction. Emission appends the opcode word, the extra word when there is one,
// then the operands in the layout that the opcode table gives the opcode; every word goes
// through the Emit helpers below, which CSCodeStream::Generate checks against the table.
class CSCode {
public:
    explicit CSCode(int opcode) : m_opcode(static_cast<WORD>(opcode)) {}
    virtual ~CSCode() = default;
    CSCode(const CSCode &) = delete;
    CSCode &operator=(const CSCode &) = delete;

    // Appends this instruction's words to the current code array of the record; at is
    // this object's node in the stream being generated.
    virtual void Emit(CSElabInfo *info, POSITION at) = 0;
    // The jump optimiser's tests: one- and two-operand operators.
    virtual int IsOperator() const { return 0; }
    virtual int IsBinaryOperator() const { return 0; }

    // The opcode; after an emission in the long form, the odd member of the pair.
    int GetOpcode() const { return m_opcode; }
    // Another operation of the same layout (the jump optimiser's merges).
    void SetOpcode(int opcode) { m_opcode = static_cast<WORD>(opcode); }
    // A word written right after the opcode word (a routine number, a signal kind); -1
    // means none.
    void SetExtra(int extra) { m_extra = static_cast<short>(extra); }
    int GetExtra() const { return m_extra; }

protected:
    // Sets bit 0 of the opcode (once; the object keeps it) when any storage operand lies
    // outside the record's own unit, then appends the opcode word and the extra word.
    // Returns the index of the opcode word, from which jump offsets count.
    int EmitOpcode(CSElabInfo *info, const CSEId *operands, int count);
    // EmitOpcode followed by the operands themselves.
    int EmitHead(CSElabInfo *info, const CSEId *operands, int count);
    // One storage operand in the form EmitOpcode chose: the slot, or the unit and the slot.
    void EmitStorage(CSElabInfo *info, const CSEId &id) const;
    static void EmitWord(CSElabInfo *info, int word);
    // A pointer operand: the address's index in the pointer table, low word first.
    static void EmitPointer(CSElabInfo *info, const void *address);
    // Two zero words, patched with the offset from opcodeIndex to the label once the
    // label is placed. A missing label is the internal error "Invalid jump address".
    static void EmitJump(CSElabInfo *info, CSCodeLabel *label, int opcodeIndex);

private:
    WORD m_opcode;      // even opcode; bit 0 set once emitted in the long form
    short m_extra = -1; // extra word, -1 for none
};

// Instructions whose operands are N storage operands and nothing else.
template <int N> class CSStorageCode : public CSCode {
public:
    void Emit(CSElabInfo *info, POSITION) override { EmitHead(info, m_operands.data(), N); }
    const CSEId &GetOperand(int i) const { return m_operands[i]; }

protected:
    CSStorageCode(int opcode, const std::array<CSEId, N> &operands)
        : CSCode(opcode), m_operands(operands)
    {
    }
    std::array<CSEId, N> m_operands;
};

class CSSingleCode : public CSStorageCode<1> {
public:
    CSSingleCode(int opcode, const CSEId &a) : CSStorageCode(opcode, {a}) {}
};

class CSDoubleCode : public CSStorageCode<2> {
public:
    CSDoubleCode(int opcode, const CSEId &a, const CSEId &b) : CSStorageCode(opcode, {a, b}) {}
};

class CSTripleCode : public CSStorageCode<3> {
public:
    CSTripleCode(int opcode, const CSEId &a, const CSEId &b, const CSEId &c)
        : CSStorageCode(opcode, {a, b, c})
    {
    }
};

class CSQuadCode : public CSStorageCode<4> {
public:
    CSQuadCode(int opcode, const CSEId &a, const CSEId &b, const CSEId &c, const CSEId &d)
        : CSStorageCode(opcode, {a, b, c, d})
    {
    }
};

class CSQuintCode : public CSStorageCode<5> {
public:
    CSQuintCode(int opcode, const CSEId &a, const CSEId &b, const CSEId &c, const CSEId &d,
                const CSEId &e)
        : CSStorageCode(opcode, {a, b, c, d, e})
    {
    }
};

// An instruction without operands (ends, waits, no-operation).
class CSMiscCode : public CSCode {
public:
    explicit CSMiscCode(int opcode) : CSCode(opcode) {}
    void Emit(CSElabInfo *info, POSITION) override { EmitHead(info, nullptr, 0); }
};

// dst := op a.
class CSCodeUnaryOp : public CSCode {
public:
    CSCodeUnaryOp(int opcode, const CSEId &dst, const CSEId &a) : CSCode(opcode), m_dst(dst), m_a(a)
    {
    }
    void Emit(CSElabInfo *info, POSITION) override;
    int IsOperator() const override { return 1; }
    const CSEId &GetDst() const { return m_dst; }
    const CSEId &GetA() const { return m_a; }

protected:
    CSEId m_dst;
    CSEId m_a;
};

// dst := a op b.
class CSCodeBinaryOp : public CSCodeUnaryOp {
public:
    CSCodeBinaryOp(int opcode, const CSEId &dst, const CSEId &a, const CSEId &b)
        : CSCodeUnaryOp(opcode, dst, a), m_b(b)
    {
    }
    void Emit(CSElabInfo *info, POSITION) override;
    int IsBinaryOperator() const override { return 1; }
    const CSEId &GetB() const { return m_b; }

protected:
    CSEId m_b;
};

// A short-circuit step of an AND, OR, NAND or NOR chain: decides dst from a and jumps past
// the rest of the chain, or goes on with the next operand.
class CSCodeSCOp : public CSCodeUnaryOp {
public:
    CSCodeSCOp(int opcode, const CSEId &dst, const CSEId &a, CSCodeLabel *end)
        : CSCodeUnaryOp(opcode, dst, a), m_end(end)
    {
    }
    void Emit(CSElabInfo *info, POSITION) override;
    CSCodeLabel *GetTarget() const { return m_end; }
    void SetTarget(CSCodeLabel *end) { m_end = end; }

private:
    CSCodeLabel *m_end; // past the chain; not owned
};

// dst := a * 2, a / 2, a mod 2 or a rem 2.
class CSCodeMulDivMod2 : public CSDoubleCode {
public:
    CSCodeMulDivMod2(int opcode, const CSEId &dst, const CSEId &a) : CSDoubleCode(opcode, dst, a) {}
};

// dst := a * 2 ** k or a / 2 ** k; k follows the operands.
class CSCodeMulDivPow2 : public CSDoubleCode {
public:
    CSCodeMulDivPow2(int opcode, const CSEId &dst, const CSEId &a, int k)
        : CSDoubleCode(opcode, dst, a), m_k(k)
    {
    }
    void Emit(CSElabInfo *info, POSITION) override;

private:
    int m_k; // 0 .. 31
};

// Instructions whose N storage operands are followed by one jump.
template <int N> class CSJumpCode : public CSStorageCode<N> {
public:
    void Emit(CSElabInfo *info, POSITION) override { EmitWithJump(info); }
    CSCodeLabel *GetTarget() const { return m_target; }
    void SetTarget(CSCodeLabel *target) { m_target = target; }

protected:
    CSJumpCode(int opcode, const std::array<CSEId, N> &operands, CSCodeLabel *target)
        : CSStorageCode<N>(opcode, operands), m_target(target)
    {
    }
    // Emits the instruction; returns the index of its opcode word.
    int EmitWithJump(CSElabInfo *info)
    {
        const int opcodeIndex = this->EmitHead(info, this->m_operands.data(), N);
        this->EmitJump(info, m_target, opcodeIndex);
        return opcodeIndex;
    }

private:
    CSCodeLabel *m_target; // not owned
};

// Jump to the label when the slot is 0.
class CSCodeCondJumpZ : public CSJumpCode<1> {
public:
    CSCodeCondJumpZ(const CSEId &a, CSCodeLabel *target) : CSJumpCode(CSOp_JumpZ, {a}, target) {}

protected:
    CSCodeCondJumpZ(int opcode, const CSEId &a, CSCodeLabel *target)
        : CSJumpCode(opcode, {a}, target)
    {
    }
};

// Jump to the label when the slot is not 0.
class CSCodeCondJumpNZ : public CSCodeCondJumpZ {
public:
    CSCodeCondJumpNZ(const CSEId &a, CSCodeLabel *target) : CSCodeCondJumpZ(CSOp_JumpNZ, a, target)
    {
    }
};

// A fused compare-and-branch on one slot (50-54, 60-64).
class CSCodeCondJumpUnary : public CSJumpCode<1> {
public:
    CSCodeCondJumpUnary(int opcode, const CSEId &a, CSCodeLabel *target)
        : CSJumpCode(opcode, {a}, target)
    {
    }
};

// A fused compare-and-branch on two slots (48, 56, 66-72).
class CSCodeCondJumpBinary : public CSJumpCode<2> {
public:
    CSCodeCondJumpBinary(int opcode, const CSEId &a, const CSEId &b, CSCodeLabel *target)
        : CSJumpCode(opcode, {a, b}, target)
    {
    }
};

// A fused element branch (1004-1015): the array, the index and the other slot of a read of a
// 32-bit element into a temporary followed by the integer compare-and-branch on it.
class CSCodeElementBranch : public CSJumpCode<3> {
public:
    CSCodeElementBranch(int opcode, const CSEId &array, const CSEId &index, const CSEId &other,
                        CSCodeLabel *target)
        : CSJumpCode(opcode, {array, index, other}, target)
    {
    }
};

class CSUncondJump : public CSJumpCode<0> {
public:
    explicit CSUncondJump(CSCodeLabel *target) : CSJumpCode(CSOp_Jump, {}, target) {}
};

// Entry of a FOR loop over the range record at range: skips the loop (jumps to exit) for
// a null range, else starts var at the left bound.
class CSCodeForRange : public CSJumpCode<2> {
public:
    CSCodeForRange(const CSEId &var, const CSEId &range, CSCodeLabel *exit)
        : CSJumpCode(CSOp_ForRange, {var, range}, exit)
    {
    }
};

// The step that closes a FOR loop: leaves at the right bound, else steps and jumps back.
class CSCodeForNext : public CSJumpCode<2> {
public:
    CSCodeForNext(const CSEId &var, const CSEId &range, CSCodeLabel *back)
        : CSJumpCode(CSOp_ForNext, {var, range}, back)
    {
    }

protected:
    CSCodeForNext(int opcode, const CSEId &var, const CSEId &range, CSCodeLabel *back)
        : CSJumpCode(opcode, {var, range}, back)
    {
    }
};

// The loop step with its exit jump fused in (made by the jump optimiser).
class CSCodeForNext2 : public CSCodeForNext {
public:
    CSCodeForNext2(const CSEId &var, const CSEId &range, CSCodeLabel *back, CSCodeLabel *exit)
        : CSCodeForNext(CSOp_ForNext2, var, range, back), m_exit(exit)
    {
    }
    void Emit(CSElabInfo *info, POSITION) override { EmitJump(info, m_exit, EmitWithJump(info)); }

private:
    CSCodeLabel *m_exit; // not owned
};

// A case choice: jump when the selector a matches b (a value, a range record or a
// composite, by the opcode).
class CSCodeCaseEq : public CSJumpCode<2> {
public:
    CSCodeCaseEq(int opcode, const CSEId &a, const CSEId &b, CSCodeLabel *target)
        : CSJumpCode(opcode, {a, b}, target)
    {
    }
};

// The table jump of a CASE statement: choice i jumps to targets[i]; the last target is
// OTHERS, taken for every selector outside 0 .. n-1.
class CSCodeCaseJump : public CSSingleCode {
public:
    CSCodeCaseJump(const CSEId &selector, std::vector<CSCodeLabel *> targets)
        : CSSingleCode(CSOp_CaseJump, selector), m_targets(std::move(targets))
    {
    }
    void Emit(CSElabInfo *info, POSITION) override;

private:
    std::vector<CSCodeLabel *> m_targets; // n choices, then OTHERS; not owned
};

// A jump target. It emits nothing: placing it fixes its position, and every jump to it
// emitted before is patched then. A label placed right in front of an unconditional
// jump stands for that jump's target instead (jump chains are cut short).
class CSCodeLabel : public CSCode {
public:
    CSCodeLabel() : CSCode(CSOp_Nop) {}
    ~CSCodeLabel() override = default;

    void Emit(CSElabInfo *info, POSITION at) override;
    // The code index of the first word after the label; -1 until placed.
    int GetPosition() const { return m_position; }
    // Its node in the stream being generated; null for a label the stream does not hold.
    POSITION GetNode() const { return m_node; }
    // Patches the 32-bit offset at offsetIndex with (target - opcodeIndex) once the
    // label this one stands for is placed; now when it is placed already.
    void AddReference(CSElabInfo *info, int opcodeIndex, int offsetIndex);

private:
    friend class CSCodeStream;

    struct CSJumpRef {
        int opcodeIndex; // index of the jump's opcode word
        int offsetIndex; // index of the first word of its offset
    };

    CSCodeLabel *ResolveAlias(POSITION at);
    static void Patch(CSElabInfo *info, int target, const CSJumpRef &ref);

    int m_position = -1;                 // code index, once placed
    CSCodeLabel *m_alias = nullptr;      // the label this one stands for; not owned
    std::vector<CSJumpRef> m_references; // jumps emitted before it was placed
    POSITION m_node = nullptr;           // its node in the stream being generated
};

// The marker in front of the code of a statement (or of a declaration that runs code):
// five words, 972, the marked object and its debug line record. A statement's marker is
// registered in the debug line table of its source file when the stream is generated
// with registration (the line record is written then), and with coverage on it is
// followed by 974, the line's execution count. A statement or declaration without a
// line (line 0 or less) gets no marker words at all.
class CSCodeLineMarker : public CSCode {
public:
    explicit CSCodeLineMarker(const CSStatement *statement);
    explicit CSCodeLineMarker(const CSSymbol *symbol);
    void Emit(CSElabInfo *info, POSITION) override;

    // Both mark something of one kind on the same line.
    bool IsSameLine(const CSCodeLineMarker &other) const;
    // From now on it emits nothing (a repeated marker of one line).
    void Empty();
    // Marks another statement or declaration instead (two with no code between them).
    void Retarget(const CSStatement *statement);
    void Retarget(const CSSymbol *symbol);

private:
    const CSStatement *m_statement = nullptr; // not owned
    const CSSymbol *m_symbol = nullptr;       // not owned
};

// The start of a waveform: clears the pending delay (the optimiser may make it 951, which
// also ends the run, in front of a process end).
class CSCodeClearSimFlags : public CSMiscCode {
public:
    CSCodeClearSimFlags() : CSMiscCode(CSOp_ClearSimFlags) {}
};

// RETURN, and the end of a procedure body.
class CSCodeProcReturn : public CSMiscCode {
public:
    CSCodeProcReturn() : CSMiscCode(CSOp_Return) {}
};

// The end of a function body, reached without RETURN.
class CSCodeBadReturn : public CSMiscCode {
public:
    CSCodeBadReturn() : CSMiscCode(CSOp_BadReturn) {}
};

// An instruction whose only operand is the unit number of a called subprogram's record.
class CSCodeUnitWord : public CSCode {
public:
    void Emit(CSElabInfo *info, POSITION) override;

protected:
    CSCodeUnitWord(int opcode, int unit) : CSCode(opcode), m_unit(unit) {}

private:
    int m_unit;
};

// Prepares the callee's frame before the actual parameters are stored into it.
class CSCodeNewProc : public CSCodeUnitWord {
public:
    explicit CSCodeNewProc(int unit) : CSCodeUnitWord(CSOp_NewProc, unit) {}
};

// Calls the subprogram of the unit.
class CSCodeCallProc : public CSCodeUnitWord {
public:
    explicit CSCodeCallProc(int unit) : CSCodeUnitWord(CSOp_CallProc, unit) {}
};

// A subprogram's call of itself: a frame of its own, then each argument slot (computed in
// the caller's copy of the frame) copied to its parameter slot.
class CSCodeCallProcRecursive : public CSCode {
public:
    CSCodeCallProcRecursive(int unit, std::vector<short> parameters, std::vector<short> arguments)
        : CSCode(CSOp_CallRecursive), m_unit(unit), m_parameters(std::move(parameters)),
          m_arguments(std::move(arguments))
    {
    }
    void Emit(CSElabInfo *info, POSITION) override;

private:
    int m_unit;
    std::vector<short> m_parameters; // slots of the new frame
    std::vector<short> m_arguments;  // copied into them, pair by pair
};

// After a function call: dst := the 32-bit result (slot -1 of the returned frame).
class CSCodeDoneFunc1 : public CSSingleCode {
public:
    explicit CSCodeDoneFunc1(const CSEId &dst) : CSSingleCode(CSOp_DoneFunc1, dst) {}

protected:
    CSCodeDoneFunc1(int opcode, const CSEId &dst) : CSSingleCode(opcode, dst) {}
};

// After a function call with a 64-bit result (slots -2 and -1).
class CSCodeDoneFunc2 : public CSCodeDoneFunc1 {
public:
    explicit CSCodeDoneFunc2(const CSEId &dst) : CSCodeDoneFunc1(CSOp_DoneFunc2, dst) {}
};

// After a procedure call: the copy-back pairs of a recursive call (destination, slot of
// the returned frame); none for an ordinary call, whose OUT parameters are stored before.
class CSCodeDoneProc : public CSCode {
public:
    struct CopyBack {
        CSEId dst;
        short src;
    };
    explicit CSCodeDoneProc(std::vector<CopyBack> copies = {})
        : CSCode(CSOp_DoneProc), m_copies(std::move(copies))
    {
    }
    void Emit(CSElabInfo *info, POSITION) override;

private:
    std::vector<CopyBack> m_copies;
};

// The instruction stream of one code section. It owns its instruction objects.
class CSCodeStream : public CList<CSCode *> {
public:
    CSCodeStream() = default;
    ~CSCodeStream() override;

    // The position after which InsertCode inserts; null: at the head. Code generators
    // move it to emit code out of order (a forward label is inserted, then the point is
    // set back in front of it).
    POSITION GetInsertPos() const { return m_insertPos; }
    void SetInsertPos(POSITION pos) { m_insertPos = pos; }
    // Inserts after the insertion point and makes the new node the insertion point.
    POSITION InsertCode(CSCode *code);

    // Emits every instruction in list order into the record's current code section
    // (which the caller has emptied), appends the sentinel 976 and trims the array to its
    // length; from then on the array does not move. The jump optimiser runs first unless
    // optimize is 0 (the code is correct either way, only longer). With registerMarkers
    // the statement markers are then entered into the debug line tables. Each instruction
    // is checked against the opcode table: a layout or length that differs is an internal
    // error, as is a jump to a label that the stream never places ("Unresolved jumps?").
    void Generate(CSElabInfo *info, int registerMarkers, int optimize = 1);

    // Values computed once at the head of the stream, ahead of all its code (a subprogram's
    // entry), each into a slot of its own and known by a key of its generator's: the
    // object it is of, a kind and a detail. Finds the slot of a value computed so far.
    bool FindEntryValue(const void *of, int kind, int detail, CSEId &slot) const;
    // Inserts the code computing a value at the head and keeps its slot under its key. The
    // insertion point stays; a point at the head moves behind the new code, so that the
    // code inserted next still follows it.
    void InsertEntryValue(CSCode *code, const void *of, int kind, int detail, const CSEId &slot);

private:
    struct EntryValue {
        const void *of;
        int kind;
        int detail;
        CSEId slot;
    };

    POSITION m_insertPos = nullptr;        // the last inserted node, unless moved
    std::vector<EntryValue> m_entryValues; // computed at the head, in the order asked for
};
