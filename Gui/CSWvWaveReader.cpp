// The reader of waveform records: the wave pipe of a running simulator on a thread of its
// own, saved waveform files on the caller's thread, and the records that the simulator
// interface hands over from the command pipe.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <system_error>
#include <unistd.h>

#include "Common/CSError.h"
#include "Common/CSNumUtil.h"
#include "Common/CSPipeRecords.h"
#include "Gui/CSMaxel.h"
#include "Gui/CSWvNumbers.h"
#include "Gui/CSWvWaveFile.h"

namespace {

// Each message prints with the file name (PrintSource) or with the file name and a record number
// (PrintSourceL). The caller fills the %s and %d fields. MsgTimeBack, for example, takes the
// current time and delta, then the record's own time and delta texts unchanged.
const CSError MsgNoThread(CSErr_Error, "CSWV0003", "Could not start thread to read from simulator!!!");
const CSError MsgBadType(CSErr_Error, "CSWV0005", "Malformed type definition. %s");
const CSError MsgBadObject(CSErr_Error, "CSWV0006", "Malformed wave-object definition. %s");
const CSError MsgTimeBack(CSErr_Error, "CSWV0007",
                          "Bad time update record. Going backwards in time? Old time = %s+%d, "
                          "New time = %s+%s");
const CSError MsgTimeMissing(CSErr_Error, "CSWV0008",
                             "Bad time update record. Missing time and/or delta numbers");
const CSError MsgWaveMissing(CSErr_Error, "CSWV0009", "Bad wave record. Missing id and/or value");
const CSError MsgWaveBadId(CSErr_Error, "CSWV0010", "Bad wave record. Bad object-id '%s'");
const CSError MsgWaveComposite(CSErr_Error, "CSWV0011",
                               "Bad wave record. Cannot specify wave for a composite type");
const CSError MsgWaveBadValue(CSErr_Error, "CSWV0012", "Bad wave record. %s");
const CSError MsgBadAddWave(CSErr_Error, "CSWV0014", "Bad add wave record. %s");
const CSError MsgCorrupted(CSErr_Error, "CSWV0015", "Corrupted waveform file? Aborting reading");
const CSError MsgBadView(CSErr_Error, "CSWV0016", "Bad view info. %s");
const CSError MsgBadPointIndex(CSErr_Error, "CSWV0017", "Bad time update record. Bad wave index");

constexpr size_t kPipeBlock = 65472;        // bytes taken from the pipe at a time

// Printed on standard output once for each pipe record that the record reader marks bad or that
// the parser refuses. Reading then goes on with the next record.
const char kChannelError[] = "Error: error reading simulator channel.\n";

// Folds count bytes into one number, most significant first: {0x01, 0x02} with count 2 gives
// 0x0102, which is 258. The binary parsers pass counts of 1, 2, 4 or 8, which all fit the 64 bits.
uint64_t BigEndian(const uint8_t *bytes, int count)
{
    uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// The id field of a record: digits first, and an index of the table.
bool IsIndexOf(const char *text, int count, int &index)
{
    // The leading digit keeps out a sign, so "-1" is refused rather than wrapped. With count 4,
    // "3" gives index 3 and "4" is refused, so count is the bound on the index.
    if (!CSWvBeginsWithDigit(text))
        return false;
    const int64_t value = CSWvAtoi64(text);
    if (value >= count)
        return false;
    index = static_cast<int>(value);
    return true;
}

// Deltas run from 0 to CSWvWaveElement::kMaxDelta inclusive. The text time records refuse any
// other delta with the missing-numbers message.
bool IsDelta(int delta)
{
    return delta >= 0 && delta <= CSWvWaveElement::kMaxDelta;
}

} // namespace

char *CSWvWaveFile::ConvToStr(int64_t time, char *buffer)
{
    return CSConvBigIntToStr(time, buffer);
}

int64_t CSWvWaveFile::ConvToTime(const char *text)
{
    return CSConvStrToBigInt(text);
}

// Events reach the listener only while the database is connected and has a listener. That is why
// FinishReading calls the listener itself for FileLoad.
void CSWvWaveFile::SendEvent(CSWvWaveFileEvent event, const char *arg)
{
    if (IsConnected() && m_listener)
        m_listener->Event(event, this, arg);
}

// ---- starting and reading the pipe

int CSWvWaveFile::Initialize(int pipe, CSWvWaveListner *listener)
{
    // The earlier pipe is disconnected and JoinReader called before anything below is reset,
    // because the reset clears the tables that a reader thread parses into.
    DisconnectPipe();
    JoinReader();
    int wake[2];
    // The wake pipe lets another thread end the reader. The reader polls the read end beside the
    // simulator pipe and returns once it turns readable, while the write end stays in m_wakeFd.
    // Both ends are non-blocking and close on exec.
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        MsgNoThread.PrintSource(m_fileName);
        return 0;
    }
    m_wakeFd = wake[1];
    m_pipe = pipe;
    m_fileName.Format("<pipe%u>", static_cast<unsigned>(pipe));
    // Pipe records follow the current format, so ParseTopWave takes the option form and not the
    // positional form of version 1.
    m_version = kWriteVersion;
    SetSavedOrigin(0, 0);
    {
        // The current time restarts at 0+0 under the lock that every record parse holds, so that
        // any first time record at or after 0+0 is accepted.
        CSMutexLocker lock(m_lock);
        m_time = 0;
        m_delta = 0;
    }
    m_listener = listener;
    DeleteMembers();
    SendEvent(ClearEvent);
    try {
        // The thread gets the simulator pipe and the read end of the wake pipe, and closes both
        // when ReadPipe returns. If the start fails, both wake ends are closed here and the pipe,
        // wake and listener fields are cleared again.
        m_reader = std::thread([this, pipe, wakeRead = wake[0]] { ReaderThreadBody(pipe, wakeRead); });
    } catch (const std::system_error &) {
        close(wake[0]);
        close(wake[1]);
        m_wakeFd = -1;
        m_pipe = -1;
        m_listener = nullptr;
        MsgNoThread.PrintSource(m_fileName);
        return 0;
    }
    return 1;
}

void CSWvWaveFile::ReaderThreadBody(int pipe, int wakeRead)
{
    // The reader is pinned to CPU 0. The result of pthread_setaffinity_np is ignored, so when
    // pinning fails, reading goes on unpinned.
    cpu_set_t first;
    CPU_ZERO(&first);
    CPU_SET(0, &first);
    pthread_setaffinity_np(pthread_self(), sizeof first, &first); // best effort
    ReadPipe(pipe, wakeRead);
    close(wakeRead);
    close(pipe);
    // Runs on the reader thread after both descriptors are closed, however ReadPipe ended.
    FinishReading();
}

void CSWvWaveFile::ReadPipe(int pipe, int wakeRead)
{
    // Partial records wait in the record reader until a later Feed completes them, so a record
    // split between two blocks is still parsed whole. The parser and line buffer are reused for
    // every record.
    CSPipeRecordReader reader(CSPipe::kWave, kMaxRecord);
    CSPipeRecord record;
    std::string error;
    std::string line;
    CSWvLineParser parser(nullptr);
    const std::unique_ptr<char[]> block(new char[kPipeBlock]);
    for (;;) {
        pollfd waits[2] = {{pipe, POLLIN, 0}, {wakeRead, POLLIN, 0}};
        // Waits with no timeout on both the simulator pipe and the wake pipe. A signal restarts
        // the wait; any other poll failure ends reading.
        if (poll(waits, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // A wake or a disconnect ends reading before the next read, even while simulator data is
        // still waiting.
        if (waits[1].revents != 0 || !IsConnected())
            return;
        // EINTR and EAGAIN go back to poll. Zero bytes means the simulator closed its end.
        const ssize_t count = read(pipe, block.get(), kPipeBlock);
        if (count < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (count <= 0)
            return; // the simulator closed its end, or the pipe failed
        reader.Feed(block.get(), static_cast<size_t>(count));
        // Every complete record in the buffer is handled before polling again. kMore means only a
        // partial record is left, waiting for more bytes.
        for (;;) {
            const CSPipeRecordReader::Status status = reader.Next(record, error);
            if (status == CSPipeRecordReader::Status::kMore)
                break;
            if (status == CSPipeRecordReader::Status::kBad ||
                !ParsePipeRecord(record, parser, line))
                std::fputs(kChannelError, stdout), std::fflush(stdout);
        }
    }
}

int CSWvWaveFile::ParseRecord(const CSPipeRecord &record)
{
    // Parses a single record outside the pipe loop with a fresh parser. The parser's number
    // continues from m_recordNo, so messages go on counting from the last record parsed.
    std::string line;
    CSWvLineParser parser(nullptr);
    parser.SetLineNo(m_recordNo);
    return ParsePipeRecord(record, parser, line);
}

int CSWvWaveFile::ParsePipeRecord(const CSPipeRecord &record, CSWvLineParser &parser,
                                  std::string &line)
{
    // Binary records take the database lock here, while text records get it inside ParseLine.
    if (record.binary) {
        CSMutexLocker lock(m_lock);
        const auto *bytes = reinterpret_cast<const uint8_t *>(record.bytes.data());
        return ParseBinary(record.binary->tag, bytes, static_cast<int>(record.bytes.size()));
    }
    // The table reader split the record; the line parser takes it as one line again.
    line = record.spec->tag;
    for (const std::string &field : record.fields) {
        line += '\x01';
        line += field;
    }
    parser.Restart(line.data());
    // The parser's line number is kept so that ParseRecord can continue from it and the binary
    // parsers can print it in their messages.
    m_recordNo = parser.GetLineNo();
    return ParseLine(parser);
}

void CSWvWaveFile::FinishReading()
{
    // EndOfEvents decides whether an UpdateEvent is still due for the last changes.
    if (EndOfEvents())
        SendEvent(UpdateEvent);
    // FileLoad goes to the listener directly because SendEvent drops every event once the database
    // is no longer connected.
    if (!IsConnected() && m_listener)
        m_listener->Event(FileLoad, this, nullptr);
}

// ---- files

bool CSWvWaveFile::ReadFileLine(std::streambuf *buffer, std::string &line, bool &tooLong)
{
    using Traits = std::streambuf::traits_type;
    // Returns false only at end of input with nothing read, so a last line without a newline is
    // still parsed. Characters past kMaxRecord are dropped and set tooLong, which ParseFile treats
    // as a corrupt line. The newline itself is never stored.
    line.clear();
    tooLong = false;
    for (;;) {
        const int c = buffer->sbumpc();
        if (Traits::eq_int_type(c, Traits::eof())) {
            if (line.empty() && !tooLong)
                return false;
            break;
        }
        if (c == '\n')
            break;
        if (line.size() < kMaxRecord)
            line += static_cast<char>(c);
        else
            tooLong = true;
    }
    // '#' begins a comment line, which counts as an empty record.
    if (!line.empty() && line[0] == '#')
        line.clear();
    return true;
}

void CSWvWaveFile::ParseFile(std::istream &stream, int firstLine)
{
    CSWvLineParser parser(nullptr);
    // The count starts one below firstLine, and m_recordNo copies the parser's number for each
    // line so that messages name that line.
    parser.SetLineNo(firstLine - 1);
    std::string line;
    std::streambuf *buffer = stream.rdbuf();
    bool tooLong = false;
    // Reads until end of input or until the first refused line. A refused line prints the
    // corrupted-file message with its number and stops reading; FinishReading runs in both cases.
    while (buffer && ReadFileLine(buffer, line, tooLong)) {
        parser.Restart(line.data());
        m_recordNo = parser.GetLineNo();
        int accepted = 0;
        if (tooLong) {
            accepted = 0;
        } else if (!line.empty() && (static_cast<unsigned char>(line[0]) & 0x80)) {
            CSMutexLocker lock(m_lock);
            const auto *bytes = reinterpret_cast<const uint8_t *>(line.data());
            const int count = static_cast<int>(line.size());
            accepted = count >= 2 && bytes[1] == count - 2 &&
                       ParseBinary(bytes[0], bytes + 2, count - 2);
        } else {
            accepted = ParseLine(parser);
        }
        if (!accepted) {
            MsgCorrupted.PrintSourceL(m_fileName, parser.GetLineNo());
            break;
        }
    }
    FinishReading();
}

// ---- records

int CSWvWaveFile::ParseLine(CSWvLineParser &parser)
{
    // A line with no fields, such as a '#' comment, is accepted and changes nothing.
    const char *first = parser.Next();
    if (!first)
        return 1;
    const char letter = first[0];
    int result = 0;
    {
        // Only the parse holds the database lock. The events below are sent after it is released,
        // so a listener runs without it.
        CSMutexLocker lock(m_lock);
        result = ParseLetter(letter, parser);
    }
    // Refused T, B, object and 'a' records send nothing, while R, D and S always parse and always
    // send their events. Z parses as a time record but sends no TimeUpdate.
    switch (letter) {
    case 'T':
        if (result)
            SendEvent(TimeUpdate);
        break;
    case 'R':
        SendEvent(RunningEvent);
        ClearSimulatorStack();
        break;
    case 'D':
        SendEvent(TimeUpdate);
        SendEvent(DoneEvent);
        ClearSimulatorStack();
        break;
    case 'S':
        ClearSimulatorStack();
        SendEvent(TimeUpdate);
        SendEvent(StoppedEvent);
        break;
    case 'B':
        // The end of a stack report: the run stopped, with the message as the stop text.
        if (result) {
            const char *message = parser.Next();
            SendEvent(BreakPtHit);
            SendEvent(TimeUpdate);
            SendEvent(StoppedEvent, message ? message : "");
        }
        // The stack record counts as accepted whatever ParseStackInfo returned, since that value
        // only tells whether the report ended. Kinds 0 and 1, and records the simulator does not
        // take, go on quietly.
        result = 1;
        break;
    case 'e':
        // EndOfEvents is called outside the lock. Unlike in FinishReading, no UpdateEvent follows
        // from its result.
        EndOfEvents();
        break;
    case 'f':
    case 'i':
    case 'o':
        if (result)
            QueueObjectCommands();
        break;
    case 'a':
        if (result)
            SendEvent(NewWave);
        break;
    default:
        break;
    }
    return result;
}

int CSWvWaveFile::ParseLetter(char letter, CSWvLineParser &parser)
{
    // Runs with the database lock held. An unknown letter returns 0, which refuses the record and
    // so ends the reading of a file. D, R, S and e carry nothing to parse.
    switch (letter) {
    case 'B':
        return ParseStackInfo(parser);
    case 'D':
    case 'R':
    case 'S':
        return 1;
    case 'T':
    case 'Z':
        return ParseWaveTime(parser);
    case 'e':
        return 1;
    case 'f':
    case 'i':
    case 'o':
        return ParseWaveObject(parser, letter);
    case 'n':
        return ParseWaveTimeDiff(parser);
    case 't':
        return ParseWaveType(parser);
    case 'w':
        return ParseWave(parser);
    case 'a':
        return ParseTopWave(parser);
    case 'm':
        return ParseScale(parser);
    case 'x':
        return ParseTopWaveExpanded(parser);
    case 'y':
        return ParseWaveChildOptions(parser);
    case 'z':
        return ParseMarkerOrView(parser);
    default:
        return 0;
    }
}

void CSWvWaveFile::ClearSimulatorStack()
{
    // Only the simulator whose wave file is this database has its stack cleared; any other
    // database leaves the stack alone.
    CSMaxel *maxel = CSMaxel::GetTheSimulator();
    if (maxel && maxel->GetWaveFile() == this)
        maxel->GetSimInterface().ClearStack();
}

int CSWvWaveFile::ParseStackInfo(CSWvLineParser &parser)
{
    // Kinds 0 and 1 build the stack list of the simulator interface; kind 2 ends the report.
    CSMaxel *maxel = CSMaxel::GetTheSimulator();
    const char *kind = parser.Next();
    // The return value is 1 only for kind 2, the end of the report, and ParseLine sends the stop
    // events only then. A record with no kind, no simulator, or another database's simulator
    // changes nothing.
    if (!kind || !maxel || maxel->GetWaveFile() != this)
        return 0;
    if (std::strcmp(kind, "2") == 0)
        return 1;
    CSSimInterface &hierarchy = maxel->GetSimInterface();
    if (std::strcmp(kind, "0") == 0) {
        hierarchy.ClearStack();
    } else if (std::strcmp(kind, "1") == 0) {
        const char *path = parser.Next();
        const char *handle = path ? parser.Next() : nullptr;
        // A frame needs a path and a handle that starts with a digit. File and line are optional
        // and become -1 when missing, so kind 1 with path top and handle 7 adds a frame with
        // handle 7, file -1 and line -1.
        if (!handle || !CSWvBeginsWithDigit(handle))
            return 0;
        const char *file = parser.Next();
        const char *line = file ? parser.Next() : nullptr;
        hierarchy.AddStackFrame(static_cast<uint32_t>(std::strtoul(handle, nullptr, 10)), path,
                                file ? std::atoi(file) : -1, line ? std::atoi(line) : -1);
    }
    return 0;
}

int CSWvWaveFile::ParseWaveTime(CSWvLineParser &parser)
{
    // Sets the absolute time. Both numbers are required and the delta must be in range. An earlier
    // time is refused, while the same time and delta again is accepted: at 100+2, "100 2" and "101
    // 0" pass, but "100 1" and "99 5" do not.
    const char *timeText = parser.Next();
    const char *deltaText = timeText ? parser.Next() : nullptr;
    if (!deltaText) {
        MsgTimeMissing.PrintSourceL(m_fileName, parser.GetLineNo());
        return 0;
    }
    const int64_t time = CSConvStrToBigInt(timeText);
    const int delta = CSWvAtoi(deltaText);
    if (!IsDelta(delta)) {
        MsgTimeMissing.PrintSourceL(m_fileName, parser.GetLineNo());
        return 0;
    }
    if (IsBeforeNow(time, delta)) {
        MsgTimeBack.PrintSourceL(m_fileName, parser.GetLineNo(), std::to_string(m_time.load()).c_str(),
                                 m_delta.load(), timeText, deltaText);
        return 0;
    }
    m_time = time;
    m_delta = delta;
    // Each of the three time parsers calls UpdateBBoxes after it sets the time.
    UpdateBBoxes();
    return 1;
}

int CSWvWaveFile::ParseWaveTimeDiff(CSWvLineParser &parser)
{
    // Advances the time by a step: at 100+0, "5 0" gives 105+0 and "0 0" keeps 100+0. A sum that
    // overflows int64 is refused like a step back, so the message shows the step text and not a
    // sum.
    const char *stepText = parser.Next();
    const char *deltaText = stepText ? parser.Next() : nullptr;
    if (!deltaText) {
        MsgTimeMissing.PrintSourceL(m_fileName, parser.GetLineNo());
        return 0;
    }
    int64_t time = 0;
    const int delta = CSWvAtoi(deltaText);
    if (!IsDelta(delta)) {
        MsgTimeMissing.PrintSourceL(m_fileName, parser.GetLineNo());
        return 0;
    }
    if (__builtin_add_overflow(m_time.load(), CSConvStrToBigInt(stepText), &time) ||
        IsBeforeNow(time, delta)) {
        MsgTimeBack.PrintSourceL(m_fileName, parser.GetLineNo(), std::to_string(m_time.load()).c_str(),
                                 m_delta.load(), stepText, deltaText);
        return 0;
    }
    m_time = time;
    m_delta = delta;
    UpdateBBoxes();
    // An optional third field repeats the values of an existing point. The new point at the new
    // time takes that point's stored set, and each object in the set gets the new point added to
    // its own list.
    const char *indexText = parser.Next();
    if (!indexText)
        return 1;
    int index = 0;
    if (!IsIndexOf(indexText, m_points.GetSize(), index)) {
        MsgBadPointIndex.PrintSourceL(m_fileName, parser.GetLineNo());
        return 0;
    }
    // The repeated set must be final before a second point shares it.
    CloseLastPoint();
    CSWvWaveElementData *data = m_points.GetAt(index)->GetValues();
    auto *point = new CSWvWaveElement(m_time, m_delta, data);
    m_points.Add(point);
    for (int i = data->GetSize() - 1; i >= 0; --i)
        data->GetAt(i)->GetObject()->AddWave(point);
    return 1;
}

int CSWvWaveFile::ParseWaveType(CSWvLineParser &parser)
{
    const int line = parser.GetLineNo();
    // refuse passes arg and then number to Format, so a format names %s before %d or uses only one
    // of them. The partly built type sits in the unique_ptr and is freed on every refusal.
    auto refuse = [&](const char *format, const char *arg = nullptr, int number = 0) {
        CString text;
        text.Format(format, arg, number);
        MsgBadType.PrintSourceL(m_fileName, line, text.c_str());
        return 0;
    };
    const char *idText = parser.Next();
    if (!idText)
        return refuse("No id specified");
    const char *name = parser.Next();
    if (!name)
        return refuse("No name specified");
    const char *letter = parser.Next();
    if (!letter)
        return refuse("No actual type specified");
    // Types come in id order: the id must equal the number of types so far, and every type that an
    // array or record names must already exist.
    if (!CSWvBeginsWithDigit(idText) || CSWvAtoi64(idText) != m_types.GetSize())
        return refuse("Bad id %s, Expecting %d", idText, m_types.GetSize());
    std::unique_ptr<CSWvWaveType> type;
    switch (letter[0]) {
    case 'i':
        type = std::make_unique<CSWvWaveType>(name, CSWvIntValueType, 'i');
        break;
    case 'f':
        type = std::make_unique<CSWvWaveType>(name, CSWvRealValueType, 'f');
        break;
    case 'h':
        type = std::make_unique<CSWvWaveType>(name, CSWvHandleValueType, 'h');
        break;
    case 'c':
        type.reset(CSWvWaveTypeEnum::CreateCharEnum(name));
        break;
    case 'e': {
        const char *countText = parser.Next();
        // Enum and physical counts must start with a digit and be above zero. A record, by
        // contrast, may have zero fields.
        const int64_t count = CSWvBeginsWithDigit(countText) ? CSWvAtoi64(countText) : 0;
        if (count <= 0)
            return refuse("Bad enum type definition, bad num-enums");
        auto enumType = std::make_unique<CSWvWaveTypeEnum>(name, false);
        for (int64_t i = 0; i < count; ++i) {
            const char *literal = parser.Next();
            if (!literal)
                return refuse("Missing enum identifier");
            enumType->AddEnum(literal);
        }
        type = std::move(enumType);
        break;
    }
    case 'p': {
        const char *countText = parser.Next();
        const int64_t count = CSWvBeginsWithDigit(countText) ? CSWvAtoi64(countText) : 0;
        if (count <= 0)
            return refuse("Bad physical type definition, bad num-units");
        auto physical = std::make_unique<CSWvWaveTypePhysical>(name);
        for (int64_t i = 0; i < count; ++i) {
            const char *multiplierText = parser.Next();
            const char *unit = multiplierText ? parser.Next() : nullptr;
            if (!unit)
                return refuse("Missing unit definition. Must be 'multiplier unitname'");
            const int64_t multiplier = CSWvAtoi64(multiplierText);
            if (multiplier <= 0)
                return refuse("Bad multiplier %s. Expecting positive integer", multiplierText);
            physical->AddUnit(unit, multiplier);
        }
        type = std::move(physical);
        break;
    }
    case 'a': {
        const char *elementText = parser.Next();
        if (!elementText)
            return refuse("Missing element_type_id for array definition");
        int elementId = 0;
        if (!IsIndexOf(elementText, m_types.GetSize(), elementId))
            return refuse("Bad element_id '%s'", elementText);
        const char *dimsText = parser.Next();
        const int64_t dims = CSWvBeginsWithDigit(dimsText) ? CSWvAtoi64(dimsText) : 0;
        if (dims < 1)
            return refuse("Missing or bad num_dimensions for array definition");
        auto array = std::make_unique<CSWvWaveTypeArray>(name, m_types.GetAt(elementId));
        for (int64_t dim = 0; dim < dims; ++dim) {
            const char *rangeText = parser.Next();
            if (!rangeText)
                return refuse("Missing range_type_id for array range definition");
            int rangeId = 0;
            if (!IsIndexOf(rangeText, m_types.GetSize(), rangeId))
                return refuse("Bad range_type_id '%s'", rangeText);
            const char *left = parser.Next();
            const char *direction = left ? parser.Next() : nullptr;
            const char *right = direction ? parser.Next() : nullptr;
            if (!right)
                return refuse("Bad range definition");
            int dir = 0;
            // The words "to" and "downto" match in any case, the numbers "1", "-1" and "0" match
            // as written, and "0" keeps direction 0. Left and right are read as ints, so "7 downto
            // 0" gives a range of 7, -1, 0.
            if (strcasecmp(direction, "to") == 0 || std::strcmp(direction, "1") == 0)
                dir = 1;
            else if (strcasecmp(direction, "downto") == 0 || std::strcmp(direction, "-1") == 0)
                dir = -1;
            else if (std::strcmp(direction, "0") != 0)
                return refuse("Bad direction '%s' in range, (must be TO or DOWNTO)", direction);
            CSWvRange range;
            range.SetSize(CSWvAtoi(left), dir, CSWvAtoi(right));
            range.SetType(m_types.GetAt(rangeId));
            array->AddRange(range);
        }
        // An optional trailing field "big" marks the array as very large; any other trailing text
        // is ignored.
        const char *big = parser.Next();
        if (big && std::strcmp(big, "big") == 0)
            array->SetVeryLarge();
        type = std::move(array);
        break;
    }
    case 'r': {
        const char *countText = parser.Next();
        // Each field is a name followed by the id of an existing type; the type is looked up in
        // the table as it stood before this record.
        if (!CSWvBeginsWithDigit(countText))
            return refuse("Missing or bad num_fields for record definition");
        const int64_t count = CSWvAtoi64(countText);
        auto record = std::make_unique<CSWvWaveTypeRecord>(name);
        for (int64_t i = 0; i < count; ++i) {
            const char *fieldName = parser.Next();
            const char *typeText = fieldName ? parser.Next() : nullptr;
            if (!CSWvBeginsWithDigit(typeText))
                return refuse("Missing or bad field definition");
            int fieldType = 0;
            if (!IsIndexOf(typeText, m_types.GetSize(), fieldType))
                return refuse("Bad type id '%s'", typeText);
            record->AddElement(fieldName, m_types.GetAt(fieldType));
        }
        const char *big = parser.Next();
        if (big && std::strcmp(big, "big") == 0)
            record->SetVeryLarge();
        type = std::move(record);
        break;
    }
    default:
        return refuse("Bad actual type %s", letter);
    }
    // The type joins the table only after every field was accepted, so a refused record leaves the
    // table as it was.
    m_types.Add(type.release());
    return 1;
}

int CSWvWaveFile::ParseWaveObject(CSWvLineParser &parser, char letter)
{
    const int line = parser.GetLineNo();
    auto refuse = [&](const char *format, const char *arg = nullptr, int number = 0) {
        CString text;
        text.Format(format, arg, number);
        MsgBadObject.PrintSourceL(m_fileName, line, text.c_str());
        return 0;
    };
    const char *idText = parser.Next();
    if (!CSWvBeginsWithDigit(idText))
        return refuse("Bad object id. Must be an integer");
    const int64_t id = CSWvAtoi64(idText);
    CSWvWaveObject *revived = nullptr;
    // The id must be the next free one, or the id of an existing deleted object, which is then
    // revived with its id and command kept. Any other id, lower or higher, is refused.
    if (id != m_objects.GetSize()) {
        if (id > m_objects.GetSize() || !m_objects.GetAt(static_cast<int>(id))->IsDeleted())
            return refuse("Bad object id '%s'. Expecting %d", idText, m_objects.GetSize());
        revived = m_objects.GetAt(static_cast<int>(id));
    }
    const char *name = parser.Next();
    if (!name)
        return refuse("Missing name or suffix of object");
    const char *typeText = parser.Next();
    if (!CSWvBeginsWithDigit(typeText))
        return refuse("Bad object type_id. Must be an integer");
    int typeId = 0;
    if (!IsIndexOf(typeText, m_types.GetSize(), typeId))
        return refuse("Bad object type_id '%s'", typeText);
    // A revived object keeps its own type. The type id must still be a valid index but is
    // otherwise unused.
    CSWvWaveType *type = revived ? revived->GetTypePtr() : m_types.GetAt(typeId);
    const char *estimateText = parser.Next();
    if (!CSWvBeginsWithDigit(estimateText))
        return refuse("Bad number for estimated number of waves");
    // SetEstimatedSize ignores estimates of 1 or less and keeps the earlier value.
    const int estimate = CSWvAtoi(estimateText);
    CSWvWaveObject *parent = nullptr;
    int index = -1;
    // An 'o' record makes a top-level object. 'i' (array element) and 'f' (record field) need an
    // existing parent whose type names this object's type at that place.
    if (letter != 'o') {
        const char *parentText = parser.Next();
        if (!CSWvBeginsWithDigit(parentText))
            return refuse("Bad or missing parent_id for array/record element");
        int parentId = 0;
        if (!IsIndexOf(parentText, m_objects.GetSize(), parentId))
            return refuse("Bad parent_id for array/record element");
        parent = m_objects.GetAt(parentId);
        // A revived object must not become its own ancestor.
        for (CSWvWaveObject *up = parent; up; up = up->GetParent()) {
            if (up == revived)
                return refuse("Bad parent_id for array/record element");
        }
        int bound = 0;
        if (letter == 'i') {
            if (!parent->IsArray())
                return refuse("Parent is not an array type");
            const auto *array = static_cast<CSWvWaveTypeArray *>(parent->GetTypePtr());
            if (array->GetElementType() != type)
                return refuse("Bad element type, does not match parents definition");
            bound = array->GetSize();
        } else {
            if (parent->GetType() != CSWvRecordValueType)
                return refuse("Parent is not a record type");
            const auto *record = static_cast<CSWvWaveTypeRecord *>(parent->GetTypePtr());
            // The name without its first character is looked up as the field name, and that
            // field's type must be this object's type.
            if (record->GetElementType(name + 1) != type)
                return refuse("Bad element type for this field, does not match parents definition");
            bound = record->GetNumFields();
        }
        const char *indexText = parser.Next();
        if (!CSWvBeginsWithDigit(indexText))
            return refuse("Bad or missing index for array/record element");
        const int64_t value = CSWvAtoi64(indexText);
        // Elements come in index order, each an object of its own: an index beyond the
        // number of objects would only size the parent's table of children.
        if (value >= bound || value > m_objects.GetSize())
            return refuse("Bad element index for array/record element");
        index = static_cast<int>(value);
    }
    // The tables change only here, after every check has passed. A new object takes the next id
    // and joins the list before its parent adopts it.
    CSWvWaveObject *object = revived;
    if (revived) {
        revived->UnDelete();
    } else {
        object = new CSWvWaveObject(name, type, m_objects.GetSize(), this);
        m_objects.Add(object);
    }
    object->SetEstimatedSize(estimate);
    if (parent)
        parent->AddChild(object, index);
    return 1;
}

// A value record for a non-composite object. The object's type parses the text into a change,
// which joins the point at the current time and delta.
int CSWvWaveFile::ParseWave(CSWvLineParser &parser)
{
    const char *idText = parser.Next();
    const char *valueText = idText ? parser.Next() : nullptr;
    if (!valueText) {
        MsgWaveMissing.PrintSourceL(m_fileName, parser.GetLineNo());
        return 0;
    }
    int id = 0;
    if (!IsIndexOf(idText, m_objects.GetSize(), id)) {
        MsgWaveBadId.PrintSourceL(m_fileName, parser.GetLineNo(), idText);
        return 0;
    }
    CSWvWaveObject *object = m_objects.GetAt(id);
    if (object->IsComposite()) {
        MsgWaveComposite.PrintSourceL(m_fileName, parser.GetLineNo());
        return 0;
    }
    CString error;
    CSWvValueChange *change = object->GetTypePtr()->ParseValue(valueText, object, error);
    if (!change) {
        MsgWaveBadValue.PrintSourceL(m_fileName, parser.GetLineNo(), error.c_str());
        return 0;
    }
    EnterChange(object, change);
    return 1;
}

// ---- display rows, scale and markers

CSWvWaveObject *CSWvWaveFile::FindRowObject(const char *idText, int line)
{
    // idText may be null. The generic message stands unless the id starts with a digit but is out
    // of range.
    CString text = "Bad/missing wave id";
    int id = 0;
    if (CSWvBeginsWithDigit(idText)) {
        if (IsIndexOf(idText, m_objects.GetSize(), id))
            return m_objects.GetAt(id);
        text.Format("Bad object id '%s'. Expecting id < %d", idText, m_objects.GetSize());
    }
    MsgBadAddWave.PrintSourceL(m_fileName, line, text.c_str());
    return nullptr;
}

int CSWvWaveFile::ParseTopWave(CSWvLineParser &parser)
{
    const int line = parser.GetLineNo();
    const char *idText = nullptr;
    const char *radixText = nullptr;
    bool separator = false, hasPosition = false;
    int position = 0;
    CStringArray options; // name without '-', value
    // Version 1 rows are an id and a radix, given by position. Later rows take "-name value" pairs
    // in any order: a field without '-' is the id (the last one wins), "-pos" places the row, and
    // every other pair becomes a row option.
    if (m_version == 1) {
        idText = parser.Next();
        radixText = idText ? parser.Next() : nullptr;
    } else {
        while (const char *field = parser.Next()) {
            if (field[0] != '-') {
                idText = field;
                continue;
            }
            const char *value = parser.Next();
            if (!value) {
                // "-1" as the last field, with nothing after it, makes a separator row with no
                // object. Any other option without a value refuses the record.
                if (std::strcmp(field, "-1") != 0) {
                    MsgBadAddWave.PrintSourceL(m_fileName, line, "missing arg. value");
                    return 0;
                }
                separator = true;
                break;
            }
            if (std::strcmp(field, "-pos") == 0) {
                hasPosition = true;
                position = CSWvAtoi(value);
            } else {
                options.Add(field + 1);
                options.Add(value);
            }
        }
    }
    CSWvWaveObject *object = nullptr;
    if (!separator && !(object = FindRowObject(idText, line)))
        return 0;
    const int rows = GetNumDisplayWaves();
    // The position is clamped to the existing rows: with 3 rows, -pos 7 appends at 3 and -pos -2
    // inserts at 0. Without -pos the row goes last.
    CSWaveCanvasInfo *row = InsertDisplayWaveAt(hasPosition ? std::clamp(position, 0, rows) : rows, object);
    for (int i = 0; i + 1 < options.GetSize(); i += 2)
        row->SetOption(options[i], options[i + 1], false);
    // radixText is set only by the version 1 form.
    if (radixText)
        row->SetRadix(ParseRadix(radixText));
    return 1;
}

int CSWvWaveFile::ParseTopWaveExpanded(CSWvLineParser &parser)
{
    // Applies to the top row of the last display row, so this record must follow its 'a' record.
    // When GetTopWaveFor gives null, the record is still accepted and does nothing.
    CSWvWaveObject *object = FindRowObject(parser.Next(), parser.GetLineNo());
    if (!object)
        return 0;
    if (CSWaveCanvasInfo *top = GetTopWaveFor(GetNumDisplayWaves() - 1))
        top->AddExpanded(object);
    return 1;
}

int CSWvWaveFile::ParseWaveChildOptions(CSWvLineParser &parser)
{
    CStringArray fields;
    while (const char *field = parser.Next())
        fields.Add(field);
    // Same rule as for expansions: all fields go, as read, to the top row of the last display row.
    if (CSWaveCanvasInfo *top = GetTopWaveFor(GetNumDisplayWaves() - 1))
        SetChildOptions(top, fields, false);
    return 1;
}

int CSWvWaveFile::ParseScale(CSWvLineParser &parser)
{
    const char *scaleText = parser.Next();
    // Written with 17 significant digits, so that a reload gives the same double; older
    // files have six.
    const double scale = scaleText ? CSAtof(scaleText) * 1e-6 : 0;
    // The scale is stored times one million, so "2500000" reads as 2.5. The test !(scale > 0) also
    // refuses NaN, and isfinite refuses infinity.
    if (!(scale > 0) || !std::isfinite(scale)) {
        MsgBadView.PrintSourceL(m_fileName, parser.GetLineNo(),
                                scaleText ? "bad scale factor (must be > 0)" : "missing scale factor");
        return 0;
    }
    m_scale = scale;
    const char *xText = parser.Next();
    const char *yText = xText ? parser.Next() : nullptr;
    const int64_t x = xText ? CSConvStrToBigInt(xText) : 0;
    const int y = yText ? CSWvAtoi(yText) : 0;
    // Missing origin fields count as 0, and negative ones are raised to 0.
    SetSavedOrigin(std::max<int64_t>(x, 0), std::max(y, 0));
    return 1;
}

int CSWvWaveFile::ParseMarkerOrView(CSWvLineParser &parser)
{
    const char *kind = parser.Next();
    const char *first = kind ? parser.Next() : nullptr;
    const char *second = first ? parser.Next() : nullptr;
    if (!second) {
        MsgBadView.PrintSourceL(m_fileName, parser.GetLineNo(), "Missing arguments for marker/view");
        return 0;
    }
    const char *name = parser.Next();
    auto *marker = new CSWaveMarker;
    // Only the kind "view" makes a view; every other kind makes a marker. Both times are required,
    // the name is optional and defaults to empty, and the new marker is handed to InsertMarker.
    marker->m_isMarker = std::strcmp(kind, "view") == 0 ? 0 : 1;
    marker->m_time1 = CSConvStrToBigInt(first);
    marker->m_time2 = CSConvStrToBigInt(second);
    marker->m_name = name ? name : "";
    InsertMarker(marker);
    return 1;
}

// ---- binary records

int CSWvWaveFile::ParseBinary(uint8_t tag, const uint8_t *bytes, int count)
{
    // Only two tags are known; any other binary tag refuses the record.
    if (tag == kCSPipeTimeStep)
        return ParseWaveTimeDiffBinary(bytes, count);
    if (tag == kCSPipeValueChange)
        return ParseWaveBinary(bytes, count);
    return 0;
}

int CSWvWaveFile::ParseWaveTimeDiffBinary(const uint8_t *bytes, int count)
{
    // The payload is a big-endian step of 1, 2, 4 or 8 bytes followed by a two-byte delta, so ten
    // bytes carry an eight-byte step. The step cannot be negative, and a step above the int64
    // maximum or an overflowing sum refuses the record.
    if (count != 3 && count != 4 && count != 6 && count != 10)
        return 0;
    const uint64_t step = BigEndian(bytes, count - 2);
    int64_t time = 0;
    if (step > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ||
        __builtin_add_overflow(m_time.load(), static_cast<int64_t>(step), &time))
        return 0;
    m_time = time;
    m_delta = static_cast<int>(BigEndian(bytes + count - 2, 2));
    UpdateBBoxes();
    return 1;
}

int CSWvWaveFile::ParseWaveBinary(const uint8_t *bytes, int count)
{
    // The payload is a four-byte object id followed by the value: one byte for an enum, four for
    // an int, eight for a physical value, which gives totals of 5, 8 and 12.
    if (count != 5 && count != 8 && count != 12)
        return 0;
    const uint64_t id = BigEndian(bytes, 4);
    if (id >= static_cast<uint64_t>(m_objects.GetSize())) {
        MsgWaveBadId.PrintSourceL(m_fileName, m_recordNo, std::to_string(id).c_str());
        return 0;
    }
    CSWvWaveObject *object = m_objects.GetAt(static_cast<int>(id));
    const int valueBytes = count - 4;
    const int wanted = object->GetType() == CSWvEnumValueType       ? 1
                       : object->GetType() == CSWvIntValueType      ? 4
                       : object->GetType() == CSWvPhysicalValueType ? 8
                                                                    : 0;
    // A record for an object of any other value type is accepted and dropped, whatever its length.
    if (wanted == 0)
        return 1; // values of other kinds come as text
    if (valueBytes != wanted) {
        CString error;
        error.Format("%d value bytes for an object of %d", valueBytes, wanted);
        MsgWaveBadValue.PrintSourceL(m_fileName, m_recordNo, error.c_str());
        return 0;
    }
    const uint64_t raw = BigEndian(bytes + 4, valueBytes);
    CSWvValueChange *change = nullptr;
    // The enum byte goes to MakeEnumValue both as a number and as its decimal text. The four int
    // bytes read as a signed 32-bit value, so ff ff ff fe gives -2.
    if (wanted == 1) {
        CString error;
        change = static_cast<CSWvWaveTypeEnum *>(object->GetTypePtr())
                     ->MakeEnumValue(static_cast<int64_t>(raw), std::to_string(raw).c_str(),
                                     object, error);
        if (!change) {
            MsgWaveBadValue.PrintSourceL(m_fileName, m_recordNo, error.c_str());
            return 0;
        }
    } else if (wanted == 4) {
        change = new CSWvIntValue(object, static_cast<int32_t>(static_cast<uint32_t>(raw)));
    } else {
        change = new CSWvPhysicalValue(object, static_cast<int64_t>(raw));
    }
    EnterChange(object, change);
    return 1;
}

// ---- points

bool CSWvWaveFile::IsBeforeNow(int64_t time, int delta) const
{
    // Orders by time first, then by delta: at 100+2, both 100+1 and 99+9 count as before, but
    // 100+2 itself does not.
    return time < m_time || (time == m_time && delta < m_delta);
}

void CSWvWaveFile::EnterChange(CSWvWaveObject *object, CSWvValueChange *change)
{
    const int count = m_points.GetSize();
    CSWvWaveElement *last = count > 0 ? m_points.GetAt(count - 1) : nullptr;
    // Changes with the same time and delta share one point: two value records after time 10+0 land
    // in one point, and the first record after 10+1 closes that point and opens a new one.
    if (last && last->GetTime() == m_time && last->GetDelta() == m_delta) {
        if (last->IsHashed()) {
            // A repeated set (record n) that gets further changes: the point takes a copy,
            // since the stored set is shared by other points.
            if (last->IsOwner())
                m_elementData->Remove(last->GetValues());
            // When the point owns the stored set, the set is removed from the store before
            // Unshare.
            last->Unshare();
        }
        last->AddWave(object, change);
        return;
    }
    // The previous point is closed before the next one opens, so only the last point is ever open.
    CloseLastPoint();
    auto *point = new CSWvWaveElement(m_time, m_delta);
    m_points.Add(point);
    point->AddWave(object, change);
}

// Closing puts the last point's set into the store. If an equal set is already stored, the point
// switches to it, so points with equal sets share one. An already closed point is left as it is,
// so calling this twice changes nothing.
void CSWvWaveFile::CloseLastPoint()
{
    const int count = m_points.GetSize();
    if (count == 0)
        return;
    CSWvWaveElement *point = m_points.GetAt(count - 1);
    if (point->IsHashed())
        return;
    CSWvWaveElementData *data = point->GetValues();
    data->PrepareForHash();
    CSWvWaveElementData *stored = m_elementData->FindOrAdd(data);
    if (stored != data)
        point->ReplaceValues(stored);
    point->SetHashed();
}
