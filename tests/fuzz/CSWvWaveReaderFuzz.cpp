// The IDE's reader of waveform records as a libFuzzer target. The first byte chooses the
// source: even, the rest is a waveform file read to its end or its first bad record; odd, the
// rest up to its first NUL byte is such a file (the types and objects that the command pipe
// would bring) and what follows is wave-pipe bytes, fed to the bounded record reader in
// pieces whose size the first byte sets. Then every object's value texts in every radix,
// its analog values and its search are asked at each point; the display rows that the a, x,
// y records made are expanded, moved and collapsed; and the database is saved to a file
// and loaded into a second one. A crash, a sanitizer report, a leak or an exception stops
// the fuzzer.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "Common/CSError.h"
#include "Common/CSPipeRecords.h"
#include "Gui/CSWvWaveFile.h"

namespace {

void ReadPipeBytes(CSWvWaveFile &file, const uint8_t *data, size_t size, size_t piece)
{
    CSPipeRecordReader reader(CSPipe::kWave, 4096);
    CSPipeRecord record;
    std::string error;
    for (size_t at = 0; at < size; at += piece) {
        reader.Feed(data + at, piece < size - at ? piece : size - at);
        for (;;) {
            const CSPipeRecordReader::Status status = reader.Next(record, error);
            if (status == CSPipeRecordReader::Status::kMore)
                break;
            if (status == CSPipeRecordReader::Status::kRecord)
                file.ParseRecord(record);
        }
    }
}

void AskEverything(CSWvWaveFile &file)
{
    for (int id = 0; id < file.GetNumWaveObjects(); ++id) {
        CSWvWaveObject *object = file.GetWaveObject(id);
        const int points = object->GetNumWaves();
        for (int i = 0; i < points && i < 64; ++i) {
            for (int radix = CSWvRadixAuto; radix <= CSWvRadixUnsigned; ++radix)
                object->GetStringValue(i, static_cast<CSWvWaveRadix>(radix), 200);
            object->GetDoubleValue(i, i & 1);
            const CSWvWaveElement *point = object->GetWaveAt(i);
            object->GetStringValueAtTime(point->GetTime(), CSWvRadixHex, point->GetDelta());
        }
        CSWvValueSearch search;
        search.direction = "-forwards";
        search.mode = "-posedge";
        search.count = 2;
        search.sameTime = true;
        CSWvSearchResult result;
        object->SearchValue(nullptr, search, result);
    }
}

void ExerciseDisplay(CSWvWaveFile &file)
{
    for (int i = 0; i < file.GetNumDisplayWaves() && i < 256; ++i)
        file.InsertDisplayChildren(i);
    for (int i = 0; i < file.GetNumDisplayWaves() && i < 256; ++i) {
        if (file.GetDisplayInfoAt(i)->IsTopLevel())
            file.GetChildOptions(file.GetDisplayInfoAt(i));
    }
    file.MoveDisplayWaveRoots({file.GetNumDisplayWaves() - 1, 0}, 1);
    for (int i = std::min(file.GetNumDisplayWaves(), 256) - 1; i >= 0; --i)
        file.RemoveDisplayChildren(i);
    file.RemoveDisplayWaveAt(0);
    // The database is destroyed with an expanded tree in its list.
    file.InsertDisplayChildren(0);
}

void SaveAndLoad(CSWvWaveFile &file)
{
    static const std::string path = "/tmp/korvan-fuzz-wave-" + std::to_string(getpid()) + ".wave";
    if (file.SaveAs(path.c_str())) {
        CSWvWaveFile again("again");
        again.Initialize(path.c_str());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static std::ostringstream *discarded = [] {
        auto *stream = new std::ostringstream;
        CSError::InstallStream(stream);
        CSError::SetMaxErrorCount(0);
        return stream;
    }();
    discarded->str("");
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    const auto *rest = reinterpret_cast<const char *>(data + 1);
    const size_t restSize = size - 1;
    CSWvWaveFile file("fuzz");
    if ((mode & 1) == 0) {
        std::istringstream stream(std::string(rest, restSize));
        file.ParseFile(stream, 1);
    } else {
        const void *nul = std::memchr(rest, '\0', restSize);
        const size_t fileSize = nul ? static_cast<size_t>(static_cast<const char *>(nul) - rest)
                                    : restSize;
        std::istringstream stream(std::string(rest, fileSize));
        file.ParseFile(stream, 1);
        if (nul)
            ReadPipeBytes(file, data + 1 + fileSize + 1, restSize - fileSize - 1,
                          1 + (mode >> 1));
    }
    AskEverything(file);
    SaveAndLoad(file);
    ExerciseDisplay(file);
    return 0;
}
