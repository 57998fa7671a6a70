// Object and update records of elaborated package constants, byte for byte: each scalar
// kind's value text, composite dumps of each element and field kind, a value too large
// to dump, a big object; and the same bytes read back by the command pipe's reader.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "AnalysedElabKit.h"
#include "Common/CSPipeRecords.h"
#include "Maxel/CSBrowseRecords.h"
#include "Maxel/CSTypeHash.h"
#include "TestSupport.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSType.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSRTArray.h"

namespace {

// Each constant exercises one value kind: enumeration, physical, real, bit and character arrays,
// arrays of integer, real, time and record elements, a record, and a 20000-element array whose
// type record is marked big; chars and int_ref are used only as types.
const char *const kPackage = R"(
package vals is
    type color is (red, green, blue);
    type pair is record
        count : integer;
        d : time;
        r : real;
        c : color;
    end record;
    type int_ref is access integer;
    type chars is file of character;
    type ints is array (1 to 2) of integer;
    type reals is array (0 to 1) of real;
    type dists is array (0 to 1) of time;
    type pairs is array (1 to 2) of pair;
    type wide is array (0 to 19999) of bit;
    constant i_neg : integer := -1;
    constant c_col : color := blue;
    constant c_far : time := 5 us;
    constant c_real : real := 1.5;
    constant c_bits : bit_vector(0 to 3) := "1010";
    constant c_str : string := "hi";
    constant c_ints : ints := (-1, 256);
    constant c_reals : reals := (1.5, -2.0);
    constant c_dists : dists := (1 fs, 5 us);
    constant c_pair : pair := (7, 1 fs, 0.5, green);
    constant c_pairs : pairs := ((1, 1 fs, 0.0, red), (-2, 2 fs, 1.0, blue));
    constant c_wide : wide := (others => '1');
end package;
)";

// The lookup is in the package's own scope only; a missing unit or symbol table gives null.
const CSSymbol *SymbolNamed(const char *name)
{
    CSDesignUnit *unit = CSLibraries::FindUnit("work", "vals");
    CSSymTable *scope = unit ? unit->GetSymbolTable() : nullptr;
    return scope ? scope->LookupHere(name) : nullptr;
}

// The type records of the object's new types, then its object record (a "V" of constant
// class, handle 4 << 32 | 2 + 4 * n), then, unless big, its update record. forceSmall
// writes the record as if the type were not big.
void WriteOne(const char *name, int n, std::ostream &out, bool forceSmall = false)
{
    // A name that is a type rather than an object fails the cast and writes "no object" into the
    // output, which the expected text would then show.
    const auto *object = dynamic_cast<const CSName *>(SymbolNamed(name));
    if (!object) {
        out << "no object " << name;
        return;
    }
    const CSType *type = object->GetType();
    const DWORD *slot = CSElabInfoBase::GetData(object->GetEId());
    std::vector<CSTypeHashItem *> created;
    int typeId = -1;
    // An unconstrained array type takes its bounds from the elaborated value, so c_str is hashed
    // as "string(1 TO 2)" and c_bits as "bit_vector(0 TO 3)".
    if (type->IsArrayType() && type->IsUnConstrained()) {
        const auto *value = CSFrameSlot::GetObject<CSRTArray>(slot);
        typeId = TypeHash.InsertWithRanges(type, value->GetRange(), value->GetDimensions(),
                                           created);
    } else {
        typeId = TypeHash.Insert(type, created);
    }
    // Only items created by this insert are written: integer, hashed for i_neg, is not written
    // again for c_ints, and bit (4) comes out before bit_vector (5).
    TypeHash.WriteTypeDescriptions(out, created);
    // A big type gets an object record without a value and no update record, as c_wide shows.
    const bool big = TypeHash.GetItem(typeId)->IsBig() && !forceSmall;
    // For n = 1 the handle is 4 << 32 plus 6, which is 17179869190; each following object adds 4.
    const int64_t handle = CSPipeHandle::MakeObject(4, 2 + 4 * static_cast<uint32_t>(n));
    CSWriteObjectRecord(out, {false, handle, 'c', typeId, name}, type, slot, big);
    if (!big)
        CSWriteUpdateRecord(out, std::to_string(handle).c_str(), type, slot);
}

// Each record as the command pipe's reader reads it, '|' for the separator, a dump in hex.
std::string ReadBack(const std::string &bytes)
{
    CSPipeRecordReader reader(CSPipe::kCommand);
    reader.Feed(bytes.data(), bytes.size());
    std::string text;
    CSPipeRecord record;
    std::string error;
    // The loop ends on kMore, when no whole record is left; a bad record adds its error and the
    // loop goes on to the next one.
    for (CSPipeRecordReader::Status status;
         (status = reader.Next(record, error)) != CSPipeRecordReader::Status::kMore;) {
        if (status == CSPipeRecordReader::Status::kBad) {
            text += "! " + error + "\n";
            continue;
        }
        text += record.spec->tag;
        for (const std::string &field : record.fields)
            text += "|" + field;
        if (!record.bytes.empty())
            text += " dump " + korvantest::ToHex(record.bytes);
        text += "\n";
    }
    // Bytes still pending after the last whole record mean a record was cut, and their count is
    // shown.
    if (reader.Pending() > 0)
        text += "! cut: " + std::to_string(reader.Pending()) + " bytes\n";
    return text;
}

std::string WriteAll()
{
    std::ostringstream out;
    // Here n runs from 1 to 12, giving each object its own handle.
    int n = 0;
    for (const char *name : {"i_neg", "c_col", "c_far", "c_real", "c_bits", "c_str", "c_ints",
                             "c_reals", "c_dists", "c_pair", "c_pairs", "c_wide"})
        WriteOne(name, ++n, out);
    std::string text = ReadBack(out.str());
    // The value of more than 16384 elements when its type were not marked big: the text
    // part, a line feed, no dump, a line feed.
    std::ostringstream small;
    // This is the 13th object, so its handle is 4 << 32 plus 54, which is 17179869238, the digits
    // seen in the hex of the expected "not big" line.
    WriteOne("c_wide", ++n, small, true);
    // Cutting at the first "V" followed by a separator drops any type record written before the
    // object record.
    text += "not big: " + korvantest::ToHex(small.str().substr(small.str().find("V\x01"))) + "\n";
    // Files and accesses by their slot's 32-bit value.
    const DWORD word[2] = {0x2a, 0};
    for (const char *name : {"chars", "int_ref"})
        text += CSObjectValueText(dynamic_cast<const CSType *>(SymbolNamed(name)), word) + "\n";
    return text;
}

TEST(CSBrowseRecords, ValuesOfEachKindAndTheirDumpsReadBack)
{
    // An empty analysis text means the package analysed without messages before WriteAll ran.
    const elabtest::AnalysedRun run = elabtest::ElaborateAnalysed(kPackage, {"vals"}, WriteAll);
    ASSERT_EQ(run.analysis, "");
    // In the expected dumps an array starts with its four-byte element count, integers and times
    // are big-endian (256 is 00 00 01 00, and 5 us is 5000000000 fs), reals are eight bytes with
    // the low byte first (1.5 ends f8 3f), and an enumeration value is its position, so blue is 2.
    EXPECT_EQ(run.text,
        "t|0|integer|i\n"
        "V|17179869190|c|0|i_neg|-1\n"
        "U|17179869190|-1\n"
        "t|1|color|e|3|red|green|blue\n"
        "V|17179869194|c|1|c_col|2\n"
        "U|17179869194|2\n"
        "t|2|time|p|8|1|fs|1000|ps|1000000|ns|1000000000|us|1000000000000|ms|100000000000"
        "0000|sec|60000000000000000|min|3600000000000000000|hr\n"
        "V|17179869198|c|2|c_far|5000000000\n"
        "U|17179869198|5000000000\n"
        "t|3|real|f\n"
        "V|17179869202|c|3|c_real|1.5\n"
        "U|17179869202|1.5\n"
        "t|4|bit|e|2|'0'|'1'\n"
        "t|5|bit_vector(0 TO 3)|a|4|1|0|0|1|3\n"
        "V|17179869206|c|5|c_bits dump 00 00 00 04 01 00 01 00\n"
        "U|17179869206| dump 00 00 00 04 01 00 01 00\n"
        "t|6|character|c\n"
        "t|7|string(1 TO 2)|a|6|1|0|1|1|2\n"
        "V|17179869210|c|7|c_str dump 00 00 00 02 68 69\n"
        "U|17179869210| dump 00 00 00 02 68 69\n"
        "t|8|ints|a|0|1|0|1|1|2\n"
        "V|17179869214|c|8|c_ints dump 00 00 00 02 ff ff ff ff 00 00 01 00\n"
        "U|17179869214| dump 00 00 00 02 ff ff ff ff 00 00 01 00\n"
        "t|9|reals|a|3|1|0|0|1|1\n"
        "V|17179869218|c|9|c_reals dump "
        "00 00 00 02 00 00 00 00 00 00 f8 3f 00 00 00 00 00 00 00 c0\n"
        "U|17179869218| dump 00 00 00 02 00 00 00 00 00 00 f8 3f 00 00 00 00 00 00 00 c0\n"
        "t|10|dists|a|2|1|0|0|1|1\n"
        "V|17179869222|c|10|c_dists dump "
        "00 00 00 02 00 00 00 00 00 00 00 01 00 00 00 01 2a 05 f2 00\n"
        "U|17179869222| dump 00 00 00 02 00 00 00 00 00 00 00 01 00 00 00 01 2a 05 f2 00\n"
        "t|11|pair|r|4|count|0|d|2|r|3|c|1\n"
        "V|17179869226|c|11|c_pair dump "
        "00 00 00 07 00 00 00 00 00 00 00 01 00 00 00 00 00 00 e0 3f 00 00 00 01\n"
        "U|17179869226| dump "
        "00 00 00 07 00 00 00 00 00 00 00 01 00 00 00 00 00 00 e0 3f 00 00 00 01\n"
        "t|12|pairs|a|11|1|0|1|1|2\n"
        "V|17179869230|c|12|c_pairs dump "
        "00 00 00 02 00 00 00 01 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 00 ff ff ff fe 00 00 00 00 00 00 00 02 00 00 00 00 00 00 f0 3f 00 00 00 02\n"
        "U|17179869230| dump "
        "00 00 00 02 00 00 00 01 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 00 ff ff ff fe 00 00 00 00 00 00 00 02 00 00 00 00 00 00 f0 3f 00 00 00 02\n"
        "t|13|wide|a|4|1|0|0|1|19999|big\n"
        "V|17179869234|c|13|c_wide\n"
        "not big: 56 01 31 37 31 37 39 38 36 39 32 33 38 01 63 01 31 33 01 63 5f 77 69 64"
        " 65 0a 0a 55 01 31 37 31 37 39 38 36 39 32 33 38 01 0a 0a\n"
        "FILE:0000002a\n"
        "ACSS:0000002a\n");
}

} // namespace
