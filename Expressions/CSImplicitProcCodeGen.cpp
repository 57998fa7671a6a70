// Calls of the implicit procedures of file and access types (FILE_OPEN, FILE_CLOSE, READ,
// WRITE, DEALLOCATE; LRM 93 3.3.2, 3.4.1) and of TEXTIO's READ, READLINE, WRITE and WRITELINE
// (LRM 93 14.3) compile into one file or TEXTIO instruction each instead of a call. An OUT
// value whose actual is no plain name is received in a temporary and stored into the actual
// afterwards.
#include <string>
#include <unordered_map>
#include <vector>

#include "Common/CSError.h"
#include "Expressions/CSActualParams.h"
#include "Expressions/CSFunctionCall.h"
#include "Expressions/ExpressionsInternal.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSAccessType.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSType.h"
#include "VhdlVM/CSCode.h"
#include "VhdlVM/CSCodeSim.h"
#include "VhdlVM/CSElabInfo.h"

namespace {

constexpr int kModeValue = 0;
constexpr int kModeStore = 2;

// The associations of a bound call in formal order: the formal and the actual.
struct Association {
    CSName *formal;
    CSExpr *actual;
};

std::vector<Association> AssociationsOf(const CSFunctionCall *call)
{
    std::vector<Association> associations;
    for (int i = 0; i < call->GetNumParams(); ++i) {
        const CSActualParamBase *param = call->GetParam(i);
        associations.push_back({param->GetName(), param->GetActual()});
    }
    return associations;
}

bool IsName(const CSExpr *actual)
{
    return actual && actual->IsNameExpr();
}

// Where an OUT value goes: the actual's own object when it is a name (or when the value is
// composite, which the instruction fills in place), else a new stack item whose value is
// written back.
struct OutValue {
    CSEId id;
    bool writtenBack;
};

OutValue OutDestination(CSElabInfo *info, CSExpr *actual, int slots, bool inPlace)
{
    if (inPlace || IsName(actual))
        return {actual->CodeGen(info, nullptr, kModeValue), false};
    return {info->GetNextStackId(slots), true};
}

// Stores a value received in a stack item into its actual, and releases the item; a
// composite filled in place only gives its temporary back.
void WriteBack(CSElabInfo *info, CSExpr *actual, const OutValue &value, bool composite)
{
    if (value.writtenBack)
        actual->CodeGen(info, &value.id, kModeStore);
    value.id.Done(info, composite ? 1 : 0, 0);
}

// The line of READ, READLINE, WRITE and WRITELINE: it may have changed, so a line that is no
// plain name gets it back.
void WriteBackLine(CSElabInfo *info, CSExpr *line, const CSEId &id)
{
    WriteBack(info, line, {id, !IsName(line) && id.IsStackId()}, false);
}

// The file element type of a FILE formal.
const CSType *FileElementType(const CSName *file)
{
    const CSType *type = file ? file->GetType() : nullptr;
    return type && type->IsFileType() ? static_cast<const CSFileType *>(type)->GetFileType()
                                      : nullptr;
}

bool IsByteEnum(const CSType *type)
{
    return type->IsEnumType() && type->GetBaseType() && type->GetBaseType()->IsCharEnum();
}

// The TEXTIO opcode of a value type among BIT, BIT_VECTOR, BOOLEAN, CHARACTER, INTEGER,
// REAL, STRING and TIME (read and write rows in the same order); -1 for any other.
int TextioOpcode(const CSType *type, int first)
{
    const CSType *base = type ? type->GetBaseType() : nullptr;
    const CSType *const kinds[] = {CSSymTable::BitType,     CSSymTable::Bit_vectorType,
                                   CSSymTable::BooleanType, CSSymTable::CharType,
                                   CSSymTable::IntegerType, CSSymTable::RealType,
                                   CSSymTable::StringType,  CSSymTable::TimeType};
    for (int i = 0; i < 8; ++i) {
        if (base && base == kinds[i]->GetBaseType())
            return first + 2 * i;
    }
    return -1;
}

// The file of a READ or WRITE call's first formal; null after handing a TEXTIO call (whose
// first formal is the line "l") to its generator, or after the internal error.
CSName *FileFormalOf(CSElabInfo *info, CSFunctionCall *call,
                     void (*textio)(CSElabInfo *, CSFunctionCall *), const char *unknown)
{
    const std::vector<Association> actuals = AssociationsOf(call);
    CSName *first = actuals.size() >= 2 ? actuals[0].formal : nullptr;
    if (first && first->IsFileName())
        return first;
    if (first && std::string(first->GetNameStr()) == "l")
        textio(info, call);
    else
        CSError::InternalError(call, __FILE__, __LINE__, unknown);
    return nullptr;
}

// The read or write opcode of a file's element type by its kind: one byte, another discrete
// value, real, physical, array, record; -1 for any other type. The rows of both follow
// that order in the instruction table.
int FileTransferOpcode(const CSType *element, int byteOpcode)
{
    static_assert(CSOp_FileReadRecord == CSOp_FileReadByte + 10 &&
                  CSOp_FileWriteRecord == CSOp_FileWriteByte + 10);
    if (!element)
        return -1;
    int row = -1;
    if (IsByteEnum(element))
        row = 0;
    else if (element->IsDiscreteType())
        row = 1;
    else if (element->IsRealType())
        row = 2;
    else if (element->IsPhysicalType())
        row = 3;
    else if (element->IsArrayType())
        row = 4;
    else if (element->IsRecordType())
        row = 5;
    return row < 0 ? -1 : byteOpcode + 2 * row;
}

void CodeGenTextioRead(CSElabInfo *info, CSFunctionCall *call)
{
    const std::vector<Association> actuals = AssociationsOf(call);
    CSExpr *value = actuals.size() > 1 ? actuals[1].actual : nullptr;
    const int opcode = value ? TextioOpcode(value->GetType(), CSOp_ReadBit) : -1;
    if (opcode < 0) {
        CSError::InternalError(call, __FILE__, __LINE__, "Unknown read type");
        return;
    }
    CSExpr *line = actuals[0].actual;
    const CSEId lineId = line->CodeGen(info, nullptr, kModeValue);
    const CSType *type = value->GetType();
    const bool composite = type->IsCompositeType() != 0;
    const OutValue valueOut = OutDestination(info, value, ExpressionsSlotsOf(type), composite);
    CSExpr *good = actuals.size() > 2 ? actuals[2].actual : nullptr;
    if (good) {
        const OutValue goodOut = OutDestination(info, good, 1, false);
        info->AddCode(new CSCodeReadFromLine(opcode, lineId, valueOut.id, goodOut.id, true));
        WriteBack(info, good, goodOut, false);
    } else {
        info->AddCode(new CSCodeReadFromLine(opcode, lineId, valueOut.id, lineId, false));
    }
    WriteBackLine(info, line, lineId);
    WriteBack(info, value, valueOut, composite);
}

void CodeGenRead(CSElabInfo *info, CSFunctionCall *call)
{
    CSName *fileFormal = FileFormalOf(info, call, CodeGenTextioRead, "Unknown Read Proc");
    if (!fileFormal)
        return;
    const std::vector<Association> actuals = AssociationsOf(call);
    const CSType *element = FileElementType(fileFormal);
    int opcode = FileTransferOpcode(element, CSOp_FileReadByte);
    if (element && element->IsArrayType() && element->IsUnConstrained()) {
        if (actuals.size() < 3 || !actuals[2].actual) {
            CSError::InternalError(call, __FILE__, __LINE__,
                                   "length param missing for unconstr. array read");
            return;
        }
        opcode = CSOp_FileReadUnc;
    }
    if (opcode < 0) {
        CSError::InternalError(call, __FILE__, __LINE__, "Unhandled type of file read");
        return;
    }
    const CSEId file = actuals[0].actual->CodeGen(info, nullptr, kModeValue);
    const bool composite = element->IsCompositeType() != 0;
    CSExpr *value = actuals[1].actual;
    const OutValue valueOut = OutDestination(info, value, ExpressionsSlotsOf(element), composite);
    if (opcode == CSOp_FileReadUnc) {
        CSExpr *length = actuals[2].actual;
        const OutValue lengthOut = OutDestination(info, length, 1, false);
        info->AddCode(new CSTripleCode(opcode, file, valueOut.id, lengthOut.id));
        file.Done(info, 0, 0);
        WriteBack(info, value, valueOut, composite);
        WriteBack(info, length, lengthOut, false);
        return;
    }
    info->AddCode(new CSDoubleCode(opcode, file, valueOut.id));
    file.Done(info, 0, 0);
    WriteBack(info, value, valueOut, composite);
}

void CodeGenTextioWrite(CSElabInfo *info, CSFunctionCall *call)
{
    const std::vector<Association> actuals = AssociationsOf(call);
    CSExpr *value = actuals.size() > 1 ? actuals[1].actual : nullptr;
    const int opcode = value ? TextioOpcode(value->GetType(), CSOp_WriteBit) : -1;
    if (opcode < 0) {
        CSError::InternalError(call, __FILE__, __LINE__, "Unknown Write type");
        return;
    }
    // DIGITS follows the value of a REAL, UNIT that of a TIME, and nothing any other.
    const bool fifthWanted = opcode == CSOp_WriteReal || opcode == CSOp_WriteTime;
    const bool fifthGiven = actuals.size() > 4 && actuals[4].actual;
    if (actuals.size() < 4 || fifthWanted != fifthGiven) {
        CSError::InternalError(call, __FILE__, __LINE__, "bad textio write");
        return;
    }
    CSExpr *line = actuals[0].actual;
    const CSEId lineId = line->CodeGen(info, nullptr, kModeValue);
    const CSEId valueId = value->CodeGen(info, nullptr, kModeValue);
    const CSEId justified = actuals[2].actual->CodeGen(info, nullptr, kModeValue);
    const CSEId field = actuals[3].actual->CodeGen(info, nullptr, kModeValue);
    if (fifthGiven) {
        const CSEId fifth = actuals[4].actual->CodeGen(info, nullptr, kModeValue);
        info->AddCode(new CSQuintCode(opcode, lineId, valueId, justified, field, fifth));
        fifth.Done(info, actuals[4].actual, 0);
    } else {
        info->AddCode(new CSQuadCode(opcode, lineId, valueId, justified, field));
    }
    WriteBackLine(info, line, lineId);
    valueId.Done(info, value, 0);
    justified.Done(info, 0, 0);
    field.Done(info, 0, 0);
}

void CodeGenWrite(CSElabInfo *info, CSFunctionCall *call)
{
    CSName *fileFormal = FileFormalOf(info, call, CodeGenTextioWrite, "Unknown Write Proc");
    if (!fileFormal)
        return;
    const std::vector<Association> actuals = AssociationsOf(call);
    const int opcode = FileTransferOpcode(FileElementType(fileFormal), CSOp_FileWriteByte);
    if (opcode < 0) {
        CSError::InternalError(call, __FILE__, __LINE__, "Unhandled type of file Write");
        return;
    }
    const CSEId file = actuals[0].actual->CodeGen(info, nullptr, kModeValue);
    CSExpr *value = actuals[1].actual;
    const CSEId valueId = value->CodeGen(info, nullptr, kModeValue);
    info->AddCode(new CSDoubleCode(opcode, file, valueId));
    file.Done(info, 0, 0);
    valueId.Done(info, value, 0);
}

void CodeGenFileOpen(CSElabInfo *info, CSFunctionCall *call)
{
    const std::vector<Association> actuals = AssociationsOf(call);
    const bool withStatus = actuals.size() == 4;
    const size_t at = withStatus ? 1 : 0;
    if (actuals.size() < at + 3) {
        CSError::InternalError(call, __FILE__, __LINE__, "bad file_open");
        return;
    }
    const CSEId file = actuals[at].actual->CodeGen(info, nullptr, kModeValue);
    CSExpr *nameExpr = actuals[at + 1].actual;
    const CSEId name = nameExpr->CodeGen(info, nullptr, kModeValue);
    const CSEId kind = actuals[at + 2].actual->CodeGen(info, nullptr, kModeValue);
    if (withStatus) {
        CSExpr *status = actuals[0].actual;
        const OutValue statusOut = OutDestination(info, status, 1, false);
        info->AddCode(new CSQuadCode(CSOp_FileOpenStatus, file, name, kind, statusOut.id));
        WriteBack(info, status, statusOut, false);
    } else {
        info->AddCode(new CSTripleCode(CSOp_FileOpen, file, name, kind));
    }
    file.Done(info, 0, 0);
    name.Done(info, nameExpr, 0);
    kind.Done(info, 0, 0);
}

void CodeGenFileClose(CSElabInfo *info, CSFunctionCall *call)
{
    const std::vector<Association> actuals = AssociationsOf(call);
    const CSEId file = actuals.at(0).actual->CodeGen(info, nullptr, kModeValue);
    info->AddCode(new CSSingleCode(CSOp_FileClose, file));
    file.Done(info, 0, 0);
}

// READLINE (F, L) and WRITELINE (F, L).
void CodeGenLine(CSElabInfo *info, CSFunctionCall *call, int opcode)
{
    const std::vector<Association> actuals = AssociationsOf(call);
    const CSEId file = actuals.at(0).actual->CodeGen(info, nullptr, kModeValue);
    CSExpr *line = actuals.at(1).actual;
    const CSEId lineId = line->CodeGen(info, nullptr, kModeValue);
    info->AddCode(new CSDoubleCode(opcode, file, lineId));
    file.Done(info, 0, 0);
    WriteBackLine(info, line, lineId);
}

void CodeGenReadLine(CSElabInfo *info, CSFunctionCall *call)
{
    CodeGenLine(info, call, CSOp_ReadLine);
}

void CodeGenWriteLine(CSElabInfo *info, CSFunctionCall *call)
{
    CodeGenLine(info, call, CSOp_WriteLine);
}

void CodeGenDeallocate(CSElabInfo *info, CSFunctionCall *call)
{
    const std::vector<Association> actuals = AssociationsOf(call);
    CSExpr *pointer = actuals.at(0).actual;
    const CSEId value = pointer->CodeGen(info, nullptr, kModeValue);
    info->AddCode(new CSSingleCode(CSOp_Deallocate, value));
    if (!IsName(pointer)) {
        // The object behind another name is null afterwards too (LRM 93 3.3.2).
        const DWORD null = 0;
        const CSEId nullId = info->GetNextConstId(1, &null);
        pointer->CodeGen(info, &nullId, kModeStore);
    }
    value.Done(info, 0, 0);
}

using Generator = void (*)(CSElabInfo *, CSFunctionCall *);

// The generators by procedure name, filled on first use.
const std::unordered_map<std::string, Generator> &ImplicitProcHandlers()
{
    static const std::unordered_map<std::string, Generator> handlers{
        {"file_open", CodeGenFileOpen},
        {"file_close", CodeGenFileClose},
        {"read", CodeGenRead},
        {"readline", CodeGenReadLine},
        {"write", CodeGenWrite},
        {"writeline", CodeGenWriteLine},
        {"deallocate", CodeGenDeallocate}};
    return handlers;
}

} // namespace

void CSFunctionCall::CodeGenImplicitProc(CSElabInfo *info)
{
    const std::string name = GetName();
    const auto &handlers = ImplicitProcHandlers();
    const auto found = handlers.find(name);
    if (found == handlers.end()) {
        CSError::InternalError(this, __FILE__, __LINE__, (name + ": Unhandled procedure").c_str());
        return;
    }
    found->second(info, this);
}
