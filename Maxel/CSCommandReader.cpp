// Reading the IDE's command lines byte by byte and splitting them into fields.
#include "Maxel/CSCommandReader.h"

namespace {

// Grows the buffer by doubling before a byte is stored whenever that byte and the terminator would
// not both fit. For example, with 4091 bytes and a length of 4090, the buffer becomes 8182 bytes.
// This keeps buffer[length] writable for the NUL that ReadCommandLine and SplitCommandFields
// write.
void Append(CommandLineReader &reader, char byte)
{
    // One byte stays free for the terminator.
    if (static_cast<size_t>(reader.length) + 1 >= reader.buffer.size())
        reader.buffer.resize(reader.buffer.size() * 2);
    reader.buffer[reader.length++] = byte;
}

// Doubles the field list whenever the new field and the closing null would not both fit. With 126
// slots and 125 fields, the list becomes 252 slots, so fields[count] stays writable for
// SplitCommandFields.
void AddField(CommandLineReader &reader, char *field)
{
    // One slot stays free for the null that ends the list.
    if (static_cast<size_t>(reader.count) + 1 >= reader.fields.size())
        reader.fields.resize(reader.fields.size() * 2);
    reader.fields[reader.count++] = field;
}

} // namespace

int ReadCommandLine(CommandLineReader &reader, std::istream &input,
                    const std::atomic<int> &stopReading)
{
    // The buffers are reused, so the previous line's length and field count must be cleared first.
    reader.length = 0;
    reader.count = 0;
    bool dropping = false;
    bool ended = false; // by a line feed or 0x03
    while (!ended && !stopReading.load(std::memory_order_acquire)) {
        const int got = input.get();
        if (got == std::istream::traits_type::eof())
            break;
        const char byte = static_cast<char>(got);
        if (byte == '\n') {
            ++reader.line;
            ended = true;
            if (!dropping)
                Append(reader, byte);
        } else if (dropping) {
            // After a NUL, every byte up to the line feed is discarded, and that line feed is not
            // stored either.
            continue;
        } else if (byte == CommandLineReader::kEndOfSession) {
            // Whatever came before 0x03 is thrown away, so that IsEndOfSession sees exactly one
            // byte.
            reader.length = 0;
            Append(reader, byte);
            ended = true;
        } else if (byte == '\0') {
            dropping = true;
        } else if (byte == '\\') {
            Append(reader, byte);
            const int next = input.get();
            // An input that ends right after a backslash keeps the backslash alone. The line is
            // still returned as 1, because its length is not zero.
            if (next == std::istream::traits_type::eof())
                break;
            Append(reader, static_cast<char>(next));
            if (next == '\n') {
                ++reader.line;
                ended = true;
            }
        } else {
            Append(reader, byte);
        }
    }
    reader.buffer[reader.length] = '\0';
    // A zero length with ended set comes only from a line that starts with NUL, such as "\0abc\n":
    // it returns 1 with no fields. Input that ends, or a stop request, with nothing read returns
    // 0.
    if (reader.length == 0)
        return ended ? 1 : 0;
    // The end-of-session line is not split, so its field count stays 0.
    if (!reader.IsEndOfSession())
        SplitCommandFields(reader);
    return 1;
}

void SplitCommandFields(CommandLineReader &reader)
{
    reader.count = 0;
    char *const end = reader.buffer.data() + reader.length;
    char *field = nullptr;
    for (char *at = reader.buffer.data(); at < end; ++at) {
        const char byte = *at;
        // Runs of terminators make no empty fields. With a blank separator, "pipes  3 4\r\n" gives
        // "pipes", "3" and "4". With the default 0x01, blanks stay inside fields.
        const bool ends = byte == '\0' || byte == '\r' || byte == '\n' || byte == reader.separator;
        if (ends) {
            *at = '\0';
            field = nullptr;
        } else if (!field) {
            field = at;
            AddField(reader, field);
        }
    }
    *end = '\0';
    // Ends the list with a null, so the fields can be walked up to it.
    reader.fields[reader.count] = nullptr;
}
