// Signals, ports and implicit signals: usage marks, printing and the archive versions.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "ArchiveSupport.h"
#include "Common/CSGlobals.h"
#include "SymbolTestKit.h"
#include "TreeKit.h"
#include "VhdlTypes/CSSignal.h"

namespace {

// A signal read back from its archive bytes, owned by the caller.
std::unique_ptr<CSSignal> ReadSignal(const std::string &bytes)
{
    // The caller owns the signal that is read back.
    CSSignal *read = nullptr;
    korvantest::LoadFromBytes<CSArchive>(bytes, [&](CSArchive &ar) { ar >> read; });
    return std::unique_ptr<CSSignal>(read);
}

std::string Bytes(const CSSignal &signal)
{
    return symkit::StoredBytes([&](CSArchive &ar) { ar.WriteObject(&signal); });
}

TEST(CSSignal, ASecondDrivingProcessIsMarkedOnce)
{
    CSSignal signal("s", nullptr, CSGuardNone);
    // The addresses of three ints serve as three different driving processes.
    int first, second, third;
    signal.SetTmpDrivingProcess(&first);
    // Setting the same process twice is not a second driver. Only a different process sets the
    // multi-driven mark, and a third driver leaves it at 1.
    signal.SetTmpDrivingProcess(&first);
    EXPECT_EQ(signal.GetSignalFlag(CSSignal::CSSigMultiDriven), 0);
    signal.SetTmpDrivingProcess(&second);
    EXPECT_EQ(signal.GetSignalFlag(CSSignal::CSSigMultiDriven), 1);
    signal.SetTmpDrivingProcess(&third);
    EXPECT_EQ(signal.GetSignalFlag(CSSignal::CSSigMultiDriven), 1);
    EXPECT_EQ(signal.NeedsActivityUpdates(), 0) << "being driven twice needs no activity";
}

TEST(CSSignal, MarksDecideActivityUpdatesAndAcceleration)
{
    CSSignal signal("s", nullptr, CSGuardNone);
    EXPECT_EQ(signal.IsAceleratable(), 1);
    signal.SetSignalFlag(CSSignal::CSSigUsage0002);
    // After only CSSigUsage0002 is set, the query with a mask of two bits answers 1.
    EXPECT_EQ(signal.GetSignalFlag(static_cast<CSSignal::CSSignalEnums>(0x0001 | 0x0002)), 1);
    EXPECT_NE(signal.NeedsActivityUpdates(), 0);

    // A signal read by a subprogram needs activity updates only once code for 'ACTIVE or
    // 'LAST_ACTIVE was generated.
    CSSignal read("r", nullptr, CSGuardNone);
    read.SetSignalFlag(CSSignal::CSSigInParam);
    // The global is saved and restored so the other tests see its earlier value.
    const int saved = CSGlobalActiveAttrUsed;
    CSGlobalActiveAttrUsed = 0;
    EXPECT_EQ(read.NeedsActivityUpdates2(), 0);
    CSGlobalActiveAttrUsed = 1;
    EXPECT_NE(read.NeedsActivityUpdates2(), 0);
    CSGlobalActiveAttrUsed = saved;
    // The plain activity test answers nonzero for a signal read by a subprogram, whatever the
    // global holds.
    EXPECT_NE(read.NeedsActivityUpdates(), 0);

    CSSignal written("w", nullptr, CSGuardNone);
    written.SetSignalFlag(CSSignal::CSSigOutParam);
    // A signal written by a subprogram cannot be accelerated.
    EXPECT_EQ(written.IsAceleratable(), 0);
}

TEST(CSSignal, ASignalOfTheFirstSchemaAssumesEveryUsage)
{
    CSSignal signal("s", nullptr, CSGuardBus);
    std::string bytes = Bytes(signal);
    std::unique_ptr<CSSignal> current = ReadSignal(bytes);
    EXPECT_EQ(current->IsAceleratable(), 1);
    EXPECT_EQ(current->GetGuardKind(), CSGuardBus);

    // Schema 1 has no marks: the record ends with the mode byte.
    bytes = treekit::WithClassSchema(bytes, "CSSignal", 1);
    // Marking the class as schema 1 and dropping the 2 mark bytes gives a record with no marks.
    // The signal read back is then not acceleratable and needs activity updates, and its guard
    // kind is kept.
    bytes.resize(bytes.size() - 2);
    std::unique_ptr<CSSignal> old = ReadSignal(bytes);
    EXPECT_EQ(old->IsAceleratable(), 0);
    EXPECT_NE(old->NeedsActivityUpdates(), 0);
    EXPECT_EQ(old->GetGuardKind(), CSGuardBus);
}

TEST(CSSignal, AStoredGuardKindOrModeOutOfRangeIsRefused)
{
    CSPort port("p", nullptr, CSModeBuffer, CSGuardNone);
    const std::string bytes = Bytes(port);
    // The record ends with the guard byte, the mode byte and the 16-bit marks.
    for (size_t at : {bytes.size() - 4, bytes.size() - 3}) {
        std::string corrupt = bytes;
        corrupt[at] = 6;
        EXPECT_THROW(ReadSignal(corrupt), CArchiveException) << at;
    }
    EXPECT_EQ(ReadSignal(bytes)->GetMode(), CSModeBuffer);
}

TEST(CSSignal, PortsPrintInTheirListsAndAliasesAsAliases)
{
    CSSymTable region(nullptr, nullptr);
    treekit::Standard std(&region);
    CSPort port("p", std.bit, CSModeIn, CSGuardNone);
    std::unique_ptr<CSName> alias(port.MakeObjectAlias("pa", std.bit, new treekit::KitRef(&port)));
    CSImplicitSignal quiet("p'quiet", std.boolean, static_cast<CSAttrEnum>(19),
                           new treekit::KitRef(&port), nullptr);
    quiet.SetDefaultValue(new treekit::KitEnum(std.True));
    std::ostringstream out;
    port.PrintVhdl(out, 0);
    alias->PrintVhdl(out, 0);
    quiet.PrintVhdl(out, 0);
    // The port prints nothing on its own. Its alias prints as an ALIAS declaration, and the
    // implicit signal prints behind "-- ".
    EXPECT_EQ(out.str(), "ALIAS pa:bit IS p;\n-- SIGNAL p'quiet:boolean := true;\n");
    EXPECT_EQ(port.IsPort(), 1);
    EXPECT_EQ(quiet.GetMode(), CSModeNone);
    EXPECT_EQ(quiet.GetEntityTag(), CSTagSignal);

    // A copy owns copies of the prefix and the parameter.
    std::unique_ptr<CSSymbol> copy(quiet.Dup());
    auto *copied = static_cast<CSImplicitSignal *>(copy.get());
    // The copy has a prefix of its own, while the attribute is the same value.
    EXPECT_NE(copied->GetPrefix(), quiet.GetPrefix());
    EXPECT_EQ(copied->GetAttribute(), quiet.GetAttribute());
}

} // namespace
