// The elaboration test fixture.
#include "ElabTestKit.h"

#include <sstream>

#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSPackage.h"
#include "VhdlVM/CSOpcodes.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSRTSignal.h"

namespace elabtest {

void ElabTest::SetUpTestSuite()
{
    treekit::EnsureStdLibs();
    CSDesignUnit *standard = CSLibraries::FindUnit("std", "standard");
    ASSERT_NE(standard, nullptr);
    CSDesignUnitArrayRef &packages = CSLibraries::GetAllPackages();
    bool listed = false;
    // STANDARD is added only when it is not yet listed, so running the suite set-up again does not
    // list it twice.
    for (int i = 0; i < packages.GetSize(); ++i)
        listed = listed || packages[i] == standard;
    if (!listed)
        packages.Add(standard);
    CSLibraries::ElaboratePackages();
    ASSERT_TRUE(CSSymTable::IntegerType->IsElaborated());
    // Tests of the unit table that ended a run before (DeleteAllEInfos) left the packages'
    // record alive but out of the table: STANDARD's ids must reach it again.
    for (CSElabInfo *record : CSElabInfo::GetAllElabs()) {
        // Finds the packages' record by its name and puts its frame back.
        if (std::string(record->GetName()) == "*global*")
            record->InstallFrame();
    }
}

void ElabTest::SetUp()
{
    // The base set-up runs before the region and record are opened; TearDown closes them before
    // the base tear-down, in reverse order.
    VMTest::SetUp();
    Open();
}

void ElabTest::TearDown()
{
    Close();
    VMTest::TearDown();
}

void ElabTest::Restart()
{
    Close();
    // Errors and output are cleared so that the next region's reports start empty.
    CSError::ClearErrors();
    ClearOutput();
    Open();
}

void ElabTest::Open()
{
    m_region = new CSSymTable(nullptr, nullptr);
    m_record = new CSElabInfo(m_region, 0, "pkg", 8);
    // The record will not be deleted automatically; Close deletes it itself.
    m_record->ClearAutoDelete();
}

void ElabTest::Close()
{
    // The subprograms' records made meanwhile, which a run's end would delete.
    const std::vector<CSElabInfo *> records = CSElabInfo::GetAllElabs();
    for (CSElabInfo *record : records) {
        if (record->IsSubprogram() && record->IsAutoDelete())
            record->DeleteEInfo();
    }
    m_record->DeleteEInfo();
    m_record = nullptr;
    // The signals and the kernel state go after the records, and the region is deleted last.
    CSRTSignal::DestroyAllSignals();
    CSRTKernel::Cleanup();
    delete m_region;
    m_region = nullptr;
}

CSIntegerType *ElabTest::IntSubtype(const char *name, CSType *parent, int left, int right,
                                    CSRangeDir direction, int line)
{
    auto *type =
        new CSIntegerType(name, m_region, parent, IntRange(parent, left, right, direction));
    type->SetLineNo(line);
    return type;
}

CSEnumType *ElabTest::EnumType(const char *name, std::initializer_list<const char *> literals)
{
    std::vector<std::string> names(literals.begin(), literals.end());
    return new CSEnumType(name, m_region, treekit::EnumLiterals(m_region, names));
}

CSVariable *ElabTest::Variable(const char *name, CSType *type, CSExpr *value)
{
    auto *variable = Declare(new CSSharedVariable(name, type));
    variable->SetDefaultValue(value);
    return variable;
}

CSConstant *ElabTest::Constant(const char *name, CSType *type, CSExpr *value, int line)
{
    auto *constant = Declare(new CSConstant(name, type), line);
    constant->SetDefaultValue(value);
    return constant;
}

void ElabTest::Elaborate()
{
    m_region->Elaborate(m_record, 1);
}

std::string ElabTest::PrologText()
{
    m_record->SetCurCodeSection(CSSection_Prolog);
    m_record->GenCode();
    CSCodeWords &code = *m_record->GetCodeForCurSection();
    // The count leaves out the final sentinel word. RemoveAll empties the prolog, so the next call
    // shows only code added later.
    std::string text = Instructions(code.GetData(), code.GetSize() - 1); // without the sentinel
    code.RemoveAll();
    return text;
}

std::string ElabTest::RunPrologShowing()
{
    m_record->SetCurCodeSection(CSSection_Prolog);
    // The end instruction stops the run. It is added before code generation, so it sits just ahead
    // of the sentinel, and the count of size minus 2 leaves both out.
    m_record->AddCode(new CSMiscCode(CSOp_End));
    m_record->GenCode();
    CSCodeWords &code = *m_record->GetCodeForCurSection();
    // Without the end of the run and the sentinel.
    std::string text = Instructions(code.GetData(), code.GetSize() - 2);
    m_record->ExecuteCode();
    code.RemoveAll();
    return text;
}

std::string ElabTest::Objects() const
{
    std::ostringstream text;
    m_record->PrintObjects(text);
    return text.str();
}

std::string Instructions(const short *code, int count)
{
    std::ostringstream listing;
    CSDisassemble(listing, code, count);
    std::istringstream lines(listing.str());
    std::string text;
    // Each line is the index in six columns and two blanks, then the instruction.
    for (std::string line; std::getline(lines, line);)
        text += line.substr(8) + "\n";
    return text;
}

} // namespace elabtest
