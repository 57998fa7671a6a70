// Helpers of the run-time tests: a fixture that checks that every test gives back what
// it took from the run-time heap, and builders of ranges, arrays and records.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "Common/CSError.h"
#include "Common/CSMemoryHeap.h"
#include "TestSupport.h"
#include "VhdlVM/CSRTArray.h"
#include "VhdlVM/CSRTRecord.h"

namespace rttest {

inline ::testing::AssertionResult Contains(const std::string &text, const std::string &part)
{
    if (text.find(part) != std::string::npos)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << part << "\" not in \"" << text << "\"";
}

// Whether range has these bounds and direction (and the length they give).
inline bool Is(const CSRTRange &range, int left, int direction, int right)
{
    CSRTRange expected(left, direction, right);
    return range.Match(&expected);
}

inline long LiveHeapObjects()
{
    long objects = 0, chunks = 0, active = 0, allocated = 0, peak = 0;
    CSRTMemoryManager::GetHeap()->MMstats(&objects, &chunks, &active, &allocated, &peak);
    return objects;
}

// Reports go to Output(); an internal error throws korvantest::ExitCalled. The heap's
// live count must be back at its start when the test ends: every composite, range and
// list the test made was released exactly once.
class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CSError::InstallStream(&m_out);
        m_liveAtStart = LiveHeapObjects() - CachedHeapBlocks();
    }
    void TearDown() override
    {
        EXPECT_EQ(LiveHeapObjects() - CachedHeapBlocks(), m_liveAtStart)
            << "run-time heap blocks leaked or freed twice";
        CSError::UnInstallStream();
        CSError::ClearErrors();
    }
    // Blocks that allocators keep on free lists for reuse: live for the heap, not leaked.
    virtual long CachedHeapBlocks() const { return 0; }
    std::string Output() const { return m_out.str(); }
    void ClearOutput() { m_out.str(""); }

private:
    std::ostringstream m_out;
    korvantest::ScopedThrowingExit m_exit;
    long m_liveAtStart = 0;
};

struct R {
    int left, direction, right;
};

// A new block of ranges, as the arrays take them over.
inline CSRTRange *Ranges(std::initializer_list<R> ranges)
{
    auto *block = new CSRTRange[ranges.size()];
    int d = 0;
    for (const R &r : ranges)
        block[d++].SetRange(r.left, r.direction, r.right);
    return block;
}

inline CSRTByteArray *Bytes(const std::string &text)
{
    return new CSRTByteArray(reinterpret_cast<const unsigned char *>(text.data()),
                             static_cast<int>(text.size()));
}

inline CSRTByteArray *Bytes(const std::string &text, R range)
{
    auto *array = new CSRTByteArray(1, Ranges({range}), 0, CSRTData_Byte, nullptr, nullptr);
    if (!text.empty())
        std::memcpy(array->GetData(), text.data(), text.size());
    return array;
}

template <class Array, class T>
Array *Filled(std::initializer_list<R> ranges, const std::vector<T> &values, CSRTDataType kind,
              int isSignal = 0)
{
    auto *array = new Array(static_cast<int>(ranges.size()), Ranges(ranges), isSignal, kind,
                            nullptr, nullptr);
    if (!values.empty())
        std::memcpy(array->GetData(), values.data(), sizeof(T) * values.size());
    return array;
}

inline CSRTIntArray *Ints(std::initializer_list<R> ranges, const std::vector<int32_t> &values,
                          int isSignal = 0)
{
    return Filled<CSRTIntArray>(ranges, values, CSRTData_Int, isSignal);
}

inline CSRTFloatArray *Reals(R range, const std::vector<double> &values)
{
    return Filled<CSRTFloatArray>({range}, values, CSRTData_Float);
}

inline std::string TextOf(const CSRTArray *array)
{
    return std::string(static_cast<const char *>(array->GetData()),
                       static_cast<size_t>(array->GetSize()));
}

inline std::vector<int32_t> IntsOf(const CSRTArray *array)
{
    const auto *data = static_cast<const int32_t *>(array->GetData());
    return std::vector<int32_t>(data, data + array->GetSize());
}

inline std::string DumpOf(const CSRTComposite *value, int limit = -1)
{
    std::ostringstream out;
    EXPECT_EQ(value->WriteToStream(out, limit), 1);
    return korvantest::ToHex(out.str());
}

// Distinct signal identities for the element-signal tables; never dereferenced.
inline CSRTSignal *FakeSignal(int n)
{
    static char identities[256];
    return reinterpret_cast<CSRTSignal *>(&identities[n]);
}

// A descriptor owned by the test (not registered).
inline CSRTRecDesc *Descriptor(std::initializer_list<CSRTDataType> kinds,
                               CSRecordType *type = nullptr)
{
    std::string bytes;
    for (CSRTDataType kind : kinds)
        bytes += static_cast<char>(kind);
    return new CSRTRecDesc(static_cast<short>(kinds.size()), bytes.data(), type, 0);
}

inline void SetWord(CSRTRecord *record, int field, int32_t value)
{
    std::memcpy(record->GetField(field), &value, sizeof value);
}

template <class T> void SetWide(CSRTRecord *record, int field, T value)
{
    static_assert(sizeof(T) == 8);
    std::memcpy(record->GetField(field), &value, sizeof value);
}

} // namespace rttest
