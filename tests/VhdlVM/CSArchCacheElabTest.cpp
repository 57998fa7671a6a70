// The specialisation cache on analysed designs: the instance statements of a top
// architecture are elaborated one after the other through CSArchitecture::Elaborate, and each
// is seen to become a new specialised copy or a duplicate of an earlier instance. Generic
// values, array contents and -G overrides make the key; files,
// access values and the never-share switch keep instances apart; the timing generics of a
// VITAL cell leave the key, each duplicate holding its own values.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AnalysedElabKit.h"
#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "TestSupport.h"
#include "VhdlBase/CSEntity.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlStmt/CSCompInst.h"
#include "VhdlStmt/CSStatement.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlVM/CSElabInfo.h"

namespace {

// The entities of the cases.
const char *const kEntities = R"(
package vital_types is
  subtype VitalDelayType is time;
  attribute VITAL_LEVEL0 : boolean;
end vital_types;

entity leaf is
  generic (N : integer := 1);
  port (o : out integer);
end leaf;
architecture a of leaf is
begin
end a;

entity logger is
  generic (N : integer := 1);
  port (o : out integer);
end logger;
architecture a of logger is
  type int_file is file of integer;
  file f : int_file open write_mode is "logger.bin";
begin
end a;

entity holder is
  port (o : out integer);
end holder;
architecture a of holder is
  type int_ptr is access integer;
  shared variable v : int_ptr := new integer'(7);
begin
end a;

entity pattern is
  generic (P : bit_vector := "0101");
  port (o : out integer);
end pattern;
architecture a of pattern is
begin
end a;

use work.vital_types.all;
entity gate is
  generic (tpd_a_o : VitalDelayType := 1 ns);
  port (o : out integer);
  attribute VITAL_LEVEL0 of gate : entity is true;
end gate;
architecture a of gate is
begin
end a;
)";

// The design: the entities, then a top whose signals the instance statements use.
std::string Design(const char *statements)
{
    return std::string(kEntities) + R"(
entity top is
end top;
architecture a of top is
  signal s1, s2, s3, s4 : integer;
begin
)" + statements +
           "end a;\n";
}

// In the child: top's declarations elaborated into a record of their own, then each
// instance statement of top elaborated through the cache with the -G overrides. Lines
// starting "= ": per instance "<label> new" or "<label> dup" (a new copy was made or not),
// per instantiated architecture "<name> copies=<n>" (with "vital" for a VITAL entity whose
// first generic is a VITAL generic, and then each instance shows that generic's value in
// its record), and the duplications the elaboration trace tells of.
std::string ElaborateInstances(const CSGenericOverrides *overrides)
{
    CSElabLog.open("elab.log");
    auto *top = dynamic_cast<CSArchitecture *>(CSLibraries::FindUnit("work", "top(a)"));
    if (!top)
        return "no top(a)\n";
    auto *parent = new CSElabInfo(top->GetSymbolTable(), 1, "top", 16);
    parent->SetArch(top);
    top->GetSymbolTable()->Elaborate(parent, 1);
    parent->ConsumePrologCode();
    std::ostringstream text;
    std::vector<CSArchitecture *> archs;
    CSStatementArray *statements = top->GetStatements();
    for (int i = 0; statements && i < statements->GetSize(); ++i) {
        auto *inst = dynamic_cast<CSCompInst *>(statements->GetAt(i));
        if (!inst)
            continue;
        const std::string name =
            inst->GetInstantiatedUnit()->GetName().c_str() + std::string("(a)");
        auto *arch = dynamic_cast<CSArchitecture *>(CSLibraries::FindUnit("work", name.c_str()));
        if (std::find(archs.begin(), archs.end(), arch) == archs.end())
            archs.push_back(arch);
        const int before = arch->GetNumSpecializations();
        CSArchitecture *instanceOf = nullptr;
        CSElabInfo *record = arch->Elaborate(inst, parent, instanceOf, nullptr, overrides);
        const bool made = arch->GetNumSpecializations() > before;
        text << "= " << record->GetLabel() << (made ? " new" : " dup")
             << (record->GetArch() == instanceOf ? "" : " (not of its copy)");
        const auto *timing = arch->IsVitalEntity() && arch->GetGenerics()
                                 ? dynamic_cast<const CSGeneric *>(arch->GetGenerics()->GetName(0))
                                 : nullptr;
        if (timing && timing->IsVitalGeneric()) {
            text << " ";
            CSElabInfo::PrintScalarValue(timing->GetType(), text,
                                         record->GetFrameData(timing->GetEId().GetSlot()));
        }
        text << "\n";
    }
    for (CSArchitecture *arch : archs) {
        const auto *first = arch->GetGenerics() && arch->GetGenerics()->GetSize()
                                ? dynamic_cast<const CSGeneric *>(arch->GetGenerics()->GetName(0))
                                : nullptr;
        text << "= " << arch->GetFullName().c_str() << " copies=" << arch->GetNumSpecializations()
             << (arch->IsVitalEntity() && first && first->IsVitalGeneric() ? " vital" : "") << "\n";
    }
    CSElabLog.close();
    std::ifstream trace("elab.log");
    int duplications = 0;
    for (std::string line; std::getline(trace, line);)
        duplications += line == "Duplicating previous elaboration...";
    text << "= trace: " << duplications << "\n";
    return text.str();
}

// Every line of text with "= " in front.
std::string Prefixed(const std::string &text)
{
    std::istringstream lines(text);
    std::string prefixed;
    for (std::string line; std::getline(lines, line);)
        prefixed += "= " + line + "\n";
    return prefixed;
}

struct SharingCase {
    const char *name;
    const char *statements;
    const char *expected;
    std::vector<std::pair<const char *, const char *>> overrides = {};
    bool neverShare = false;
};

TEST(CSArchCacheElabTest, InstancesWithEqualKeysAreDuplicatesOfTheFirst)
{
    const SharingCase cases[] = {
        {"equal generics",
         "u1 : entity work.leaf generic map (N => 4) port map (o => s1);\n"
         "u2 : entity work.leaf generic map (N => 4) port map (o => s2);\n"
         "u3 : entity work.leaf generic map (N => 5) port map (o => s3);\n"
         "u4 : entity work.leaf generic map (N => 2 + 3) port map (o => s4);\n",
         "u1 new\nu2 dup\nu3 new\nu4 dup\nleaf(a) copies=2\ntrace: 2\n"},
        {"never share",
         "u1 : entity work.leaf generic map (N => 4) port map (o => s1);\n"
         "u2 : entity work.leaf generic map (N => 4) port map (o => s2);\n",
         "u1 new\nu2 new\nleaf(a) copies=2\ntrace: 0\n",
         {},
         true},
        {"defaults and the simple copy",
         "u1 : entity work.leaf port map (o => s1);\n"
         "u2 : entity work.leaf port map (o => s2);\n"
         "u3 : entity work.leaf generic map (N => 1) port map (o => s3);\n"
         "u4 : entity work.leaf generic map (N => 2) port map (o => s4);\n",
         "u1 new\nu2 dup\nu3 dup\nu4 new\nleaf(a) copies=2\ntrace: 2\n"},
        {"overrides",
         "u1 : entity work.leaf generic map (N => 4) port map (o => s1);\n"
         "u2 : entity work.leaf generic map (N => 5) port map (o => s2);\n",
         "u1 new\nu2 dup\nleaf(a) copies=1\ntrace: 1\n",
         {{"n", "9"}}},
        {"array contents",
         "u1 : entity work.pattern generic map (P => \"0101\") port map (o => s1);\n"
         "u2 : entity work.pattern generic map (P => \"01\" & \"01\") port map (o => s2);\n"
         "u3 : entity work.pattern generic map (P => \"0110\") port map (o => s3);\n"
         "u4 : entity work.pattern generic map (P => \"01010\") port map (o => s4);\n",
         "u1 new\nu2 dup\nu3 new\nu4 new\npattern(a) copies=3\ntrace: 1\n"},
        {"file",
         "u1 : entity work.logger generic map (N => 4) port map (o => s1);\n"
         "u2 : entity work.logger generic map (N => 4) port map (o => s2);\n",
         "u1 new\nu2 new\nlogger(a) copies=2\ntrace: 0\n"},
        {"access value",
         "u1 : entity work.holder port map (o => s1);\n"
         "u2 : entity work.holder port map (o => s2);\n",
         "u1 new\nu2 new\nholder(a) copies=2\ntrace: 0\n"},
        {"VITAL timing generic",
         "u1 : entity work.gate generic map (tpd_a_o => 1 ns) port map (o => s1);\n"
         "u2 : entity work.gate generic map (tpd_a_o => 2 ns) port map (o => s2);\n"
         "u3 : entity work.gate generic map (tpd_a_o => 1 ns) port map (o => s3);\n",
         "u1 new 1000000 fs\nu2 dup 2000000 fs\nu3 dup 1000000 fs\ngate(a) copies=1 vital\ntrace: 2\n"},
    };
    for (const SharingCase &c : cases) {
        const elabtest::AnalysedRun run =
            elabtest::ElaborateAnalysed(Design(c.statements), {}, [&c] {
                CSGlobalDebugLevel = 2;
                CSArchitecture::NeverShare = c.neverShare ? 1 : 0;
                CSGenericOverrides overrides;
                for (const auto &[name, value] : c.overrides)
                    overrides.Add(new CSGenericOverride(name, value));
                std::ostringstream reports; // an internal error's text
                CSError::InstallStream(&reports);
                try {
                    return ElaborateInstances(&overrides);
                } catch (const korvantest::ExitCalled &exit) {
                    return "exit " + std::to_string(exit.status) + ": " + reports.str();
                }
            });
        EXPECT_EQ(run.analysis, "") << c.name;
        EXPECT_EQ(elabtest::LinesStartingWith(run.text, "= "), Prefixed(c.expected))
            << c.name << ":\n"
            << run.text;
    }
}

} // namespace
