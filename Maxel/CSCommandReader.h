// The reader of the IDE's command lines on standard input in connected mode: the framing
// bytes (line feed, separator, backslash, NUL, 0x03, carriage return) and the split into
// fields.
#pragma once

#include <atomic>
#include <istream>
#include <vector>

// One reader lives on the main thread for the whole session; its buffers are reused for
// every line, so a line costs no allocation once they are large enough.
struct CommandLineReader {
    static constexpr char kEndOfSession = '\x03';

    std::vector<char> buffer = std::vector<char>(4091); // the line, NUL-terminated; doubles
    int length = 0;                                     // bytes in the line
    int line = 0;              // lines read so far: the number of the current line
    std::vector<char *> fields = std::vector<char *>(126); // into buffer, null-terminated
    int count = 0;             // fields of the line
    char separator = '\x01';   // a blank after ".sep"

    // The line was the byte 0x03: the session ends.
    bool IsEndOfSession() const { return length == 1 && buffer[0] == kEndOfSession; }
    const char *Field(int index) const { return index < count ? fields[index] : nullptr; }
};

// Reads one line: 1 when a line (possibly without fields) was read, 0 at the end of the
// input or when stopReading is set. Bytes: 0x03 makes the line the single byte 0x03 and
// stops; 0x00 drops the rest of the line; a backslash keeps itself and the next byte, which
// is not tested for 0x03, 0x00 or backslash (a line feed still ends the line); a line feed
// ends the line and counts it. A last line without line feed is taken as a line.
int ReadCommandLine(CommandLineReader &reader, std::istream &input,
                    const std::atomic<int> &stopReading);

// Splits the line into fields: maximal runs of bytes other than NUL, carriage return, line
// feed and the separator. Writes NULs into the buffer.
void SplitCommandFields(CommandLineReader &reader);
