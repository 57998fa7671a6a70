// The readers of the simulator's pipes as one libFuzzer target. An input with an even first
// byte is read as the bytes of a simulator pipe by the pipe-record reader (bit 1 of that byte
// picks the wave pipe, the rest is fed in pieces whose sizes come from the input); an odd first
// byte reads the rest as the IDE's command lines on the simulator's standard input. A record
// the reader returns that its own checks refuse, a bad record without an error text, more held
// than the reader's limit, a reader that stops advancing, a field that holds a framing byte, a
// crash or a sanitizer report stops the fuzzer. The wave pipe's records also go through the test
// peer's wave decoder: a record it refuses must say why, and the times of the changes it keeps
// never go back. A "sim force" line also goes through the force command's word readers: steps
// it accepts start at or after the command's time and rise, a based value's bits fill the
// element count exactly.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "Common/CSPipeRecords.h"
#include "Maxel/CSCommandReader.h"
#include "Maxel/CSForceCommand.h"
#include "WaveDecoder.h"

namespace {

[[noreturn]] void Fail(const char *what)
{
    std::fprintf(stderr, "pipe reader fault: %s\n", what);
    std::abort();
}

void ReadRecords(const uint8_t *data, size_t size, CSPipe pipe)
{
    constexpr size_t kLimit = 256;
    CSPipeRecordReader reader(pipe, kLimit);
    maxeltest::WaveDecoder decoder;
    size_t at = 0;
    size_t steps = 0;
    while (at < size) {
        // The size of the next piece is the byte in front of it.
        const size_t piece = std::min<size_t>(size - at - 1, 1 + data[at] % 64);
        ++at;
        reader.Feed(data + at, piece);
        at += piece;
        CSPipeRecord record;
        std::string error;
        for (CSPipeRecordReader::Status status;
             (status = reader.Next(record, error)) != CSPipeRecordReader::Status::kMore;) {
            if (++steps > size + 16)
                Fail("the reader does not advance");
            if (status == CSPipeRecordReader::Status::kBad) {
                if (error.empty())
                    Fail("a bad record without an error");
                continue;
            }
            if (record.spec) {
                std::string again;
                if (!CSCheckPipeFields(*record.spec, record.fields, again))
                    Fail("a record its checks refuse");
            } else if (!record.binary || record.bytes.size() > 255) {
                Fail("a record without entry");
            }
            std::string refused;
            if (pipe == CSPipe::kWave && !decoder.Take(record, refused) && refused.empty())
                Fail("a record the wave decoder refuses without a reason");
        }
        if (reader.Pending() > kLimit)
            Fail("more held than the limit");
    }
    for (const auto &[id, changes] : decoder.Changes()) {
        for (size_t i = 1; i < changes.size(); ++i) {
            if (changes[i].time < changes[i - 1].time)
                Fail("a change earlier than the one before");
        }
    }
}

void ReadForceWords(const CommandLineReader &reader)
{
    const std::vector<std::string> words(reader.fields.begin() + 2,
                                         reader.fields.begin() + reader.count);
    for (const std::string &word : words) {
        std::string bits;
        const int count = static_cast<int>(word.size() % 70);
        if (CSBasedToBits(word, count, bits).empty() && bits.size() != static_cast<size_t>(count))
            Fail("based bits of another count");
    }
    CSForceWords options;
    if (!CSReadForceOptions(words, options).empty())
        return;
    constexpr int64_t kNow = 1000000;
    std::vector<CSForceValue> steps;
    int64_t last = 0, repeat = 0, cancel = 0;
    if (!CSReadForceSteps(words, options.firstValue, kNow, steps, last).empty())
        return;
    int64_t previous = -1;
    for (const CSForceValue &step : steps) {
        if (step.delay <= previous)
            Fail("force steps that do not rise");
        previous = step.delay;
    }
    if (steps.empty() || last != kNow + steps.back().delay)
        Fail("the last step's time");
    if (CSForceRepeatCancel(options, kNow, last, repeat, cancel).empty() &&
        ((repeat >= 0 && repeat < steps.back().delay) || (cancel >= 0 && cancel < last)))
        Fail("a repeat or cancel before the last step");
}

void ReadCommandLines(const uint8_t *data, size_t size)
{
    std::istringstream input(std::string(reinterpret_cast<const char *>(data), size));
    std::atomic<int> stop{0};
    CommandLineReader reader;
    int lines = 0;
    while (ReadCommandLine(reader, input, stop)) {
        if (++lines > static_cast<int>(size) + 1)
            Fail("the command reader does not advance");
        if (reader.IsEndOfSession())
            break;
        if (reader.fields[reader.count] != nullptr)
            Fail("the field list is not ended");
        for (int i = 0; i < reader.count; ++i) {
            const char *field = reader.fields[i];
            if (!*field || std::strpbrk(field, "\r\n") || std::strchr(field, reader.separator))
                Fail("a field holds a framing byte");
        }
        if (reader.count >= 2 && std::strcmp(reader.fields[0], "sim") == 0 &&
            std::strcmp(reader.fields[1], "force") == 0)
            ReadForceWords(reader);
        // Commands switch the separator on the way.
        if (reader.count > 0 && std::strcmp(reader.fields[0], ".sep") == 0)
            reader.separator = ' ';
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    if (data[0] & 1)
        ReadCommandLines(data + 1, size - 1);
    else
        ReadRecords(data + 1, size - 1, data[0] & 2 ? CSPipe::kWave : CSPipe::kCommand);
    return 0;
}
