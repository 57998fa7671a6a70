// The records of the two pipes between the simulator and the IDE in one table: their tags,
// fields, binary lengths and handle tag bits. The simulator's writers name records through
// it and the IDE's reader checks every record it reads against it, with a bounded reader
// that trusts no byte of the pipe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

// The command pipe carries the reply to the command being executed, every reply ended by
// "e"; the wave pipe carries status letters, stack reports, time marks and value changes
// at any moment.
enum class CSPipe : uint8_t { kCommand = 0, kWave = 1 };

// Every text record of both pipes. The order is that of kCSPipeRecords.
enum class CSPipeRecordId : uint8_t {
    // command pipe
    kEnd,            // end of the reply to a command
    kSource,         // a source file with a debug line table (reply to "sources")
    kRegion,         // a region of the hierarchy (region get_children)
    kSignalObject,   // a signal or port (region get_objects)
    kOtherObject,    // a constant, generic, variable or loop parameter
    kUpdate,         // an object's current value (update)
    kType,           // a type, before the first record that uses its id
    kWaveObject,     // a probed object (wave)
    kWaveElement,    // an element of a probed array
    kWaveField,      // a field of a probed record
    kWaveValueReply, // the initial value of a probe, as text
    kAddWave,        // a row added to the wave window (wave, separator)
    kBreakpoint,     // a breakpoint set or listed
    kBreakpointGone, // a breakpoint deleted
    // wave pipe
    kRunning,     // a run started or a paused run goes on
    kStopped,     // elaborated, paused, or a run ended able to go on
    kDone,        // the simulation cannot go on, or the simulator exits
    kStackStart,  // first record of a stack report
    kStackLevel,  // one call-stack level, innermost first
    kStackEnd,    // last record of a stack report, with the stop message
    kTimeNoted,   // a time mark the IDE shows
    kTimeSilent,  // a time mark the IDE only takes note of
    kWaveValue,   // a value change that cannot go binary
    kCount
};

// The letters of a record's field signature, one a field after the tag:
//   i  signed 32-bit decimal         u  unsigned 32-bit decimal (region handles)
//   l  signed 64-bit decimal (object handles)
//   m  time in femtoseconds, unsigned decimal, three or more trailing zeros written as
//      'e' and their count ("25e4")
//   b  the flag 0 or 1               c  exactly one byte (a class or kind letter)
//   t  text, possibly empty          n  text that is not empty
//   [  the fields after it are all present or all missing
//   *  any number of further text fields
// Text never holds 0x01 or a line feed: writers send those bytes as blanks.
struct CSPipeRecordSpec {
    CSPipeRecordId id;
    CSPipe pipe;
    const char *tag;    // one or two letters
    int selector;       // records sharing a tag: the value of their first field; else -1
    const char *fields; // the signature
    const char *what;   // for messages
};

// The further structure of the records whose signature ends in '*' is checked in code:
// the type record by its kind letter, the add-wave record's last field (a wave id), the
// breakpoint record's option pairs.
inline constexpr CSPipeRecordSpec kCSPipeRecords[] = {
    {CSPipeRecordId::kEnd, CSPipe::kCommand, "e", -1, "", "end of command"},
    {CSPipeRecordId::kSource, CSPipe::kCommand, "ys", -1, "in", "source file"},
    {CSPipeRecordId::kRegion, CSPipe::kCommand, "R", -1, "uuniiib", "region"},
    {CSPipeRecordId::kSignalObject, CSPipe::kCommand, "S", -1, "lcin[t", "signal object"},
    {CSPipeRecordId::kOtherObject, CSPipe::kCommand, "V", -1, "lcin[t", "object"},
    {CSPipeRecordId::kUpdate, CSPipe::kCommand, "U", -1, "lt", "update"},
    {CSPipeRecordId::kType, CSPipe::kCommand, "t", -1, "inc*", "type"},
    {CSPipeRecordId::kWaveObject, CSPipe::kCommand, "o", -1, "inii", "wave object"},
    {CSPipeRecordId::kWaveElement, CSPipe::kCommand, "i", -1, "iniiii", "wave element"},
    {CSPipeRecordId::kWaveField, CSPipe::kCommand, "f", -1, "iniiii", "wave field"},
    {CSPipeRecordId::kWaveValueReply, CSPipe::kCommand, "w", -1, "it", "wave value"},
    {CSPipeRecordId::kAddWave, CSPipe::kCommand, "a", -1, "*", "add wave"},
    {CSPipeRecordId::kBreakpoint, CSPipe::kCommand, "yb", -1, "iii*", "breakpoint"},
    {CSPipeRecordId::kBreakpointGone, CSPipe::kCommand, "yd", -1, "i", "breakpoint deleted"},
    {CSPipeRecordId::kRunning, CSPipe::kWave, "R", -1, "", "status running"},
    {CSPipeRecordId::kStopped, CSPipe::kWave, "S", -1, "", "status stopped"},
    {CSPipeRecordId::kDone, CSPipe::kWave, "D", -1, "", "status done"},
    {CSPipeRecordId::kStackStart, CSPipe::kWave, "B", 0, "i", "stack start"},
    {CSPipeRecordId::kStackLevel, CSPipe::kWave, "B", 1, "inu[ii", "stack level"},
    {CSPipeRecordId::kStackEnd, CSPipe::kWave, "B", 2, "it", "stack end"},
    {CSPipeRecordId::kTimeNoted, CSPipe::kWave, "T", -1, "mi", "time mark"},
    {CSPipeRecordId::kTimeSilent, CSPipe::kWave, "Z", -1, "mi", "silent time mark"},
    {CSPipeRecordId::kWaveValue, CSPipe::kWave, "w", -1, "it", "wave value"},
};

constexpr const CSPipeRecordSpec &CSPipeSpec(CSPipeRecordId id)
{
    return kCSPipeRecords[static_cast<size_t>(id)];
}

// A binary record (wave pipe only): a first byte with bit 7 set, then the count of the
// bytes that follow, one of lengths; multi-byte integers big-endian.
struct CSPipeBinarySpec {
    uint8_t tag;
    uint8_t lengths[4]; // the valid counts; 0 fills unused entries
    const char *what;
};

// 0xEE: the time step since the last mark in femtoseconds (1, 2, 4 or 8 bytes), then the
// delta's low 16 bits. 0xF7: the wave id (4 bytes), then the value: a position byte, a
// 32-bit integer or a 64-bit physical value.
inline constexpr uint8_t kCSPipeTimeStep = 0xEE;
inline constexpr uint8_t kCSPipeValueChange = 0xF7;
inline constexpr CSPipeBinarySpec kCSPipeBinaryRecords[] = {
    {kCSPipeTimeStep, {3, 4, 6, 10}, "time step"},
    {kCSPipeValueChange, {5, 8, 12, 0}, "value change"},
};

// Handles. A region handle is unsigned 32-bit, below 2^31 (the IDE's commands read it as a
// signed number); 0 names the top of the hierarchy in requests; its two low bits tell an
// instance (0) from a package (2). An object handle is signed 64-bit: the region handle it
// was listed through in the high 32 bits, the object's identity in the low 32 bits, whose
// two low bits tell a signal or port (0), a variable or loop parameter (1) and a constant
// or generic (2).
namespace CSPipeHandle {
inline constexpr uint32_t kTagMask = 3;
inline constexpr uint32_t kInstanceRegion = 0;
inline constexpr uint32_t kPackageRegion = 2;
inline constexpr uint32_t kRegionLimit = 0x80000000u; // every region handle is below it
inline constexpr uint32_t kSignalObject = 0;
inline constexpr uint32_t kVariableObject = 1;
inline constexpr uint32_t kConstantObject = 2;

constexpr int64_t MakeObject(uint32_t region, uint32_t identity)
{
    return static_cast<int64_t>((static_cast<uint64_t>(region) << 32) | identity);
}
constexpr uint32_t RegionOf(int64_t object)
{
    return static_cast<uint32_t>(static_cast<uint64_t>(object) >> 32);
}
constexpr uint32_t IdentityOf(int64_t object)
{
    return static_cast<uint32_t>(static_cast<uint64_t>(object));
}
} // namespace CSPipeHandle

// ---- writing

// A text field: every 0x01 and line feed of the text goes out as a blank, so that no text
// (a VHDL message, a file name) can break the framing.
struct CSPipeText {
    std::string_view text;
};
std::ostream &operator<<(std::ostream &out, CSPipeText text);

inline CSPipeText CSPipeField(const char *text)
{
    return {text ? std::string_view(text) : std::string_view()};
}
inline CSPipeText CSPipeField(const std::string &text)
{
    return {text};
}
template <class Number>
    requires std::is_arithmetic_v<Number>
Number CSPipeField(Number value)
{
    return value;
}
// Single letters go out as one byte, never as a number.
inline char CSPipeField(char letter)
{
    return letter;
}

// Writes one text record: the tag, each field after the separator 0x01, and a line feed
// that flushes the stream.
template <class... Fields>
void CSWritePipeRecord(std::ostream &out, CSPipeRecordId id, const Fields &...fields)
{
    out << CSPipeSpec(id).tag;
    ((out << '\x01' << CSPipeField(fields)), ...);
    out << std::endl;
}
// The same for a record whose fields are only known at run time (the add-wave and
// breakpoint records' options).
inline void CSWritePipeRecord(std::ostream &out, CSPipeRecordId id,
                              const std::vector<std::string> &fields)
{
    out << CSPipeSpec(id).tag;
    for (const std::string &field : fields)
        out << '\x01' << CSPipeField(field);
    out << std::endl;
}

// ---- wave values

// The run-time data kinds of a probed value: 0 an enumeration stored in a byte, 1 a 32-bit
// integer (or a word-sized enumeration), 2 a 64-bit physical value, 3 a double, 6 a file
// and 7 an access value (32-bit handles). value points at the value as stored.
inline constexpr int kCSWaveByte = 0;
inline constexpr int kCSWaveInt = 1;
inline constexpr int kCSWavePhysical = 2;
inline constexpr int kCSWaveReal = 3;
inline constexpr int kCSWaveFile = 6;
inline constexpr int kCSWaveAccess = 7;

// The value field of a text wave value record ("w"); empty for a kind without text.
std::string CSWaveValueText(int kind, const void *value);
// The binary value-change record 0xF7 of a value of kind 0, 1 or 2 into bytes, multi-byte
// integers big-endian; its length (7, 10 or 14), or 0 for a kind that goes as text.
size_t CSMakeBinaryWaveValue(int32_t waveId, int kind, const void *value, uint8_t (&bytes)[14]);

// ---- composite value dumps
//
// An object record ("S", "V") without its value field and an update record ("U") with an
// empty value, of an array or record type not marked "big", are followed by the binary dump
// of the value and a line feed. An array's dump is its element count (4 bytes big-endian,
// equal to the product of its type's range lengths, at most kCSPipeDumpLimit) and its
// elements; a record's is its fields. Elements of enumerations of at most 256 literals take
// one byte; integers, enumerations beyond that, files and accesses 4 bytes big-endian;
// physicals 8 bytes big-endian; reals 8 bytes little-endian; composites their own dump.
// Record fields take 4 bytes for every scalar kind but physicals and reals (8).
inline constexpr uint32_t kCSPipeDumpLimit = 16384;

// ---- reading

// One record as read: a text record's table entry and fields (after the tag), or a binary
// record's entry and the bytes after its length byte. A text record followed by a
// composite value dump holds the dump's bytes (without its line feeds) in bytes.
struct CSPipeRecord {
    const CSPipeRecordSpec *spec = nullptr;
    const CSPipeBinarySpec *binary = nullptr;
    std::vector<std::string> fields;
    std::string bytes;

    // The field as a number; the reader checked it against the signature.
    int32_t Int(size_t index) const;
    int64_t Long(size_t index) const;
    uint32_t Handle(size_t index) const;
};

// Reads the records of one pipe from the bytes fed to it, checking each against the table:
// the tag and kind, the count and form of the fields, a binary record's length byte. It
// never reads past what was fed and never holds more than maxLine bytes of an unfinished
// record. A bad record is consumed as far as its framing shows (a text record to its line
// feed, a binary one by its tag and length byte, a value dump with a misfitting element
// count to its end, an unknown byte alone) and reported, and reading goes on with what
// follows. Command-pipe records may begin with blanks. On the command pipe it learns the
// type records and the type of each object listed, so that it reads the value dumps that
// follow object and update records: a type id must be the next one and name only types read
// before it, an object record must name a known type, an update a listed object, and a dump
// must be whole, of its type's shape, and end with a line feed.
class CSPipeRecordReader {
public:
    static constexpr size_t kDefaultMaxLine = size_t{1} << 20;

    enum class Status { kRecord, kMore, kBad };

    explicit CSPipeRecordReader(CSPipe pipe, size_t maxLine = kDefaultMaxLine);

    void Feed(const void *bytes, size_t count);
    // kRecord: record holds the next record. kMore: the bytes fed end inside a record (or
    // there are none). kBad: error says what was wrong with the bytes just consumed.
    Status Next(CSPipeRecord &record, std::string &error);
    // Bytes fed that no record took yet: at the end of the input, a record cut short.
    size_t Pending() const { return m_data.size() - m_start; }

private:
    // What the reader knows of a type for reading dumps.
    struct TypeShape {
        char kind = 'h';
        bool big = false;
        bool byteSized = false;     // 'c', or 'e' of at most 256 literals: a byte in arrays
        uint64_t length = 0;        // 'a': elements, the product of the range lengths
        std::vector<int32_t> parts; // 'a': the element type; 'r': the field types
    };
    enum class Scan { kDone, kMore, kBad };

    Status NextText(CSPipeRecord &record, std::string &error);
    Status NextBinary(CSPipeRecord &record, std::string &error);
    // The dump of a value of typeId after the text part of record, from dumpStart.
    Status NextDump(CSPipeRecord &record, int32_t typeId, size_t dumpStart, std::string &error);
    void Consume(size_t count);
    // False with error when the record does not fit the types and objects read before;
    // dumpType is the type whose dump follows the record, -1 for none.
    bool FitsWhatWasRead(const CSPipeRecord &record, int32_t &dumpType, std::string &error) const;
    // Notes a type or object record.
    void Learn(const CSPipeRecord &record);
    // Scans the dump of a value of typeId from at, moving at past it when done.
    // misfit gets the first element count that differs from its type's length (the dump is
    // still read to its end); error is a dump whose end cannot be trusted.
    Scan ScanDump(int32_t typeId, size_t &at, int depth, std::string &error,
                  std::string &misfit) const;
    // Bytes of a scalar in a dump: as an array element or as a record field.
    static size_t ScalarBytes(const TypeShape &shape, bool inArray);

    CSPipe m_pipe;
    size_t m_maxLine;
    std::string m_data;      // bytes fed; those before m_start are consumed
    size_t m_start = 0;
    bool m_dropping = false; // inside an overlong line: bytes go until its line feed
    std::vector<TypeShape> m_types;                         // by type id
    std::unordered_map<int64_t, int32_t> m_objectTypes;     // object handle to type id
};

// Checks fields (without the tag) against a record's signature and structure; false with
// the reason in error.
bool CSCheckPipeFields(const CSPipeRecordSpec &spec, const std::vector<std::string> &fields,
                       std::string &error);
// The table entry of a text record by pipe, tag and first field; null for none.
const CSPipeRecordSpec *CSFindPipeRecord(CSPipe pipe, std::string_view tag,
                                         const std::vector<std::string> &fields);
// A time field ("25e4") in femtoseconds; false for anything else or beyond 64 bits.
bool CSParsePipeTime(std::string_view text, int64_t &femtoseconds);

// ---- checks of the table

namespace cspiperecords_detail {
constexpr bool SameText(const char *a, const char *b)
{
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}
constexpr bool ValidSignature(const char *fields)
{
    bool optional = false;
    for (; *fields; ++fields) {
        const char c = *fields;
        if (c == '*')
            return fields[1] == '\0';
        if (c == '[') {
            if (optional)
                return false;
            optional = true;
            continue;
        }
        if (c != 'i' && c != 'u' && c != 'l' && c != 'm' && c != 'b' && c != 'c' && c != 't' &&
            c != 'n')
            return false;
    }
    return true;
}
constexpr bool TableIsSound()
{
    constexpr size_t count = sizeof kCSPipeRecords / sizeof kCSPipeRecords[0];
    if (count != static_cast<size_t>(CSPipeRecordId::kCount))
        return false;
    for (size_t i = 0; i < count; ++i) {
        const CSPipeRecordSpec &spec = kCSPipeRecords[i];
        if (static_cast<size_t>(spec.id) != i || !ValidSignature(spec.fields))
            return false;
        const char first = spec.tag[0];
        if (first == '\0' || (static_cast<unsigned char>(first) & 0x80) != 0)
            return false;
        // A selector is the value of a first field that is a number.
        if (spec.selector >= 0 && spec.fields[0] != 'i')
            return false;
        for (size_t j = 0; j < i; ++j) {
            const CSPipeRecordSpec &other = kCSPipeRecords[j];
            if (other.pipe == spec.pipe && SameText(other.tag, spec.tag) &&
                (other.selector < 0 || spec.selector < 0 || other.selector == spec.selector))
                return false;
        }
    }
    return true;
}
} // namespace cspiperecords_detail

static_assert(cspiperecords_detail::TableIsSound(),
              "pipe records: ids in order, valid signatures, one entry per pipe, tag and kind");
static_assert(kCSPipeBinaryRecords[0].tag & 0x80 && kCSPipeBinaryRecords[1].tag & 0x80,
              "a binary record's first byte has bit 7 set");
