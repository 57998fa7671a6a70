// Writing text fields of the pipe records, and the bounded reader that checks each record
// against the table.
#include "Common/CSPipeRecords.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

// Splits a text record's tag from its first field and each field from the next; operator<< turns
// this byte, like a line feed, into a blank inside written text.
constexpr char kSeparator = '\x01';

// True only when the whole text is a base-10 number that fits Number. from_chars refuses overflow
// and a leading '+', and the end check refuses trailing bytes, so "" and "12x" fail. A leading '-'
// is taken only for signed types.
template <class Number> bool ParseDecimal(std::string_view text, Number &value)
{
    if (text.empty())
        return false;
    const char *end = text.data() + text.size();
    const std::from_chars_result result = std::from_chars(text.data(), end, value, 10);
    return result.ec == std::errc() && result.ptr == end;
}

// True for a non-empty run of ASCII digits and nothing else, so any sign is refused before a parse
// is tried.
bool IsDigits(std::string_view text)
{
    if (text.empty())
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// One field against one signature letter; false with the reason.
bool CheckField(char letter, const std::string &field, std::string &reason)
{
    // One holder per width; each parse writes into it only to test the field, and the parsed value
    // is then thrown away.
    int32_t i32 = 0;
    uint32_t u32 = 0;
    int64_t i64 = 0;
    switch (letter) {
    case 'i':
        if (ParseDecimal(field, i32))
            return true;
        reason = "is not a 32-bit number";
        return false;
    case 'u':
        // For 'u' the field must be plain digits that fit 32 unsigned bits, so "4294967295" passes
        // and "4294967296" fails.
        if (IsDigits(field) && ParseDecimal(field, u32))
            return true;
        reason = "is not an unsigned 32-bit number";
        return false;
    case 'l':
        if (ParseDecimal(field, i64))
            return true;
        reason = "is not a 64-bit number";
        return false;
    case 'm':
        // For 'm' the field is a femtosecond count, either plain digits or digits, 'e' and an
        // exponent, as in "3e6".
        if (CSParsePipeTime(field, i64))
            return true;
        reason = "is not a time in femtoseconds";
        return false;
    case 'b':
        if (field == "0" || field == "1")
            return true;
        reason = "is not 0 or 1";
        return false;
    case 'c':
        if (field.size() == 1)
            return true;
        reason = "is not one letter";
        return false;
    case 'n':
        if (!field.empty())
            return true;
        reason = "is empty";
        return false;
    // Any other letter accepts any text, an empty field included.
    default: // 't'
        return true;
    }
}

// Field numbers in the message count from 1. The quoted field is cut to 40 characters to keep the
// message short.
std::string FieldError(const CSPipeRecordSpec &spec, size_t index, const std::string &field,
                       const std::string &reason)
{
    return std::string(spec.what) + " record \"" + spec.tag + "\": field " +
           std::to_string(index + 1) + " \"" + field.substr(0, 40) + "\" " + reason;
}

std::string CountError(const CSPipeRecordSpec &spec, size_t count)
{
    return std::string(spec.what) + " record \"" + spec.tag + "\": " + std::to_string(count) +
           " fields do not fit";
}

// True when the field parses as a signed 32-bit decimal.
bool IsNumber(const std::string &field)
{
    int32_t value = 0;
    return ParseDecimal(field, value);
}

// count fields of pairs (or singles) after first, given by a count field that must match
// exactly what is there: counts never size anything.
bool CountedFieldsFit(const std::vector<std::string> &fields, size_t countAt, size_t perItem,
                      size_t &end)
{
    // The count must be a non-negative 32-bit number, and its items must fit in the fields after
    // it. The product is taken in 64 bits so a huge count cannot wrap. For example, with fields
    // "5","n","e","3","a","b","c", countAt 3 and perItem 1: count 3, rest 3, end 7. Whether more
    // fields may follow end is left to the caller.
    int32_t count = 0;
    if (countAt >= fields.size() || !ParseDecimal(fields[countAt], count) || count < 0)
        return false;
    const size_t rest = fields.size() - countAt - 1;
    if (static_cast<uint64_t>(count) * perItem > rest)
        return false;
    end = countAt + 1 + static_cast<size_t>(count) * perItem;
    return true;
}

bool OptionalBigAt(const std::vector<std::string> &fields, size_t end)
{
    // Nothing may follow the counted items except, optionally, one field that reads exactly "big".
    return fields.size() == end || (fields.size() == end + 1 && fields[end] == "big");
}

// After id, name and kind letter: the kind's own fields.
bool CheckTypeKind(const std::vector<std::string> &fields)
{
    size_t end = 0;
    // Scalar kinds 'c', 'i', 'f' and 'h' allow no fields after the kind letter.
    switch (fields[2][0]) {
    case 'c':
    case 'i':
    case 'f':
    case 'h':
        return fields.size() == 3;
    // An enumeration is a count followed by exactly that many non-empty names.
    case 'e':
        if (!CountedFieldsFit(fields, 3, 1, end) || fields.size() != end)
            return false;
        for (size_t i = 4; i < end; ++i) {
            if (fields[i].empty())
                return false;
        }
        return true;
    // This kind takes a count and exactly that many pairs; the pair contents are not checked.
    case 'p':
        return CountedFieldsFit(fields, 3, 2, end) && fields.size() == end;
    case 'a': {
        // An array has its element type at field 3 and the dimension count at field 4, then four
        // numbers per dimension: index type, left, direction, right. The direction must be 1 or
        // -1. With dimension fields "3","0","1","7", end is 9, and a tenth field may only be
        // "big".
        int32_t dimensions = 0;
        if (fields.size() < 5 || !IsNumber(fields[3]) || !ParseDecimal(fields[4], dimensions) ||
            dimensions < 1 || static_cast<uint64_t>(dimensions) * 4 > fields.size() - 5)
            return false;
        end = 5 + static_cast<size_t>(dimensions) * 4;
        for (size_t i = 5; i < end; ++i) {
            if (!IsNumber(fields[i]))
                return false;
            if ((i - 5) % 4 == 2 && fields[i] != "1" && fields[i] != "-1")
                return false;
        }
        return OptionalBigAt(fields, end);
    }
    // A record is a count of (name, type id) pairs with non-empty names, optionally followed by
    // "big".
    case 'r':
        if (!CountedFieldsFit(fields, 3, 2, end))
            return false;
        for (size_t i = 4; i < end; i += 2) {
            if (fields[i].empty() || !IsNumber(fields[i + 1]))
                return false;
        }
        return OptionalBigAt(fields, end);
    default:
        return false;
    }
}

// The structure that a trailing '*' leaves to code.
bool CheckStructure(const CSPipeRecordSpec &spec, const std::vector<std::string> &fields,
                    std::string &error)
{
    bool fits = true;
    switch (spec.id) {
    case CSPipeRecordId::kType:
        fits = CheckTypeKind(fields);
        break;
    case CSPipeRecordId::kAddWave:
        // Option words and values, "-pos" and a number, then the wave id.
        fits = !fields.empty() && IsNumber(fields.back());
        break;
    case CSPipeRecordId::kBreakpoint:
        // Fields after the third must come in pairs.
        fits = (fields.size() - 3) % 2 == 0;
        break;
    default:
        break;
    }
    if (!fits)
        error = std::string(spec.what) + " record \"" + spec.tag + "\": malformed fields";
    return fits;
}

} // namespace

// Writes the text with each separator byte and each line feed turned into a blank, so a text field
// cannot split or end a record early. For example, "a\nb" goes out as "a b".
std::ostream &operator<<(std::ostream &out, CSPipeText text)
{
    std::string_view rest = text.text;
    for (size_t bad; (bad = rest.find_first_of("\x01\n")) != std::string_view::npos;) {
        out.write(rest.data(), static_cast<std::streamsize>(bad));
        out.put(' ');
        rest.remove_prefix(bad + 1);
    }
    return out.write(rest.data(), static_cast<std::streamsize>(rest.size()));
}

// Reads digits, then optionally 'e' and an exponent no greater than 19. Each multiplication by 10
// is checked for 64-bit overflow, and the result must also fit int64. So "15e3" gives 15000, while
// "1e19" fails because 10^19 exceeds INT64_MAX. An empty mantissa, as in "e5", fails, and so does
// a bare trailing "e".
bool CSParsePipeTime(std::string_view text, int64_t &femtoseconds)
{
    const size_t e = text.find('e');
    uint64_t mantissa = 0;
    if (!IsDigits(text.substr(0, e)) || !ParseDecimal(text.substr(0, e), mantissa))
        return false;
    unsigned exponent = 0;
    if (e != std::string_view::npos) {
        if (!IsDigits(text.substr(e + 1)) || !ParseDecimal(text.substr(e + 1), exponent) ||
            exponent > 19)
            return false;
    }
    for (unsigned i = 0; i < exponent; ++i) {
        if (__builtin_mul_overflow(mantissa, 10u, &mantissa))
            return false;
    }
    if (mantissa > static_cast<uint64_t>(INT64_MAX))
        return false;
    femtoseconds = static_cast<int64_t>(mantissa);
    return true;
}

// Returns the first table entry on this pipe with this tag. An entry with a non-negative selector
// matches only when field 0 is that selector in decimal, so entries sharing a tag are told apart
// by their first field. Returns null when nothing matches.
const CSPipeRecordSpec *CSFindPipeRecord(CSPipe pipe, std::string_view tag,
                                         const std::vector<std::string> &fields)
{
    for (const CSPipeRecordSpec &spec : kCSPipeRecords) {
        if (spec.pipe != pipe || tag != spec.tag)
            continue;
        if (spec.selector < 0 ||
            (!fields.empty() && fields[0] == std::to_string(spec.selector)))
            return &spec;
    }
    return nullptr;
}

bool CSCheckPipeFields(const CSPipeRecordSpec &spec, const std::vector<std::string> &fields,
                       std::string &error)
{
    // The signature has one letter per field. Letters after '[' are an optional group: they are
    // all present or all absent. A '*' ends the letters and allows further fields, which are left
    // to CheckStructure. For example, "iin[t" accepts 3 or 4 fields.
    const std::string_view signature = spec.fields;
    const size_t star = signature.find('*');
    const size_t bracket = signature.find('[');
    const std::string_view letters = signature.substr(0, star);
    size_t required = letters.size();
    size_t all = letters.size();
    if (bracket != std::string_view::npos) {
        required = bracket;
        all = letters.size() - 1;
    }
    const bool fits = star != std::string_view::npos
                          ? fields.size() >= required
                          : fields.size() == required || fields.size() == all;
    if (!fits) {
        error = CountError(spec, fields.size());
        return false;
    }
    size_t index = 0;
    std::string reason;
    // When the optional group is absent, the loop stops at the last field. Fields beyond the
    // letters, allowed by '*', are not checked here.
    for (const char letter : letters) {
        if (letter == '[')
            continue;
        if (index >= fields.size())
            break;
        if (!CheckField(letter, fields[index], reason)) {
            error = FieldError(spec, index, fields[index], reason);
            return false;
        }
        ++index;
    }
    return CheckStructure(spec, fields, error);
}

// ---- wave values

namespace {

// memcpy reads the value without requiring it to be aligned for T.
template <class T> T LoadValue(const void *value)
{
    T loaded;
    std::memcpy(&loaded, value, sizeof loaded);
    return loaded;
}

// Writes the low count bytes of value, most significant first; 0x0102 with count 4 becomes 00 00
// 01 02.
void PutBigEndian(uint8_t *bytes, uint64_t value, int count)
{
    for (int i = count - 1; i >= 0; --i, value >>= 8)
        bytes[i] = static_cast<uint8_t>(value);
}

} // namespace

// Returns an empty string for a kind with no text form. Reals print with 16 significant digits.
// File and access values print their 32 bits as eight hex digits after "FILE:" or "ACSS:".
std::string CSWaveValueText(int kind, const void *value)
{
    char text[40];
    switch (kind) {
    case kCSWaveByte:
        std::snprintf(text, sizeof text, "%u", unsigned{LoadValue<uint8_t>(value)});
        break;
    case kCSWaveInt:
        std::snprintf(text, sizeof text, "%d", LoadValue<int32_t>(value));
        break;
    case kCSWavePhysical:
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(LoadValue<int64_t>(value)));
        break;
    case kCSWaveReal:
        std::snprintf(text, sizeof text, "%.16g", LoadValue<double>(value));
        break;
    case kCSWaveFile:
    case kCSWaveAccess:
        std::snprintf(text, sizeof text, "%s:%08x", kind == kCSWaveFile ? "FILE" : "ACSS",
                      unsigned{LoadValue<uint32_t>(value)});
        break;
    default:
        return {};
    }
    return text;
}

// Writes a tag byte, a length byte (4 id bytes plus the value bytes), the wave id big-endian, then
// the value big-endian. Returns the number of bytes used, or 0 for a kind with no binary form. An
// int gives length 8 and 10 bytes in all; a physical gives length 12 and fills all 14 bytes.
size_t CSMakeBinaryWaveValue(int32_t waveId, int kind, const void *value, uint8_t (&bytes)[14])
{
    int valueBytes = 0;
    uint64_t bits = 0;
    switch (kind) {
    case kCSWaveByte:
        valueBytes = 1;
        bits = LoadValue<uint8_t>(value);
        break;
    case kCSWaveInt:
        valueBytes = 4;
        bits = LoadValue<uint32_t>(value);
        break;
    case kCSWavePhysical:
        valueBytes = 8;
        bits = LoadValue<uint64_t>(value);
        break;
    default:
        return 0;
    }
    bytes[0] = kCSPipeValueChange;
    bytes[1] = static_cast<uint8_t>(4 + valueBytes);
    PutBigEndian(bytes + 2, static_cast<uint32_t>(waveId), 4);
    PutBigEndian(bytes + 6, bits, valueBytes);
    return static_cast<size_t>(6 + valueBytes);
}

// ---- the record

int32_t CSPipeRecord::Int(size_t index) const
{
    // A field that fails to parse as a 32-bit decimal still yields a number; at() throws when the
    // field index is past the end.
    int32_t value = 0;
    ParseDecimal(fields.at(index), value);
    return value;
}

// Tries plain decimal first, then the time form, so "2e3" gives 2000.
int64_t CSPipeRecord::Long(size_t index) const
{
    int64_t value = 0;
    if (!ParseDecimal(fields.at(index), value))
        CSParsePipeTime(fields.at(index), value);
    return value;
}

uint32_t CSPipeRecord::Handle(size_t index) const
{
    uint32_t value = 0;
    ParseDecimal(fields.at(index), value);
    return value;
}

// ---- the reader

CSPipeRecordReader::CSPipeRecordReader(CSPipe pipe, size_t maxLine)
    : m_pipe(pipe), m_maxLine(maxLine)
{
}

// Before appending, drops the consumed prefix once it is at least half the buffer and moves
// m_start back to 0. For example, with 100 bytes held and 60 consumed, the 60 are erased. This
// keeps the buffer from growing while each copy stays proportional to what was read.
void CSPipeRecordReader::Feed(const void *bytes, size_t count)
{
    if (m_start > 0 && m_start >= m_data.size() / 2) {
        m_data.erase(0, m_start);
        m_start = 0;
    }
    m_data.append(static_cast<const char *>(bytes), count);
}

// Only advances the read position; the bytes are freed by a later Feed.
void CSPipeRecordReader::Consume(size_t count)
{
    m_start += count;
}

// The record is cleared first, so any status other than kRecord leaves it empty. While an overlong
// line is being dropped, reading skips to just past its line feed, or discards everything held and
// asks for more.
CSPipeRecordReader::Status CSPipeRecordReader::Next(CSPipeRecord &record, std::string &error)
{
    record = CSPipeRecord();
    if (m_dropping) {
        const size_t end = m_data.find('\n', m_start);
        if (end == std::string::npos) {
            m_start = m_data.size();
            return Status::kMore;
        }
        m_start = end + 1;
        m_dropping = false;
    }
    if (m_start >= m_data.size())
        return Status::kMore;
    // A first byte with its top bit set starts a binary record; any other byte starts a text line.
    if (static_cast<unsigned char>(m_data[m_start]) & 0x80)
        return NextBinary(record, error);
    return NextText(record, error);
}

CSPipeRecordReader::Status CSPipeRecordReader::NextBinary(CSPipeRecord &record,
                                                          std::string &error)
{
    // Binary records exist only on the wave pipe. The loop does not stop early, so the last table
    // entry with the tag wins.
    const auto tag = static_cast<uint8_t>(m_data[m_start]);
    const CSPipeBinarySpec *spec = nullptr;
    if (m_pipe == CSPipe::kWave) {
        for (const CSPipeBinarySpec &binary : kCSPipeBinaryRecords) {
            if (binary.tag == tag)
                spec = &binary;
        }
    }
    if (!spec) {
        // An unknown byte is skipped on its own, so the next call starts at the byte after it.
        Consume(1);
        error = "unknown record byte " + std::to_string(tag);
        return Status::kBad;
    }
    if (Pending() < 2)
        return Status::kMore;
    const auto length = static_cast<uint8_t>(m_data[m_start + 1]);
    // The length byte must be non-zero and one of the entry's allowed lengths; a bad one causes
    // both the tag and the length byte to be skipped.
    if (length == 0 || std::memchr(spec->lengths, length, sizeof spec->lengths) == nullptr) {
        Consume(2);
        error = std::string(spec->what) + " record: bad length " + std::to_string(length);
        return Status::kBad;
    }
    // Waits until the whole body is held. record.bytes receives the body without the tag and
    // length bytes.
    if (Pending() < 2u + length)
        return Status::kMore;
    record.binary = spec;
    record.bytes.assign(m_data, m_start + 2, length);
    Consume(2u + length);
    return Status::kRecord;
}

CSPipeRecordReader::Status CSPipeRecordReader::NextText(CSPipeRecord &record, std::string &error)
{
    // With no line feed yet, the reader waits while at most m_maxLine bytes are pending. Past
    // that, it discards what is held and enters dropping mode, so the rest of the line is skipped
    // when it arrives.
    const size_t end = m_data.find('\n', m_start);
    if (end == std::string::npos) {
        if (Pending() <= m_maxLine)
            return Status::kMore;
        m_start = m_data.size();
        m_dropping = true;
        error = "record longer than " + std::to_string(m_maxLine) + " bytes";
        return Status::kBad;
    }
    std::string_view line(m_data.data() + m_start, end - m_start);
    // Counts the line feed. It is taken before leading blanks are trimmed, so consuming covers the
    // whole raw line.
    const size_t lineBytes = line.size() + 1;
    // A command-pipe record is known by its first character that is not a blank.
    if (m_pipe == CSPipe::kCommand)
        line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
    // Consumes the whole line and clears the record, so a refused line leaves no partial fields
    // and the next call starts on the following line.
    const auto refuse = [&]() {
        Consume(lineBytes);
        record = CSPipeRecord();
        return Status::kBad;
    };
    if (line.size() > m_maxLine) {
        error = "record longer than " + std::to_string(m_maxLine) + " bytes";
        return refuse();
    }
    // Each separator starts one field. So "tag" alone has no fields, "tag\x01" has one empty
    // field, and "a\x01\x01b" has tag "a" and fields "" and "b".
    size_t at = line.find(kSeparator);
    const std::string_view tag = line.substr(0, at);
    while (at != std::string_view::npos) {
        const size_t next = line.find(kSeparator, at + 1);
        record.fields.emplace_back(line.substr(at + 1, next == std::string_view::npos
                                                           ? std::string_view::npos
                                                           : next - at - 1));
        at = next;
    }
    const CSPipeRecordSpec *spec = CSFindPipeRecord(m_pipe, tag, record.fields);
    if (!spec) {
        error = "unknown record \"" + std::string(tag.substr(0, 40)) + "\"";
        return refuse();
    }
    if (!CSCheckPipeFields(*spec, record.fields, error))
        return refuse();
    record.spec = spec;
    int32_t dumpType = -1;
    // Checks the record against the types and objects learned so far. For a composite value,
    // dumpType names the type whose binary dump follows the line.
    if (!FitsWhatWasRead(record, dumpType, error)) {
        error = std::string(spec->what) + " record \"" + spec->tag + "\": " + error;
        return refuse();
    }
    // Only accepted records are learned, so a refused record never changes the known types or
    // objects.
    if (dumpType < 0) {
        Consume(lineBytes);
        Learn(record);
        return Status::kRecord;
    }
    return NextDump(record, dumpType, end + 1, error);
}

CSPipeRecordReader::Status CSPipeRecordReader::NextDump(CSPipeRecord &record, int32_t typeId,
                                                        size_t dumpStart, std::string &error)
{
    // Scans the dump without consuming anything. On kMore, the line and its dump are parsed again
    // from the start on a later call.
    size_t at = dumpStart;
    std::string misfit;
    Scan scan = ScanDump(typeId, at, 0, error, misfit);
    if (scan == Scan::kDone && at >= m_data.size())
        scan = Scan::kMore; // the closing line feed is still to come
    if (scan == Scan::kMore) {
        record = CSPipeRecord();
        // A dump that stays incomplete past m_maxLine pending bytes is abandoned.
        if (Pending() <= m_maxLine)
            return Status::kMore;
        // No framing is left to find the dump's end by: drop what is held.
        m_start = m_data.size();
        m_dropping = true;
        error = "record longer than " + std::to_string(m_maxLine) + " bytes";
        return Status::kBad;
    }
    // The byte right after the dump must be its line feed.
    if (scan == Scan::kDone && m_data[at] != '\n') {
        error = "value dump not ended by a line feed";
        scan = Scan::kBad;
    }
    if (scan == Scan::kBad) {
        error = std::string(record.spec->what) + " record \"" + record.spec->tag + "\": " + error;
        // A broken dump consumes only its text line; the bytes after that line are then read as
        // new records.
        Consume(dumpStart - m_start);
        record = CSPipeRecord();
        return Status::kBad;
    }
    if (!misfit.empty()) {
        // The dump is consumed whole, so that the records after it stay aligned.
        error = std::string(record.spec->what) + " record \"" + record.spec->tag + "\": " +
                misfit;
        // The misfit count was within the limit, so the dump's end is known; consuming runs
        // through its line feed.
        Consume(at + 1 - m_start);
        record = CSPipeRecord();
        return Status::kBad;
    }
    // record.bytes holds the dump without its closing line feed.
    record.bytes.assign(m_data, dumpStart, at - dumpStart);
    Consume(at + 1 - m_start);
    Learn(record);
    return Status::kRecord;
}

// ---- what the command pipe said before: types and listed objects

namespace {

// Gives the number of positions from left to right in the given direction, or 0 for an empty
// range. For example, 0,1,7 gives 8; 7,-1,0 gives 8; and 3,1,1 gives 0.
uint64_t RangeLength(int64_t left, int64_t direction, int64_t right)
{
    const int64_t span = direction > 0 ? right - left : left - right;
    return span < 0 ? 0 : static_cast<uint64_t>(span) + 1;
}

uint32_t LoadBigEndian32(const char *bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = value << 8 | static_cast<uint8_t>(bytes[i]);
    return value;
}

// Limits how deeply ScanDump recurses through nested arrays and records.
constexpr int kMaxDumpDepth = 64;

} // namespace

bool CSPipeRecordReader::FitsWhatWasRead(const CSPipeRecord &record, int32_t &dumpType,
                                         std::string &error) const
{
    dumpType = -1;
    // Only the command pipe keeps type and object tables; records on other pipes always pass.
    if (m_pipe != CSPipe::kCommand)
        return true;
    const auto known = [&](int32_t id) { return id >= 0 && static_cast<size_t>(id) < m_types.size(); };
    const std::vector<std::string> &fields = record.fields;
    int32_t typeId = -1;
    bool hasValue = false;
    switch (record.spec->id) {
    case CSPipeRecordId::kType: {
        // A type record must carry the next id in order, so ids index m_types directly. Every type
        // it names must already be known, so no type refers to itself or to a later one.
        bool fits = record.Int(0) == static_cast<int32_t>(m_types.size());
        const char kind = fields[2][0];
        if (kind == 'a') {
            fits = fits && known(record.Int(3));
            for (size_t i = 5; fits && i + 3 < fields.size(); i += 4)
                fits = known(record.Int(i));
        } else if (kind == 'r') {
            // A record has fields: a dump of one takes bytes, so no dump scan loops idle.
            fits = fits && record.Int(3) > 0;
            for (int32_t i = 0; fits && i < record.Int(3); ++i)
                fits = known(record.Int(5 + 2 * static_cast<size_t>(i)));
        }
        if (!fits)
            error = "not the next id, or naming an unknown type";
        return fits;
    }
    case CSPipeRecordId::kSignalObject:
    case CSPipeRecordId::kOtherObject:
        typeId = record.Int(2);
        // These objects carry a text value only when they have five fields.
        hasValue = fields.size() == 5;
        if (!known(typeId)) {
            error = "an unknown type " + fields[2];
            return false;
        }
        break;
    case CSPipeRecordId::kUpdate: {
        // An update names its object by id and takes that object's listed type; objects of a "big"
        // type are refused.
        const auto object = m_objectTypes.find(record.Long(0));
        if (object == m_objectTypes.end()) {
            error = "an object never listed";
            return false;
        }
        typeId = object->second;
        hasValue = !fields[1].empty();
        if (m_types[static_cast<size_t>(typeId)].big) {
            error = "an object too big to show";
            return false;
        }
        break;
    }
    default:
        return true;
    }
    const TypeShape &shape = m_types[static_cast<size_t>(typeId)];
    const bool composite = shape.kind == 'a' || shape.kind == 'r';
    // A composite must come without a text value and a scalar must come with one. A composite's
    // value is the binary dump after the line, unless its type is "big", which has no dump.
    if (composite == hasValue) {
        error = composite ? "a composite value as text" : "a scalar object without value";
        return false;
    }
    if (composite && !shape.big)
        dumpType = typeId;
    return true;
}

void CSPipeRecordReader::Learn(const CSPipeRecord &record)
{
    if (m_pipe != CSPipe::kCommand)
        return;
    const std::vector<std::string> &fields = record.fields;
    switch (record.spec->id) {
    case CSPipeRecordId::kType: {
        TypeShape shape;
        shape.kind = fields[2][0];
        shape.big = (shape.kind == 'a' || shape.kind == 'r') && fields.back() == "big";
        if (shape.kind == 'c' || shape.kind == 'e')
            shape.byteSized = shape.kind == 'c' || record.Int(3) <= 256;
        if (shape.kind == 'a') {
            shape.parts.push_back(record.Int(3));
            shape.length = 1;
            // The array length is the product of its dimension lengths, saturating at UINT64_MAX.
            // For example, dimensions 0..7 and 1..3 give 8 × 3 = 24, and an empty dimension gives
            // 0.
            for (size_t i = 5; i + 3 < fields.size(); i += 4) {
                const uint64_t length = RangeLength(record.Int(i + 1), record.Int(i + 2),
                                                    record.Int(i + 3));
                shape.length = length != 0 && shape.length > UINT64_MAX / length
                                   ? UINT64_MAX
                                   : shape.length * length;
            }
        } else if (shape.kind == 'r') {
            for (int32_t i = 0; i < record.Int(3); ++i)
                shape.parts.push_back(record.Int(5 + 2 * static_cast<size_t>(i)));
        }
        m_types.push_back(std::move(shape));
        break;
    }
    case CSPipeRecordId::kSignalObject:
    case CSPipeRecordId::kOtherObject:
        // A later listing of the same object id replaces its type.
        m_objectTypes[record.Long(0)] = record.Int(2);
        break;
    default:
        break;
    }
}

// Walks the dump of typeId from at without consuming, and moves at past it only on kDone. error is
// set with kBad. misfit keeps the first element count that differs from the type but stays within
// the limit.
CSPipeRecordReader::Scan CSPipeRecordReader::ScanDump(int32_t typeId, size_t &at, int depth,
                                                      std::string &error, std::string &misfit) const
{
    if (depth > kMaxDumpDepth) {
        error = "value dump nested too deep";
        return Scan::kBad;
    }
    const TypeShape &shape = m_types[static_cast<size_t>(typeId)];
    const auto scanParts = [&](int32_t part, size_t &from) {
        const TypeShape &inner = m_types[static_cast<size_t>(part)];
        if (inner.kind == 'a' || inner.kind == 'r')
            return ScanDump(part, from, depth + 1, error, misfit);
        // A scalar inside an array or record takes ScalarBytes; the bytes must all be held before
        // reading moves on.
        const size_t bytes = ScalarBytes(inner, shape.kind == 'a');
        if (m_data.size() - from < bytes)
            return Scan::kMore;
        from += bytes;
        return Scan::kDone;
    };
    size_t from = at;
    // A record's dump is its fields in order, with no count in front.
    if (shape.kind == 'r') {
        for (const int32_t field : shape.parts) {
            const Scan scan = scanParts(field, from);
            if (scan != Scan::kDone)
                return scan;
        }
        at = from;
        return Scan::kDone;
    }
    // An array's dump starts with a 4-byte big-endian element count.
    if (m_data.size() - from < 4)
        return Scan::kMore;
    const uint32_t count = LoadBigEndian32(m_data.data() + from);
    if (count != shape.length) {
        const std::string text = "value dump of " + std::to_string(count) +
                                 " elements for a type of " + std::to_string(shape.length);
        // A count beyond the limit leaves no trusted end; any other is read to its end.
        if (count > kCSPipeDumpLimit) {
            error = text;
            return Scan::kBad;
        }
        if (misfit.empty())
            misfit = text;
    }
    from += 4;
    const TypeShape &element = m_types[static_cast<size_t>(shape.parts[0])];
    if (element.kind != 'a' && element.kind != 'r') {
        // Scalar elements: the whole row at once.
        const size_t bytes = ScalarBytes(element, true) * count;
        if (m_data.size() - from < bytes)
            return Scan::kMore;
        at = from + bytes;
        return Scan::kDone;
    }
    // Nested elements are scanned one by one; at stays unchanged until every element fits.
    for (uint32_t i = 0; i < count; ++i) {
        const Scan scan = scanParts(shape.parts[0], from);
        if (scan != Scan::kDone)
            return scan;
    }
    at = from;
    return Scan::kDone;
}

// Kinds 'p' and 'f' take 8 bytes. Byte-sized kinds take 1 byte, but only inside an array. Every
// other scalar takes 4 bytes.
size_t CSPipeRecordReader::ScalarBytes(const TypeShape &shape, bool inArray)
{
    if (shape.kind == 'p' || shape.kind == 'f')
        return 8;
    return inArray && shape.byteSized ? 1 : 4;
}
