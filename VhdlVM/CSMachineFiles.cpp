// The run-time support of the access, FILE and TEXTIO instructions.
#include "VhdlVM/CSMachineFiles.h"

#include <cstdio>

#include "Common/CSError.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSMachineFuncs.h"
#include "VhdlVM/CSRTAccess.h"
#include "VhdlVM/CSRTArray.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSSimException.h"
#include "VhdlVM/CSTTable.h"

namespace {

// Raised by CSRTDereference with the BadAccess exception kind when the access word is zero.
const CSError MsgNullDereference(CSErr_Error, "CSSIM0049",
                                 "Trying to dereference a NULL access pointer");
// Raised by CSRTReadFromLine before any reader runs, with the IndexOrDirection exception kind.
const CSError MsgBadLine(CSErr_Error, "CSSIM0034", "Read from a bad LINE variable");
// Its two arguments are the requested unit scaled by CSResolutionUnit, and the name of the
// resolution unit that CSRTTimeText falls back to.
const CSError
    MsgUnknownTimeUnit(CSErr_Warning, "CSSIM0031",
                       "Units field value '%g' is not a known unit of time. Defaulting to '%s'");

// The string a usable LINE cell (null, or FromWord's) designates: a live cell holding a
// one-dimensional byte array; null otherwise. Arrays of byte elements are byte arrays.
CSRTByteArray *LineString(const CSRTAccess *cell)
{
    // A null word, a cell that is no longer live and a cell holding something other than an array
    // all count as no line. READ then raises CSSIM0034, while WRITE starts a new line.
    if (!cell || !cell->IsLive() || cell->GetType() != CSRTData_Array)
        return nullptr;
    // GetCompositeUnsafe is reached only after the live and array-type checks above.
    auto *text = static_cast<CSRTArray *>(cell->GetCompositeUnsafe());
    return text && text->GetElementType() == CSRTData_Byte && text->GetDimensions() == 1
               ? static_cast<CSRTByteArray *>(text)
               : nullptr;
}

// printf into a string of whatever length the conversion needs.
template <class... Args> std::string Printed(const char *format, Args... args)
{
    // With a null buffer and size 0, snprintf only returns the length the conversion needs,
    // without the terminator. A negative result (an encoding error) leaves the string empty.
    const int length = std::snprintf(nullptr, 0, format, args...);
    std::string text(static_cast<size_t>(length > 0 ? length : 0), '\0');
    // The extra byte is room for snprintf's terminating null, which lands on the string's own
    // terminator slot, so the text keeps exactly length characters.
    if (length > 0)
        std::snprintf(text.data(), text.size() + 1, format, args...);
    return text;
}

} // namespace

CSRTAccess *CSRTDereference(DWORD word)
{
    // CSRTRunTimeError throws, so FromWord is never reached with a zero word.
    if (word == 0)
        CSRTRunTimeError(MsgNullDereference, CSSimException::BadAccess);
    return CSRTAccess::FromWord(word);
}

std::string CSRTStringText(const CSRTArray *value)
{
    if (!value || value->GetSize() == 0)
        return std::string();
    // Exactly GetSize bytes are copied with no terminator assumed, so embedded zero bytes stay in
    // the text.
    return std::string(static_cast<const char *>(value->GetData()),
                       static_cast<size_t>(value->GetSize()));
}

void CSRTCreateNamedFile(DWORD *slot, const CSRTArray *name, int kind)
{
    const std::string text = CSRTStringText(name);
    const auto mode = static_cast<CSRTFileMode>(kind);
    // The object is created and stored even when the open fails, so the declared file still has an
    // object.
    auto *file = new CSRTFile(text.c_str(), mode);
    CSFrameSlot::SetObject(slot, file);
    CSRTFile::HandleBadFileStatus(file, file->GetStatus(), "FILE declaration", mode, text.c_str());
}

void CSRTOpenFile(CSRTFile *file, const CSRTArray *name, int kind, DWORD *status)
{
    const std::string text = CSRTStringText(name);
    const auto mode = static_cast<CSRTFileMode>(kind);
    // With a status operand the result is only stored, and handling a failure is left to the VHDL
    // code.
    const int result = CSRTFile::FileOpen(file, text.c_str(), mode);
    if (status)
        CSFrameSlot::SetInt(status, result);
    else
        CSRTFile::HandleBadFileStatus(file, result, "FILE_OPEN", mode, text.c_str());
}

int CSRTReadFromLine(CSRTLineReadKind kind, DWORD lineWord, DWORD *value, int report)
{
    CSRTAccess *line = CSRTAccess::FromWord(lineWord);
    if (!LineString(line))
        CSRTRunTimeError(MsgBadLine, CSSimException::IndexOrDirection);
    // One 32-bit result is shared by the bit, boolean, character and integer readers.
    int32_t single = 0;
    switch (kind) {
    case CSRTLineRead_Real: {
        double real = 0;
        const int good = CSRTFile::ReadRealFromLine(report, line, &real);
        // On failure the target slot is left untouched, so V keeps its old value.
        if (good)
            CSFrameSlot::SetReal(value, real);
        return good;
    }
    case CSRTLineRead_Time: {
        int64_t time = 0;
        const int good = CSRTFile::ReadTimeFromLine(report, line, &time);
        if (good)
            CSFrameSlot::SetBigInt(value, time);
        return good;
    }
    case CSRTLineRead_BitVector:
    case CSRTLineRead_String: {
        // String and bit-vector reads fill the array object already held in the target slot; no
        // new array is made.
        auto *array = CSFrameSlot::GetObject<CSRTArray>(value);
        if (!array)
            CSRTMissingComposite();
        return kind == CSRTLineRead_String ? CSRTFile::ReadStringFromLine(report, line, array)
                                           : CSRTFile::ReadBVFromLine(report, line, array);
    }
    case CSRTLineRead_Bit:
    case CSRTLineRead_Boolean:
    case CSRTLineRead_Character:
    case CSRTLineRead_Integer: {
        int good = 0;
        if (kind == CSRTLineRead_Bit)
            good = CSRTFile::ReadBitFromLine(report, line, &single);
        else if (kind == CSRTLineRead_Boolean)
            good = CSRTFile::ReadBoolFromLine(report, line, &single);
        else if (kind == CSRTLineRead_Character)
            good = CSRTFile::ReadCharFromLine(report, line, &single);
        else
            good = CSRTFile::ReadIntFromLine(report, line, &single);
        if (good)
            CSFrameSlot::SetInt(value, single);
        return good;
    }
    }
    // A kind outside the enum reads nothing and reports failure.
    return 0;
}

// ---- WRITE

void CSRTJustify(std::string &text, int left, int field)
{
    // For example, "42" with field 5 becomes "   42", or "42   " when left. A field of 0 or less
    // never pads.
    if (field <= static_cast<int>(text.size()))
        return;
    const size_t blanks = static_cast<size_t>(field) - text.size();
    if (left)
        text.append(blanks, ' ');
    else
        text.insert(0, blanks, ' ');
}

std::string CSRTRealText(double value, int digits)
{
    if (digits > 0)
        return Printed("%.*f", digits, value);
    // For example, "1.500000e+000" has '0' three characters from the end, so that character is
    // dropped, giving "e+00". "e+100" has '1' there and is kept. "e+00" has '+' there and is kept.
    std::string text = Printed("%e", value);
    // Exponents below 100 have two digits, also where the C library writes three.
    if (text.size() >= 3 && text[text.size() - 3] == '0')
        text.erase(text.size() - 3, 1);
    return text;
}

std::string CSRTTimeText(int64_t value, int64_t unit)
{
    // Both count resolution units; a unit finer than the resolution counts none.
    int unitIx = -1;
    // The last matching entry wins. Entries with a zero count never match, so a unit of 0 always
    // warns.
    for (int i = 0; i < CSTTableSize; ++i) {
        if (CSTTableResolved[i].count != 0 && CSTTableResolved[i].count == unit)
            unitIx = i;
    }
    if (unitIx < 0) {
        unitIx = CSResolutionUnitIx;
        CSRTRunTimeWarning(MsgUnknownTimeUnit,
                           static_cast<double>(unit) * static_cast<double>(CSResolutionUnit),
                           CSTTable[unitIx].name);
    }
    // The formatted text is copied into the std::string through c_str.
    return CSRTKernel::FormatTime(value, unitIx).c_str();
}

std::string CSRTBitVectorText(const CSRTArray *value)
{
    std::string text;
    if (!value)
        CSRTMissingComposite();
    text.reserve(static_cast<size_t>(value->GetSize()));
    // Byte elements are read as unsigned char and other elements as a 32-bit frame slot, so any
    // non-zero value prints '1'.
    const bool bytes = value->GetElementType() == CSRTData_Byte;
    for (int i = 0; i < value->GetSize(); ++i) {
        const void *element = value->GetElementAt(i);
        const int32_t bit = bytes ? *static_cast<const unsigned char *>(element)
                                  : CSFrameSlot::GetInt(static_cast<const DWORD *>(element));
        text += bit ? '1' : '0';
    }
    return text;
}

void CSRTAppendToLine(DWORD *lineWord, std::string text, int left, int field)
{
    // Padding is applied before appending, so the blanks become part of the line's text.
    CSRTJustify(text, left, field);
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
    const int length = static_cast<int>(text.size());
    CSRTAccess *line = CSRTAccess::FromWord(*lineWord);
    if (CSRTByteArray *string = LineString(line)) {
        // Copy on write: another LINE (or a slice) sharing the string keeps its text.
        if (string->GetRefCnt() != 1 || string->IsView()) {
            auto *copy = new CSRTByteArray(static_cast<const unsigned char *>(string->GetData()),
                                           string->GetSize());
            // The cell now designates the private copy, and the shared string stays with its other
            // holders.
            line->ReplaceComposite(copy);
            string = copy;
        }
        string->Append(bytes, length);
        return;
    }
    // This path is taken for a null, stale or non-string line. The word in *lineWord is
    // overwritten with the new cell's word.
    auto *fresh = new CSRTByteArray(bytes, length);
    auto *cell = new CSRTAccess(fresh);
    fresh->Deref(); // the cell holds the string now
    *lineWord = cell->GetWord();
}
