// Elaboration of an architecture into its record: the top level (generics with the command
// line's overrides, unconstrained ports) and the specialisation that unrolls generates,
// elaborates declarations, generates the processes and collects the component instances.
#include <deque>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "Common/CSPathUtil.h"
#include "Expressions/CSDiscretePosition.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/CSRangeExpr.h"
#include "VhdlBase/CSConfiguration.h"
#include "VhdlBase/CSEntity.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlStmt/CSBlockStmt.h"
#include "VhdlStmt/CSCompInst.h"
#include "VhdlStmt/CSForGenerate.h"
#include "VhdlStmt/CSProcess.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSLabelName.h"
#include "VhdlTypes/CSType.h"
#include "VhdlTypes/CSTypeElabInternal.h"
#include "VhdlTypes/CSUCArrayType.h"
#include "VhdlVM/CSCode.h"
#include "VhdlVM/CSCodeComposite.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSOpcodes.h"

namespace {

const CSError MsgNoTopDefault(CSErr_Error, "CSVHE0018",
                              "Top level Generic/Port '%s' of an unconstrained type must have a "
                              "default value");
const CSError MsgBadBlockIndex(CSErr_Warning, "CSVHE0019",
                               "Bad index/range '%s' in block configuration for label '%s'. Block "
                               "configuration ignored");
const CSError MsgTwoIterationConfs(CSErr_Warning, "CSVHE0020",
                                   "Multiple configurations for generate label '%s(%d)'");

// The plain value of an unconstrained top-level port, moved to a stack item, becomes the
// initial value of a signal of the same bounds (the item's reference is taken over), so
// that the port is read, waited on and driven as any signal. LRM 93 1.1.1.2
void MakePortSignal(CSElabInfo *record, CSName *port)
{
    const CSEId value = record->GetNextStackId(1);
    record->AddCode(new CSCodeUnaryOp(CSOp_Load, value, port->GetEId()));
    record->AddCode(new CSCodeCreateCArray(CSOp_CreateUCArray, port->GetEId(), value, port));
    value.Done(record, 0, 0);
}

// Nesting of specialisations in progress, for the indentation of the debug lines.
int SpecializeDepth = 0;
// Numbers of the exported texts before and after specialisation.
int ExportedBefore = 0;
int ExportedAfter = 0;

const char *LabelOf(const CSStatement *statement)
{
    const CSLabelName *label = statement->GetLabel();
    return label ? label->GetNameStr() : "";
}

bool SameLabel(const CSLabelName *a, const CSStatement *statement)
{
    const CSLabelName *b = statement->GetLabel();
    return a && b && std::string(a->GetNameStr()) == b->GetNameStr();
}

std::string VhdlText(const CSExpr *expr)
{
    std::ostringstream text;
    if (expr)
        expr->PrintVhdl(text, 0);
    return text.str();
}

// Writes the unit as VHDL text to the file named by the unit's legalised full name and the
// suffix.
void ExportUnit(const CSDesignUnit *unit, const std::string &suffix)
{
    const std::string name = CSLegalizeName(unit->GetFullName().c_str()).c_str() + suffix;
    std::ofstream out(name);
    unit->PrintVhdl(out);
}

bool IsUnconstrained(const CSName *name)
{
    const CSType *type = name->GetType();
    return type && type->IsUnConstrained();
}

// The generic's value in the frame as a literal of its type; null for a type of no
// scalar kind.
CSLiteral *FrameValueLiteral(const CSName *generic)
{
    const CSType *type = generic->GetType();
    const CSType *base = generic->GetBaseType();
    if (!type || !base || generic->GetEId().IsNull())
        return nullptr;
    const DWORD *value = CSElabInfoBase::GetData(generic->GetEId());
    if (base->IsPhysicalType())
        return new CSPhysicalLit(type, CSFrameSlot::GetBigInt(value));
    if (base->IsIntegerType())
        return new CSIntegerLit(type, CSFrameSlot::GetInt(value));
    if (base->IsEnumType())
        return new CSEnumLit(type, CSFrameSlot::GetInt(value));
    if (base->IsRealType())
        return new CSRealLit(type, CSFrameSlot::GetReal(value));
    return nullptr;
}

// One item of the breadth-first walk: the architecture itself (no statement), a block, a
// true IF GENERATE or a FOR GENERATE still to unroll.
struct WalkItem {
    CSStatementArray *list; // the list that holds the statement
    CSStatement *statement; // null for the architecture
    CSBlockConf *conf;      // the block configuration found for it; for a FOR GENERATE the
                            // configuration of the region around it
};

struct PendingInstance {
    CSCompInst *instance;
    CSBlockConf *conf; // the configuration of the region that holds it
};

// The walk of one specialisation.
class Specializer {
public:
    Specializer(CSArchitecture *arch, CSElabInfo *record, const CSGenericOverrides *overrides)
        : m_arch(arch), m_record(record), m_overrides(overrides)
    {
    }

    void Run(CSBlockConf *conf)
    {
        m_queue.push_back({m_arch->GetStatements(), nullptr, conf});
        while (!m_queue.empty()) {
            const WalkItem item = m_queue.front();
            m_queue.pop_front();
            Expand(item);
        }
        ElaborateInstances();
    }

private:
    void Expand(const WalkItem &item)
    {
        CSStatement *statement = item.statement;
        if (CSGlobalDebugLevel > 3)
            std::cout << "Ln1: " << (statement ? statement->GetLineNo() : 0) << std::endl;
        if (!statement) {
            WalkStatements(item.list, item.conf);
            return;
        }
        if (auto *forGenerate = dynamic_cast<CSForGenerate *>(statement)) {
            Unroll(item, forGenerate);
            return;
        }
        auto *ifGenerate = dynamic_cast<CSIfGenerate *>(statement);
        auto *block = dynamic_cast<CSBlockStmt *>(statement);
        if (ifGenerate &&
            !CSFrameSlot::GetInt(CSElabInfoBase::GetData(ifGenerate->GetGenerateDataLoc()))) {
            Remove(item.list, statement);
            return;
        }
        if (!ifGenerate && !block) {
            CSError::InternalError(statement, __FILE__, __LINE__, "Unexpected Statement type");
            return;
        }
        CSSymTable *region = statement->GetSymTable();
        CSSymTable::SetSymTableLabel(region, statement->GetLabel(), 0);
        if (block)
            block->ElabInterface(m_record);
        if (region)
            region->Elaborate(m_record, 1);
        m_record->ConsumePrologCode();
        if (block)
            block->ElabGuardExpr(m_record);
        WalkStatements(statement->GetStatements(), item.conf);
    }

    void WalkStatements(CSStatementArray *list, CSBlockConf *conf)
    {
        const int count = list ? list->GetSize() : 0;
        for (int i = 0; i < count; ++i) {
            CSStatement *statement = list->GetAt(i);
            if (CSGlobalDebugLevel > 3)
                std::cout << "Ln2: " << statement->GetLineNo() << std::endl;
            // Only a generate is cast to its class: the kind test is a virtual call, a failing
            // cast a search of the class tree, and a design has thousands of statements.
            auto *forGenerate =
                statement->IsAGenerate() ? dynamic_cast<CSForGenerate *>(statement) : nullptr;
            auto *ifGenerate = statement->IsAGenerate() && !forGenerate
                                   ? dynamic_cast<CSIfGenerate *>(statement)
                                   : nullptr;
            if (forGenerate) {
                forGenerate->GenerateProlog(m_record);
                m_queue.push_back({list, statement, conf});
            } else if (ifGenerate) {
                ifGenerate->GenerateProlog(m_record);
                m_queue.push_back({list, statement, BlockConfOf(conf, statement)});
            } else if (statement->IsABlock()) {
                m_queue.push_back({list, statement, BlockConfOf(conf, statement)});
            } else if (statement->IsACompInst()) {
                m_instances.push_back({static_cast<CSCompInst *>(statement), conf});
            } else {
                GenerateConcurrent(statement);
            }
        }
        m_record->ConsumePrologCode();
    }

    static CSBlockConf *BlockConfOf(CSBlockConf *conf, const CSStatement *statement)
    {
        return conf && statement->GetLabel() ? conf->LookupBlock(statement->GetLabel()) : nullptr;
    }

    // A process (concurrent statements are processes too): its declarations with the
    // process as the record's enclosing process, then its code in the body section.
    void GenerateConcurrent(CSStatement *statement)
    {
        if (CSSymTable *region = statement->GetSymTable()) {
            auto *process = statement->IsAProcess() ? static_cast<CSProcess *>(statement) : nullptr;
            if (process) {
                CSSymTable::SetSymTableLabel(region, statement->GetLabel(), 0);
                m_record->SetEnclosingProcess(process);
            }
            region->Elaborate(m_record, 1);
            m_record->SetEnclosingProcess(nullptr);
        }
        const int previous = m_record->SetCurCodeSection(CSSection_Body);
        statement->StmtCodeGen(m_record, nullptr);
        m_record->SetCurCodeSection(previous);
    }

    // One block "label(value)" per iteration, in the order of the range, each with the
    // configuration of its iteration; the generate goes.
    void Unroll(const WalkItem &item, CSForGenerate *generate)
    {
        const CSGenerateParam *parameter = generate->GetGenerateParam();
        const DWORD *range = CSElabInfoBase::GetData(generate->GetGenerateDataLoc());
        const long left = CSFrameSlot::GetInt(range);
        const long direction = CSFrameSlot::GetInt(range + 1);
        const long right = CSFrameSlot::GetInt(range + 2);
        const long count = std::max(0L, (right - left + direction) * direction);
        std::vector<CSBlockConf *> confs(static_cast<size_t>(count), nullptr);
        if (count > 0)
            ConfigureIterations(item.conf, generate, left, direction, confs);
        for (long i = 0; i < count; ++i) {
            const long value = left + i * direction;
            // The parameter's value as a literal: an enumeration value by its name.
            // LRM 93 14.1
            const CSType *type = parameter ? parameter->GetType() : nullptr;
            const std::string text = std::string(LabelOf(generate)) + "(" +
                                     cstypeelab::BoundText(type, value, type != nullptr) + ")";
            CSBlockStmt *block = generate->GenerateBlock(text.c_str(), static_cast<int>(value));
            block->SetSourceLine(generate);
            item.list->Add(block);
            m_queue.push_back({item.list, block, confs[static_cast<size_t>(i)]});
        }
        Remove(item.list, generate);
    }

    // The block configurations of the iterations: the one found when it names the generate,
    // else each nested one that names it.
    void ConfigureIterations(CSBlockConf *conf, const CSForGenerate *generate, long left,
                             long direction, std::vector<CSBlockConf *> &confs)
    {
        if (!conf)
            return;
        if (SameLabel(conf->GetLabel(), generate)) {
            ConfigureRange(conf, generate, left, direction, confs);
            return;
        }
        const CSBlockConfArray *nested = conf->GetSubBlocks();
        for (int i = 0; nested && i < nested->GetSize(); ++i) {
            if (SameLabel(nested->GetAt(i)->GetLabel(), generate))
                ConfigureRange(nested->GetAt(i), generate, left, direction, confs);
        }
    }

    // The iterations that the block configuration's generate index covers get it.
    void ConfigureRange(CSBlockConf *conf, const CSForGenerate *generate, long left, long direction,
                        std::vector<CSBlockConf *> &confs)
    {
        const long last = left + (static_cast<long>(confs.size()) - 1) * direction;
        long from = std::min(left, last), to = std::max(left, last);
        if (const CSExpr *index = conf->GetRange()) {
            long low = 0, high = 0;
            if (!IndexBounds(index, low, high) || low < from || high > to) {
                MsgBadBlockIndex.PrintExpr(index, VhdlText(index).c_str(), LabelOf(generate));
                return;
            }
            from = low;
            to = high;
        }
        for (long value = from; value <= to; ++value) {
            CSBlockConf *&slot = confs[static_cast<size_t>((value - left) * direction)];
            if (slot) {
                MsgTwoIterationConfs.PrintExpr(conf->GetRange() ? conf->GetRange() : generate,
                                               LabelOf(generate), static_cast<int>(value));
                continue;
            }
            slot = conf;
        }
    }

    // The lower and higher value of a block configuration's generate index: a static range
    // or one value.
    static bool IndexBounds(const CSExpr *index, long &low, long &high)
    {
        int left = 0, right = 0;
        if (const auto *range = dynamic_cast<const CSRangeExpr *>(index)) {
            if (!FoldedDiscretePosition(range->GetLeft(), left) ||
                !FoldedDiscretePosition(range->GetRight(), right))
                return false;
            // A null range covers nothing, which no iteration lies in.
            if (range->GetDirection() == CSRangeDownTo ? left < right : left > right)
                return false;
        } else {
            if (!FoldedDiscretePosition(index, left))
                return false;
            right = left;
        }
        low = std::min(left, right);
        high = std::max(left, right);
        return true;
    }

    // The statement leaves its list and is deleted with its region.
    static void Remove(CSStatementArray *list, CSStatement *statement)
    {
        for (int i = 0; i < list->GetSize(); ++i) {
            if (list->GetAt(i) == statement) {
                list->RemoveAt(i);
                break;
            }
        }
        CSSymTable *region = statement->GetSymTable();
        // The label stays declared (a name a path may still give); it labels nothing now.
        if (CSLabelName *label = statement->GetLabel())
            label->SetStatement(nullptr);
        delete statement;
        if (region && region->GetParent())
            region->GetParent()->Remove(region);
    }

    // Component instances are elaborated in the order they were found.
    void ElaborateInstances()
    {
        const size_t collected = m_instances.size();
        const bool progress = CSGlobalDebugLevel != 0 && !CSGlobalOptionSilent;
        for (size_t done = 0; done < collected; ++done) {
            const PendingInstance &pending = m_instances[done];
            pending.instance->ElaborateComp(m_record, m_arch, pending.conf, m_overrides);
            if (progress && (done + 1) % 1000 == 0)
                std::cout << "Loaded " << done + 1 << " of " << collected << " components\r"
                          << std::flush;
        }
        if (progress && collected > 0)
            std::cout << "Loaded " << collected << " of " << collected << " components"
                      << std::endl;
    }

    CSArchitecture *m_arch;
    CSElabInfo *m_record;
    const CSGenericOverrides *m_overrides; // -G: for the generics of the instances below
    std::deque<WalkItem> m_queue;
    std::vector<PendingInstance> m_instances;
};

} // namespace

void CSArchitecture::MakeInstancePortSignals(CSElabInfo *record)
{
    // The key left in the slot of each unconstrained port a plain value of its actual's
    // bounds: it becomes the initial value of the port's signal. LRM 93 1.1.1.2
    bool made = false;
    for (int i = 0; HasUnConstrainedPorts() && i < GetPorts()->GetSize(); ++i) {
        CSName *port = GetPorts()->GetName(i);
        if (!IsUnconstrained(port) || port->GetEId().IsNull())
            continue;
        const auto *value =
            CSFrameSlot::GetObject<CSRTComposite>(CSElabInfoBase::GetData(port->GetEId()));
        if (!value || value->IsSignal())
            continue;
        MakePortSignal(record, port);
        made = true;
    }
    if (made)
        record->ConsumePrologCode();
}

void CSArchitecture::Specialize(CSBlockConf *conf, const CSGenericOverrides *G)
{
    CSElabInfo *record = m_pElabInfo;
    if (!record) {
        CSError::InternalError(__FILE__, __LINE__, "Specialize without elaboration record");
        return;
    }
    // Generics become literals of their values, so that their uses fold.
    for (int i = 0; GetGenerics() && i < GetGenerics()->GetSize(); ++i) {
        CSName *generic = GetGenerics()->GetName(i);
        CSLiteral *value = FrameValueLiteral(generic);
        if (!value)
            continue;
        if (const CSExpr *old = generic->GetDefaultValue())
            value->SetSourceLine(old);
        generic->SetDefaultValue(value);
        if (auto *declared = dynamic_cast<CSGeneric *>(generic))
            declared->SetElaborated();
    }

    const int savedSection = record->SetCurCodeSection(CSSection_Prolog);
    const std::string depth(static_cast<size_t>(SpecializeDepth), '.');
    ++SpecializeDepth;
    if (CSGlobalDebugLevel > 1)
        std::cout << depth << "Begin Elab: :" << GetFullName().c_str() << ":" << std::endl;
    if (CSGlobalDebugLevel > 3)
        std::cout << "File: " << (GetSymbolTable() ? GetSymbolTable()->GetSourceFile() : "") << "("
                  << (GetSymbolTable() ? GetSymbolTable()->GetStartLineNo() : 0) << ")"
                  << std::endl;
    if (CSGlobalExportSpecialized)
        ExportUnit(this, "-" + std::to_string(ExportedBefore++) + ".ext0");

    MakeInstancePortSignals(record);
    // The entity's region (interface and declarations), then the architecture's own.
    if (CSSymTable *region = GetSymbolTable())
        region->Elaborate(record, 1);
    if (CSSymTable *region = GetThisUnitSymTable(); region && region != GetSymbolTable())
        region->Elaborate(record, 1);
    Specializer(this, record, G).Run(conf);

    record->ConsumePrologCode();
    if (!record->IsSectionEmpty(CSSection_Epilog)) {
        record->SetCurCodeSection(CSSection_Epilog);
        record->AddCode(new CSMiscCode(CSOp_End));
        record->GenCode();
    }
    record->SetCurCodeSection(savedSection);
    m_dwFlags |= kElaborated;
    record->FreeExtraSpace();
    --SpecializeDepth;
    if (CSGlobalDebugLevel > 1)
        std::cout << depth << "Done  Elab: :" << GetFullName().c_str() << ":" << std::endl;
    if (CSGlobalExportSpecialized)
        ExportUnit(this, "-" + std::to_string(ExportedAfter++) + ".ext");
}

CSElabInfo *CSArchitecture::TopElaborate(CSBlockConf *conf, CSSdfSpecArray *sdf,
                                         const CSGenericOverrides *g, const CSGenericOverrides *G)
{
    // The architecture itself is specialised for the top: an instance of it inside the
    // hierarchy (a recursive design) is made from a copy taken while it is as analysed.
    if (!m_pUnspecialized)
        m_pUnspecialized = CopyUnspecialized();
    auto *record = new CSElabInfo(GetSymbolTable(), 1, GetPrimaryName().c_str(), 16);
    m_pElabInfo = record;
    record->SetArch(this);
    record->ClearAutoDelete(); // the architecture owns it
    m_elaborations.Add(record);

    // LRM 93 12.1: the generics first, a value given on the command line in place of the
    // default.
    for (int i = 0; GetGenerics() && i < GetGenerics()->GetSize(); ++i) {
        CSName *generic = GetGenerics()->GetName(i);
        CSExpr *value = FindGenericOverride(generic, g);
        if (!value)
            value = FindGenericOverride(generic, G);
        if (!value && IsUnconstrained(generic) && !generic->HasDefaultValue())
            MsgNoTopDefault.PrintSymbol(generic, generic->GetNameStr());
        if (!value) {
            generic->ElaborateSafe(record);
            continue;
        }
        CSExpr *saved = generic->ReplaceDefaultValue(value);
        generic->ElaborateSafe(record);
        delete generic->ReplaceDefaultValue(saved);
    }
    record->ConsumePrologCode();

    // Unconstrained ports take the bounds of their defaults: each default becomes a plain
    // value, which then becomes the initial value of the port's signal.
    if (HasUnConstrainedPorts()) {
        CSUCArrayType::ForceNonSignal = 1;
        for (int i = 0; i < GetPorts()->GetSize(); ++i) {
            CSName *port = GetPorts()->GetName(i);
            if (!IsUnconstrained(port))
                continue;
            if (!port->HasDefaultValue())
                MsgNoTopDefault.PrintSymbol(port, port->GetNameStr());
            port->ElaborateSafe(record);
            if (port->HasDefaultValue())
                MakePortSignal(record, port);
        }
        record->ConsumePrologCode();
        CSUCArrayType::ForceNonSignal = 0;
    }

    Specialize(conf, G);
    IncRefs();
    // Kept only when the hierarchy instantiated it: its copies are instances.
    if (!m_pUnspecialized->IsElaborated()) {
        delete m_pUnspecialized;
        m_pUnspecialized = nullptr;
    }
    if (CSError::ErrorCount == 0)
        record->SdfAnnotate(sdf);
    if (CSError::ErrorCount == 0)
        record->CalcNegConstraints();
    return record;
}

CSElabInfo *CSConfiguration::TopElaborate(CSSdfSpecArray *sdf, const CSGenericOverrides *g,
                                          const CSGenericOverrides *G)
{
    if (CSGlobalExportSpecialized)
        ExportUnit(this, ".topcfg");
    CSArchitecture *arch = GetArchitecture();
    // A configured unit missing from its library was reported when the configuration was
    // read.
    if (!arch) {
        if (CSError::ErrorCount == 0)
            CSError::InternalError(__FILE__, __LINE__, "configuration without architecture");
        return nullptr;
    }
    return arch->TopElaborate(GetBlockConfig(), sdf, g, G);
}
