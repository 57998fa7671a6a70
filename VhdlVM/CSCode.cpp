// Emission of instruction objects into code words, labels and jump patching, and the
// generation of a code stream.
#include "VhdlVM/CSCode.h"

#include <cstdlib>
#include <iostream>
#include <string>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "VhdlBase/CSSymbol.h"
#include "VhdlStmt/CSStatement.h"
#include "VhdlVM/CSJumpOpt.h"
#include "VhdlVM/CSOpcodes.h"
#include "VhdlVM/CSPtrTable.h"
#include "VhdlVM/CSRTDebugFile.h"

namespace {

// What the stream being generated records while its instructions emit: the stream (for
// labels that look at the following instructions), the letters of the words each
// instruction appends (checked against the opcode table), the labels that still wait
// for their placement, and the statement markers to register.
struct GenerationContext {
    const CSCodeStream *stream = nullptr;
    std::string letters;
    std::vector<CSCodeLabel *> waitingLabels;
    bool registerMarkers = false;
    std::vector<int> markers;        // code indices of the markers to register
    std::vector<int> emittedMarkers; // code indices of every marker
};

thread_local GenerationContext *g_generation = nullptr; // only while Generate runs

void Record(char letter)
{
    if (g_generation)
        g_generation->letters.push_back(letter);
}

// Code words are signed 16-bit; unit numbers and plain words are written as their low
// 16 bits.
short AsWord(int value)
{
    return static_cast<short>(static_cast<uint16_t>(value));
}

// The first node after at that is not a label or a statement marker, or null.
POSITION NextInstruction(const CSCodeStream &stream, POSITION at)
{
    POSITION pos = at;
    stream.GetNext(pos);
    while (pos) {
        POSITION here = pos;
        const CSCode *code = stream.GetNext(pos);
        if (code->GetOpcode() != CSOp_Nop && code->GetOpcode() != CSOp_Marker)
            return here;
    }
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Operands and the common emission steps

int CSCodeOperand::CheckUnit(const CSEId &id)
{
    const int unit = id.GetUnit();
    if (!CSElabInfoBase::GetElabInfo(unit)) {
        CSINTERR("bad design unit");
        return -1;
    }
    return unit;
}

int CSCode::EmitOpcode(CSElabInfo *info, const CSEId *operands, int count)
{
    for (int i = 0; i < count; ++i) {
        if (operands[i].GetUnit() != info->GetCurrentUnit()) {
            CSCodeOperand::CheckUnit(operands[i]);
            m_opcode |= 1;
        }
    }
    const int opcodeIndex = info->GetCodePos();
    info->AddCode(AsWord(m_opcode));
    if (m_extra >= 0)
        EmitWord(info, m_extra);
    return opcodeIndex;
}

int CSCode::EmitHead(CSElabInfo *info, const CSEId *operands, int count)
{
    const int opcodeIndex = EmitOpcode(info, operands, count);
    for (int i = 0; i < count; ++i)
        EmitStorage(info, operands[i]);
    return opcodeIndex;
}

void CSCode::EmitStorage(CSElabInfo *info, const CSEId &id) const
{
    Record('S');
    if (m_opcode & 1)
        info->AddCode(AsWord(id.GetUnit()));
    info->AddCode(AsWord(id.GetSlot()));
}

void CSCode::EmitWord(CSElabInfo *info, int word)
{
    Record('W');
    info->AddCode(AsWord(word));
}

void CSCode::EmitPointer(CSElabInfo *info, const void *address)
{
    Record('P');
    const DWORD index = CSPtrTable::Add(address);
    info->AddCode(AsWord(static_cast<int>(index & 0xFFFF)));
    info->AddCode(AsWord(static_cast<int>(index >> 16)));
}

void CSCode::EmitJump(CSElabInfo *info, CSCodeLabel *label, int opcodeIndex)
{
    Record('J');
    const int offsetIndex = info->ReserveForJump();
    if (!label) {
        CSINTERR("Invalid jump address");
        return;
    }
    label->AddReference(info, opcodeIndex, offsetIndex);
}

// ---------------------------------------------------------------------------------------
// Instruction classes

void CSCodeUnaryOp::Emit(CSElabInfo *info, POSITION)
{
    const CSEId operands[] = {m_dst, m_a};
    EmitHead(info, operands, 2);
}

void CSCodeBinaryOp::Emit(CSElabInfo *info, POSITION)
{
    const CSEId operands[] = {m_dst, m_a, m_b};
    EmitHead(info, operands, 3);
}

void CSCodeSCOp::Emit(CSElabInfo *info, POSITION)
{
    const CSEId operands[] = {m_dst, m_a};
    EmitJump(info, m_end, EmitHead(info, operands, 2));
}

void CSCodeMulDivPow2::Emit(CSElabInfo *info, POSITION)
{
    EmitHead(info, m_operands.data(), 2);
    EmitWord(info, m_k);
}

void CSCodeUnitWord::Emit(CSElabInfo *info, POSITION)
{
    EmitHead(info, nullptr, 0);
    EmitWord(info, m_unit);
}

void CSCodeCallProcRecursive::Emit(CSElabInfo *info, POSITION)
{
    EmitHead(info, nullptr, 0);
    EmitWord(info, m_unit);
    EmitWord(info, static_cast<int>(m_parameters.size()));
    for (size_t i = 0; i < m_parameters.size(); ++i) {
        EmitWord(info, m_parameters[i]);
        EmitWord(info, m_arguments[i]);
    }
}

void CSCodeDoneProc::Emit(CSElabInfo *info, POSITION)
{
    std::vector<CSEId> destinations;
    for (const CopyBack &copy : m_copies)
        destinations.push_back(copy.dst);
    EmitOpcode(info, destinations.data(), static_cast<int>(destinations.size()));
    EmitWord(info, static_cast<int>(m_copies.size()));
    for (const CopyBack &copy : m_copies) {
        EmitStorage(info, copy.dst);
        EmitWord(info, copy.src);
    }
}

void CSCodeCaseJump::Emit(CSElabInfo *info, POSITION)
{
    const int opcodeIndex = EmitHead(info, m_operands.data(), 1);
    EmitWord(info, static_cast<int>(m_targets.size()) - 1);
    for (CSCodeLabel *target : m_targets)
        EmitJump(info, target, opcodeIndex);
}

// ---------------------------------------------------------------------------------------
// Statement markers

namespace {

// Source-file numbers of this value and above name no file.
constexpr unsigned kNoSourceFile = 65535;

int LineOf(const CSStatement *statement)
{
    return statement->GetLineNo();
}

unsigned SourceFileOf(const CSStatement *statement)
{
    return statement->GetSourceFileNo();
}

// Gives every marker of the final code array whose next instruction has a fused form that
// form: only the opcode word changes, so the marker's words and the next instruction (a
// jump may land on it) stay as they are.
void FuseMarkers(CSElabInfo *info, const std::vector<int> &markers)
{
    constexpr int kMarkerWords = CSFixedLength(CSOp_Marker);
    short *code = info->GetCodeForCurSection()->GetData();
    for (int index : markers) {
        short *marker = code + index;
        marker[0] = static_cast<short>(CSMarkerBefore(marker[kMarkerWords]));
    }
}

// Enters every collected marker of the final code array into the debug line table of its
// statement's source file and points the marker at its line's record.
void RegisterMarkers(CSElabInfo *info, const std::vector<int> &markers)
{
    short *code = info->GetCodeForCurSection()->GetData();
    for (int index : markers) {
        short *marker = code + index;
        const DWORD pointer = static_cast<uint16_t>(marker[1]) |
                              (static_cast<DWORD>(static_cast<uint16_t>(marker[2])) << 16);
        const auto *statement =
            static_cast<const CSStatement *>(static_cast<CSObject *>(CSPtrTable::Get(pointer)));
        const unsigned file = SourceFileOf(statement);
        const int line = LineOf(statement);
        if (file >= kNoSourceFile || line < 0)
            continue;
        const CSRTDbgLineInfo entry(marker, line);
        const DWORD record =
            CSPtrTable::Add(CSRTDebugFile::InsertCode(static_cast<int>(file), entry));
        marker[3] = AsWord(static_cast<int>(record & 0xFFFF));
        marker[4] = AsWord(static_cast<int>(record >> 16));
    }
}

} // namespace

CSCodeLineMarker::CSCodeLineMarker(const CSStatement *statement) : CSCode(CSOp_Marker)
{
    if (statement && LineOf(statement) > 0)
        m_statement = statement;
}

CSCodeLineMarker::CSCodeLineMarker(const CSSymbol *symbol) : CSCode(CSOp_Marker)
{
    if (symbol && symbol->GetLineNo() > 0)
        m_symbol = symbol;
}

void CSCodeLineMarker::Retarget(const CSStatement *statement)
{
    m_symbol = nullptr;
    m_statement = statement && LineOf(statement) > 0 ? statement : nullptr;
}

void CSCodeLineMarker::Retarget(const CSSymbol *symbol)
{
    m_statement = nullptr;
    m_symbol = symbol && symbol->GetLineNo() > 0 ? symbol : nullptr;
}

bool CSCodeLineMarker::IsSameLine(const CSCodeLineMarker &other) const
{
    if (m_statement && other.m_statement)
        return LineOf(m_statement) == LineOf(other.m_statement);
    if (m_symbol && other.m_symbol)
        return m_symbol->GetLineNo() == other.m_symbol->GetLineNo();
    return false;
}

void CSCodeLineMarker::Empty()
{
    m_statement = nullptr;
    m_symbol = nullptr;
}

void CSCodeLineMarker::Emit(CSElabInfo *info, POSITION)
{
    // The marked object goes into the code as a CSObject, which the run-time reports
    // test for its kind.
    const CSObject *marked = m_statement ? static_cast<const CSObject *>(m_statement)
                                         : static_cast<const CSObject *>(m_symbol);
    if (!marked)
        return;
    const bool registered = m_statement && g_generation && g_generation->registerMarkers;
    if (registered)
        g_generation->markers.push_back(info->GetCodePos());
    if (g_generation)
        g_generation->emittedMarkers.push_back(info->GetCodePos());
    EmitHead(info, nullptr, 0);
    EmitPointer(info, marked);
    EmitPointer(info, nullptr); // the line record, written once the array is final
    if (registered && CSGlobalOptionCoverage)
        info->AddCode(static_cast<short>(CSOp_CountLine));
}

// ---------------------------------------------------------------------------------------
// Labels

void CSCodeLabel::Patch(CSElabInfo *info, int target, const CSJumpRef &ref)
{
    const auto offset = static_cast<uint32_t>(target - ref.opcodeIndex);
    info->SetCode(ref.offsetIndex, AsWord(static_cast<int>(offset & 0xFFFF)));
    info->SetCode(ref.offsetIndex + 1, AsWord(static_cast<int>(offset >> 16)));
}

void CSCodeLabel::AddReference(CSElabInfo *info, int opcodeIndex, int offsetIndex)
{
    const CSJumpRef ref{opcodeIndex, offsetIndex};
    CSCodeLabel *label = this;
    while (label->m_position < 0 && label->m_alias)
        label = label->m_alias;
    if (label->m_position >= 0) {
        Patch(info, label->m_position, ref);
        return;
    }
    if (label->m_references.empty() && g_generation)
        g_generation->waitingLabels.push_back(label);
    label->m_references.push_back(ref);
}

// The label that a label placed at `at` in front of an unconditional jump stands for:
// the end of the chain of jumps that starts there, or null when no jump follows.
CSCodeLabel *CSCodeLabel::ResolveAlias(POSITION at)
{
    const CSCodeStream &stream = *g_generation->stream;
    POSITION next = NextInstruction(stream, at);
    if (!next || stream.GetAt(next)->GetOpcode() != CSOp_Jump)
        return nullptr;
    CSCodeLabel *target = static_cast<CSUncondJump *>(stream.GetAt(next))->GetTarget();
    // Each step follows one more jump; more steps than instructions is a cycle.
    for (int steps = stream.GetCount(); steps >= 0; --steps) {
        if (!target) {
            CSINTERR("Invalid jump address");
            return nullptr;
        }
        if (target == this) {
            CSINTERR("Loop in label resolution");
            return nullptr;
        }
        if (target->m_position >= 0 || target->m_alias)
            return target;
        if (!target->m_node) {
            CSINTERR("Unreachable code");
            return nullptr;
        }
        next = NextInstruction(stream, target->m_node);
        if (!next || stream.GetAt(next)->GetOpcode() != CSOp_Jump)
            return target;
        target = static_cast<CSUncondJump *>(stream.GetAt(next))->GetTarget();
    }
    CSINTERR("Loop in label resolution");
    return nullptr;
}

void CSCodeLabel::Emit(CSElabInfo *info, POSITION at)
{
    m_alias = g_generation ? ResolveAlias(at) : nullptr;
    if (!m_alias)
        m_position = info->GetCodePos();
    std::vector<CSJumpRef> references;
    references.swap(m_references);
    for (const CSJumpRef &ref : references) {
        if (m_alias)
            m_alias->AddReference(info, ref.opcodeIndex, ref.offsetIndex);
        else
            Patch(info, m_position, ref);
    }
}

// ---------------------------------------------------------------------------------------
// Streams

CSCodeStream::~CSCodeStream()
{
    for (POSITION pos = GetHeadPosition(); pos;)
        delete GetNext(pos);
}

POSITION CSCodeStream::InsertCode(CSCode *code)
{
    m_insertPos = m_insertPos ? InsertAfter(m_insertPos, code) : AddHead(code);
    return m_insertPos;
}

bool CSCodeStream::FindEntryValue(const void *of, int kind, int detail, CSEId &slot) const
{
    for (const EntryValue &value : m_entryValues) {
        if (value.of == of && value.kind == kind && value.detail == detail) {
            slot = value.slot;
            return true;
        }
    }
    return false;
}

void CSCodeStream::InsertEntryValue(CSCode *code, const void *of, int kind, int detail,
                                    const CSEId &slot)
{
    const POSITION head = AddHead(code);
    if (!m_insertPos)
        m_insertPos = head;
    m_entryValues.push_back({of, kind, detail, slot});
}

namespace {

// Internal error unless the words that one instruction object appended at start (one
// instruction, or a marker and its count) are laid out as the opcode table says.
void CheckAgainstTable(const CSElabInfo *info, int start, const std::string &emitted)
{
    const int end = info->GetCodePos();
    if (end == start && emitted.empty())
        return;
    const auto &code = *info->GetCodeForCurSection();
    std::string expected;
    int at = start;
    while (at < end) {
        std::string letters;
        const int length = CSInstructionLength(&code[at], &letters, end - at);
        if (length <= 0 || at + length > end)
            break;
        expected += letters;
        at += length;
    }
    if (at != end || end == start || expected != emitted)
        CSINTERR("instruction does not match its opcode table entry");
}

struct GenerationScope {
    GenerationContext context;
    explicit GenerationScope(const CSCodeStream *stream)
    {
        context.stream = stream;
        g_generation = &context;
    }
    ~GenerationScope() { g_generation = nullptr; }
};

// With KORVAN_DUMP_CODE set, every generated stream is disassembled to standard error
// under the name of its record: a look at what the code generator made of a construct.
void DumpGeneratedCode(const CSElabInfo *info, int start)
{
    static const bool dump = std::getenv("KORVAN_DUMP_CODE") != nullptr;
    if (!dump)
        return;
    const CSCodeWords *words = info->GetCodeForCurSection();
    std::cerr << "code of " << (info->GetName() ? info->GetName() : "?") << ", section "
              << info->GetCurCodeSection() << ":\n";
    CSDisassemble(std::cerr, words->GetData() + start, words->GetSize() - start);
}

} // namespace

void CSCodeStream::Generate(CSElabInfo *info, int registerMarkers, int optimize)
{
    GenerationScope scope(this);
    scope.context.registerMarkers = registerMarkers != 0;
    for (POSITION pos = GetHeadPosition(); pos;) {
        POSITION here = pos;
        CSCode *code = GetNext(pos);
        if (code->GetOpcode() == CSOp_Nop)
            if (auto *label = dynamic_cast<CSCodeLabel *>(code))
                label->m_node = here;
    }
    // The optimiser replaces and removes instructions, never labels, so the nodes of the
    // labels stay valid.
    if (optimize)
        CSJumpOptimize(*this);
    const int firstWord = info->GetCodePos();
    for (POSITION pos = GetHeadPosition(); pos;) {
        POSITION here = pos;
        CSCode *code = GetNext(pos);
        const int start = info->GetCodePos();
        scope.context.letters.clear();
        code->Emit(info, here);
        CheckAgainstTable(info, start, scope.context.letters);
    }
    info->AddCode(static_cast<short>(CSOp_Sentinel));
    info->GetCodeForCurSection()->FreeExtra();
    FuseMarkers(info, scope.context.emittedMarkers);
    DumpGeneratedCode(info, firstWord);
    RegisterMarkers(info, scope.context.markers);
    for (CSCodeLabel *label : scope.context.waitingLabels) {
        if (!label->m_references.empty()) {
            label->m_references.clear();
            CSINTERR("Unresolved jumps?");
        }
    }
}
