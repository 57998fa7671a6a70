// The specialisation cache of architectures: an instance whose generic values, unconstrained
// port bounds and block configuration equal those of an earlier one is made by duplicating
// that instance's record; any other gets a specialised copy of the architecture of its own.
// The copies of an architecture live in a red-black tree keyed by the hash of the key.
#include "VhdlBase/CSArchCache.h"

#include <strings.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "Common/CSOemConfig.h"
#include "Common/CSStringHash.h"
#include "Expressions/CSActualParams.h"
#include "Expressions/CSDiscretePosition.h"
#include "Expressions/CSExpr.h"
#include "Expressions/CSNameExpr.h"
#include "VhdlBase/CSConfiguration.h"
#include "VhdlBase/CSEntity.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlStmt/CSCompInst.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSLabelName.h"
#include "VhdlTypes/CSType.h"
#include "VhdlTypes/CSUCArrayType.h"
#include "VhdlVM/CSCode.h"
#include "VhdlVM/CSCodeComposite.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSOpcodes.h"
#include "VhdlVM/CSRTArray.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSRTSubElement.h"

namespace {

const CSError MsgNoValue(CSErr_Error, "CSVHE0000",
                         "Generic/Port '%s' must be associated since it is of an unconstrained "
                         "type without a default value");
const CSError MsgTypeMismatch(CSErr_Error, "CSVHE0016",
                              "Generic/Port '%s' type mismatch between the component and its "
                              "design unit");

const CSError MsgConstrainedComponentFormal(
    CSErr_Error, "CSVHE0021",
    "Could not handle case where the component formal '%s' is a constrained type and the "
    "entity formal is an unconstrained type. Please report this problem to %s");

constexpr uint32_t kHashMask = 0x7FFFFFFF;

// An aggregate whose type has no bounds in the key's record (a constrained subtype of a
// component formal): its value cannot be made there.
bool IsUnelaboratedAggregate(const CSExpr *value)
{
    if (!value->IsAggregate())
        return false;
    const CSType *type = value->GetType();
    return !type || (!type->IsSliceType() && !type->IsElaborated() && type->GetEIdRef().IsNull());
}

// The frame slot of an interface object in a record made from the interface record (a key
// or a copy's record): the unit of its id among the record's units, whoever owns the unit
// now. -1 when the record has no such unit.
int FrameSlotOf(const CSElabInfo *record, const CSName *formal)
{
    const CSEId id = formal->GetEId();
    const std::vector<int16_t> &units = record->GetData()->m_aUnits;
    for (size_t u = 0; u < units.size(); ++u) {
        if (units[u] == static_cast<int16_t>(id.GetUnit()))
            return static_cast<int>(u) * CSElabInfoBase::kUnitSlots + id.GetSlot();
    }
    return -1;
}

const DWORD *FrameValue(const CSElabInfo *record, const CSName *formal)
{
    const int slot = FrameSlotOf(record, formal);
    return slot < 0 ? nullptr : record->GetFrameData(slot);
}

CSRTComposite *CompositeIn(const CSElabInfo *record, const CSName *formal)
{
    const DWORD *slot = FrameValue(record, formal);
    return slot ? CSFrameSlot::GetObject<CSRTComposite>(slot) : nullptr;
}

// The timing generics of a VITAL cell (the VITAL generics and "loc") leave the key:
// instances that differ only in them share one copy, and each duplicate takes its own
// values from its key (TimingValues).
bool IsTimingGeneric(const CSArchitecture *arch, const CSName *generic)
{
    if (!arch->IsVitalEntity())
        return false;
    const auto *declared = dynamic_cast<const CSGeneric *>(generic);
    return (declared && declared->IsVitalGeneric()) ||
           strcasecmp(generic->GetNameStr(), "loc") == 0;
}

// The value of one timing generic taken from an instance's key: one or two words, or a
// composite with a reference of its own.
struct TimingValue {
    const CSName *generic;
    DWORD words[2];
    CSRTComposite *composite;
};

std::vector<TimingValue> TimingValues(const CSArchitecture *arch, const CSElabInfo *key)
{
    std::vector<TimingValue> values;
    const CSFormalParams *generics = arch->GetGenerics();
    for (int i = 0; generics && i < generics->GetSize(); ++i) {
        const CSName *generic = generics->GetName(i);
        const DWORD *slot = FrameValue(key, generic);
        const CSType *base = generic->GetBaseType();
        if (!slot || !base || !IsTimingGeneric(arch, generic))
            continue;
        TimingValue value{generic, {slot[0], 0}, nullptr};
        if (base->IsCompositeType()) {
            value.composite = CSFrameSlot::GetObject<CSRTComposite>(slot);
            if (value.composite)
                value.composite->Ref();
        } else if (base->IsDoubleWordType()) {
            value.words[1] = slot[1];
        }
        values.push_back(value);
    }
    return values;
}

// The instance's own timing values into its record (a duplicate of another instance's).
void GiveTimingValues(const std::vector<TimingValue> &values, CSElabInfo *record)
{
    for (const TimingValue &value : values) {
        const int slot = FrameSlotOf(record, value.generic);
        if (slot < 0) {
            if (value.composite)
                value.composite->Deref();
            continue;
        }
        DWORD *words = record->GetFrameData(slot);
        if (value.composite) {
            if (CSRTComposite *old = CSFrameSlot::GetObject<CSRTComposite>(words))
                old->Deref();
            CSFrameSlot::SetObject(words, value.composite);
        } else {
            words[0] = value.words[0];
            if (value.generic->GetBaseType()->IsDoubleWordType())
                words[1] = value.words[1];
        }
    }
}

bool IsUnconstrained(const CSName *formal)
{
    const CSType *type = formal->GetType();
    return type && type->IsUnConstrained();
}

// The bounds of an array value: its dimensions and range records.
void AddBoundsToHash(CSArchSignature *signature, const CSRTComposite *value)
{
    if (!value->IsArray())
        return;
    const auto *array = static_cast<const CSRTArray *>(value);
    const int32_t dimensions = array->GetDimensions();
    signature->AddToHash(&dimensions, sizeof dimensions);
    signature->AddToHash(array->GetRange(), sizeof(CSRTRange) * static_cast<unsigned>(dimensions));
}

void AddContentToHash(CSArchSignature *signature, const CSRTComposite *value)
{
    unsigned int start = 0, step = 0;
    value->GetHashValues(start, step);
    signature->MixHash(start);
}

// Two composite values of an interface object: the same object, or equal bounds (for an
// unconstrained type) and, with content, equal elements.
bool SameComposite(const CSRTComposite *a, const CSRTComposite *b, bool unconstrained, bool content)
{
    if (a == b)
        return true;
    if (!a || !b || a->IsArray() != b->IsArray())
        return false;
    if (unconstrained && a->IsArray() &&
        !static_cast<const CSRTArray *>(a)->BoundsMatch(static_cast<const CSRTArray *>(b)))
        return false;
    return !content || a->EqualTo(b);
}

// The associations of an instance's generic map by formal name, the later of two winning.
// By name, not by symbol: the maps of a configuration specification or component
// configuration name the entity's formals as the configuration's unit read them, other
// symbols than the architecture's own.
class AssociationFinder {
public:
    explicit AssociationFinder(const CSActualParams *map)
    {
        for (int i = 0; map && i < map->GetSize(); ++i) {
            if (const CSName *formal = map->GetAt(i)->GetName())
                m_table[formal->GetNameStr()] = map->GetAt(i);
        }
    }

    // Interned names compare by pointer.
    CSActualParamBase *Find(const CSName *formal) const
    {
        auto found = m_table.find(formal->GetNameStr());
        return found == m_table.end() ? nullptr : found->second;
    }

private:
    std::unordered_map<const char *, CSActualParamBase *> m_table;
};

// Whether no generic of the instance's entity takes another value than its own default:
// the instance associates none, and no component generic stands for one (the default
// binding passes a component's defaults on).
bool TakesEntityDefaults(const CSCompInst *inst)
{
    if (!inst)
        return true;
    if (inst->GetGenerics() && inst->GetGenerics()->GetSize() > 0)
        return false;
    const CSFormalParams *local = inst->GetComponent() ? inst->GetLocalGenerics() : nullptr;
    return !local || local->GetSize() == 0;
}

// The component's formal that corresponds to the entity's formal: of the same name in the
// instance's interface list, else the entity's own.
CSName *ComponentFormal(const CSFormalParams *formals, CSName *entityFormal)
{
    CSName *formal = formals ? formals->GetName(entityFormal) : nullptr;
    return formal ? formal : entityFormal;
}

// Copies an actual with every name of a generic of the enclosing architecture replaced by
// the literal that its specialisation made the generic's value. In a recursive design the
// enclosing copy's generics and the formals being bound lie in one interface unit, so code
// that read such a generic while the new record is built would read the new record's own
// slot ("n => n - 1" would see the default of n instead of the enclosing value).
class EnclosingGenericValues : public CSNameExprDupHelper {
public:
    explicit EnclosingGenericValues(const CSElabInfo *parent)
        : m_generics(parent && parent->GetArch() ? parent->GetArch()->GetGenerics() : nullptr)
    {
    }

    // A copy of value to bind in its place, owned by this object; value itself when the
    // enclosing architecture has no generics.
    CSExpr *Substituted(CSExpr *value)
    {
        if (!m_generics || m_generics->GetSize() == 0)
            return value;
        CSNameExprDupHelper *previous = CSNameExpr::DupInterceptor;
        CSNameExpr::DupInterceptor = this;
        m_copies.emplace_back(value->Dup());
        CSNameExpr::DupInterceptor = previous;
        return m_copies.back().get();
    }

    CSExpr *Intercept(const CSNameExpr *expr) override
    {
        const CSName *name = expr->GetValue();
        if (!name || !name->IsGeneric() || !IsEnclosingGeneric(name))
            return nullptr;
        const CSExpr *value = name->GetDefaultValue();
        if (!value || !value->IsLiteral())
            return nullptr;
        CSExpr *literal = value->Dup();
        literal->SetSourceLine(expr);
        return literal;
    }

private:
    bool IsEnclosingGeneric(const CSName *name) const
    {
        for (int i = 0; i < m_generics->GetSize(); ++i) {
            if (m_generics->GetName(i) == name)
                return true;
        }
        return false;
    }

    const CSFormalParams *m_generics;
    std::vector<std::unique_ptr<CSExpr>> m_copies; // bound code may refer to them
};

// The value of one generic or unconstrained port in the key's record, generated into its
// prolog.
class FormalBinder {
public:
    FormalBinder(CSElabInfo *record, CSElabInfo *parent)
        : m_record(record), m_parent(parent), m_enclosing(parent)
    {
    }

    // overridden: the value of a -G override of the generic, which wins.
    void Bind(CSName *entityFormal, CSName *componentFormal, CSActualParamBase *association,
              bool generic, CSExpr *overridden)
    {
        const auto *individual = dynamic_cast<const CSActualIParam *>(association);
        const CSType *formalType = entityFormal->GetType();
        if (!overridden && individual && generic && formalType && formalType->IsCompositeType() &&
            !formalType->IsUnConstrained()) {
            BindPieces(entityFormal, componentFormal, individual);
            return;
        }
        CSExpr *value = overridden;
        if (!value && association && association->GetActual())
            value = m_enclosing.Substituted(association->GetActual());
        if (!value && componentFormal != entityFormal && componentFormal->HasDefaultValue())
            value = componentFormal->GetDefaultValue();
        const bool entityDefault = !value && entityFormal->HasDefaultValue();
        if (entityDefault)
            value = entityFormal->GetDefaultValue();
        const CSType *type = entityFormal->GetType();
        if (!value) {
            if (type && type->IsUnConstrained())
                MsgNoValue.PrintSymbol(entityFormal, entityFormal->GetNameStr());
            return;
        }
        if (!type)
            return;
        // LRM 93 5.2.1.2: the actual must be of the entity formal's type.
        const CSType *componentBase = componentFormal->GetBaseType();
        if (!entityDefault && componentBase != entityFormal->GetBaseType() &&
            !CSType::MatchType(value->GetBaseType(), entityFormal->GetBaseType())) {
            MsgTypeMismatch.PrintExpr(value, entityFormal->GetNameStr());
            return;
        }
        // The copied interface record holds a generic's own default already, unchecked.
        if (entityDefault && generic) {
            if (type->IsScalarType())
                CheckScalar(entityFormal, value);
            return;
        }
        if (type->IsUnConstrained() && IsUnelaboratedAggregate(value)) {
            MsgConstrainedComponentFormal.PrintExpr(value, componentFormal->GetNameStr(),
                                                    CSGetOemConfigValue("oemname").c_str());
            return;
        }
        if (IsUnelaboratedAggregate(value))
            value = TypedByFormal(value, type);
        if (type->IsScalarType()) {
            if (generic && StoredPlainInteger(entityFormal, value))
                return;
            if (SharesEnclosingUnits())
                StoreEnclosingScalar(entityFormal, value);
            else
                value->CodeGen(m_record, &entityFormal->GetEIdRef(), 0);
            if (generic)
                CheckScalar(entityFormal, value);
        } else if (SharesEnclosingUnits())
            BindEnclosingComposite(entityFormal, value, generic);
        else if (type->IsArrayType())
            BindArray(entityFormal, value, generic);
        else if (type->IsRecordType())
            BindRecord(entityFormal, value);
    }

private:
    // An aggregate typed by the formal's declaration as the analyser read it (of the
    // entity's unit or of a component), not by the formal of the interface record: a copy
    // takes the formal's subtype, elaborated in the record.
    CSExpr *TypedByFormal(CSExpr *value, const CSType *formalType)
    {
        if (!formalType->IsElaborated() && formalType->GetEIdRef().IsNull())
            return value;
        if (!CSType::MatchType(value->GetType(), formalType))
            return value;
        m_retyped.emplace_back(value->Dup());
        m_retyped.back()->SetType(formalType);
        return m_retyped.back().get();
    }

    // An integer generic whose value is plain integer arithmetic within the generic's subtype
    // goes into its slot at once: code to store it would be generated and run for it alone,
    // and its subtype check would pass (each of the torus bench's 768 instances binds one).
    bool StoredPlainInteger(const CSName *generic, const CSExpr *value)
    {
        const CSType *type = generic->GetType();
        int computed = 0, left = 0, right = 0, direction = 0;
        if (!type->IsIntegerType() || !type->GetConstRange(left, right, direction, 1) ||
            !PlainIntegerValue(value, computed) || computed < std::min(left, right) ||
            computed > std::max(left, right))
            return false;
        const int slot = FrameSlotOf(m_record, generic);
        if (slot < 0)
            return false;
        CSFrameSlot::SetInt(m_record->GetFrameData(slot), computed);
        return true;
    }

    // A generic's value belongs to its subtype (LRM 93 12.2.4); a literal was checked when
    // the analyser typed it.
    void CheckScalar(const CSName *generic, const CSExpr *value)
    {
        const CSType *type = generic->GetType();
        if (value->IsLiteral() && !type->NeedSubTypeCheck(value))
            return;
        m_record->AddMarker(generic);
        type->AddSubtypeCheck(m_record, generic->GetEIdRef(), value);
    }

    // The composite the copied frame holds goes; the new value takes its slot.
    void ReleaseSlot(const CSName *formal)
    {
        DWORD *word = m_record->GetFrameData(FrameSlotOf(m_record, formal));
        auto *old = CSFrameSlot::GetObject<CSRTComposite>(word);
        *word = 0;
        if (old)
            old->Deref();
    }

    // The array object made again in its own slot with the value as its initial value;
    // equal generic arrays share one run-time value.
    void BindArray(CSName *formal, CSExpr *value, bool generic)
    {
        ReleaseSlot(formal);
        const int previous = CSUCArrayType::ForceNonSignal;
        CSUCArrayType::ForceNonSignal = 1;
        CSExpr *saved = formal->ReplaceDefaultValue(value);
        formal->GetType()->CreateFrameObject(m_record, formal);
        formal->ReplaceDefaultValue(saved);
        CSUCArrayType::ForceNonSignal = previous;
        if (generic)
            m_record->AddCode(new CSSingleCode(CSOp_InternArray, formal->GetEId()));
    }

    void BindRecord(CSName *formal, CSExpr *value)
    {
        ReleaseSlot(formal);
        m_record->AddMarker(formal);
        const CSEId computed = value->CodeGen(m_record, nullptr, 0);
        m_record->AddCode(
            new CSCodeCreateCArray(CSOp_CreateRecord, formal->GetEId(), computed, formal));
        computed.Done(m_record, 0, 0);
    }

    // An instance of the enclosing architecture's own entity: the key's record has the
    // enclosing record's unit numbers, and its code would read its own slots where the
    // actual names objects of the enclosing instance. The values are computed in the
    // enclosing record then.
    bool SharesEnclosingUnits() const
    {
        return m_parent && m_parent->GetCurrentUnit() == m_record->GetCurrentUnit();
    }

    void StoreEnclosingScalar(const CSName *formal, const CSExpr *value)
    {
        DWORD computed[2];
        CSElabInfo::GetScalarValue(m_parent, value, nullptr, computed);
        const int words = formal->GetBaseType()->IsDoubleWordType() ? 2 : 1;
        std::copy_n(computed, words, m_record->GetFrameData(FrameSlotOf(m_record, formal)));
    }

    // The formal's value takes a copy of the computed one: for a constrained subtype its
    // own value of the subtype, else a plain value of the actual's bounds.
    void BindEnclosingComposite(CSName *formal, const CSExpr *value, bool generic)
    {
        const std::unique_ptr<CSExpr> copy(value->Dup());
        const CSRTScopedComposite computed(
            CSElabInfo::GetCompositeValue(m_parent, copy.get(), nullptr));
        if (IsUnconstrained(formal)) {
            ReleaseSlot(formal);
            CSFrameSlot::SetObject(m_record->GetFrameData(FrameSlotOf(m_record, formal)),
                                   computed.value->MakeVarComposite());
        } else if (CSRTComposite *own = OwnValue(formal)) {
            own->CopyValues(computed.value);
        }
        if (generic && formal->GetType()->IsArrayType())
            m_record->AddCode(new CSSingleCode(CSOp_InternArray, formal->GetEId()));
    }

    // LRM 93 4.3.2.2: a generic of a constrained composite type associated piece by piece.
    // Its own value takes the value of each piece, computed at once in the enclosing
    // instance, where the actuals are read.
    void BindPieces(CSName *formal, const CSName *componentFormal, const CSActualIParam *individual)
    {
        if (componentFormal->GetBaseType() != formal->GetBaseType()) {
            MsgTypeMismatch.PrintExpr(individual->GetActual(), formal->GetNameStr());
            return;
        }
        CSRTComposite *whole = OwnValue(formal);
        if (!whole || !CSRTSubElement::AssignPieces(m_parent ? m_parent : m_record, whole,
                                                    individual->GetOrigParams()))
            CSError::InternalError(individual->GetActual(), __FILE__, __LINE__, "bad ind. assoc");
        if (formal->GetType()->IsArrayType())
            m_record->AddCode(new CSSingleCode(CSOp_InternArray, formal->GetEId()));
    }

    // The formal's value in the key's record becomes one of its own, to change in place: a
    // copy of the value there, the default that other instances share or the subtype's
    // initial value.
    CSRTComposite *OwnValue(const CSName *formal)
    {
        DWORD *word = m_record->GetFrameData(FrameSlotOf(m_record, formal));
        auto *current = CSFrameSlot::GetObject<CSRTComposite>(word);
        if (!current)
            return nullptr;
        CSRTComposite *own = current->MakeVarComposite();
        CSFrameSlot::SetObject(word, own);
        current->Deref();
        return own;
    }

    CSElabInfo *m_record;
    CSElabInfo *m_parent;
    EnclosingGenericValues m_enclosing;
    std::vector<std::unique_ptr<CSExpr>> m_retyped; // bound code may refer to them
};

void PrintAboutToInstantiate(const CSArchitecture *arch, const CSCompInst *inst,
                             const CSBlockConf *conf)
{
    std::cout << "About to instantiate: " << CSArchitecture::InstanceLabel(inst) << ":"
              << arch->GetFullName().c_str();
    if (conf) {
        std::cout << " Cfg=";
        conf->PrintVhdl(std::cout, 0);
    }
    std::cout << std::endl;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Keys and the tree

void CSArchSignature::AddToHash(const void *value, unsigned int bytes)
{
    const unsigned int hash = CSStringHash::AddToHash(static_cast<unsigned int>(m_nHash),
                                                      static_cast<const char *>(value), bytes);
    m_nHash = static_cast<int32_t>(hash & kHashMask);
}

void CSArchSignature::MixHash(unsigned int contentHash)
{
    m_nHash = static_cast<int32_t>((static_cast<unsigned int>(m_nHash) ^ contentHash) & kHashMask);
}

CSArchTree::~CSArchTree()
{
    std::vector<CSArchTreeNode *> nodes;
    for (CSArchTreeNode *node = First(this); node; node = Next(node))
        nodes.push_back(node);
    for (CSArchTreeNode *node : nodes) {
        delete node->GetCopy();
        delete node;
    }
}

int CSArchTree::Compare(int32_t hash, uint32_t insertion, const CSArchTreeNode *node)
{
    const int32_t byHash = hash - node->GetHash();
    if (byHash != 0)
        return byHash;
    return static_cast<int32_t>(insertion) - static_cast<int32_t>(node->GetInsertion());
}

CSArchTreeNode *CSArchTree::Insert(int32_t hash, CSArchitecture *copy)
{
    auto *node = new CSArchTreeNode(m_nCounter++ & kHashMask, hash, copy);
    InsertByKey(node, [](CSRBNodeBase *added, CSRBNodeBase *existing) {
        const auto *key = static_cast<const CSArchTreeNode *>(added);
        return Compare(key->GetHash(), key->GetInsertion(),
                       static_cast<const CSArchTreeNode *>(existing));
    });
    return node;
}

CSArchTreeNode *CSArchTree::LowerBound(int32_t hash) const
{
    CSRBNodeBase *found = nullptr;
    CSRBNodeBase *at = GetRoot();
    while (IsValid(at)) {
        if (Compare(hash, 0, static_cast<const CSArchTreeNode *>(at)) <= 0) {
            found = at;
            at = at->GetLeft();
        } else {
            at = at->GetRight();
        }
    }
    return static_cast<CSArchTreeNode *>(found);
}

CSArchTreeNode *CSArchTree::First(const CSArchTree *tree)
{
    CSRBNodeBase *first = GetFirst(tree->GetRoot());
    return IsValid(first) ? static_cast<CSArchTreeNode *>(first) : nullptr;
}

CSArchTreeNode *CSArchTree::Next(CSArchTreeNode *node)
{
    CSRBNodeBase *next = GetNext(node);
    return IsValid(next) ? static_cast<CSArchTreeNode *>(next) : nullptr;
}

// ---------------------------------------------------------------------------------------
// The architecture's side

int CSArchitecture::NeverShare = 0;

int CSArchitecture::IsShareable() const
{
    return !NeverShare && !HasFilesInElabSection() && !HasAccessInElabSection();
}

int CSArchitecture::GetNumSpecializations() const
{
    return m_pSpecializations ? static_cast<int>(m_pSpecializations->GetNumItems()) : 0;
}

void CSArchitecture::DeleteSpecializations()
{
    delete m_pSpecializations;
    m_pSpecializations = nullptr;
    delete m_pUnspecialized;
    m_pUnspecialized = nullptr;
}

CSArchitecture *CSArchitecture::CopyUnspecialized()
{
    MakeInternal();
    auto *copy = static_cast<CSArchitecture *>(Dup());
    copy->MakeExternal();
    MakeExternal();
    return copy;
}

const char *CSArchitecture::InstanceLabel(const CSCompInst *inst)
{
    const CSLabelName *label = inst ? inst->GetLabel() : nullptr;
    const char *own = label ? label->GetNameStr() : "";
    const CSSymTable *labelled = inst ? inst->GetSymTable() : nullptr;
    while (labelled && !(labelled->GetLabel() && *labelled->GetLabel()))
        labelled = labelled->GetParent();
    if (!labelled)
        return CSStringHash::Get(own);
    CString path;
    inst->GetSymTable()->GetInstName(path);
    if (path.IsEmpty() || path[path.GetLength() - 1] != ':')
        path += ":";
    path += own;
    return CSStringHash::Get(path.c_str());
}

void CSArchitecture::MakeIdsForInterface(CSElabInfo *parent, CSCompInst *inst)
{
    auto *record = new CSElabInfo(GetSymbolTable(), 1, GetPrimaryName().c_str(), 16);
    m_pElabInfo = record;
    record->SetArch(this);
    record->SetHierParent(parent, InstanceLabel(inst));
    record->ClearAutoDelete();
    CSType::DeferGenericChecks = 1;
    for (int i = 0; GetGenerics() && i < GetGenerics()->GetSize(); ++i)
        GetGenerics()->GetName(i)->ElaborateSafe(record);
    CSType::DeferGenericChecks = 0;
    if (HasUnConstrainedPorts()) {
        // The ports get their ids only: their values come with each key.
        const int previous = CSUCArrayType::ForceNonSignal;
        CSUCArrayType::ForceNonSignal = 1;
        for (int i = 0; i < GetPorts()->GetSize(); ++i) {
            CSName *port = GetPorts()->GetName(i);
            if (!IsUnconstrained(port))
                continue;
            CSExpr *saved = port->ReplaceDefaultValue(nullptr);
            port->ElaborateSafe(record);
            port->ReplaceDefaultValue(saved);
        }
        CSUCArrayType::ForceNonSignal = previous;
    }
    m_dwFlags |= kElaborated;
    record->ConsumePrologCode();
    m_elaborations.Add(record);
}

CSArchSignature *CSArchitecture::MakeSignature(CSElabInfo *parent, CSCompInst *inst,
                                               CSBlockConf *conf,
                                               const CSGenericOverrides *overrides)
{
    if (!IsElaborated())
        MakeIdsForInterface(parent, inst);
    auto *record = new CSElabInfo(*m_pElabInfo, 0);
    // The architecture owns the record until Elaborate hands it to a copy, so that a
    // prolog stopped by a run-time error (a generic outside its subtype) releases it too.
    m_elaborations.Add(record);
    record->SetHierParent(parent, InstanceLabel(inst));
    m_pElabInfo->DupCompositesAndSignals(record);
    const int section = record->SetCurCodeSection(CSSection_Prolog);
    FormalBinder binder(record, parent);
    if (HasGenerics()) {
        const AssociationFinder associations(inst ? inst->GetGenerics() : nullptr);
        const CSFormalParams *formals = inst ? inst->GetLocalGenerics() : nullptr;
        for (int i = 0; i < GetGenerics()->GetSize(); ++i) {
            CSName *generic = GetGenerics()->GetName(i);
            CSName *formal = ComponentFormal(formals, generic);
            CSExpr *overridden = FindGenericOverride(generic, overrides);
            binder.Bind(generic, formal, associations.Find(formal), true, overridden);
            delete overridden;
        }
    }
    if (HasUnConstrainedPorts()) {
        const AssociationFinder associations(inst ? inst->GetPorts() : nullptr);
        const CSFormalParams *formals = inst ? inst->GetFormalPorts() : nullptr;
        for (int i = 0; i < GetPorts()->GetSize(); ++i) {
            CSName *port = GetPorts()->GetName(i);
            if (!IsUnconstrained(port))
                continue;
            CSName *formal = ComponentFormal(formals, port);
            binder.Bind(port, formal, associations.Find(formal), false, nullptr);
        }
    }
    record->ConsumePrologCode();
    record->SetCurCodeSection(section);
    return new CSArchSignature(record, conf);
}

int CSArchitecture::CompareGeneric(CSName *generic, CSArchSignature *signature, int computeHash)
{
    if (IsTimingGeneric(this, generic))
        return 1;
    const CSType *base = generic->GetBaseType();
    const DWORD *theirs = FrameValue(signature->GetElabInfo(), generic);
    const DWORD *mine = computeHash ? theirs : FrameValue(m_pElabInfo, generic);
    if (!base || !theirs || !mine) {
        CSError::InternalError(generic, __FILE__, __LINE__, "Illegal generic");
        return 0;
    }
    if (base->IsIntegerType() || base->IsEnumType() || base->IsRealType() ||
        base->IsPhysicalType()) {
        const unsigned int words = base->IsIntegerType() || base->IsEnumType() ? 1 : 2;
        if (computeHash) {
            signature->AddToHash(theirs, words * sizeof(DWORD));
            return 1;
        }
        return mine[0] == theirs[0] && (words == 1 || mine[1] == theirs[1]);
    }
    if (!base->IsArrayType() && !base->IsRecordType()) {
        CSError::InternalError(generic, __FILE__, __LINE__, "Illegal generic");
        return 0;
    }
    const bool unconstrained = IsUnconstrained(generic);
    const CSRTComposite *value = CSFrameSlot::GetObject<CSRTComposite>(theirs);
    if (computeHash) {
        if (value) {
            if (unconstrained)
                AddBoundsToHash(signature, value);
            AddContentToHash(signature, value);
        }
        return 1;
    }
    return SameComposite(CSFrameSlot::GetObject<CSRTComposite>(mine), value, unconstrained, true);
}

int CSArchitecture::ComparePort(CSName *port, CSArchSignature *signature, int computeHash)
{
    const CSType *base = port->GetBaseType();
    if (!base || (!base->IsScalarType() && !base->IsArrayType() && !base->IsRecordType())) {
        CSError::InternalError(port, __FILE__, __LINE__, "Illegal port");
        return 0;
    }
    if (!base->IsCompositeType() || !IsUnconstrained(port))
        return 1;
    const CSRTComposite *value = CompositeIn(signature->GetElabInfo(), port);
    // Only the bounds of an unconstrained port make a difference to its specialisation.
    if (computeHash) {
        if (value)
            AddBoundsToHash(signature, value);
        return 1;
    }
    return SameComposite(CompositeIn(m_pElabInfo, port), value, true, false);
}

int CSArchitecture::MatchGenerics(CSArchSignature *signature, int computeHash)
{
    for (int i = 0; GetGenerics() && i < GetGenerics()->GetSize(); ++i) {
        if (!CompareGeneric(GetGenerics()->GetName(i), signature, computeHash) && !computeHash)
            return 0;
    }
    return 1;
}

int CSArchitecture::MatchPorts(CSArchSignature *signature, int computeHash)
{
    if (!HasUnConstrainedPorts())
        return 1;
    for (int i = 0; i < GetPorts()->GetSize(); ++i) {
        if (!ComparePort(GetPorts()->GetName(i), signature, computeHash) && !computeHash)
            return 0;
    }
    return 1;
}

int CSArchitecture::MatchSignature(CSArchSignature *signature, int computeHash)
{
    if (signature->GetBlockConf() != m_pSpecializedConf)
        return 0;
    return MatchGenerics(signature, computeHash) && MatchPorts(signature, computeHash);
}

CSArchitecture *CSArchitecture::GetArch(CSArchSignature *signature)
{
    if (signature->GetHash() < 0) {
        signature->SetHash(0);
        MatchSignature(signature, 1);
    }
    if (IsShareable() && m_pSpecializations) {
        for (CSArchTreeNode *node = m_pSpecializations->LowerBound(signature->GetHash());
             node && node->GetHash() == signature->GetHash(); node = CSArchTree::Next(node)) {
            // A copy still being specialised (a recursive instance) is passed over.
            CSArchitecture *copy = node->GetCopy();
            if (copy->NumRefs() > 0 && copy->MatchSignature(signature, 0))
                return copy;
        }
    }
    CSArchitecture *copy = CopyUnspecialized();
    copy->m_pSpecializedConf = signature->GetBlockConf();
    if (!m_pSpecializations)
        m_pSpecializations = new CSArchTree;
    m_pSpecializations->Insert(signature->GetHash(), copy);
    return copy;
}

void CSArchitecture::CleanupSig(CSArchSignature *&signature)
{
    if (!signature)
        return;
    CSElabInfo *record = signature->GetElabInfo();
    m_elaborations.Remove(record);
    record->DeleteEInfo();
    delete signature;
    signature = nullptr;
}

// The instance's record: a duplicate of an earlier instance of the copy it matches, or the
// record of a new copy specialised for it. The architecture itself is never specialised for
// an instance (only copies are), so that it can always be copied again unelaborated.
CSElabInfo *CSArchitecture::Elaborate(CSCompInst *inst, CSElabInfo *parent, CSArchitecture *&arch,
                                      CSBlockConf *conf, const CSGenericOverrides *overrides)
{
    // The top architecture instantiated inside its own hierarchy.
    if (m_pUnspecialized)
        return m_pUnspecialized->Elaborate(inst, parent, arch, conf, overrides);
    arch = this;
    if (CSGlobalDebugLevel > 2)
        PrintAboutToInstantiate(this, inst, conf);
    // An instance whose generics all keep the entity's defaults takes the copy made for the
    // first such instance.
    const bool simple =
        IsShareable() && !HasUnConstrainedPorts() && !conf && TakesEntityDefaults(inst);
    if (simple && m_pSpecializations) {
        for (CSArchTreeNode *node = CSArchTree::First(m_pSpecializations); node;
             node = CSArchTree::Next(node)) {
            CSArchitecture *copy = node->GetCopy();
            if (copy->NumRefs() > 0 && copy->IsSimpleElab()) {
                arch = copy;
                break;
            }
        }
    }
    CSArchSignature *signature = nullptr;
    if (arch == this) {
        signature = MakeSignature(parent, inst, conf, overrides);
        arch = GetArch(signature);
    }
    CSElabInfo *record = nullptr;
    if (arch->NumRefs() > 0) {
        const std::vector<TimingValue> timing =
            signature ? TimingValues(this, signature->GetElabInfo()) : std::vector<TimingValue>{};
        CleanupSig(signature);
        if (CSGlobalDebugLevel > 1)
            CSElabLog << "Duplicating previous elaboration..." << std::endl;
        record = arch->DupElab(nullptr);
        GiveTimingValues(timing, record);
        if (CSGlobalDebugLevel > 1)
            CSElabLog << "Done" << std::endl;
    } else {
        record = signature->GetElabInfo();
        delete signature;
        m_elaborations.Remove(record);
        arch->m_pElabInfo = record;
        record->SetArch(arch);
        record->GetData()->SetSymTable(arch->GetSymbolTable());
        arch->m_elaborations.Add(record);
        arch->Specialize(conf, overrides);
        if (simple)
            arch->SetIsSimpleElab();
    }
    FinishInstance(record, arch, parent, inst);
    return record;
}

void CSArchitecture::FinishInstance(CSElabInfo *record, CSArchitecture *arch, CSElabInfo *parent,
                                    const CSCompInst *inst)
{
    record->SetHierParent(parent, InstanceLabel(inst));
    arch->IncRefs();
    // LRM 93 3.3: an allocated object belongs to the instance that allocated it; a duplicate
    // would designate the model's objects. Such an instance, and every instance holding one,
    // is specialised anew each time.
    if (!arch->HasAccessInElabSection() && !record->HasAccessValues())
        return;
    arch->SetAccessInElabSection();
    SetAccessInElabSection();
    if (CSArchitecture *enclosing = parent ? parent->GetArch() : nullptr)
        enclosing->SetAccessInElabSection();
}

CSElabInfo *CSArchitecture::DupElab(CSElabInfo *record)
{
    ++CSRTKernel::DupElabDepth;
    CSElabInfo *copy = (record ? record : m_pElabInfo)->DupElab();
    m_elaborations.Add(copy);
    if (--CSRTKernel::DupElabDepth == 0 && CSRTKernel::CSDupElabMap)
        CSRTKernel::CSDupElabMap->RemoveAll();
    return copy;
}
