// The jump optimiser: one forward pass over the instruction objects of a code stream.
#include "VhdlVM/CSJumpOpt.h"

#include "Common/CSError.h"
#include "VhdlVM/CSCode.h"

namespace {

// The operation of an opcode whatever the form an earlier emission gave it.
int BaseOpcode(int opcode)
{
    return CSIsLongForm(opcode) ? opcode - 1 : opcode;
}

int BaseOpcode(const CSCode *code)
{
    return BaseOpcode(code->GetOpcode());
}

// 2: the last operand of an AND, OR, NAND or NOR chain (a move or a negation);
// 1: a short-circuit step; 0: anything else.
int ShortCircuitClass(int opcode)
{
    switch (opcode) {
    case CSOp_Move:
    case CSOp_MoveOr:
    case CSOp_NotNand:
    case CSOp_NotNor:
        return 2;
    case CSOp_AndStep:
    case CSOp_OrStep:
    case CSOp_NandStep:
    case CSOp_NorStep:
        return 1;
    default:
        return 0;
    }
}

// Whether a step may jump straight to where the test after its chain goes: an AND step
// (and a NOR step) jumps with 0 in the destination, which a jump-if-zero takes; an OR or
// NAND step jumps with 1, which a jump-if-not-zero takes.
bool ShortcutAllowed(int jumpOpcode, int stepOpcode)
{
    if (stepOpcode == CSOp_AndStep || stepOpcode == CSOp_NorStep)
        return jumpOpcode == CSOp_JumpZ;
    if (stepOpcode == CSOp_OrStep || stepOpcode == CSOp_NandStep)
        return jumpOpcode == CSOp_JumpNZ;
    return false;
}

bool IsConditionalJump(int opcode)
{
    return opcode == CSOp_JumpZ || opcode == CSOp_JumpNZ;
}

// A temporary lives in the stack area below the frame base.
bool IsTemporary(const CSEId &id)
{
    return id.GetSlot() < 0;
}

// The integer compare-and-branch that tests its operands the other way round (a < b is b > a).
int SwappedBranch(int opcode)
{
    switch (opcode) {
    case CSOp_JumpLt:
        return CSOp_JumpGt;
    case CSOp_JumpLe:
        return CSOp_JumpGe;
    case CSOp_JumpGt:
        return CSOp_JumpLt;
    case CSOp_JumpGe:
        return CSOp_JumpLe;
    default:
        return opcode;
    }
}

// The fused element branch of an integer compare-and-branch whose first operand is the
// element; 976 for any other opcode.
int ElementBranch(int opcode)
{
    switch (opcode) {
    case CSOp_JumpEq:
        return CSOp_JumpElementEq;
    case CSOp_JumpNe:
        return CSOp_JumpElementNe;
    case CSOp_JumpLt:
        return CSOp_JumpElementLt;
    case CSOp_JumpLe:
        return CSOp_JumpElementLe;
    case CSOp_JumpGt:
        return CSOp_JumpElementGt;
    case CSOp_JumpGe:
        return CSOp_JumpElementGe;
    default:
        return CSOp_Sentinel;
    }
}

// A conditional jump on one slot: 802 or 804 from CSCodeCondJumpZ and CSCodeCondJumpNZ, or
// from a fused form the pass itself made.
using ConditionalJump = CSJumpCode<1>;

class JumpOptimizer {
public:
    explicit JumpOptimizer(CSCodeStream &stream) : m_stream(stream) {}

    void Run()
    {
        for (POSITION pos = m_stream.GetHeadPosition(); pos;) {
            POSITION current = pos;
            m_stream.GetNext(pos); // the next node, taken before the current one changes
            const bool keepPrevious = Handle(current);
            m_prevNode = current;
            m_prev = keepPrevious ? At(current) : nullptr;
        }
    }

private:
    CSCode *At(POSITION pos) const { return m_stream.GetAt(pos); }

    POSITION Following(POSITION pos) const
    {
        m_stream.GetNext(pos);
        return pos;
    }
    POSITION Preceding(POSITION pos) const
    {
        m_stream.GetPrev(pos);
        return pos;
    }
    // The first node from pos on (pos included) whose instruction is not skipped, or null.
    template <class Skip> POSITION SkipFrom(POSITION pos, Skip skip) const
    {
        while (pos && skip(BaseOpcode(At(pos))))
            m_stream.GetNext(pos);
        return pos;
    }
    POSITION LabelsSkippedFrom(POSITION pos) const
    {
        return SkipFrom(pos, [](int opcode) { return opcode == CSOp_Nop; });
    }
    POSITION PastLabelsAndMarkers(POSITION pos) const
    {
        return SkipFrom(Following(pos),
                        [](int opcode) { return opcode == CSOp_Nop || opcode == CSOp_Marker; });
    }

    // Puts replacement in the node of old, deleting old.
    void Replace(POSITION node, CSCode *replacement)
    {
        delete At(node);
        m_stream.SetAt(node, replacement);
    }
    void Remove(POSITION node)
    {
        delete At(node);
        m_stream.RemoveAt(node);
    }

    // Applies the rules to the node; false when the previous instruction becomes none.
    bool Handle(POSITION node)
    {
        const int opcode = BaseOpcode(At(node));
        if (opcode == CSOp_EndProcess) {
            if (m_prev)
                MergeEndWithAssignment();
            return true;
        }
        if (opcode == CSOp_Jump)
            return FollowJump(node);
        switch (ShortCircuitClass(opcode)) {
        case 2:
            FuseLastOperand(node);
            return true;
        case 1:
            ShortcutStep(node);
            return true;
        default:
            break;
        }
        if (IsConditionalJump(opcode))
            FuseComparison(node);
        else if (opcode == CSOp_IndexWordWrite1)
            FuseElementMove(node);
        else if (opcode == CSOp_Marker)
            DropRepeatedMarker(node);
        else if (opcode == CSOp_Nop)
            m_lastMarker = nullptr; // a jump may land between the two markers
        return true;
    }

    // A marker of the line marked last adds nothing: its statement continues that line.
    void DropRepeatedMarker(POSITION node)
    {
        auto *marker = dynamic_cast<CSCodeLineMarker *>(At(node));
        if (!marker)
            return;
        if (m_lastMarker && marker->IsSameLine(*m_lastMarker))
            marker->Empty();
        else
            m_lastMarker = marker;
    }

    // An assignment or a waveform start right before a process end also ends the run.
    void MergeEndWithAssignment()
    {
        POSITION pos = m_prevNode;
        while (pos && BaseOpcode(At(pos)) == CSOp_Marker)
            m_stream.GetPrev(pos);
        if (!pos)
            return;
        CSCode *code = At(pos);
        switch (BaseOpcode(code)) {
        case CSOp_DriveInt: // keeps its form: 539 becomes 541
            code->SetOpcode(code->GetOpcode() + (CSOp_DriveIntEnd - CSOp_DriveInt));
            break;
        case CSOp_ClearSimFlags:
            code->SetOpcode(CSOp_ClearEnd);
            break;
        default:
            break;
        }
    }

    // An unconditional jump; false when it was replaced.
    bool FollowJump(POSITION node)
    {
        auto *jump = static_cast<CSUncondJump *>(At(node));
        CSUncondJump *followed = jump;
        // More steps than nodes can only come from a cycle that the loop test misses.
        for (int steps = m_stream.GetCount(); steps >= 0; --steps) {
            CSCodeLabel *target = jump->GetTarget();
            if (!target || !target->GetNode())
                return true; // emission reports the missing label
            POSITION yNode = PastLabelsAndMarkers(target->GetNode());
            if (!yNode)
                return true;
            CSCode *y = At(yNode);
            switch (BaseOpcode(y)) {
            case CSOp_ForNext:
                Replace(node, FusedLoopStep(static_cast<CSCodeForNext *>(y), yNode));
                return false;
            case CSOp_Jump: {
                auto *next = static_cast<CSUncondJump *>(y);
                if (next->GetTarget() == target)
                    return true; // a loop of jumps
                followed->SetTarget(next->GetTarget());
                jump->SetTarget(next->GetTarget());
                followed = next;
                continue;
            }
            case CSOp_Wait:
            case CSOp_EndProcess: {
                const int end = BaseOpcode(y);
                POSITION before = Preceding(node);
                if (end == CSOp_EndProcess && before &&
                    BaseOpcode(At(before)) == CSOp_ClearSimFlags)
                    At(before)->SetOpcode(CSOp_ClearEnd);
                Replace(node, new CSMiscCode(end));
                return false;
            }
            default:
                return true;
            }
        }
        return true;
    }

    // The loop step with its exit label (the label right after the step) fused in.
    CSCodeLabel *ExitLabelAfter(POSITION stepNode) const
    {
        POSITION pos = Following(stepNode);
        CSCodeLabel *exit = pos ? dynamic_cast<CSCodeLabel *>(At(pos)) : nullptr;
        if (!exit)
            CSINTERR("bad for loop");
        return exit;
    }
    CSCode *FusedLoopStep(const CSCodeForNext *step, POSITION stepNode) const
    {
        return new CSCodeForNext2(step->GetOperand(0), step->GetOperand(1), step->GetTarget(),
                                  ExitLabelAfter(stepNode));
    }

    // The conditional jump at the first node from pos on that is not a label, when it
    // tests dst; null otherwise.
    ConditionalJump *TestAfterLabels(POSITION pos, const CSEId &dst, POSITION &testNode) const
    {
        testNode = LabelsSkippedFrom(pos);
        if (!testNode || !IsConditionalJump(BaseOpcode(At(testNode))))
            return nullptr;
        auto *test = dynamic_cast<ConditionalJump *>(At(testNode));
        return test && test->GetOperand(0) == dst ? test : nullptr;
    }

    // The last operand of a short-circuit chain, behind whose end label the chain's
    // value is tested: the test moves in front of the labels and tests the operand.
    void FuseLastOperand(POSITION node)
    {
        auto *last = dynamic_cast<CSCodeUnaryOp *>(At(node));
        POSITION next = Following(node);
        if (!last || !IsTemporary(last->GetDst()) || !next || BaseOpcode(At(next)) != CSOp_Nop)
            return;
        POSITION testNode;
        ConditionalJump *test = TestAfterLabels(next, last->GetDst(), testNode);
        if (!test)
            return;
        const int fused = CSGetFusedBranch(BaseOpcode(test), BaseOpcode(last));
        CSCodeLabel *target = test->GetTarget();
        CSCode *jump = fused == CSOp_JumpZ
                           ? static_cast<CSCode *>(new CSCodeCondJumpZ(last->GetA(), target))
                           : new CSCodeCondJumpNZ(last->GetA(), target);
        Remove(testNode);
        Replace(node, jump);
        // The operand itself may be a comparison into a temporary right before.
        FuseComparison(node);
    }

    // The branch that jumps when the comparison (or move, or negation) compare gives a
    // value that the conditional jump jumpOpcode takes; null when there is none.
    static CSCode *FusedBranch(const CSCodeUnaryOp *compare, int jumpOpcode, CSCodeLabel *target)
    {
        const int fused = CSGetFusedBranch(jumpOpcode, BaseOpcode(compare));
        if (fused == CSOp_Sentinel)
            return nullptr;
        if (compare->IsBinaryOperator()) {
            const auto *binary = static_cast<const CSCodeBinaryOp *>(compare);
            return new CSCodeCondJumpBinary(fused, binary->GetA(), binary->GetB(), target);
        }
        if (fused == CSOp_JumpZ)
            return new CSCodeCondJumpZ(compare->GetA(), target);
        if (fused == CSOp_JumpNZ)
            return new CSCodeCondJumpNZ(compare->GetA(), target);
        return new CSCodeCondJumpUnary(fused, compare->GetA(), target);
    }

    // Where the value a step jumps with goes from the test after its chain: the test's
    // target when the test takes that value, else the label right after the test (a loop
    // whose test closes it jumps back on true and falls out on false); null when no label
    // follows the test.
    CSCodeLabel *DestinationOfStepValue(const ConditionalJump &test, POSITION testNode,
                                        int stepOpcode) const
    {
        if (ShortcutAllowed(BaseOpcode(&test), stepOpcode))
            return test.GetTarget();
        const POSITION after = Following(testNode);
        return after ? dynamic_cast<CSCodeLabel *>(At(after)) : nullptr;
    }

    // A step whose value decides the test after the chain jumps where the test goes, or
    // past the test when the test does not take the step's value.
    void ShortcutStep(POSITION node)
    {
        auto *step = dynamic_cast<CSCodeSCOp *>(At(node));
        if (!step || !step->GetTarget() || !step->GetTarget()->GetNode())
            return;
        // The chain's end label: the test follows it and any labels after it.
        POSITION testNode;
        ConditionalJump *test =
            TestAfterLabels(step->GetTarget()->GetNode(), step->GetDst(), testNode);
        if (!test)
            return;
        CSCodeLabel *destination = DestinationOfStepValue(*test, testNode, BaseOpcode(step));
        if (!destination)
            return;
        step->SetTarget(destination);
        // The step's value now goes nowhere: a comparison into a temporary that only the step
        // tests becomes a branch to where the step jumps, which jumps when the step would (an
        // AND or NAND step on 0, an OR or NOR step on anything else).
        if (!m_prev || !m_prev->IsOperator())
            return;
        auto *compare = static_cast<CSCodeUnaryOp *>(m_prev);
        if (!IsTemporary(step->GetA()) || !(compare->GetDst() == step->GetA()))
            return;
        const int stepOpcode = BaseOpcode(step);
        const int jumpOpcode = stepOpcode == CSOp_AndStep || stepOpcode == CSOp_NandStep
                                   ? CSOp_JumpZ
                                   : CSOp_JumpNZ;
        if (CSCode *branch = FusedBranch(compare, jumpOpcode, step->GetTarget())) {
            Replace(node, branch);
            Remove(m_prevNode);
            FuseElementRead(node);
        }
    }

    // A comparison (or move, or negation) into a temporary right before the conditional
    // jump that tests it becomes one compare-and-branch.
    void FuseComparison(POSITION node)
    {
        auto *test = dynamic_cast<ConditionalJump *>(At(node));
        if (!test || !m_prev || !m_prev->IsOperator())
            return;
        auto *compare = static_cast<CSCodeUnaryOp *>(m_prev);
        const CSEId &tested = test->GetOperand(0);
        if (!IsTemporary(tested) || !(tested == compare->GetDst()))
            return;
        CSCode *branch = FusedBranch(compare, BaseOpcode(test), test->GetTarget());
        if (!branch)
            return;
        Replace(node, branch);
        Remove(m_prevNode);
        FuseElementRead(node);
    }

    // A read of a 32-bit element into a temporary right before the compare-and-branch just
    // fused from the comparison that read it, as one operand, becomes one element branch: the
    // temporary was that comparison's, which is gone.
    void FuseElementRead(POSITION branchNode)
    {
        const POSITION readNode = Preceding(branchNode);
        if (!readNode || BaseOpcode(At(readNode)) != CSOp_IndexWord1)
            return;
        auto *read = dynamic_cast<CSTripleCode *>(At(readNode));
        auto *branch = dynamic_cast<CSCodeCondJumpBinary *>(At(branchNode));
        if (!read || !branch)
            return;
        const CSEId element = read->GetOperand(0);
        const bool first = branch->GetOperand(0) == element;
        if (!IsTemporary(element) || first == (branch->GetOperand(1) == element))
            return;
        const int fused =
            ElementBranch(first ? BaseOpcode(branch) : SwappedBranch(BaseOpcode(branch)));
        if (fused == CSOp_Sentinel)
            return;
        Replace(branchNode,
                new CSCodeElementBranch(fused, read->GetOperand(1), read->GetOperand(2),
                                        branch->GetOperand(first ? 1 : 0), branch->GetTarget()));
        Remove(readNode);
    }

    // v(i + 1) := v(i) as the code generator writes it: a read of a 32-bit element into a
    // temporary, the increment of its index into another, and the write of the first to the
    // element of the same array at the second, with nothing between them (no label: no jump
    // lands inside), becomes one element move. The element's temporary was read only by the
    // write, so it is not written; the incremented index is.
    void FuseElementMove(POSITION writeNode)
    {
        const POSITION incNode = Preceding(writeNode);
        const POSITION readNode = incNode ? Preceding(incNode) : nullptr;
        if (!readNode || BaseOpcode(At(incNode)) != CSOp_Inc ||
            BaseOpcode(At(readNode)) != CSOp_IndexWord1)
            return;
        auto *write = dynamic_cast<CSTripleCode *>(At(writeNode));
        auto *inc = dynamic_cast<CSCodeUnaryOp *>(At(incNode));
        auto *read = dynamic_cast<CSTripleCode *>(At(readNode));
        if (!write || !inc || !read)
            return;
        const CSEId &element = read->GetOperand(0);
        const CSEId &array = read->GetOperand(1);
        const CSEId &index = read->GetOperand(2);
        const CSEId &next = inc->GetDst();
        if (!IsTemporary(element) || !IsTemporary(next) || !(write->GetOperand(0) == element) ||
            !(write->GetOperand(1) == array) || !(write->GetOperand(2) == next) ||
            !(inc->GetA() == index) || element == array || element == index || next == array ||
            next == index || element == next)
            return;
        Replace(writeNode, new CSTripleCode(CSOp_IndexWordMoveUp1, array, index, next));
        Remove(incNode);
        Remove(readNode);
    }

    CSCodeStream &m_stream;
    POSITION m_prevNode = nullptr;                  // the node handled just before
    CSCode *m_prev = nullptr;                       // its object; null after a replacement
    const CSCodeLineMarker *m_lastMarker = nullptr; // the last marker kept
};

} // namespace

void CSJumpOptimize(CSCodeStream &stream)
{
    JumpOptimizer(stream).Run();
}
