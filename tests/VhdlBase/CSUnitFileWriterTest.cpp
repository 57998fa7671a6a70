// The writer of unit files on its own thread: the order and outcomes of its jobs whether the
// thread or the caller makes them, a wake for the jobs waiting, and the descriptors it closes
// and the units it deletes.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "TestSupport.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSUnitFileWriter.h"

namespace {

namespace fs = std::filesystem;

// A job that stages an archive and a dependency list named after index in directory.
CSUnitFileJob StagingJob(const std::string &directory, int index)
{
    CSUnitFileJob job;
    const std::string base = directory + "/u" + std::to_string(index);
    job.stagedArchive = (base + ".var").c_str();
    job.stagedDependencies = (base + ".dep").c_str();
    job.archive = "archive " + std::to_string(index);
    job.dependencies = "list " + std::to_string(index);
    return job;
}

// Whether every write end of the pipe is closed: its read end (not blocking) then reads the
// end of file; an open one leaves nothing to read yet.
bool WriteEndsClosed(int readEnd)
{
    char byte = 0;
    return read(readEnd, &byte, 1) == 0;
}

TEST(CSUnitFileWriter, JobsAreMadeInOrderAndNoneAfterOneThatFailedWhoeverMakesThem)
{
    // Made by the thread at its looks or by Finish on the calling thread, as the timing goes.
    struct Case {
        int before; // jobs queued before the failing one
        int after;  // and after it
    };
    for (const Case &c : {Case{0, 0}, Case{1, 2}, Case{3, 0}, Case{9, 1}, Case{20, 20}}) {
        SCOPED_TRACE("before " + std::to_string(c.before) + ", after " +
                     std::to_string(c.after));
        korvantest::TempDir dir;
        CSUnitFileWriter writer;
        const int failing = c.before;
        for (int i = 0; i < c.before + 1 + c.after; ++i) {
            CSUnitFileJob job = StagingJob(dir.Path(), i);
            if (i == failing)
                job.stagedArchive = dir.File("missing/u.var").c_str();
            writer.Queue(std::move(job));
        }
        ASSERT_TRUE(writer.Busy());
        const std::vector<CSUnitFileJob> outcomes = writer.Finish();
        EXPECT_FALSE(writer.Busy());
        EXPECT_FALSE(writer.Failed());
        ASSERT_EQ(outcomes.size(), static_cast<size_t>(c.before + 1 + c.after));
        for (int i = 0; i < static_cast<int>(outcomes.size()); ++i) {
            const CSUnitFileJob &job = outcomes[i];
            const std::string base = dir.File("u" + std::to_string(i));
            // A job whose files were tried lets its bytes go; one not tried keeps them.
            EXPECT_EQ(job.archive, i <= failing ? "" : "archive " + std::to_string(i)) << i;
            EXPECT_EQ(job.archiveFailed, i == failing) << i;
            EXPECT_FALSE(job.directoryFailed) << i;
            EXPECT_EQ(fs::exists(base + ".var"), i < failing) << i;
            EXPECT_EQ(fs::exists(base + ".dep"), i < failing) << i;
            if (i < failing) {
                EXPECT_EQ(korvantest::ReadFile(base + ".var"), "archive " + std::to_string(i));
            }
        }
        EXPECT_FALSE(outcomes[failing].failure.IsEmpty());
        // The writer goes on after the failure has been taken.
        writer.Queue(StagingJob(dir.Path(), 100));
        const std::vector<CSUnitFileJob> next = writer.Finish();
        ASSERT_EQ(next.size(), 1u);
        EXPECT_FALSE(next[0].Failed());
        EXPECT_EQ(korvantest::ReadFile(dir.File("u100.var")), "archive 100");
    }
}

// A job that makes unit directory d<index> and its files in place, listed in list.
CSUnitFileJob InPlaceJob(const korvantest::TempDir &dir, CSPlacedList &list, int index)
{
    CSUnitFileJob job = StagingJob(dir.Path(), index);
    const std::string unitDirectory = dir.File("d" + std::to_string(index));
    job.unitDirectory = unitDirectory.c_str();
    job.placedList = &list;
    job.placedLine = "d" + std::to_string(index) + ":prim.var.1\n";
    job.inPlaceArchive = (unitDirectory + "/prim.var").c_str();
    job.inPlaceDependencies = (unitDirectory + "/prim.dep").c_str();
    return job;
}

TEST(CSUnitFileWriter, JobsSpreadOverLanesLeaveNothingMadeAfterOneThatFailed)
{
    // Each job makes a directory of its own, so the jobs go to the lanes by turns. The job
    // two before the failing one, on the failing one's lane, writes a large archive: the
    // other lane makes the jobs after the failing one meanwhile, before the failure is known.
    // Their files and directories go again, and their outcomes are those of jobs not made.
    struct Case {
        int jobs;
        int failing;         // -1: none
        bool directoryFails; // else the archive does
    };
    for (const Case &c : {Case{12, -1, false}, Case{12, 0, true}, Case{12, 5, true},
                          Case{40, 17, false}, Case{40, 38, true}}) {
        SCOPED_TRACE(std::to_string(c.jobs) + " jobs, failing " + std::to_string(c.failing));
        korvantest::TempDir dir;
        korvantest::WriteFile(dir.File("file"), "");
        CSPlacedList list(dir.File("placed").c_str());
        CSUnitFileWriter writer;
        for (int i = 0; i < c.jobs; ++i) {
            CSUnitFileJob job = InPlaceJob(dir, list, i);
            if (i + 2 == c.failing)
                job.archive.assign(size_t{4} << 20, 'a');
            if (i == c.failing && c.directoryFails)
                job.unitDirectory = dir.File("file/d").c_str();
            if (i == c.failing && !c.directoryFails) {
                job.placedList = nullptr; // staged, into a directory that is missing
                job.stagedArchive = dir.File("missing/u.var").c_str();
            }
            writer.Queue(std::move(job));
        }
        writer.Hurry(); // made on the thread, as they come
        const std::vector<CSUnitFileJob> outcomes = writer.Finish();
        ASSERT_EQ(static_cast<int>(outcomes.size()), c.jobs);
        const int done = c.failing < 0 ? c.jobs : c.failing;
        for (int i = 0; i < c.jobs; ++i) {
            const CSUnitFileJob &job = outcomes[i];
            const std::string unitDirectory = dir.File("d" + std::to_string(i));
            EXPECT_EQ(job.inPlace, i < done) << i;
            EXPECT_EQ(job.directoryFailed, i == c.failing && c.directoryFails) << i;
            EXPECT_EQ(job.archiveFailed, i == c.failing && !c.directoryFails) << i;
            // A failing archive's job made its directory, as it would alone.
            const bool directoryMade = i < done || (i == c.failing && !c.directoryFails);
            EXPECT_EQ(fs::exists(unitDirectory), directoryMade) << i;
            EXPECT_FALSE(fs::exists(dir.File("u" + std::to_string(i) + ".var"))) << i;
            if (i < done) {
                const std::string archive = i + 2 == c.failing ? std::string(size_t{4} << 20, 'a')
                                                               : "archive " + std::to_string(i);
                EXPECT_EQ(korvantest::ReadFile(unitDirectory + "/prim.var"), archive) << i;
                EXPECT_EQ(korvantest::ReadFile(unitDirectory + "/prim.dep"),
                          "list " + std::to_string(i));
            }
        }
    }
}

// A unit whose archive is made as any unit's, or cannot be made: its serialisation then
// fails as a full disk would.
class ArchiveProbe : public CSDesignUnit {
public:
    explicit ArchiveProbe(bool fails) : m_fails(fails) {}
    void Serialize(CArchive &archive) override
    {
        if (m_fails)
            throw CFileException(CFileException::OsErrorToException(ENOSPC), ENOSPC, "unit.var");
        CSDesignUnit::Serialize(archive);
    }

private:
    bool m_fails;
};

TEST(CSUnitFileWriter, ArchivesMadeOnTheThreadAreTheUnitsBytesAndNoneAfterOneThatFailed)
{
    // The jobs hand over their units unserialised; the thread makes the archives. The job at
    // failing cannot have its archive: it fails with the reason, and no job after it is made,
    // whichever lane it would have gone to.
    for (int failing : {-1, 0, 7}) {
        SCOPED_TRACE("failing " + std::to_string(failing));
        korvantest::TempDir dir;
        CSPlacedList list(dir.File("placed").c_str());
        std::vector<std::unique_ptr<CSDesignUnit>> units;
        std::vector<std::string> expected; // the bytes that a save made at once writes
        CSUnitFileWriter writer;
        constexpr int kJobs = 12;
        for (int i = 0; i < kJobs; ++i) {
            CSUnitFileJob job = InPlaceJob(dir, list, i);
            units.push_back(std::make_unique<ArchiveProbe>(i == failing));
            expected.push_back(i == failing ? ""
                                            : units.back()->SerializeArchive(job.inPlaceArchive));
            ASSERT_EQ(expected.back().empty(), i == failing) << i;
            job.archive.clear();
            job.deferred =
                std::make_shared<CSDeferredArchive>(units.back().get(), job.inPlaceArchive);
            writer.Queue(std::move(job));
        }
        // Taken by the thread at its next look: Finish would make the jobs still waiting.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const std::vector<CSUnitFileJob> outcomes = writer.Finish();
        ASSERT_EQ(static_cast<int>(outcomes.size()), kJobs);
        const int done = failing < 0 ? kJobs : failing;
        for (int i = 0; i < kJobs; ++i) {
            const CSUnitFileJob &job = outcomes[i];
            const std::string archive = dir.File("d" + std::to_string(i) + "/prim.var");
            EXPECT_EQ(job.archiveFailed, i == failing) << i;
            EXPECT_EQ(job.inPlace, i < done) << i;
            EXPECT_EQ(fs::exists(archive), i < done) << i;
            if (i < done) {
                EXPECT_EQ(korvantest::ReadFile(archive), expected[i]) << i;
            }
        }
        if (failing >= 0) {
            EXPECT_NE(std::string(outcomes[failing].failure).find("unit.var"), std::string::npos)
                << outcomes[failing].failure;
        }
    }
}

// Whether the file appears within 30 s.
bool Appears(const std::string &path)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(path) && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return fs::exists(path);
}

TEST(CSUnitFileWriter, HurryMakesTheJobsWaitingWithoutAFullGroupNorAWait)
{
    korvantest::TempDir dir;
    CSUnitFileWriter writer;
    for (int i = 0; i < 3; ++i)
        writer.Queue(StagingJob(dir.Path(), i));
    writer.Hurry();
    // Made by the thread: the caller has not awaited them. A writer that ignored the call
    // would leave them until Finish.
    EXPECT_TRUE(Appears(dir.File("u2.dep")));
    EXPECT_TRUE(fs::exists(dir.File("u0.var")));
    // Until Finish, a job queued is made as it comes, without a group: a writer hurried only
    // for the jobs waiting at the call would leave these two until Finish.
    for (int i = 3; i < 5; ++i)
        writer.Queue(StagingJob(dir.Path(), i));
    EXPECT_TRUE(Appears(dir.File("u4.dep")));
    EXPECT_EQ(writer.Finish().size(), 5u);
    writer.Hurry(); // nothing waits: nothing to do
    EXPECT_TRUE(writer.Finish().empty());
}

// Whether every write end of the pipe is closed within 30 s.
bool WriteEndsCloseSoon(int readEnd)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!WriteEndsClosed(readEnd) && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return WriteEndsClosed(readEnd);
}

TEST(CSUnitFileWriter, TheThreadMakesJobsAndClosesDescriptorsWithoutBeingWoken)
{
    // Fewer jobs than wake the thread, queued while it sleeps its shortest or, after a long
    // idle time, its longest: neither a hurry nor Finish comes, and it finds them all the same.
    struct Case {
        int jobs;
        int idleMilliseconds;
    };
    for (const Case &c : {Case{1, 0}, Case{5, 0}, Case{20, 0}, Case{1, 300}, Case{20, 300}}) {
        SCOPED_TRACE(std::to_string(c.jobs) + " jobs after " +
                     std::to_string(c.idleMilliseconds) + " ms");
        korvantest::TempDir dir;
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        ASSERT_EQ(fcntl(ends[0], F_SETFL, O_NONBLOCK), 0);
        CSUnitFileWriter writer;
        writer.Queue(StagingJob(dir.Path(), 0)); // starts the thread
        ASSERT_TRUE(Appears(dir.File("u0.dep")));
        std::this_thread::sleep_for(std::chrono::milliseconds(c.idleMilliseconds));
        for (int i = 1; i <= c.jobs; ++i)
            writer.Queue(StagingJob(dir.Path(), i));
        writer.CloseLater(ends[1]);
        EXPECT_TRUE(Appears(dir.File("u" + std::to_string(c.jobs) + ".dep")));
        EXPECT_TRUE(WriteEndsCloseSoon(ends[0]));
        close(ends[0]);
        EXPECT_EQ(writer.Finish().size(), static_cast<size_t>(c.jobs + 1));
    }
}

TEST(CSUnitFileWriter, ManyTinyJobsWithHurriesAndFinishesBetweenAreEachMadeOnceInOrder)
{
    // Commits of every size, hurried or not, a few saves before them or at once, while the
    // thread looks for jobs by itself: none lost, none made twice, outcomes in order.
    struct Case {
        int jobs;
        int finishEvery; // jobs between two Finish calls
        int hurryAt;     // the job of each round after which Hurry comes; -1: none
    };
    for (const Case &c : {Case{600, 1, -1}, Case{600, 1, 0}, Case{700, 7, 4}, Case{700, 100, 97},
                          Case{700, 150, -1}, Case{700, 150, 0}}) {
        SCOPED_TRACE(std::to_string(c.jobs) + " jobs, finished every " +
                     std::to_string(c.finishEvery) + ", hurried at " + std::to_string(c.hurryAt));
        korvantest::TempDir dir;
        CSUnitFileWriter writer;
        int next = 0; // the job whose outcome comes next
        for (int i = 0; i < c.jobs; ++i) {
            writer.Queue(StagingJob(dir.Path(), i));
            const int round = i % c.finishEvery;
            if (round == c.hurryAt)
                writer.Hurry();
            if (round + 1 < c.finishEvery && i + 1 < c.jobs)
                continue;
            const std::vector<CSUnitFileJob> outcomes = writer.Finish();
            ASSERT_EQ(static_cast<int>(outcomes.size()), i + 1 - next);
            for (const CSUnitFileJob &job : outcomes) {
                const std::string base = dir.File("u" + std::to_string(next));
                ASSERT_EQ(std::string(job.stagedArchive), base + ".var");
                ASSERT_TRUE(job.archive.empty()) << next; // let go once made
                ASSERT_FALSE(job.Failed()) << next;
                ASSERT_EQ(korvantest::ReadFile(base + ".var"), "archive " + std::to_string(next));
                ASSERT_EQ(korvantest::ReadFile(base + ".dep"), "list " + std::to_string(next));
                ++next;
            }
        }
        EXPECT_EQ(next, c.jobs);
    }
}

TEST(CSUnitFileWriter, EveryDescriptorHandedOverIsClosedOnceTheWriterEnds)
{
    // A few, many, more than the thread holds (the rest closed at once); with jobs before and
    // between them, and without any job (no thread: at once).
    struct Case {
        int descriptors;
        int jobs;
    };
    for (const Case &c : {Case{0, 3}, Case{3, 0}, Case{5, 4}, Case{40, 30}, Case{300, 10}}) {
        SCOPED_TRACE(std::to_string(c.descriptors) + " descriptors, " + std::to_string(c.jobs) +
                     " jobs");
        korvantest::TempDir dir;
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        ASSERT_EQ(fcntl(ends[0], F_SETFL, O_NONBLOCK), 0);
        {
            CSUnitFileWriter writer;
            for (int i = 0; i < c.descriptors || i < c.jobs; ++i) {
                if (i < c.jobs)
                    writer.Queue(StagingJob(dir.Path(), i));
                if (i < c.descriptors)
                    writer.CloseLater(dup(ends[1]));
            }
            if (c.jobs > 0) {
                EXPECT_EQ(writer.Finish().size(), static_cast<size_t>(c.jobs));
            }
        }
        close(ends[1]);
        EXPECT_TRUE(WriteEndsClosed(ends[0]));
        close(ends[0]);
        for (int i = 0; i < c.jobs; ++i)
            EXPECT_EQ(korvantest::ReadFile(dir.File("u" + std::to_string(i) + ".dep")),
                      "list " + std::to_string(i));
    }
}

// A unit that tells the thread that deleted it.
class DeletionProbe : public CSDesignUnit {
public:
    explicit DeletionProbe(std::vector<std::thread::id> &deleters) : m_deleters(deleters) {}
    ~DeletionProbe() override { m_deleters.push_back(std::this_thread::get_id()); }

private:
    std::vector<std::thread::id> &m_deleters;
};

TEST(CSUnitFileWriter, EveryUnitHandedOverIsDeletedOnceOnTheThreadWhenItRuns)
{
    // Fewer than wake the thread, enough to wake it, with jobs before and between them; and
    // without any job (no thread: at once, on the caller's thread).
    struct Case {
        int units;
        int jobs;
        bool onTheThread;
    };
    for (const Case &c : {Case{3, 0, false}, Case{5, 4, true}, Case{40, 30, true}}) {
        SCOPED_TRACE(std::to_string(c.units) + " units, " + std::to_string(c.jobs) + " jobs");
        korvantest::TempDir dir;
        std::vector<std::thread::id> deleters;
        {
            CSUnitFileWriter writer;
            for (int i = 0; i < c.units || i < c.jobs; ++i) {
                if (i < c.jobs)
                    writer.Queue(StagingJob(dir.Path(), i));
                if (i < c.units) {
                    auto *unit = new DeletionProbe(deleters);
                    unit->Detach();
                    writer.DeleteLater(unit);
                }
            }
            if (c.jobs > 0) {
                EXPECT_EQ(writer.Finish().size(), static_cast<size_t>(c.jobs));
            }
        }
        ASSERT_EQ(deleters.size(), static_cast<size_t>(c.units));
        for (const std::thread::id &deleter : deleters)
            EXPECT_EQ(deleter != std::this_thread::get_id(), c.onTheThread);
    }
}

// A unit given up before its archive is made is deleted once, by whoever makes the archive;
// one given up after stays the caller's.
TEST(CSUnitFileWriter, AUnitGivenUpBeforeItsArchiveIsMadeIsDeletedOnceByItsMaker)
{
    korvantest::TempDir dir;
    std::vector<std::thread::id> deleters;
    {
        auto *unit = new DeletionProbe(deleters);
        unit->Detach();
        CSDeferredArchive archive(unit, dir.File("u.var").c_str());
        EXPECT_TRUE(archive.GiveUpUnit());
        EXPECT_TRUE(deleters.empty()); // not made yet: kept
        archive.Make();
        archive.Make();
        EXPECT_EQ(deleters.size(), 1u);
    }
    {
        DeletionProbe unit(deleters);
        unit.Detach();
        CSDeferredArchive archive(&unit, dir.File("v.var").c_str());
        archive.Make();
        EXPECT_FALSE(archive.GiveUpUnit());
        archive.Make();
        EXPECT_EQ(deleters.size(), 1u);
    }
    ASSERT_EQ(deleters.size(), 2u); // the second unit as the caller's own

    // On the writer's thread the unit goes as its archive is made; in the jobs that Finish
    // makes, on the caller's thread.
    deleters.clear();
    constexpr int kJobs = 40;
    std::vector<std::shared_ptr<CSDeferredArchive>> archives;
    CSUnitFileWriter writer;
    for (int i = 0; i < kJobs; ++i) {
        CSUnitFileJob job = StagingJob(dir.Path(), i);
        auto *unit = new DeletionProbe(deleters);
        unit->Detach();
        job.deferred = std::make_shared<CSDeferredArchive>(unit, job.stagedArchive);
        EXPECT_TRUE(job.deferred->GiveUpUnit());
        archives.push_back(job.deferred);
        writer.Queue(std::move(job));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::vector<CSUnitFileJob> outcomes = writer.Finish();
    ASSERT_EQ(outcomes.size(), static_cast<size_t>(kJobs));
    for (const std::shared_ptr<CSDeferredArchive> &archive : archives)
        EXPECT_TRUE(archive->IsMade());
    EXPECT_EQ(deleters.size(), static_cast<size_t>(kJobs));
}

// The staging directory and the list of saves in place are made by the job (on whichever
// thread makes it): a save listed goes in place; a directory that cannot be made fails the
// archive, naming the directory, before any file is made; a list that cannot be written
// leaves the save to the staged way.
TEST(CSUnitFileWriter, TheJobMakesTheStagingDirectoryAndListsItsSaveInPlace)
{
    struct Case {
        const char *what;
        const char *staging;    // the directory the job makes ("" none), under the folder
        const char *listFolder; // where the list goes, under the folder
        bool failed, inPlace;
    } cases[] = {
        {"made", "s", "s", false, true},
        {"there already", "", "", false, true},
        {"cannot be made", "missing/s", "missing/s", true, false},
        {"list cannot be written", "s", "missing", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        korvantest::TempDir dir;
        CSUnitFileJob job = StagingJob(dir.Path(), 1);
        if (*c.staging)
            job.stagingDirectory = dir.File(c.staging).c_str();
        CSPlacedList list(dir.File(std::string(c.listFolder) + "/placed").c_str());
        job.placedList = &list;
        job.placedLine = "u:prim.var.1\n";
        job.inPlaceArchive = dir.File("p.var").c_str();
        job.inPlaceDependencies = dir.File("p.dep").c_str();
        CSUnitFileWriter::Write(job);
        EXPECT_EQ(job.archiveFailed, c.failed);
        EXPECT_EQ(job.inPlace, c.inPlace);
        EXPECT_EQ(fs::exists(dir.File("p.var")), c.inPlace);
        EXPECT_EQ(fs::exists(dir.File("p.dep")), c.inPlace);
        EXPECT_EQ(fs::exists(dir.File("u1.var")), !c.failed && !c.inPlace);
        EXPECT_EQ(list.IsOpen(), c.inPlace);
        list.Close();
        if (c.inPlace) {
            EXPECT_EQ(korvantest::ReadFile(dir.File(std::string(c.listFolder) + "/placed")),
                      "u:prim.var.1\n");
        }
        if (c.failed) {
            EXPECT_NE(job.failure.str().find(c.staging), std::string::npos) << job.failure.str();
        }
    }
}

} // namespace
