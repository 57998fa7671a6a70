// Seed inputs of the fuzz targets: a library saved by the design units themselves, region
// trees and bit sets through the object archive, a catalogue, a coverage database and
// library-mapping files.
#include "FuzzSeeds.h"

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>

#include "Common/CSBitSet.h"
#include "Common/CSGlobals.h"
#include "Common/CSSrcCoverage.h"
#include "Expressions/CSActualParams.h"
#include "Expressions/CSAggregateExpr.h"
#include "Expressions/CSAllocator.h"
#include "Expressions/CSAttrExpr.h"
#include "Expressions/CSFunctionCall.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/CSNameExpr.h"
#include "Expressions/CSPrefixedExpr.h"
#include "Expressions/CSQualifiedExpr.h"
#include "Expressions/CSRangeExpr.h"
#include "Expressions/CSTypeConversion.h"
#include "Expressions/CSWaveExpr.h"
#include "FuzzTargets.h"
#include "Platform/CFile.h"
#include "RunTimeFuzzTargets.h"
#include "VhdlBase/CSAttrStore.h"
#include "VhdlBase/CSConfiguration.h"
#include "VhdlBase/CSEntity.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSLibrary.h"
#include "VhdlBase/CSOverloadedSymbol.h"
#include "VhdlBase/CSPackage.h"
#include "VhdlBase/CSRwords.h"
#include "VhdlBase/CSStdLibs.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlBase/CSUseItem.h"
#include "VhdlStmt/CSBlockStmt.h"
#include "VhdlStmt/CSCaseStmt.h"
#include "VhdlStmt/CSCompInst.h"
#include "VhdlStmt/CSForGenerate.h"
#include "VhdlStmt/CSIfStmt.h"
#include "VhdlStmt/CSLoopStmt.h"
#include "VhdlStmt/CSProcedureCall.h"
#include "VhdlStmt/CSProcess.h"
#include "VhdlStmt/CSReportStmt.h"
#include "VhdlStmt/CSReturnStmt.h"
#include "VhdlStmt/CSSignalAssignment.h"
#include "VhdlStmt/CSStatement.h"
#include "VhdlStmt/CSWaitStmt.h"
#include "VhdlTypes/CSAccessType.h"
#include "VhdlTypes/CSAliasedName.h"
#include "VhdlTypes/CSAttrName.h"
#include "VhdlTypes/CSComponentName.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSEnumLiteral.h"
#include "VhdlTypes/CSEnumType.h"
#include "VhdlTypes/CSFileName.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSIntegerType.h"
#include "VhdlTypes/CSGroupName.h"
#include "VhdlTypes/CSGroupTemplateName.h"
#include "VhdlTypes/CSLabelName.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSRecordField.h"
#include "VhdlTypes/CSRecordType.h"
#include "VhdlTypes/CSSignal.h"
#include "VhdlTypes/CSType.h"
#include "VhdlTypes/CSUCArrayType.h"
#include "VhdlTypes/CSUnitName.h"
#include "VhdlTypes/CSVariable.h"

namespace korvanfuzz {

// A type declaration: the type base's record with nothing of its own.
class SeedType : public CSType {
    DECLARE_SERIAL(SeedType)

public:
    SeedType(const char *name, CSType *parent) : CSType(name, parent) {}
    SeedType(const SeedType &other) = default;
    CSSymbol *Dup() const override { return new SeedType(*this); }

protected:
    SeedType() = default; // dynamic creation
};
IMPLEMENT_SERIAL(SeedType, CSType, VERSIONABLE_SCHEMA | 1)

namespace {

namespace fs = std::filesystem;

// Fixed compile times, so that the seeds are the same bytes on every run.
constexpr LONG kFirstTime = 1000000000;

// Types, a subtype, a name of a type, an attribute with a specification, an alias and a
// nested region: what a package region holds.
CSSymTable *MakeRegion()
{
    auto *region = new CSSymTable(nullptr, nullptr);
    auto *type = new SeedType("t", nullptr);
    region->Add(type);
    region->Add(new SeedType("st", type));
    auto *name = new CSUnknownName("c");
    region->Add(name);
    auto *attribute = new CSAttrName("a", type);
    region->Add(attribute);
    region->AddAttr(new CSAttrStore(attribute, name, nullptr, CSTagConstant));
    region->Add(new CSAliasedName("al", nullptr, name));
    auto *inner = new CSSymTable(nullptr, nullptr);
    region->AddChild(inner);
    inner->Add(new SeedType("inner_t", type));
    return region;
}

template <class T> T *Declare(CSSymTable *region, T *symbol)
{
    region->Add(symbol);
    return symbol;
}

CSSymTable *ChildOf(CSSymTable *parent)
{
    auto *child = new CSSymTable(parent, nullptr);
    parent->AddChild(child);
    return child;
}

// A value: the literal root, the one expression class there is so far.
CSExpr *Value()
{
    return static_cast<CSExpr *>(RUNTIME_CLASS(CSLiteral)->CreateObject());
}

// A waveform of count elements, the last one with AFTER.
CSExprArray *Waveform(int count)
{
    auto *list = new CSExprArray;
    for (int i = 0; i < count; ++i)
        list->Add(new CSWaveExpr(Value(), i + 1 == count ? Value() : nullptr));
    return list;
}

// Every kind of declared name of the syntax tree: constants (one an object alias), a BUS
// signal with marks, an implicit signal, a shared variable, a file with open kind and
// name, an attribute, a literal, a unit, a record element, an unknown name, a component
// with a generic and a port, an operator function with constant, variable and file
// parameters and a labelled body, a procedure and an alias of the function.
CSSymTable *MakeNamesRegion()
{
    auto *region = new CSSymTable(nullptr, nullptr);
    auto *type = Declare(region, new SeedType("t", nullptr));
    auto *constant = Declare(region, new CSConstant("k", type));
    constant->SetDefaultValue(Value());
    Declare(region, constant->MakeObjectAlias("ka", type, Value()));
    auto *signal = Declare(region, new CSSignal("s", type, CSGuardBus));
    signal->SetSignalFlag(CSSignal::CSSigSensitive);
    Declare(region,
            new CSImplicitSignal("s'stable", type, static_cast<CSAttrEnum>(18), Value(), Value()));
    Declare(region, new CSSharedVariable("v", type))->SetDefaultValue(Value());
    auto *file = Declare(region, new CSFileName("f", type));
    file->SetOpenKind(Value());
    file->SetFileName(Value());
    Declare(region, new CSAttrName("at", type));
    Declare(region, new CSEnumLiteral("lit"))->SetPos(0);
    Declare(region, new CSUnitName("u", 1, 1000));
    auto *field = Declare(region, new CSRecordField("field", type));
    Declare(region, new CSUnknownName("unknown"));
    Declare(region, new CSGroupTemplateName("pair", {CSTagSignal, CSTagLabel}, true));
    Declare(region, new CSGroupName("inputs"));

    CSSymTable *componentRegion = ChildOf(region);
    auto *component = Declare(region, new CSComponentName("comp"));
    component->SetSymTable(componentRegion);
    component->AddGeneric(Declare(componentRegion, new CSGeneric("g", type)));
    component->AddPort(Declare(componentRegion, new CSPort("p", type, CSModeInout, CSGuardNone)));

    CSSymTable *scope = ChildOf(region);
    auto *function = Declare(region, new CSFunctionName("\"+\"", scope, 1, 0));
    auto *formals = new CSFormalParams;
    formals->Add(new CSFormalParam(Declare(scope, new CSConstantParam("l", type))));
    formals->Add(new CSFormalParam(Declare(scope, new CSVariableParam("vp", type, CSModeOut))));
    formals->Add(new CSFormalParam(Declare(scope, new CSFileNameParam("fp", type))));
    function->SetReturnType(type);
    function->SetFormals(formals);
    auto *label = Declare(scope, new CSLabelName("lb"));
    Declare(scope, new CSLoopParam("i", type));
    Declare(scope, new CSGenerateParam("j", type));
    Declare(scope, new CSVariable("x", type));
    auto *statement = static_cast<CSStatement *>(RUNTIME_CLASS(CSStatement)->CreateObject());
    statement->SetLabel(label);
    function->AddStatements(new CSStatementArray(statement));
    Declare(region, new CSAliasedName("alias", nullptr, function));
    Declare(region, new CSProcedureName("proc", nullptr, 1));

    // Calls of the function: one with its actuals in formal order (stored compactly), one
    // with a formal part and an individual association (stored in full).
    auto *inOrder = new CSActualParams(nullptr);
    inOrder->Add(new CSActualParamBase(nullptr, Value()));
    inOrder->Add(new CSActualParamBase(nullptr, Value()));
    inOrder->Add(new CSActualParamBase(nullptr, nullptr));
    Declare(region, new CSConstant("call", type))
        ->SetDefaultValue(new CSFunctionCall(function, inOrder));
    auto *sources = new CSActualParams(nullptr);
    sources->Add(new CSActualParamBase(function->GetFormal(1), Value()));
    auto *full = new CSActualParams(nullptr);
    full->Add(new CSActualParam(function->GetFormal(0), Value(), Value()));
    full->Add(new CSActualIParam(function->GetFormal(1), Value(), sources));
    full->Add(new CSActualParamBase(function->GetFormal(2), nullptr));
    Declare(region, new CSConstant("full_call", type))
        ->SetDefaultValue(new CSFunctionCall(function, full));

    // Names with suffixes over a signal, a library-prefixed name, and a call whose actuals
    // are all names of their own type (stored in the names form).
    auto *indices = new CSExprArray;
    indices->Add(new CSNameExpr(constant));
    auto *element = new CSIndexedExpr(new CSNameExpr(signal), indices);
    auto *slice =
        new CSSliceExpr(element, new CSRangeExpr(nullptr, Value(), Value(), CSRangeDownTo));
    Declare(region, new CSConstant("suffixes", type))
        ->SetDefaultValue(new CSSelectedExpr(slice, field));
    Declare(region, new CSConstant("expanded", type))
        ->SetDefaultValue(new CSPrefixedNameExpr(constant));
    auto *names = new CSActualParams(nullptr);
    names->Add(new CSActualParamBase(nullptr, new CSNameExpr(constant)));
    names->Add(new CSActualParamBase(nullptr, new CSNameExpr(signal)));
    names->Add(new CSActualParamBase(nullptr, new CSNameExpr(file)));
    Declare(region, new CSConstant("names_call", type))
        ->SetDefaultValue(new CSFunctionCall(function, names));
    return region;
}

CSPackage *MakePackage(const char *name, CSLibrary *library, CSSymTable *region, LONG time)
{
    auto *package = new CSPackage(name, library);
    package->SetSymbolTable(region);
    package->SetSource((std::string(name) + ".vhd").c_str());
    package->AddToSources(package->GetSource(), nullptr);
    package->SetTime(time);
    return package;
}

// As the analyser makes a body: from the package's region, with the body's own region
// first under it.
CSPackageBody *MakeBody(CSPackage *package, std::initializer_list<const char *> names, LONG time)
{
    package->MakeInternal();
    auto *body = new CSPackageBody(package);
    package->MakeExternal();
    body->AddExternUnit(package);
    auto *own = new CSSymTable(nullptr, nullptr);
    body->GetSymbolTable()->AddSpecialChild(own);
    for (const char *name : names)
        own->Add(new CSUnknownName(name));
    body->SetTime(time);
    return body;
}

CSSymbol *SymbolOf(CSDesignUnit *unit, const char *name)
{
    return unit->GetSymbolTable()->LookupHere(name);
}

// p with its body; q using p through every kind of use clause and declaring a subtype of
// p's type; a and b whose bodies use each other's packages, b's body with a subtype of a's
// type (a reference into a's body while that is still being read).
void SaveUnits(CSLibrary *work)
{
    LONG time = kFirstTime;
    CSPackage *p = MakePackage("p", work, MakeRegion(), time++);
    p->Save(0);
    MakeBody(p, {"d"}, time++)->Save(0);

    auto *qRegion = new CSSymTable(nullptr, nullptr);
    CSPackage *q = MakePackage("q", work, qRegion, time++);
    q->AddExternUnit(p);
    qRegion->AddUseClause(new CSUseItem(work));
    qRegion->AddUseClause(new CSUseLibUnit(work, p));
    qRegion->AddUseClause(new CSUseLibUnitItem(p, SymbolOf(p, "c")));
    qRegion->Add(new SeedType("e", static_cast<CSType *>(SymbolOf(p, "t"))));
    qRegion->Add(CSSymbol::MakeSpecialSymbol("x"));
    q->Save(0);

    auto *aRegion = new CSSymTable(nullptr, nullptr);
    aRegion->Add(new CSUnknownName("y"));
    aRegion->Add(new SeedType("at", nullptr));
    CSPackage *a = MakePackage("a", work, aRegion, time++);
    auto *bRegion = new CSSymTable(nullptr, nullptr);
    bRegion->Add(new CSUnknownName("x"));
    CSPackage *b = MakePackage("b", work, bRegion, time++);
    a->Save(0);
    b->Save(0);
    CSPackageBody *aBody = MakeBody(a, {"da"}, time++);
    aBody->AddExternUnit(b);
    aBody->GetThisUnitSymTable()->AddUseClause(new CSUseLibUnitItem(b, SymbolOf(b, "x")));
    aBody->Save(0);
    CSPackageBody *bBody = MakeBody(b, {"db"}, time++);
    bBody->AddExternUnit(a);
    bBody->GetThisUnitSymTable()->AddUseClause(new CSUseLibUnitItem(a, SymbolOf(a, "y")));
    bBody->GetThisUnitSymTable()->Add(new SeedType("bt", static_cast<CSType *>(SymbolOf(a, "at"))));
    bBody->Save(0);
}

// The objects of an "archive" input: their count, then the objects.
template <class Write> std::string ObjectsInput(int count, Write &&write)
{
    {
        CFile file("objects", CFile::modeCreate | CFile::modeWrite);
        CSArchive archive(&file, CArchive::store);
        write(archive);
        archive.Close();
    }
    std::string bytes = std::string(1, static_cast<char>(count)) + ReadWholeFile("objects");
    RemoveScratchContents();
    return bytes;
}

std::vector<std::pair<std::string, std::string>> ObjectSeeds()
{
    std::vector<std::pair<std::string, std::string>> seeds;
    seeds.emplace_back("region", ObjectsInput(1, [](CSArchive &archive) {
                           std::unique_ptr<CSSymTable> region(MakeRegion());
                           archive.WriteObject(region.get());
                       }));
    seeds.emplace_back("names", ObjectsInput(1, [](CSArchive &archive) {
                           std::unique_ptr<CSSymTable> region(MakeNamesRegion());
                           archive.WriteObject(region.get());
                       }));
    seeds.emplace_back("arrays", ObjectsInput(3, [](CSArchive &archive) {
                           CSBitSet bits(40);
                           bits.Set(3);
                           bits.Set(39);
                           CByteArray bytes;
                           bytes.Add(7);
                           CObArray objects;
                           objects.Add(&bits);
                           objects.Add(&bytes);
                           archive.WriteObject(&bits);
                           archive.WriteObject(&bytes);
                           archive.WriteObject(&objects);
                       }));
    // Attribute names, conversions, qualified expressions, allocators and waveform elements,
    // without types so that the objects stand alone.
    seeds.emplace_back(
        "wrappers", ObjectsInput(5, [](CSArchive &archive) {
            auto literal = [](int value) { return new CSIntegerLit(nullptr, value); };
            CSAttrExpr attribute(nullptr,
                                 new CSAttrExpr(nullptr, literal(1), CSAttrDelayed, literal(2)),
                                 CSAttrLastValue, nullptr);
            CSTypeConversion conversion(nullptr, literal(3));
            CSQualifiedExpr qualified(nullptr, literal(4));
            CSAllocator allocator(nullptr, new CSQualifiedExpr(nullptr, literal(5)));
            CSWaveExpr element(literal(6), literal(7));
            archive.WriteObject(&attribute);
            archive.WriteObject(&conversion);
            archive.WriteObject(&qualified);
            archive.WriteObject(&allocator);
            archive.WriteObject(&element);
        }));
    // Aggregates in both forms, untyped: a packed string, and an element list with a
    // positional, a range choice and an OTHERS element.
    seeds.emplace_back(
        "aggregates", ObjectsInput(2, [](CSArchive &archive) {
            auto literal = [](int value) { return new CSIntegerLit(nullptr, value); };
            CSStringLit text(nullptr, "packed", 6);
            CSAggregateExpr packed(&text, 0);
            CSAggregateExpr list(new CSAggElement(literal(1)));
            list.Add(new CSAggElementChoice(
                new CSRangeExpr(nullptr, literal(2), literal(3), CSRangeTo), literal(4)));
            list.Add(new CSAggElementOthers(literal(0)));
            archive.WriteObject(&packed);
            archive.WriteObject(&list);
        }));
    // Statements naming the signal and the variable of a region written before them.
    seeds.emplace_back("statements", ObjectsInput(2, [](CSArchive &archive) {
                           auto region = std::make_unique<CSSymTable>(nullptr, nullptr);
                           auto *type = Declare(region.get(), new SeedType("t", nullptr));
                           auto *sig =
                               Declare(region.get(), new CSSignal("sig", type, CSGuardNone));
                           auto *var = Declare(region.get(), new CSVariable("var", type));
                           auto *indices = new CSExprArray;
                           indices->Add(new CSNameExpr(var));
                           auto *assignment = new CSSignalAssignment(
                               new CSIndexedExpr(new CSNameExpr(sig), indices), Waveform(2));
                           assignment->SetRejectExpr(Value());
                           CSStatementArray statements(assignment);
                           statements.Add(new CSVariableAssignment(new CSNameExpr(var), Value()));
                           auto *wait = new CSWaitStmt(nullptr);
                           auto *names = new CSExprArray;
                           names->Add(new CSNameExpr(sig));
                           wait->SetSensitivity(names);
                           wait->SetCondition(new CSNameExpr(sig));
                           statements.Add(wait);
                           archive.WriteObject(region.get());
                           archive.WriteObject(&statements);
                       }));
    return seeds;
}

std::string CoverageSeed()
{
    CSSrcCoverage database;
    CSSrcFileCoverage *a = database.RegisterFile("a.vhd", 6);
    a->RegisterLine(2);
    a->RegisterLine(3);
    a->RegisterHit(2, 4);
    a->AddException(3, 5);
    CSSrcFileCoverage *b = database.RegisterFile("b.vhd", 2);
    b->RegisterLine(1);
    b->SetDisabled(1);
    database.GetGlobalExceptions().Add("*_tb.vhd");
    std::ostringstream out;
    database.Save(out);
    return out.str();
}

CSExprArray *Values(int count)
{
    auto *list = new CSExprArray;
    for (int i = 0; i < count; ++i)
        list->Add(Value());
    return list;
}

CSActualParams *OneActual(CSName *formal)
{
    auto *map = new CSActualParams(nullptr);
    map->Add(new CSActualParamBase(formal, Value()));
    return map;
}

// Every statement kind of a process body: IF with ELSIF and ELSE, CASE with OTHERS, loops
// with their schemes, NEXT and EXIT of a labelled loop, assignments to simple, indexed,
// slice and selected names, WAIT on names, REPORT, ASSERT, RETURN, NULL, a procedure call,
// and the concurrent assignment forms.
CSStatementArray *SequentialStatements(CSSymTable *scope, CSType *type)
{
    auto *sig = Declare(scope, new CSSignal("sig", type, CSGuardNone));
    auto *var = Declare(scope, new CSVariable("var", type));
    auto *field = Declare(ChildOf(scope), new CSRecordField("fld", type));
    auto name = [](CSName *named) { return new CSNameExpr(named); };

    auto *branches =
        new CSStatementArray(new CSIfPart(Value(), new CSStatementArray(new CSNullStmt)));
    branches->Add(new CSIfPart(Value(), nullptr));
    branches->Add(new CSIfPart(nullptr, new CSStatementArray(new CSReturnStmt(nullptr))));
    auto *statements = new CSStatementArray(new CSIfStmt(branches));
    auto *alternatives = new CSStatementArray(new CSWhenPart(Values(2), nullptr));
    alternatives->Add(new CSWhenPart(nullptr, new CSStatementArray(new CSNullStmt)));
    statements->Add(new CSCaseStmt(Value(), alternatives));

    auto *loop = new CSLoopStmt(new CSWhilePart(Value()), nullptr);
    loop->SetLabel(Declare(scope, new CSLabelName("outer")));
    auto *body = new CSStatementArray(new CSNextStmt(Value(), loop));
    body->Add(new CSExitStmt(nullptr, loop));
    body->Add(new CSLoopStmt(new CSForPart(Declare(scope, new CSLoopParam("i", type)), Value()),
                             new CSStatementArray(new CSExitStmt(Value(), loop))));
    loop->SetStatements(body);
    statements->Add(loop);

    auto *indices = new CSExprArray;
    indices->Add(Value());
    auto *assignment = new CSSignalAssignment(new CSIndexedExpr(name(sig), indices), Waveform(2));
    assignment->SetRejectExpr(Value());
    statements->Add(assignment);
    auto *transport = new CSSignalAssignment(
        new CSSliceExpr(name(sig), new CSRangeExpr(nullptr, Value(), Value(), CSRangeTo)), nullptr);
    transport->SetDelayMechanism(CSDelayTransport);
    statements->Add(transport);
    statements->Add(new CSVariableAssignment(new CSSelectedExpr(name(var), field), Value()));
    statements->Add(new CSVariableAssignment(name(var), name(var)));
    auto *wait = new CSWaitStmt(nullptr);
    auto *sensitivity = new CSExprArray;
    sensitivity->Add(name(sig));
    wait->SetSensitivity(sensitivity);
    wait->SetCondition(Value());
    wait->SetTimeout(Value());
    statements->Add(wait);
    statements->Add(new CSReportStmt(Value(), Value()));
    statements->Add(new CSAssertStmt(Value(), Value(), nullptr));
    auto *procedure = Declare(scope, new CSProcedureName("proc", nullptr, 1));
    auto *candidates = new CSOverloadedSymbol(procedure);
    candidates->Add(procedure);
    auto *call = new CSFunctionCall(candidates, nullptr);
    call->ResolveType();
    statements->Add(new CSProcedureCall(call));
    statements->Add(new CSWhenElseStmt(new CSStatementArray(new CSIfPart(
        Value(), new CSStatementArray(new CSSignalAssignment(name(sig), Waveform(1)))))));
    statements->Add(new CSWithSelectStmt(
        Value(),
        new CSStatementArray(new CSWhenPart(
            nullptr, new CSStatementArray(new CSSignalAssignment(name(sig), Waveform(1)))))));
    return statements;
}

// Entity leaf (a generic and a port) with architecture rtl; entity top whose architecture
// struct holds a component, a process of every sequential statement, a guarded block with
// a header, instances of the component and of leaf(rtl), and both generates; a
// configuration of top(struct) binding one instance and leaving the others OPEN.
void SaveDesign(CSLibrary *work)
{
    LONG time = kFirstTime;
    auto *leaf = new CSEntity("leaf", work);
    auto *leafRegion = new CSSymTable(nullptr, nullptr);
    leaf->SetSymbolTable(leafRegion);
    auto *type = Declare(leafRegion, new SeedType("t", nullptr));
    leaf->SetGenerics(new CSFormalParams);
    leaf->GetGenerics()->Add(new CSFormalParam(Declare(leafRegion, new CSGeneric("g", type))));
    leaf->SetPorts(new CSFormalParams);
    leaf->GetPorts()->Add(
        new CSFormalParam(Declare(leafRegion, new CSPort("p", type, CSModeIn, CSGuardNone))));
    leaf->SetSource("leaf.vhd");
    leaf->SetTime(time++);
    leaf->Save(0);
    auto *rtl = new CSArchitecture("rtl", leaf);
    rtl->AddExternUnit(leaf);
    rtl->SetTime(time++);
    rtl->Save(0);

    auto *top = new CSEntity("top", work);
    top->SetSymbolTable(new CSSymTable(nullptr, nullptr));
    top->AddExternUnit(leaf);
    top->SetSource("top.vhd");
    top->SetTime(time++);
    top->Save(0);
    auto *structure = new CSArchitecture("struct", top);
    structure->AddExternUnit(top);
    structure->AddExternUnit(rtl); // the direct instance's formals
    auto *own = new CSSymTable(nullptr, nullptr);
    structure->GetSymbolTable()->AddSpecialChild(own);
    auto *component = Declare(own, new CSComponentName("comp"));
    CSSymTable *componentRegion = ChildOf(own);
    component->SetSymTable(componentRegion);
    component->AddPort(Declare(componentRegion, new CSPort("cp", type, CSModeIn, CSGuardNone)));

    CSSymTable *processScope = ChildOf(own);
    CSStatementArray *body = SequentialStatements(processScope, type);
    auto *sensitivity = new CSExprArray;
    sensitivity->Add(new CSNameExpr(static_cast<CSName *>(processScope->LookupHere("sig"))));
    auto *process = new CSProcess(sensitivity, body);
    process->SetSymTable(processScope);
    process->SetLabel(Declare(own, new CSLabelName("proc")));
    process->MakePostponed();
    auto *statements = new CSStatementArray(process);

    CSSymTable *blockScope = ChildOf(own);
    auto *block = new CSBlockStmt(blockScope, Value());
    block->SetLabel(Declare(own, new CSLabelName("blk")));
    auto *blockPort = Declare(blockScope, new CSPort("bp", type, CSModeIn, CSGuardNone));
    block->SetFormalPorts(new CSFormalParams);
    block->GetFormalPorts()->Add(new CSFormalParam(blockPort));
    block->SetPorts(OneActual(blockPort));
    auto *instances = new CSStatementArray;
    for (const char *name : {"u1", "u2"}) {
        auto *instance = new CSCompInst(blockScope, component);
        instance->SetLabel(Declare(blockScope, new CSLabelName(name)));
        instance->SetPorts(OneActual(component->GetPorts()->GetName(0)));
        instances->Add(instance);
    }
    block->SetStatements(instances);
    statements->Add(block);
    auto *direct = new CSCompInst(own, rtl);
    direct->SetLabel(Declare(own, new CSLabelName("u3")));
    direct->SetGenerics(OneActual(rtl->GetGenerics()->GetName(0)));
    direct->SetPorts(OneActual(rtl->GetPorts()->GetName(0)));
    statements->Add(direct);
    CSSymTable *generateScope = ChildOf(own);
    auto *generate =
        new CSForGenerate(Value(), Declare(generateScope, new CSGenerateParam("j", type)),
                          new CSStatementArray(new CSIfGenerate(Value(), nullptr)));
    generate->SetSymTable(generateScope);
    generate->SetLabel(Declare(own, new CSLabelName("gen")));
    statements->Add(generate);
    structure->SetStatements(statements);
    structure->SetTime(time++);
    structure->Save(0);

    auto *configuration = new CSConfiguration("cfg", top);
    configuration->SetSymbolTable(new CSSymTable(nullptr, nullptr));
    configuration->AddExternUnit(structure);
    configuration->AddExternUnit(rtl);
    configuration->SetSource("top.vhd");
    configuration->SetTime(time++);
    configuration->SetArchitecture(structure);
    auto *bound = new CSCompConf(component, rtl);
    bound->SetLabels(new CStringArray);
    bound->GetLabels()->Add("u1");
    bound->SetArchName("rtl");
    bound->SetPorts(OneActual(rtl->GetPorts()->GetName(0)));
    configuration->GetSymbolTable()->AddCompConf(bound);
    configuration->GetSymbolTable()->AddCompConf(new CSCompConf(component, nullptr));
    configuration->Save(0);
}

void SaveNames(CSLibrary *work)
{
    MakePackage("n", work, MakeNamesRegion(), kFirstTime)->Save(0);
}

// A range of two integer literals of the type.
CSRangeExpr *IntRange(CSType *type, int left, int right, CSRangeDir direction = CSRangeTo)
{
    return new CSRangeExpr(type, new CSIntegerLit(type, left), new CSIntegerLit(type, right),
                           direction);
}

// Over the real STANDARD, a type of every kind with its predefined operations and a
// constant of every literal class: an integer type and subtype, an enumeration, a real
// type, a physical type with units, unconstrained and constrained arrays, a record that an
// access type reaches through an incomplete type, and a file type.
void SaveTypes(CSLibrary *work)
{
    InitRwords(nullptr);
    CSInitializeStdLibs(nullptr, nullptr);
    auto *region = new CSSymTable(nullptr, nullptr);
    CSPackage *package = MakePackage("types", work, region, kFirstTime);
    package->AddExternUnit(CSLibraries::FindUnit("std", "standard"));

    auto *digit = new CSIntegerType("digit", region, nullptr, IntRange(nullptr, 0, 9));
    new CSIntegerType("low", region, digit, IntRange(digit, 0, 4, CSRangeTo));
    auto *literals = new CSSymbolArray;
    for (const char *name : {"off", "on", "'z'"})
        literals->Add(Declare(region, new CSEnumLiteral(name)));
    auto *mode = new CSEnumType("mode", region, literals);
    auto *level = new CSRealType("level", region, nullptr,
                                 new CSRangeExpr(nullptr, new CSRealLit(nullptr, -1.0),
                                                 new CSRealLit(nullptr, 1.0), CSRangeTo));
    auto *length = new CSPhysicalType("length", region, nullptr, IntRange(nullptr, 0, 1000000));
    length->AddUnit(Declare(region, new CSUnitName("mm", 0, 1)));
    length->AddUnit(Declare(region, new CSUnitName("m", 1, 1000)));

    auto *indexes = new CSTypeArray;
    indexes->Add(digit);
    auto *modes = new CSUCArrayType("modes", region, nullptr, mode, indexes);
    auto *ranges = new CSExprArray;
    ranges->Add(IntRange(digit, 3, 0, CSRangeDownTo));
    new CSCArrayType("quad", region, modes, mode, indexes->Dup(), ranges);

    auto *incomplete = new CSIncompleteType("item", region);
    auto *pointer = new CSAccessType("item_ptr", region, nullptr, incomplete);
    incomplete->AddRef(pointer->GetAccessTypeRef());
    incomplete->Invalidate();
    auto *item = new CSRecordType("item", region, nullptr);
    auto *fields = ChildOf(region);
    item->AddField(Declare(fields, new CSRecordField("value", level)));
    item->AddField(Declare(fields, new CSRecordField("next", pointer)));
    incomplete->SetFinalType(item);
    new CSFileType("log", region, nullptr, CSSymTable::StringType);

    auto constant = [&](const char *name, CSType *type, CSExpr *value) {
        Declare(region, new CSConstant(name, type))->SetDefaultValue(value);
    };
    constant("d", digit, new CSIntegerLit(digit, 7));
    constant("md", mode, new CSEnumLit(mode, 2));
    constant("lv", level, new CSRealLit(level, 0.25));
    constant("ln", length, new CSPhysicalLit(length, 2000));
    auto *delay = new CSPhysicalLit(CSSymTable::TimeType, 1000);
    delay->SetParseInfo(1, 1);
    constant("dl", CSSymTable::TimeType, delay);
    constant("text", CSSymTable::StringType, new CSStringLit(CSSymTable::StringType, "a\"b", 3));
    auto *none = new CSNullExpr;
    none->FinalizeType(pointer);
    constant("none", pointer, none);
    package->Save(0);
}

// The "unit" input of the units that save writes into the work library.
std::string LibraryInput(void (*save)(CSLibrary *))
{
    InScratch scratch;
    RemoveScratchContents();
    const int compiling = CSCompiling;
    CSCompiling = 1;
    CSLibrary *work = CSLibraries::FindLibrary("work");
    save(work);
    const fs::path directory = work->GetDirectory().str();
    std::vector<std::string> parts{ReadWholeFile(directory / "catalog.vlb")};
    const CSLibCatalog &catalogue = work->GetLibCatalog();
    for (int i = 0; i < catalogue.GetSize(); ++i) {
        parts.push_back(ReadWholeFile(directory / catalogue[i]->GetPrimaryDiskName().str() /
                                      (catalogue[i]->GetActualFileName().str() + ".var")));
    }
    delete CSLibraries::AllLibraries;
    CSCompiling = compiling;
    RemoveScratchContents();
    return JoinParts(parts);
}

// The "staged" input of a valid library whose units are all staged: the catalogue, each
// archive under the staged name of its catalogued time, one more of another time (never
// committed) and a name that is no staged file.
std::string StagedInput()
{
    std::vector<std::string> library = SplitParts(LibraryInput(&SaveUnits));
    InScratch scratch;
    RemoveScratchContents();
    fs::create_directory("lib.kvl");
    std::ofstream("lib.kvl/catalog.vlb", std::ios::binary) << library[0];
    CSLibCatalog catalogue;
    CSLibCatalog::LoadCatalog(catalogue, "lib.kvl/catalog.vlb");
    std::vector<std::string> parts{library[0]};
    for (int i = 0; i < catalogue.GetSize() && static_cast<size_t>(i) + 1 < library.size(); ++i) {
        const std::string name = catalogue[i]->GetPrimaryDiskName().str() + ":" +
                                 catalogue[i]->GetActualFileName().str() + ".var.";
        parts.push_back(name + std::to_string(static_cast<uint32_t>(catalogue[i]->GetTime())) +
                        "\n" + library[i + 1]);
        if (i == 0)
            parts.push_back(name + "1\n" + library[i + 1]);
    }
    parts.push_back("notes.txt\nnot staged");
    RemoveScratchContents();
    return JoinParts(parts);
}

} // namespace

std::string ValidLibrary()
{
    return LibraryInput(&SaveUnits);
}

std::vector<std::pair<std::string, std::string>> Seeds(const std::string &target)
{
    if (target == "archive") {
        InScratch scratch;
        return ObjectSeeds();
    }
    if (target == "unit")
        return {{"library", ValidLibrary()},
                {"names", LibraryInput(&SaveNames)},
                {"types", LibraryInput(&SaveTypes)},
                {"design", LibraryInput(&SaveDesign)}};
    if (target == "catalog")
        return {{"catalogue", SplitParts(ValidLibrary())[0]}};
    if (target == "staged")
        return {{"staged", StagedInput()}};
    if (target == "coverage")
        return {{"database", CoverageSeed()}};
    if (target == "ini") {
        return {{"libraries",
                 "# libraries\n[libraries]\nieee = ieee.kvl\nmine = mine.kvl # mine\n"
                 "work = elsewhere.kvl\n[other]\nx = y.kvl\n[LIBRARIES]\nmine = again\n"},
                {"work", "-work mine\n[libraries]\r\n  mine\t=  mine_dir  \r\n"}};
    }
    return RunTimeSeeds(target);
}

} // namespace korvanfuzz
