// A test suite over one design file that zorak analyses once for the suite; each test starts
// maxel in connected mode on it, elaborated and stopped at 0 ns, and ends with no bad record
// read and status 0.
#pragma once

#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MaxelPeer.h"
#include "MaxelTestKit.h"
#include "TestSupport.h"

namespace maxeltest {

class ConnectedFixture : public ::testing::Test {
protected:
    static void AnalyseFixture(const std::string &file)
    {
        s_dir = std::make_unique<korvantest::TempDir>();
        s_analysed = AnalysedIn(s_dir->Path(), {file});
    }
    static void TearDownTestSuite() { s_dir.reset(); }
    // The directory maxel runs in, which holds the work library.
    static const std::string &Directory() { return s_dir->Path(); }

    // maxel started with args, elaborated and stopped at 0 ns.
    void StartElaborated(const std::vector<std::string> &args)
    {
        ASSERT_TRUE(s_analysed);
        m_maxel = std::make_unique<MaxelPeer>(s_dir->Path(), args);
        ASSERT_EQ(Describe(m_maxel->Command({"elab"})), "e\n");
        m_maxel->WaveUntil(CSPipeRecordId::kStopped);
    }

    void TearDown() override
    {
        if (!m_maxel)
            return;
        EXPECT_TRUE(m_maxel->RecordErrors().empty()) << m_maxel->RecordErrors()[0];
        EXPECT_EQ(m_maxel->End(), 0) << m_maxel->Output();
    }

    // Sends lines of head's words and up to maxWords - 1 more drawn from words; each must get
    // its reply ended by "e".
    template <class Head>
    void SendRandomLines(std::mt19937 &random, int lines, Head head,
                         const std::vector<std::string> &words, int maxWords)
    {
        for (int i = 0; i < lines; ++i) {
            std::vector<std::string> line = head();
            const int count = static_cast<int>(random() % maxWords);
            for (int k = 0; k < count; ++k)
                line.push_back(words[random() % words.size()]);
            const std::vector<CSPipeRecord> reply = m_maxel->Command(line, 20000);
            ASSERT_FALSE(reply.empty());
            ASSERT_EQ(reply.back().spec->id, CSPipeRecordId::kEnd);
        }
    }

    static inline std::unique_ptr<korvantest::TempDir> s_dir;
    static inline ::testing::AssertionResult s_analysed = ::testing::AssertionFailure();
    std::unique_ptr<MaxelPeer> m_maxel;
};

} // namespace maxeltest
