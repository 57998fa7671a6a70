// Instruction lengths read from the opcode table, and the text disassembly of code.
#include "VhdlVM/CSOpcodes.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iomanip>

namespace {

// Joins two words into 32 bits, low word first. Each half is widened as unsigned so a negative low
// word cannot spread its sign: words -1, 0 give 65535.
int32_t Read32(const short *at)
{
    return static_cast<int32_t>(static_cast<uint16_t>(at[0]) |
                                (static_cast<uint32_t>(static_cast<uint16_t>(at[1])) << 16));
}

// Calls visit(letter, offset) for every operand of the instruction at code, in word
// order, repeated groups written out; returns the instruction's length, or -1.
template <class Visit> int WalkOperands(const short *code, int available, Visit &&visit)
{
    const CSOpcodeInfo *info = CSGetOpcodeInfo(code[0]);
    if (!info)
        return -1;
    // Each S or O operand takes two words in the long form and one otherwise.
    const int storageWords = CSStorageWords(code[0]);
    int offset = 1;
    for (const char *letter = info->operands; *letter; ++letter) {
        // O contributes no words of its own; when the function needs two operands, one storage
        // operand, reported as S, follows the function word.
        if (*letter == 'O') {
            // The function number is the first operand word.
            if (available <= 1)
                return -1;
            if (CSStdLogicTakesTwoOperands(code[1])) {
                visit('S', offset);
                offset += storageWords;
            }
            continue;
        }
        if (*letter != 'N') {
            visit(*letter, offset);
            offset += csopcodes::LetterWords(*letter, storageWords);
            continue;
        }
        // The count word must lie inside the available words and be non-negative, otherwise the
        // length is unknown.
        if (offset >= available)
            return -1;
        const int count = code[offset];
        if (count < 0)
            return -1;
        // The count is reported as a plain word, so the letters string shows W where the layout
        // has N.
        visit('W', offset);
        ++offset;
        // Letters between the count and its group are operands that come once.
        const char *open = std::strchr(letter, '(');
        // Worked example: layout NS(W), short form, count 2: W at 1, S at 2, the group's W at 3
        // and 4, length 5.
        for (const char *fixed = letter + 1; fixed != open; ++fixed) {
            visit(*fixed, offset);
            offset += csopcodes::LetterWords(*fixed, storageWords);
        }
        const char *group = open + 1;
        const char *groupEnd = std::strchr(group, ')');
        for (int i = 0; i < count; ++i) {
            for (const char *g = group; g != groupEnd; ++g) {
                visit(*g, offset);
                offset += csopcodes::LetterWords(*g, storageWords);
            }
        }
        // Lands on ')' so that the outer loop's increment steps past the group.
        letter = groupEnd;
    }
    // The offset now covers the opcode word and every operand, so it equals the length.
    return offset;
}

} // namespace

int CSInstructionLength(const short *code, std::string *letters, int available)
{
    if (letters)
        letters->clear();
    // Only records letters; the length comes from the walk itself.
    return WalkOperands(code, available, [letters](char letter, int) {
        if (letters)
            letters->push_back(letter);
    });
}

const char *GetOpcodeText(int opcode)
{
    if (opcode < 0 || opcode >= kCSOpcodeCount)
        return "BadInstr";
    // Each thread has its own buffer, so calls from different threads do not overwrite each
    // other's text.
    thread_local char text[8];
    std::snprintf(text, sizeof text, "%d", opcode);
    return text;
}

void CSDisassemble(std::ostream &out, const short *code, int count)
{
    int at = 0;
    while (at < count) {
        const int opcode = code[at];
        out << std::setw(6) << at << "  ";
        // Tested before the table lookup, so it prints as a one-word line and disassembly goes on.
        if (opcode == CSOp_Sentinel) {
            out << "Sentinel\n";
            ++at;
            continue;
        }
        const CSOpcodeInfo *info = CSGetOpcodeInfo(opcode);
        const int length = info ? CSInstructionLength(code + at, nullptr, count - at) : -1;
        // Stops the output rather than reading past count words.
        if (length < 0 || at + length > count) {
            out << "not an instruction: " << opcode << "\n";
            return;
        }
        out << info->name << (CSIsLongForm(opcode) ? ".L" : "");
        const short *instr = code + at;
        const char *separator = " ";
        // Walks the operands again, now printing each one at its offset.
        WalkOperands(instr, length, [&](char letter, int offset) {
            out << separator;
            separator = ", ";
            switch (letter) {
            case 'S':
                if (CSIsLongForm(opcode))
                    out << 'u' << instr[offset] << ':' << instr[offset + 1];
                else
                    out << 's' << instr[offset];
                break;
            case 'W':
                out << '#' << instr[offset];
                break;
            case 'L':
                out << '=' << Read32(instr + offset);
                break;
            case 'P':
                out << 'p' << static_cast<uint32_t>(Read32(instr + offset));
                break;
            case 'J':
                // Jump offsets are relative to the instruction's first word: at 100 with offset
                // -20 prints @80.
                out << '@' << at + Read32(instr + offset);
                break;
            }
        });
        out << "\n";
        at += length;
    }
}
