// The IDE's readers of the simulator's command pipe as a libFuzzer target: the bytes go
// through the bounded record reader in pieces whose size the first byte sets; type records
// fill the live database, region, object and update records the simulation's hierarchy,
// source-file and breakpoint records the simulator interface's tables. Then every region
// and object is asked its texts, its children and theirs, and the hierarchy is marked stale.
// A crash, a sanitizer report, a leak or an exception stops the fuzzer.
#include <cstdint>
#include <string>
#include <vector>

#include "Common/CSError.h"
#include "Common/CSPipeRecords.h"
#include "Gui/CSMaxel.h"

namespace {

void Visit(CSSimObject &object, int depth)
{
    object.GetStringValue();
    object.GetFullName();
    if (depth > 3)
        return;
    const int children = object.GetNumChildren();
    for (int i = 0; i < children && i < 64; ++i)
        Visit(*object.GetChildAt(i), depth + 1);
}

void Visit(CSSimRegion &region)
{
    region.GetFullName();
    for (CSSimObject *object : region.m_signals)
        Visit(*object, 0);
    for (CSSimObject *object : region.m_variables)
        Visit(*object, 0);
    for (CSSimRegion *sub : region.m_subRegions)
        Visit(*sub);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = [] {
        CSError::SetMaxErrorCount(-1);
        return true;
    }();
    (void)quiet;
    if (size == 0)
        return 0;
    const size_t piece = data[0] % 61 + 1;
    ++data;
    --size;
    // No interpreter and no process: the records are handed over as a reply would be.
    CSMaxel maxel(nullptr, nullptr, nullptr);
    CSSimInterface &hierarchy = maxel.GetSimInterface();
    // The top of the hierarchy, as a stack frame would make it before any region record.
    CSSimRegion *top = hierarchy.FindOrAddStackRegion(0, "");
    CSPipeRecordReader reader(CSPipe::kCommand, 4096);
    CSPipeRecord record;
    std::string error;
    for (size_t at = 0; at < size; at += piece) {
        reader.Feed(data + at, piece < size - at ? piece : size - at);
        for (;;) {
            const CSPipeRecordReader::Status status = reader.Next(record, error);
            if (status == CSPipeRecordReader::Status::kMore)
                break;
            if (status != CSPipeRecordReader::Status::kRecord)
                continue;
            switch (record.spec->id) {
            case CSPipeRecordId::kSource:
            case CSPipeRecordId::kBreakpoint:
            case CSPipeRecordId::kBreakpointGone:
                maxel.ParseSourceLine(record);
                break;
            case CSPipeRecordId::kRegion:
            case CSPipeRecordId::kSignalObject:
            case CSPipeRecordId::kOtherObject:
            case CSPipeRecordId::kUpdate:
                hierarchy.ParseRecord(record);
                break;
            default:
                maxel.GetWaveFile()->ParseRecord(record);
                break;
            }
        }
    }
    Visit(*top);
    hierarchy.MarkAsStale(false);
    maxel.GetBreakpoints();
    for (int i = 0; i < maxel.GetNumSourceFiles(); ++i)
        maxel.GetSourceFileAt(i);
    return 0;
}
