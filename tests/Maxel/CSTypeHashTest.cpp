// The type hash on the types of an analysed package: ids in the order of first use, the
// types an array or record is made of before it, display names with the ranges of array
// subtypes, one id for equal constrained arrays, and each kind's type record.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "AnalysedElabKit.h"
#include "Maxel/CSTypeHash.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSType.h"
#include "VhdlVM/CSRTComposite.h"

namespace {

// The package has a type of each kind the hash records: enumeration, array, record, physical,
// floating and access. byte and octet are equal constrained arrays, empty has a null range, and
// wide has 20000 elements.
const char *const kPackage = R"(
package types is
    type color is (red, green, blue);
    type color_bits is array (color range <>) of bit;
    subtype rgb is color_bits(red to blue);
    subtype byte is bit_vector(7 downto 0);
    subtype octet is bit_vector(7 downto 0);
    subtype empty is bit_vector(0 to -1);
    subtype name5 is string(1 to 5);
    type wide is array (0 to 19999) of bit;
    type pair is record
        count : integer;
        data : byte;
    end record;
    type pairs is array (1 to 2) of pair;
    type distance is range 0 to 1000000
        units
            mm;
            cm = 10 mm;
            m = 100 cm;
        end units;
    type level is range 0.0 to 1.0;
    type int_ref is access integer;
end package;
)";

const CSType *TypeNamed(const char *name)
{
    // The result is null when the unit, its symbol table or the name is missing, or when the name
    // is not a type.
    CSDesignUnit *unit = CSLibraries::FindUnit("work", "types");
    CSSymTable *scope = unit ? unit->GetSymbolTable() : nullptr;
    return scope ? dynamic_cast<const CSType *>(scope->LookupHere(name)) : nullptr;
}

// The type records of the items, the separator shown as '|'.
std::string Records(const std::vector<CSTypeHashItem *> &items)
{
    std::ostringstream out;
    TypeHash.WriteTypeDescriptions(out, items);
    std::string text = out.str();
    // The records are separated by the byte 0x01, which is shown as '|' so that the expected text
    // stays readable.
    for (char &c : text)
        c = c == '\x01' ? '|' : c;
    return text;
}

// What each step inserts: "<name>: id <id>", then the records of the new items.
std::string InsertAll()
{
    std::string text;
    const auto insert = [&](const char *name) {
        const CSType *type = TypeNamed(name);
        // The comma expression appends the message and returns -1 as the id.
        if (!type)
            return text += std::string("no type ") + name + "\n", -1;
        std::vector<CSTypeHashItem *> created;
        // created receives only the items that are new to the hash, component types first. The
        // first byte insert adds bit as id 0 and integer as id 1 before byte itself becomes id 2.
        const int id = TypeHash.Insert(type, created);
        text += std::string(name) + ": id " + std::to_string(id) + "\n" + Records(created);
        return id;
    };
    const int byte = insert("byte");
    insert("byte");
    insert("octet");
    // A value of the unconstrained vector with the same range: the same item.
    std::vector<CSTypeHashItem *> created;
    // The range is built as left, direction, right: (7, -1, 0) is "7 DOWNTO 0" and (1, 1, 3) is "1
    // TO 3". The record prints the same three numbers.
    const CSRTRange range(7, -1, 0);
    const int fromValue =
        TypeHash.InsertWithRanges(TypeNamed("byte")->GetBaseType(), &range, 1, created);
    text += "bit_vector value 7 downto 0: " +
            std::string(fromValue == byte && created.empty() ? "same" : "new") + "\n";
    const CSRTRange other(1, 1, 3);
    TypeHash.InsertWithRanges(TypeNamed("byte")->GetBaseType(), &other, 1, created);
    text += "bit_vector value 1 to 3:\n" + Records(created);
    insert("rgb");
    insert("empty");
    insert("name5");
    // GetItem takes the id that insert returns. With 20000 elements, wide is flagged big, and its
    // record ends in "big".
    const CSTypeHashItem *wide = TypeHash.GetItem(insert("wide"));
    text += std::string("wide is big: ") + (wide && wide->IsBig() ? "yes" : "no") + "\n";
    for (const char *name : {"pairs", "distance", "level", "int_ref"})
        insert(name);
    // pair was already added as the element of pairs, so this insert creates nothing. With an
    // integer and a byte it is not big.
    const CSTypeHashItem *pair = TypeHash.GetItem(TypeHash.Insert(TypeNamed("pair"), created));
    text += std::string("pair is big: ") + (pair && pair->IsBig() ? "yes" : "no") + "\n";
    return text;
}

TEST(CSTypeHash, IdsRecordsAndDisplayNamesOfEachKind)
{
    // ElaborateAnalysed analyses the package and then calls InsertAll. An empty analysis text
    // means analysis reported nothing.
    const elabtest::AnalysedRun run = elabtest::ElaborateAnalysed(kPackage, {"types"}, InsertAll);
    ASSERT_EQ(run.analysis, "");
    // An array record holds the element type id, 1, the index type id, then left, direction and
    // right. For color_bits, "4|0|1|2" gives color, then positions 0 to 2. A record type lists its
    // field count and then name and type-id pairs. A physical type lists its unit count and then
    // each unit's size in mm followed by its name.
    EXPECT_EQ(run.text, "byte: id 2\n"
                        "t|0|bit|e|2|'0'|'1'\n"
                        "t|1|integer|i\n"
                        "t|2|bit_vector(7 DOWNTO 0)|a|0|1|1|7|-1|0\n"
                        "byte: id 2\n"
                        "octet: id 2\n"
                        "bit_vector value 7 downto 0: same\n"
                        "bit_vector value 1 to 3:\n"
                        "t|3|bit_vector(1 TO 3)|a|0|1|1|1|1|3\n"
                        "rgb: id 5\n"
                        "t|4|color|e|3|red|green|blue\n"
                        "t|5|color_bits(red TO blue)|a|0|1|4|0|1|2\n"
                        "empty: id 6\n"
                        "t|6|bit_vector(0 TO -1)|a|0|1|1|0|1|-1\n"
                        "name5: id 8\n"
                        "t|7|character|c\n"
                        "t|8|string(1 TO 5)|a|7|1|1|1|1|5\n"
                        "wide: id 9\n"
                        "t|9|wide|a|0|1|1|0|1|19999|big\n"
                        "wide is big: yes\n"
                        "pairs: id 11\n"
                        "t|10|pair|r|2|count|1|data|2\n"
                        "t|11|pairs|a|10|1|1|1|1|2\n"
                        "distance: id 12\n"
                        "t|12|distance|p|3|1|mm|10|cm|1000|m\n"
                        "level: id 13\n"
                        "t|13|level|f\n"
                        "int_ref: id 14\n"
                        "t|14|int_ref|h\n"
                        "pair is big: no\n");
}

} // namespace
