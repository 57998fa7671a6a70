// Declarative regions: structure, declaring, the scoped lookups with the name cache,
// identity searches, attribute specifications and the archive record.
#include "VhdlBase/CSSymTable.h"

#include <algorithm>
#include <cstdint>
#include <thread>
#include <unordered_map>
#include <utility>

#include "Common/CSBitSet.h"
#include "Common/CSError.h"
#include "Common/CSStringHash.h"
#include "Expressions/CSLiteral.h"
#include "Platform/CMap.h"
#include "VhdlBase/CSAttrStore.h"
#include "VhdlBase/CSConfiguration.h"
#include "VhdlBase/CSLibrary.h"
#include "VhdlBase/CSNameCacheOwner.h"
#include "VhdlBase/CSOverloadedSymbol.h"
#include "VhdlBase/CSUnitServices.h"
#include "VhdlBase/CSUseItem.h"
#include "VhdlBase/VhdlBaseInternal.h"
#include "VhdlTypes/CSAliasedName.h"
#include "VhdlTypes/CSName.h"

IMPLEMENT_SERIAL(CSSymHash, CSSymbolArray, 1)
IMPLEMENT_SERIAL(CSSymTableArray, CObArray, 1)
IMPLEMENT_SERIAL(CSSymTable, CSObject, VERSIONABLE_SCHEMA | 2)

int *CSSymTable::CSLexerLineNum = nullptr;
const char *CSSymTable::CSLexerFileName = nullptr;
CSSymTable *CSSymTable::m_pTemporaryOverride = nullptr;
thread_local bool CSSymTable::s_leaveNameCache = false;
CSType *CSSymTable::IntegerType = nullptr;
CSType *CSSymTable::NaturalType = nullptr;
CSType *CSSymTable::PositiveType = nullptr;
CSType *CSSymTable::RealType = nullptr;
CSType *CSSymTable::BooleanType = nullptr;
CSEnumLiteral *CSSymTable::True = nullptr;
CSEnumLiteral *CSSymTable::False = nullptr;
CSType *CSSymTable::CharType = nullptr;
CSType *CSSymTable::StringType = nullptr;
CSType *CSSymTable::BitType = nullptr;
CSType *CSSymTable::Bit_vectorType = nullptr;
CSType *CSSymTable::TimeType = nullptr;
CSType *CSSymTable::DelayLengthType = nullptr;
CSType *CSSymTable::SeverityLevelType = nullptr;
CSType *CSSymTable::FileOpenKind = nullptr;
CSType *CSSymTable::FileOpenStatus = nullptr;
CSSymbol *CSSymTable::Others = nullptr;
CSSymbol *CSSymTable::Open = nullptr;
CSSymbol *CSSymTable::All = nullptr;
CSSymbol *CSSymTable::Null = nullptr;
CSFunctionName *CSSymTable::BitNot = nullptr;
CSFunctionName *CSSymTable::BoolNot = nullptr;
CSAttrName *CSSymTable::Builtin = nullptr;
CSFunctionName *CSSymTable::UMultRealInt = nullptr;
CSFunctionName *CSSymTable::UMultIntReal = nullptr;
CSFunctionName *CSSymTable::UDivRealInt = nullptr;

namespace {

const CSError MsgAttrBeforeDeclaration(
    CSErr_Error, "CSVHDL0209",
    "Bad declaration of '%s'. Cannot declare object of class '%s' after an attribute for "
    "OTHERS/ALL is specified for such objects");

constexpr unsigned kSignatureValues = 251;
constexpr int kHashThreshold = 32;   // lists of fewer symbols are not hashed
constexpr int kSymbolsPerBucket = 8; // rehash beyond this average
constexpr int kCacheClearLimit = 20; // a closed region with more symbols clears it all

// Archive version 1 packing of the source position.
constexpr DWORD kV1SubprogBit = 0x80000000u;
constexpr DWORD kV1StartMask = 0x7FFFFFFFu;
constexpr DWORD kV1SourceMask = 0x7FF;
constexpr DWORD kV1NoSource = 0x7FF;
constexpr int kV1SourceShift = 1;
constexpr int kV1SpanShift = 12;
// Archive version 2 packing.
constexpr DWORD kV2Extended = 0x10000;
constexpr DWORD kV2Subprog = 0x20000;

bool IsSet(const CSSymbol *symbol)
{
    return symbol && symbol->IsOverloadedSymbol();
}

// The process-wide name cache: name text to a declared symbol or to a set of homographs
// that the cache owns. An open-addressed table keyed by the interned name's address: a map
// with a node for each entry took a block for every store, thirty thousand a 50k-line file,
// and divided for every search.
class NameCache {
public:
    ~NameCache() { Clear(); }

    void Initialise()
    {
        CheckThread();
        if (m_initialised)
            return;
        m_slots.assign(kCacheFirstSlots, Slot{});
        m_initialised = true;
    }
    bool IsInitialised() const { return m_initialised; }

    CSSymbol *Find(const char *name) const
    {
        CheckThread();
        const std::size_t at = IndexOf(name);
        return at == kAbsent ? nullptr : m_slots[at].entry.meaning;
    }
    // Records the meaning of a name; a set becomes the cache's.
    void Store(const char *name, CSSymbol *value)
    {
        Initialise();
        const Entry entry{value, IsSet(value)};
        if (const std::size_t at = IndexOf(name); at != kAbsent) {
            DeleteIfSet(m_slots[at].entry);
            m_slots[at].entry = entry;
            return;
        }
        if (2 * (m_count + 1) > m_slots.size())
            Grow();
        Place(Slot{name, entry});
        ++m_count;
        m_stored.push_back(name);
    }
    void Remove(const char *name)
    {
        CheckThread();
        const std::size_t at = IndexOf(name);
        if (at == kAbsent)
            return;
        const Entry old = m_slots[at].entry;
        Erase(at);
        DeleteIfSet(old);
    }
    void Clear()
    {
        CheckThread();
        // Every region that goes clears the cache: mostly it is empty then. The names stored
        // since the last clear are removed one by one (a name stored again after a removal is
        // listed twice and found gone the second time), not the whole table swept.
        if (m_count == 0) {
            m_stored.clear();
            return;
        }
        for (const char *name : m_stored)
            Remove(name);
        m_stored.clear();
    }

    bool m_disabled = false; // DisableCache: lookups do not read it (they still fill it)

    // The next thread to use the cache becomes its owner.
    void ReleaseOwner() { m_owner = std::thread::id(); }

private:
    struct Entry {
        CSSymbol *meaning;
        // The meaning is a set the cache made: known when stored, not by asking the value
        // later, as a declared symbol in the cache may be gone already when a region deleted
        // after its parent's symbols clears it.
        bool ownedSet;
    };
    struct Slot {
        const char *name = nullptr; // null: free
        Entry entry{};
    };

    static void DeleteIfSet(const Entry &entry)
    {
        if (entry.ownedSet)
            delete entry.meaning;
    }
    // The cache is unlocked: one thread of analysis or elaboration uses it.
    void CheckThread() const
    {
#ifndef NDEBUG
        if (m_owner == std::thread::id())
            m_owner = std::this_thread::get_id();
        CSASSERT(m_owner == std::this_thread::get_id());
#endif
    }

    std::size_t Mask() const { return m_slots.size() - 1; }
    // Fibonacci hashing of the address: interned copies are aligned, the low bits say little.
    std::size_t HomeOf(const char *name) const
    {
        const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(name));
        return static_cast<std::size_t>(bits * 0x9E3779B97F4A7C15ull >> 32) & Mask();
    }
    // The slot that holds name, or kAbsent.
    std::size_t IndexOf(const char *name) const
    {
        if (m_slots.empty())
            return kAbsent;
        for (std::size_t at = HomeOf(name);; at = (at + 1) & Mask()) {
            if (m_slots[at].name == name)
                return at;
            if (!m_slots[at].name)
                return kAbsent;
        }
    }
    // Puts a name that is not in the table at the first free slot of its probe path.
    void Place(const Slot &placed)
    {
        std::size_t at = HomeOf(placed.name);
        while (m_slots[at].name)
            at = (at + 1) & Mask();
        m_slots[at] = placed;
    }
    // Frees a slot and moves back the entries after it whose probe path passes over it, so
    // that every search still ends at the first free slot of its path.
    void Erase(std::size_t freed)
    {
        --m_count;
        for (std::size_t at = (freed + 1) & Mask(); m_slots[at].name; at = (at + 1) & Mask()) {
            const std::size_t home = HomeOf(m_slots[at].name);
            // An entry whose home lies within (freed, at] stays: its search never passes freed.
            const bool staysPut = ((home - freed - 1) & Mask()) < ((at - freed) & Mask());
            if (staysPut)
                continue;
            m_slots[freed] = m_slots[at];
            freed = at;
        }
        m_slots[freed] = Slot{};
    }
    void Grow()
    {
        std::vector<Slot> old(2 * m_slots.size());
        old.swap(m_slots);
        for (const Slot &slot : old) {
            if (slot.name)
                Place(slot);
        }
    }

    static constexpr std::size_t kCacheFirstSlots = 1024; // a power of two
    static constexpr std::size_t kAbsent = ~std::size_t{0};

    std::vector<Slot> m_slots;         // empty until initialised
    std::size_t m_count = 0;           // names stored
    std::vector<const char *> m_stored; // the names stored since the last clear
    bool m_initialised = false;        // once set, stays set
    mutable std::thread::id m_owner;
};

// Inline everywhere: every look-up and declaration asks for it, and as a call of its own it
// cost a call and a guard test each time.
[[gnu::always_inline]] inline NameCache &TheNameCache()
{
    static NameCache cache;
    return cache;
}

// A set that holds an enumeration literal and no subprogram.
bool IsEnumOnlySet(const CSSymbol *set)
{
    return (set->GetFlags() & (CSSymEnum | CSSymSubprogram)) == CSSymEnum;
}

bool IsLocalSubprogram(const CSSymbol *symbol)
{
    return symbol->IsSubprogram() && !symbol->IsExternal();
}

// LRM 93 10.3: within the unit being analysed an inner subprogram hides an outer one of
// the same profile; the set lists inner ones first.
void RemoveHiddenHomographs(CSOverloadedSymbol *set)
{
    for (int k = 0; k < set->GetSize(); ++k) {
        const CSSymbol *inner = set->GetAt(k);
        if (!IsLocalSubprogram(inner))
            continue;
        for (int j = set->GetSize() - 1; j > k; --j) {
            const CSSymbol *outer = set->GetAt(j);
            if (IsLocalSubprogram(outer) && VhdlBaseSameProfile(inner, outer))
                set->RemoveAt(j);
        }
    }
}

// The symbol an alias name stands for, so that homograph sets hold the declarations. An
// alias read from a library whose target is not there (yet) stands for itself.
CSSymbol *Unaliased(CSSymbol *symbol)
{
    if (symbol->IsName() && static_cast<CSName *>(symbol)->IsAliasedName()) {
        if (CSSymbol *aliased = static_cast<CSAliasedName *>(symbol)->GetAliasedName())
            return aliased;
    }
    return symbol;
}

// Character literals stand alone, not in sets: the first found is taken and the literal's
// type is chosen by its context.
bool IsCharacterLiteral(const CSSymbol *symbol)
{
    const char *name = symbol->GetNameStr();
    return name && name[0] == '\'';
}

// Adds a homograph to set, making the set first when there is none or when set is a
// single overloadable symbol.
CSSymbol *AddHomograph(CSSymbol *set, CSSymbol *symbol)
{
    if (!set)
        return new CSOverloadedSymbol(symbol);
    if (!IsSet(set))
        set = new CSOverloadedSymbol(set);
    static_cast<CSOverloadedSymbol *>(set)->Add(symbol);
    return set;
}

void DeleteIfSet(CSSymbol *symbol)
{
    if (IsSet(symbol))
        delete symbol;
}

} // namespace

CSLookupResult::CSLookupResult(CSLookupResult &&other) noexcept
    : m_symbol(other.m_symbol), m_owned(other.m_owned)
{
    other.m_symbol = nullptr;
    other.m_owned = false;
}

CSLookupResult &CSLookupResult::operator=(CSLookupResult &&other) noexcept
{
    if (this != &other) {
        if (m_owned)
            delete m_symbol;
        m_symbol = other.m_symbol;
        m_owned = other.m_owned;
        other.m_symbol = nullptr;
        other.m_owned = false;
    }
    return *this;
}

CSLookupResult::~CSLookupResult()
{
    if (m_owned)
        delete m_symbol;
}

CSSymbol *CSLookupResult::Release()
{
    CSSymbol *symbol = m_symbol;
    m_symbol = nullptr;
    m_owned = false;
    return symbol;
}

// ---------------------------------------------------------------------------------------
// CSSymHash

CSSymHash::~CSSymHash()
{
    DropBuckets();
}

void CSSymHash::DropBuckets()
{
    delete[] m_buckets;
    m_buckets = nullptr;
    m_bucketCount = 0;
}

unsigned CSSymHash::GetHash(const char *name) const
{
    // Names are interned: the address stands for the text, and hashing it reads no byte of
    // it (Fibonacci hashing; the low bits of an address say little).
    const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(name));
    return static_cast<unsigned>((bits * 0x9E3779B97F4A7C15ull) >> 32) % m_bucketCount;
}

void CSSymHash::Add(CSSymbol *symbol)
{
    CSSymbolArray::Add(symbol);
    const int count = GetSize();
    if (count == kHashThreshold)
        Rehash();
    else if (m_bucketCount) {
        if (static_cast<unsigned>(count) > kSymbolsPerBucket * m_bucketCount)
            Rehash();
        else
            m_buckets[GetHash(symbol)].Add(symbol);
    }
}

void CSSymHash::Rehash()
{
    DropBuckets();
    const int count = GetSize();
    if (count < kHashThreshold)
        return;
    m_bucketCount = std::max<unsigned>(count / 2, kHashThreshold);
    m_buckets = new CSSymbolArray[m_bucketCount];
    for (int i = 0; i < count; ++i)
        m_buckets[GetHash(GetAt(i))].Add(GetAt(i));
}

const CSSymbolArray *CSSymHash::Lookup2(const char *name) const
{
    return m_bucketCount ? &m_buckets[GetHash(name)] : this;
}

CSSymbol *CSSymHash::Lookup(const char *name, int &position) const
{
    // The regions' lookups hand over interned names: compared by address, not interned
    // once more for each region searched.
    const CSSymbolArray *list = Lookup2(name);
    for (int i = std::min(position, list->GetSize()) - 1; i >= 0; --i) {
        CSSymbol *symbol = list->GetAt(i);
        if (symbol->GetNameStr() == name) {
            position = i;
            return symbol;
        }
    }
    position = -1;
    return nullptr;
}

int CSSymHash::Lookup(const CSSymbol *symbol) const
{
    return Lookup2(symbol->GetNameStr())->CSSymbolArray::Lookup(symbol);
}

void CSSymHash::Serialize(CArchive &archive)
{
    // A region's list owns its symbols.
    if (archive.IsLoading())
        SetDeleteFlag(1);
    SerializeSymbols(archive, Elements::owned);
    if (archive.IsLoading())
        Rehash();
}

// ---------------------------------------------------------------------------------------
// CSSymTableArray

CSSymTableArray::~CSSymTableArray()
{
    for (int i = GetUpperBound(); i >= 0; --i)
        delete GetAt(i);
}

CSSymTable *CSSymTableArray::GetAt(int i) const
{
    return static_cast<CSSymTable *>(CObArray::GetAt(i));
}

void CSSymTableArray::SetAt(int i, CSSymTable *table)
{
    CObArray::SetAt(i, table);
}

int CSSymTableArray::Add(CSSymTable *table)
{
    return CObArray::Add(table);
}

void CSSymTableArray::InsertAt(int i, CSSymTable *table, int count)
{
    CObArray::InsertAt(i, table, count);
}

void CSSymTableArray::Serialize(CArchive &archive)
{
    SerializeElements(archive, RUNTIME_CLASS(CSSymTable), Elements::owned, false);
}

// ---------------------------------------------------------------------------------------
// Construction, structure and source position

CSSymTable::CSSymTable() = default;

CSSymTable::CSSymTable(CSSymTable *parent, const CSSymTable *model) : m_parent(parent)
{
    if (model) {
        SetSourceInfo(model);
        m_label = model->m_label;
    } else {
        SetSource();
    }
}

CSSymTable::~CSSymTable()
{
    delete m_symbols;
    delete m_children;
    delete m_context;
    delete m_compConfs;
    delete m_attrs;
    delete m_signature;
    DropExportedSets();
    // Cached meanings may be symbols of this region.
    if (!s_leaveNameCache)
        TheNameCache().Clear();
}

void CSSymTable::SetSource()
{
    if (CSLexerLineNum) {
        m_startLine = *CSLexerLineNum;
        SetSourceFileNo(CSUnitServices::CurrentSource() & kSourceMask);
    } else {
        m_startLine = 0;
        SetSourceFileNo(CSUnitServices::kNoSource);
    }
}

void CSSymTable::SetSourceInfo(const CSSymTable *other)
{
    m_startLine = other->m_startLine;
    m_lineSpan = other->m_lineSpan;
    SetSourceFileNo(other->GetSourceFileNo());
}

void CSSymTable::SetSourceFileNo(unsigned number)
{
    m_flags = (m_flags & ~(kSourceMask << kSourceShift)) | ((number & kSourceMask) << kSourceShift);
}

const char *CSSymTable::GetSourceFile() const
{
    const unsigned number = GetSourceFileNo();
    return number == CSUnitServices::kNoSource ? nullptr
                                               : CSUnitServices::SourceNoToSourceFile(number);
}

void CSSymTable::SetParent(CSSymTable *parent, int extend)
{
    m_parent = parent;
    if (extend)
        m_flags |= kExtendedFlag;
}

CSSymTable *CSSymTable::GetChild(int i) const
{
    if (!m_children || i < 0 || i >= m_children->GetSize())
        return nullptr;
    return m_children->GetAt(i);
}

int CSSymTable::GetNumChildren() const
{
    return m_children ? m_children->GetSize() : 0;
}

int CSSymTable::IsChild(const CSSymTable *table) const
{
    for (int i = 0; i < GetNumChildren(); ++i) {
        if (m_children->GetAt(i) == table)
            return 1;
    }
    return 0;
}

int CSSymTable::GetLocalSymbolCount() const
{
    return m_symbols ? m_symbols->GetSize() : 0;
}

void CSSymTable::SetLabel(const char *label)
{
    m_label = CSStringHash::Get(label);
}

void CSSymTable::AddChild(CSSymTable *child)
{
    if (!child)
        return;
    if (!m_children)
        m_children = new CSSymTableArray;
    m_children->Add(child);
    child->m_parent = this;
}

void CSSymTable::AddSpecialChild(CSSymTable *child)
{
    if (!m_children)
        m_children = new CSSymTableArray;
    m_children->InsertAt(0, child);
    child->SetParent(this, 1);
}

void CSSymTable::AddDummyChild(CSSymTable *child)
{
    if (!m_children)
        m_children = new CSSymTableArray;
    m_children->Add(child);
}

void CSSymTable::RemoveDummyChildren()
{
    if (!m_children)
        return;
    m_children->RemoveAll();
    delete m_children;
    m_children = nullptr;
}

void CSSymTable::Remove(CSSymTable *child)
{
    for (int i = 0; i < GetNumChildren(); ++i) {
        if (m_children->GetAt(i) == child) {
            m_children->RemoveAt(i);
            delete child;
            return;
        }
    }
}

CSSymTable *CSSymTable::PopChild()
{
    if (CSLexerLineNum)
        m_lineSpan = *CSLexerLineNum - m_startLine;
    ClearCacheForChild();
    return m_parent;
}

int CSSymTable::IsEmpty() const
{
    const bool hasAttrs = m_attrs && m_attrs->GetSize() > 0;
    const bool hasUse = m_context && m_context->GetSize() > 0;
    const bool hasConfs = m_compConfs && m_compConfs->GetSize() > 0;
    return !GetLocalSymbolCount() && !hasUse && !hasConfs && !hasAttrs && m_parent ? 1 : 0;
}

void CSSymTable::SetSymTableLabel(CSSymTable *table, const CSSymbol *label, int blank)
{
    if (!table)
        return;
    if (label)
        table->m_label = label->GetNameStr();
    else if (blank)
        table->m_label = CSStringHash::Get("");
}

void CSSymTable::_GetPath(CString &text) const
{
    // A label that begins with ':' starts the path afresh.
    if ((!m_label || m_label[0] != ':') && m_parent)
        m_parent->_GetPath(text);
    if (!m_label)
        return;
    text += m_label;
    const size_t length = std::char_traits<char>::length(m_label);
    if (length == 0 || m_label[length - 1] != ':')
        text += ':';
}

const char *CSSymTable::GetInstName(CString &path) const
{
    CString mine;
    _GetPath(mine);
    path = mine + path;
    return path;
}

void CSSymTable::SetExternalFlags(bool external)
{
    // The kept sets were gathered under the marks that change here.
    DropExportedSets();
    auto mark = [external](CSSymbol *symbol) {
        if (external)
            symbol->MakeExternal();
        else
            symbol->MakeInternal();
    };
    if (m_context) {
        for (int i = m_context->GetUpperBound(); i >= 0; --i)
            mark(m_context->GetAt(i));
    }
    for (int i = GetLocalSymbolCount() - 1; i >= 0; --i)
        mark(m_symbols->GetAt(i));
    for (int i = GetNumChildren() - 1; i >= 0; --i)
        m_children->GetAt(i)->SetExternalFlags(external);
}

// ---------------------------------------------------------------------------------------
// Attribute specifications

void CSSymTable::AddCompConf(CSCompConf *conf)
{
    if (!m_compConfs)
        m_compConfs = new CSCompConfArray;
    m_compConfs->Add(conf);
}

void CSSymTable::AddAttr(CSAttrStore *store)
{
    if (!m_attrs)
        m_attrs = new CSAttrValues;
    m_attrs->Add(store);
}

const CSAttrStore *CSSymTable::GetAttr(const CSAttrName *attr, const CSSymbol *symbol,
                                       int entityClass) const
{
    if (!m_attrs)
        return nullptr;
    if (!symbol)
        return m_attrs->Lookup(entityClass, attr);
    const CSAttrStore *found = m_attrs->Lookup(symbol, attr);
    if (found || !symbol->IsDesignUnit())
        return found;
    if (entityClass)
        return m_attrs->Lookup(entityClass, attr);
    for (int unitClass : {CSTagEntity, CSTagArchitecture, CSTagConfiguration, CSTagPackage}) {
        if ((found = m_attrs->Lookup(unitClass, attr)))
            return found;
    }
    return nullptr;
}

// Binds specifications of this region to a symbol declared after them: a label named
// before its statement, and class-wide OTHERS/ALL, after which LRM 93 5.1 forbids
// declaring further items of that class.
void CSSymTable::ApplyAttributeSpecs(CSSymbol *symbol)
{
    const CSEntityTag tag = symbol->GetEntityTag();
    if (!m_attrs || tag == CSTagNone)
        return;
    for (int i = m_attrs->GetUpperBound(); i >= 0; --i) {
        CSAttrStore *store = m_attrs->GetAt(i);
        if (store->GetEntityClass() != tag)
            continue;
        CSSymbol *target = store->GetTarget();
        if (tag == CSTagLabel) {
            const bool placeholder = target && target->IsName() &&
                                     static_cast<CSName *>(target)->IsUnknown() &&
                                     target->GetNameStr() == symbol->GetNameStr();
            if (placeholder) {
                // Several specifications may name the same placeholder; each is re-pointed
                // before it is deleted once.
                for (int j = 0; j < m_attrs->GetSize(); ++j) {
                    if (m_attrs->GetAt(j)->GetTarget() == target)
                        m_attrs->GetAt(j)->SetTarget(symbol);
                }
                delete target;
            }
            continue;
        }
        if (target && (target == Others || target == All)) {
            MsgAttrBeforeDeclaration.PrintSourceL(
                CSLexerFileName, CSLexerLineNum ? *CSLexerLineNum : 0, symbol->GetNameStr(),
                CSSymbol::EntityTagString(tag));
            return;
        }
    }
}

void CSSymTable::PrintVhdl(std::ostream &out, int indent) const
{
    if (m_context)
        m_context->PrintVhdl(out, indent);
    if (m_symbols)
        m_symbols->PrintVhdl(out, indent);
    if (m_compConfs)
        m_compConfs->PrintVhdl(out, indent);
    if (m_attrs)
        m_attrs->PrintVhdl(out, indent);
}

void CSSymTable::Elaborate(CSElabInfo *info, int twoPhases)
{
    if (!m_symbols)
        return;
    m_symbols->Elaborate(info);
    if (twoPhases && info->NextPhase()) {
        m_symbols->Elaborate(info);
        info->ResetPhase();
    }
}

// ---------------------------------------------------------------------------------------
// Declaring

int CSSymTable::SignatureHash(const char *name)
{
    uint32_t h = 0;
    for (const char *c = name; c && *c; ++c) {
        const uint32_t widened =
            static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*c)));
        h = h ^ (widened ^ (h << 3));
    }
    return static_cast<int>(h % kSignatureValues);
}

CSSymTable *CSSymTable::GetRoot()
{
    CSSymTable *root = this;
    while (root->m_parent)
        root = root->m_parent;
    return root;
}

void CSSymTable::SetSignatureBit(int hash)
{
    if (!m_signature)
        m_signature = new CSBitSet(0);
    m_signature->Set(hash);
}

void CSSymTable::RebuildSignature()
{
    delete m_signature;
    m_signature = nullptr;
    for (int i = 0; i < GetLocalSymbolCount(); ++i) {
        if (const char *name = m_symbols->GetAt(i)->GetNameStr(); name && *name)
            SetSignatureBit(SignatureHash(name));
    }
}

CSSymbol *CSSymTable::Add(CSSymbol *symbol)
{
    const char *name = symbol->GetNameStr();
    if (name && *name) {
        NameCache &cache = TheNameCache();
        if (cache.IsInitialised())
            cache.Remove(name);
        else
            cache.Initialise();
        SetSignatureBit(SignatureHash(name));
    }
    if (!m_symbols) {
        m_symbols = new CSSymHash;
        m_symbols->SetDeleteFlag(1);
    }
    DropExportedSets();
    m_symbols->Add(symbol);
    symbol->SetId(GetRoot()->m_nextId++);
    symbol->SetSymOwner(this);
    ApplyAttributeSpecs(symbol);
    return symbol;
}

// ---------------------------------------------------------------------------------------
// Lookups

CSSymbol *CSSymTable::_LookupHere(const char *name, int hash, CSSymbol *set)
{
    CSSymbol *first = nullptr;
    int position = GetLocalSymbolCount();
    if (m_symbols && m_signature && m_signature->Get(hash))
        first = m_symbols->Lookup(name, position);

    CSSymbol *result;
    if (first && first->NeedsOverloadedSymbol()) {
        for (CSSymbol *match = first; match; match = m_symbols->Lookup(name, position)) {
            if (!match->IsInvisible())
                set = AddHomograph(set, Unaliased(match));
        }
        result = set;
    } else {
        result = set ? set : first;
    }

    if (IsExtended() && m_parent) {
        if (result && !result->NeedsOverloadedSymbol())
            return result;
        return m_parent->_LookupHere(name, hash, result);
    }
    return result;
}

CSSymbol *CSSymTable::LookupHere(const char *name, CSSymbol *set)
{
    const char *interned = CSStringHash::Get(name);
    return _LookupHere(interned, SignatureHash(interned), set);
}

// What the use clauses in scope make potentially visible under one name (LRM 93 10.4):
// declarations with the same designator are made directly visible together only when each
// is a subprogram or an enumeration literal.
class CSSymTable::UseCandidates {
public:
    UseCandidates() = default;
    UseCandidates(const UseCandidates &) = delete;
    UseCandidates &operator=(const UseCandidates &) = delete;
    ~UseCandidates() { DeleteIfSet(m_overloadable); }

    // Takes a declaration, or the members of a set, that the clause item makes potentially
    // visible; an owned set (made for this lookup) is deleted or kept, another is copied.
    void Take(CSSymbol *symbol, const CSUseItem *item, bool owned)
    {
        if (!m_overloadable && symbol->NeedsOverloadedSymbol())
            m_overloadableFrom = item;
        if (IsSet(symbol) && !m_overloadable) {
            m_overloadable = owned ? symbol : symbol->Dup();
        } else if (IsSet(symbol)) {
            const auto *set = static_cast<CSOverloadedSymbol *>(symbol);
            for (int i = 0; i < set->GetSize(); ++i)
                m_overloadable = AddHomograph(m_overloadable, set->GetAt(i));
            if (owned)
                delete symbol;
        } else if (symbol->NeedsOverloadedSymbol()) {
            m_overloadable = AddHomograph(m_overloadable, symbol);
        } else if (!m_single) {
            m_single = symbol;
            m_singleFrom = item;
        } else if (!m_second && !IsCharacterLiteral(symbol) &&
                   Unaliased(symbol) != Unaliased(m_single)) {
            m_secondFrom = item; // an alias of the same object is the same named entity
            m_second = symbol;
        }
    }
    // A use clause naming a design unit: the unit's name, when nothing else is found.
    void TakeUnitName(CSSymbol *item)
    {
        if (!m_unitName)
            m_unitName = item;
    }
    bool Empty() const { return !m_single && !m_overloadable && !m_unitName; }
    // Two of the declarations hide each other.
    bool Conflict() const { return m_single && (m_second || m_overloadable); }
    // The clause items of two declarations that hide each other.
    const CSUseItem *FirstFrom() const { return m_singleFrom; }
    const CSUseItem *SecondFrom() const { return m_second ? m_secondFrom : m_overloadableFrom; }
    // The directly visible meaning joined to set, the declared subprograms and literals (a
    // declared homograph hides a declaration that cannot be overloaded); null on a conflict.
    // A set in the result is the caller's.
    CSSymbol *Release(CSSymbol *set)
    {
        if (!set && Conflict())
            return nullptr;
        if (!set && m_single)
            return m_single;
        if (!set && m_overloadable)
            return std::exchange(m_overloadable, nullptr);
        if (m_overloadable) {
            const auto *gathered = static_cast<CSOverloadedSymbol *>(m_overloadable);
            for (int i = 0; i < gathered->GetSize(); ++i)
                set = AddHomograph(set, gathered->GetAt(i));
        }
        return set ? set : m_unitName;
    }

private:
    CSSymbol *m_overloadable = nullptr; // a set of the subprograms and literals, owned
    CSSymbol *m_single = nullptr;       // the first declaration that cannot be overloaded
    CSSymbol *m_second = nullptr;       // another such declaration, or null
    CSSymbol *m_unitName = nullptr;
    const CSUseItem *m_overloadableFrom = nullptr;
    const CSUseItem *m_singleFrom = nullptr;
    const CSUseItem *m_secondFrom = nullptr;
};

void CSSymTable::_LookupUse(const char *name, int hash, UseCandidates &found)
{
    if (!m_context)
        return;
    for (int i = m_context->GetUpperBound(); i >= 0; --i) {
        CSUseItem *item = m_context->GetAt(i);
        CSUnitServices *unit = item->IsLibrary() ? nullptr : item->GetUnitServices();
        if (!unit)
            continue;
        CSObject *object = nullptr;
        int isSymbol = 0;
        const int match = item->MatchName(name, object, isSymbol, nullptr);
        if (match == 0)
            continue;
        CSSymbol *symbol;
        bool owned = true;
        if (match == 1) {
            if (!isSymbol) {
                found.TakeUnitName(item); // the name denotes the design unit
                continue;
            }
            symbol = static_cast<CSSymbol *>(object);
        } else {
            // A clause naming all of a unit: the search goes on in the unit's root region.
            CSSymTable *region = unit->GetSymbolTable();
            symbol = region ? region->_LookupExported(name, hash, owned) : nullptr;
        }
        if (symbol)
            found.Take(symbol, item, owned);
    }
}

// The sets of homographs that the use clauses naming a unit gather from its root region,
// kept by the region: every unit of a file that uses the same packages (the predefined
// operators, the literals of std_ulogic) finds them gathered already.
class CSSymTable::ExportedSets {
public:
    ExportedSets() = default;
    ExportedSets(const ExportedSets &) = delete;
    ExportedSets &operator=(const ExportedSets &) = delete;
    ~ExportedSets()
    {
        for (const auto &[name, set] : m_sets)
            delete set;
    }

    CSSymbol *Find(const char *name) const
    {
        auto found = m_sets.find(name);
        return found == m_sets.end() ? nullptr : found->second;
    }
    void Keep(const char *name, CSSymbol *set) { m_sets.emplace(name, set); }

private:
    std::unordered_map<const char *, CSSymbol *> m_sets; // interned name -> set, owned
};

void CSSymTable::DropExportedSets()
{
    delete m_exported;
    m_exported = nullptr;
}

CSSymbol *CSSymTable::_LookupExported(const char *name, int hash, bool &owned)
{
    owned = true;
    if (m_exported) {
        if (CSSymbol *kept = m_exported->Find(name)) {
            owned = false;
            return kept;
        }
    }
    CSSymbol *found = _LookupHere(name, hash, nullptr);
    // A set is kept only for a region of its own (not extending another) of a unit analysed
    // or read before, whose declarations are marked external: a region being analysed still
    // changes (an explicit operator hides the predefined one).
    if (!IsSet(found) || IsExtended() || !m_symbols->GetAt(GetLocalSymbolCount() - 1)->IsExternal())
        return found;
    if (!m_exported)
        m_exported = new ExportedSets;
    m_exported->Keep(name, found);
    owned = false;
    return found;
}

template <class Take> CSUseItem *CSSymTable::ClauseNaming(const char *name, Take take)
{
    if (!m_context || !m_context->MayNameLibraryOrUnit(name))
        return nullptr;
    for (int i = m_context->GetUpperBound(); i >= 0; --i) {
        CSUseItem *item = m_context->GetAt(i);
        if (!take(item))
            continue;
        CSObject *object = nullptr;
        int isSymbol = 0;
        if (item->MatchName(name, object, isSymbol, nullptr) == 1 && !isSymbol)
            return item;
    }
    return nullptr;
}

// The library and design-unit names of the use and library clauses of this region.
CSSymbol *CSSymTable::_LookupLibraryNames(const char *name)
{
    return ClauseNaming(
        name, [](const CSUseItem *item) { return item->IsLibrary() || !item->GetUnitServices(); });
}

CSSymbol *CSSymTable::LookupUse(const char *name)
{
    const char *interned = CSStringHash::Get(name);
    UseCandidates found;
    _LookupUse(interned, SignatureHash(interned), found);
    return found.Release(nullptr);
}

CSSymbol *CSSymTable::_LookupDeclared(const char *name, int hash, CSSymbol *set)
{
    CSSymbol *result = _LookupHere(name, hash, set);
    if (result && !result->NeedsOverloadedSymbol())
        return result;
    if (m_parent && !IsExtended())
        return m_parent->_LookupDeclared(name, hash, result);
    return result;
}

template <class Visit> void CSSymTable::ForEachUseRegion(Visit visit)
{
    // The enclosing regions first; a region that extends another shares its clauses.
    if (m_parent && !IsExtended())
        m_parent->ForEachUseRegion(visit);
    for (CSSymTable *region = this; region; region = region->m_parent) {
        visit(region);
        if (!region->IsExtended())
            break;
    }
}

void CSSymTable::GatherUseCandidates(const char *name, int hash, UseCandidates &found)
{
    ForEachUseRegion([&](CSSymTable *region) { region->_LookupUse(name, hash, found); });
}

bool CSSymTable::ClausesNameLibraryOrUnit(const char *name)
{
    // The library items, and the USE items but those that name one declaration (they never
    // name a unit, and matching them gathers the declaration's homographs).
    const auto namesLibraryOrUnit = [](const CSUseItem *item) { return !item->GetSymbol(); };
    bool named = false;
    ForEachUseRegion([&](CSSymTable *region) {
        named = named || region->ClauseNaming(name, namesLibraryOrUnit);
    });
    return named;
}

CSSymbol *CSSymTable::_Lookup(const char *name, int hash, int full)
{
    CSSymbol *result = _LookupDeclared(name, hash, nullptr);
    if (result && !result->NeedsOverloadedSymbol())
        return result;
    // Names made visible by use clauses come after all declarations (LRM 93 10.4).
    if (full) {
        UseCandidates found;
        GatherUseCandidates(name, hash, found);
        result = found.Release(result);
    }
    if (!result) {
        ForEachUseRegion([&](CSSymTable *region) {
            if (!result)
                result = region->_LookupLibraryNames(name);
        });
    }
    return result;
}

bool CSSymTable::FindUseClauseConflict(const char *rawName, const CSUseItem *&first,
                                       const CSUseItem *&second)
{
    const char *name = CSStringHash::Get(rawName);
    const int hash = SignatureHash(name);
    CSSymbol *declared = _LookupDeclared(name, hash, nullptr);
    const bool hidden = declared != nullptr;
    DeleteIfSet(declared);
    if (hidden)
        return false;
    UseCandidates found;
    GatherUseCandidates(name, hash, found);
    if (!found.Conflict())
        return false;
    first = found.FirstFrom();
    second = found.SecondFrom();
    return true;
}

CSLookupResult CSSymTable::Lookup(const char *rawName, int full)
{
    const char *name = CSStringHash::Get(rawName);
    NameCache &cache = TheNameCache();

    // The signature hash is worked out where a region is searched: a name the cache answers
    // needs none.
    CSSymbol *result = nullptr;
    const bool fromOverride =
        m_pTemporaryOverride &&
        (result = m_pTemporaryOverride->_LookupHere(name, SignatureHash(name), nullptr)) !=
            nullptr;

    if (!fromOverride) {
        if (!cache.m_disabled) {
            if (!cache.IsInitialised()) {
                cache.Initialise();
            } else if (full) {
                if (CSSymbol *cached = cache.Find(name)) {
                    if (!IsSet(cached))
                        return CSLookupResult(cached, false);
                    auto *cachedSet = static_cast<CSOverloadedSymbol *>(cached);
                    if (IsEnumOnlySet(cachedSet))
                        return CSLookupResult(cachedSet->GetAt(0), false);
                    return CSLookupResult(cachedSet->Dup(), true);
                }
            }
        }
        result = _Lookup(name, SignatureHash(name), full);
        if (!result)
            return CSLookupResult();
    }

    if (IsSet(result))
        RemoveHiddenHomographs(static_cast<CSOverloadedSymbol *>(result));

    if (!full || fromOverride)
        return CSLookupResult(result, IsSet(result));
    if (!IsSet(result)) {
        // Only names of other units are cached: the current unit's regions still change.
        if (result->IsExternal())
            cache.Store(name, result);
        return CSLookupResult(result, false);
    }
    auto *set = static_cast<CSOverloadedSymbol *>(result);
    if (IsEnumOnlySet(set)) {
        cache.Store(name, set);
        return CSLookupResult(set->GetAt(0), false);
    }
    cache.Store(name, set->Dup());
    return CSLookupResult(set, true);
}

CSSymbol *CSSymTable::IsSymbolDefined(const char *name, int hash, int followExtended) const
{
    const char *interned = CSStringHash::Get(name);
    if (hash < 0)
        hash = SignatureHash(interned);
    if (m_symbols && m_signature && m_signature->Get(hash)) {
        int position = GetLocalSymbolCount();
        if (CSSymbol *found = m_symbols->Lookup(interned, position))
            return found;
    }
    if (followExtended && IsExtended() && m_parent)
        return m_parent->IsSymbolDefined(interned, hash, followExtended);
    return nullptr;
}

void CSSymTable::DisableCache()
{
    TheNameCache().m_disabled = true;
}

void CSSymTable::EnableCache()
{
    TheNameCache().m_disabled = false;
}

void CSSymTable::ClearNameCache()
{
    TheNameCache().Clear();
}

void CSReleaseNameCacheOwner()
{
    TheNameCache().ReleaseOwner();
}

void CSSymTable::ClearCacheForChild() const
{
    NameCache &cache = TheNameCache();
    if (m_context || GetLocalSymbolCount() > kCacheClearLimit) {
        cache.Clear();
        return;
    }
    for (int i = GetLocalSymbolCount() - 1; i >= 0; --i) {
        if (const char *name = m_symbols->GetAt(i)->GetNameStr())
            cache.Remove(name);
    }
}

int CSSymTable::CoversUseClause(const CSUseItem *item) const
{
    for (const CSSymTable *region = this; region; region = region->m_parent) {
        if (region->m_context && region->m_context->Lookup(item))
            return 1;
    }
    return 0;
}

void CSSymTable::AddUseClause(CSUseItem *item)
{
    TheNameCache().Initialise();
    if (CoversUseClause(item)) {
        delete item;
        return;
    }
    TheNameCache().Clear();
    if (!m_context)
        m_context = new CSUseContext;
    m_context->Add(item);
    item->SetSymOwner(this);
}

int CSSymTable::IterateLookup(CSSymIterLookup *visitor)
{
    for (int i = GetLocalSymbolCount() - 1; i >= 0; --i) {
        if (visitor->ActOnSymbol(m_symbols->GetAt(i)))
            return 1;
    }
    if (!visitor->m_noEnclosing && m_parent && m_parent->IterateLookup(visitor))
        return 1;
    if (visitor->m_noUse || !m_context)
        return 0;
    for (int i = m_context->GetUpperBound(); i >= 0; --i) {
        const CSUseItem *item = m_context->GetAt(i);
        if (CSSymbol *named = item->GetSymbol()) {
            if (visitor->ActOnSymbol(named))
                return 1;
            continue;
        }
        CSUnitServices *unit = item->IsLibrary() ? nullptr : item->GetUnitServices();
        CSSymTable *region = unit && unit->IsPackageUnit() ? unit->GetSymbolTable() : nullptr;
        if (region && region->IterateLookup(visitor))
            return 1;
    }
    return 0;
}

int CSSymTable::Iterate(CSSymIterLookup *visitor, int recurse)
{
    for (int i = 0; i < GetLocalSymbolCount(); ++i) {
        if (visitor->ActOnSymbol(m_symbols->GetAt(i)))
            return 1;
    }
    if (!recurse)
        return 0;
    for (int i = 0; i < GetNumChildren(); ++i) {
        CSSymTable *child = m_children->GetAt(i);
        if (visitor->ActOnTable(child) && child->Iterate(visitor, 1))
            return 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------
// Finding by identity

CSSymbol *CSSymTable::FindSymbolById(DWORD id) const
{
    const int count = GetLocalSymbolCount();
    if (count) {
        const DWORD firstId = m_symbols->GetAt(0)->GetId();
        const DWORD lastId = m_symbols->GetAt(count - 1)->GetId();
        if (id >= firstId && id <= lastId) {
            // Ids grow in declaration order, mostly without gaps.
            const DWORD guess = id - firstId;
            if (guess < static_cast<DWORD>(count) && m_symbols->GetAt(guess)->GetId() == id)
                return m_symbols->GetAt(guess);
            int low = 0;
            int high = count - 1;
            while (low <= high) {
                const int middle = low + (high - low) / 2;
                CSSymbol *symbol = m_symbols->GetAt(middle);
                if (symbol->GetId() == id)
                    return symbol;
                if (symbol->GetId() < id)
                    low = middle + 1;
                else
                    high = middle - 1;
            }
        }
    }
    for (int i = GetNumChildren() - 1; i >= 0; --i) {
        if (CSSymbol *found = m_children->GetAt(i)->FindSymbolById(id))
            return found;
    }
    return nullptr;
}

CSSymbol *CSSymTable::FindSymbolByEId(const CSEId &eid) const
{
    for (int i = GetLocalSymbolCount() - 1; i >= 0; --i) {
        if (m_symbols->GetAt(i)->GetEIdRef() == eid)
            return m_symbols->GetAt(i);
    }
    for (int i = GetNumChildren() - 1; i >= 0; --i) {
        if (CSSymbol *found = m_children->GetAt(i)->FindSymbolByEId(eid))
            return found;
    }
    return nullptr;
}

CSSymbol *CSSymTable::FindSymbolByBuiltin(const char *name, int number) const
{
    const char *interned = Builtin && name ? CSStringHash::Lookup(name) : nullptr;
    if (!interned)
        return nullptr;
    for (int i = GetLocalSymbolCount() - 1; i >= 0; --i) {
        CSSymbol *symbol = m_symbols->GetAt(i);
        if (symbol->GetNameStr() != interned)
            continue;
        const CSAttrStore *store = GetAttr(Builtin, symbol, CSTagFunction);
        const auto *value = store ? dynamic_cast<const CSIntegerLit *>(store->GetValue()) : nullptr;
        if (value && value->GetValue() == number)
            return symbol;
    }
    return nullptr;
}

CSSymbol *CSSymTable::SymbolInTable(const CSSymbol *symbol, int intoChildren, int intoParents,
                                    const CSSymTable **where) const
{
    const int count = GetLocalSymbolCount();
    if (count) {
        const DWORD id = symbol->GetId();
        const bool inRange =
            id >= m_symbols->GetAt(0)->GetId() && id <= m_symbols->GetAt(count - 1)->GetId();
        if (inRange && m_symbols->Lookup(symbol) >= 0) {
            if (where)
                *where = this;
            return const_cast<CSSymbol *>(symbol);
        }
    }
    if (intoChildren) {
        for (int i = GetNumChildren() - 1; i >= 0; --i) {
            if (CSSymbol *found = m_children->GetAt(i)->SymbolInTable(symbol, 1, 0, where))
                return found;
        }
        return nullptr;
    }
    if (intoParents && m_parent)
        return m_parent->SymbolInTable(symbol, 0, 1, where);
    return nullptr;
}

CSDesignUnit *CSSymTable::LookForDesignUnit(const char *name) const
{
    for (const CSSymTable *region = this; region; region = region->m_parent) {
        for (int i = region->m_context ? region->m_context->GetUpperBound() : -1; i >= 0; --i) {
            auto *all = dynamic_cast<CSUseLibUnit *>(region->m_context->GetAt(i));
            if (!all || all->GetUnit())
                continue; // not USE lib.ALL
            if (CSDesignUnit *unit = all->GetLibrary()->GetUnit(name))
                return unit;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// Archive record

void CSSymTable::SerializeSource(CArchive &archive)
{
    const unsigned subprog = IsSubprog();
    const unsigned extended = IsExtended();
    if (archive.IsStoring()) {
        const DWORD packed =
            GetSourceFileNo() | (extended ? kV2Extended : 0) | (subprog ? kV2Subprog : 0);
        archive << m_startLine << m_lineSpan << packed;
        return;
    }
    unsigned source;
    DWORD flags = 0;
    if (VhdlBaseStoredVersion(archive, RUNTIME_CLASS(CSSymTable)) >= 2) {
        DWORD packed;
        archive >> m_startLine >> m_lineSpan >> packed;
        source = packed & kSourceMask;
        flags |= (packed & kV2Extended) ? kExtendedFlag : 0;
        flags |= (packed & kV2Subprog) ? kSubprogFlag : 0;
    } else {
        DWORD wordA;
        DWORD wordB;
        archive >> wordA >> wordB;
        m_startLine = static_cast<LONG>(wordA & kV1StartMask);
        flags |= (wordA & kV1SubprogBit) ? kSubprogFlag : 0;
        flags |= (wordB & 1) ? kExtendedFlag : 0;
        const DWORD oldSource = (wordB >> kV1SourceShift) & kV1SourceMask;
        source = oldSource == kV1NoSource ? CSUnitServices::kNoSource : oldSource;
        m_lineSpan = static_cast<LONG>(wordB >> kV1SpanShift);
    }
    if (source != CSUnitServices::kNoSource) {
        auto *unit = VhdlBaseDocumentUnit(archive);
        source = unit ? unit->GetSourceNo(source) : CSUnitServices::kNoSource;
    }
    m_flags = flags;
    SetSourceFileNo(source);
}

void CSSymTable::Serialize(CArchive &archive)
{
    CSObject::Serialize(archive);
    if (archive.IsStoring()) {
        archive.WriteObject(m_symbols);
        archive.WriteObject(m_children);
        archive.WriteObject(m_context);
        archive.WriteObject(m_parent);
        archive.WriteObject(m_compConfs);
        archive.WriteObject(m_attrs);
        archive << m_nextId;
        SerializeSource(archive);
        return;
    }
    archive >> m_symbols;
    archive >> m_children;
    archive >> m_context;
    // The parent is a reference: the region that lists this one as a child, read before.
    m_parent = static_cast<CSSymTable *>(archive.ReadObject(RUNTIME_CLASS(CSSymTable)));
    // A cycle would make every walk to the root endless. Each region checks the chain
    // when it gets its parent, so the last link of a cycle is always refused.
    for (const CSSymTable *up = m_parent; up; up = up->m_parent) {
        if (up == this)
            throw CArchiveException(CArchiveException::genericException);
    }
    archive >> m_compConfs >> m_attrs;
    archive >> m_nextId;
    SerializeSource(archive);

    m_label = nullptr;
    RebuildSignature();
    for (int i = 0; i < GetLocalSymbolCount(); ++i)
        m_symbols->GetAt(i)->SetSymOwner(this);
    if (m_context) {
        for (int i = 0; i < m_context->GetSize(); ++i)
            m_context->GetAt(i)->SetSymOwner(this);
    }
}
