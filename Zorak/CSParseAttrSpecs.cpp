// Attribute declarations and the values given to attributes: the entity name list and
// class of a value, the storing of values, the VITAL level attributes, the built-in marker and
// the classification of VITAL generics.
#include <cstring>
#include <set>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "Expressions/CSAttrExpr.h"
#include "Expressions/CSExpr.h"
#include "Expressions/CSLiteral.h"
#include "VhdlBase/CSAttrStore.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSEntity.h"
#include "VhdlBase/CSOverloadedSymbol.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlBase/CSSymbol.h"
#include "VhdlTypes/CSAttrName.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSEnumLiteral.h"
#include "VhdlTypes/CSEnumType.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSType.h"
#include "Zorak/CSAttrMessages.h"
#include "Zorak/CSDeclarationActions.h"
#include "Zorak/CSParseContext.h"
#include "Zorak/CSParserEngine.h"

namespace {

// The reporting calls below pass the text for each '%s' in the order it appears in the message,
// for example the designator's name and then the class keyword for MsgNotOfClass.
const CSError MsgBadAttrTarget(CSErr_Error, "CSVHDL0195",
                               "Invalid target '%s' for an attribute. No such identifier");
const CSError MsgNotOfClass(CSErr_Error, "CSVHDL0196", "Identifier '%s' is not of class '%s'");
const CSError MsgUndeclaredTarget(CSErr_Error, "CSVHDL0197",
                                  "Undeclared identifier '%s'. Thus, not of class '%s'.\n\tHint. "
                                  "Attributes can only be defined where the identifier is "
                                  "declared.");
const CSError MsgClassNotHere(CSErr_Error, "CSVHDL0198",
                              "Attribute for class '%s' not allowed in a '%s'");
const CSError MsgNotAnAttribute(CSErr_Error, "CSVHDL0200",
                                "Identifier '%s' is not declared as an ATTRIBUTE");
const CSError MsgAttrValueType(CSErr_Error, "CSVHDL0201",
                               "Attribute value specified is not of type '%s'");
const CSError MsgAttrTwice(CSErr_Error, "CSVHDL0202", "Attribute '%s' for '%s' already defined");
const CSError MsgUnitAttrNotStatic(CSErr_Error, "CSVHDL0203",
                                   "Attributes values for objects of type '%s' must be locally "
                                   "static");
const CSError MsgPredefinedRedeclared(CSErr_Error, "CSVHDL0206",
                                      "Predefined attribute '%s' cannot be redefined as a user "
                                      "attribute");
const CSError MsgPredefinedValue(CSErr_Error, "CSVHDL0207",
                                 "Cannot assign values for predefined attribute '%s'");
const CSError MsgAttrTypeReference(CSErr_Error, "CSVHDL0222",
                                   "Invalid type '%s' for an attribute because it contains a "
                                   "reference to an ACCESS/FILE type");
// The upper bound printed in this message is the same number as kLastBuiltinId below, so the two
// change together.
const CSError MsgBuiltinId(CSErr_Error, "CSVHDL0287",
                           "Built-in id for '%s' must be a static integer from 0 to 16#4FFFF#");

// The identifier of the built-in marker attribute of package STANDARD.
const char *const kBuiltinMarker = "\\@#\\";
// The highest acceleration id: package classes 0 to 4 in the high half, a routine number in
// the low half.
constexpr long long kLastBuiltinId = 0x4FFFF;

// OTHERS and ALL are the symbol table's shared symbols, so comparing pointers is enough; either
// one stands for a whole entity class rather than one named item.
bool IsClassWideTarget(const CSSymbol *symbol)
{
    return symbol == CSSymTable::Others || symbol == CSSymTable::All;
}

// A placeholder for a designator that names nothing declared here. It carries the scanner's
// current line for later messages and is deleted only by ReleaseAttrTarget or
// ReleaseLabelPlaceholders.
CSUnknownName *NewUnknownName(const char *text)
{
    auto *unknown = new CSUnknownName(text);
    unknown->SetLineNo(ScannerLine());
    return unknown;
}

// For these classes a designator is checked against the current design unit, not the scope's
// declarations. ApplyAttributeSpec uses its own three-class test, which leaves out PACKAGE, for
// the locally static rule.
bool IsUnitClass(int entityClass)
{
    return entityClass == CSTagEntity || entityClass == CSTagArchitecture ||
           entityClass == CSTagConfiguration || entityClass == CSTagPackage;
}

// The unit's entity class as the entity name list of an attribute's value sees it. A
// configuration may name itself with class CONFIGURATION (LRM 93 5.1), so it counts as one.
int UnitEntityTag(const CSDesignUnit *unit)
{
    if (!unit)
        return CSTagNone;
    return unit->GetType() == CSUnitConfiguration ? CSTagConfiguration : unit->GetEntityTag();
}

// Both give the class keyword for messages; UnitClassWord goes through UnitEntityTag, so a
// configuration prints as CONFIGURATION.
const char *UnitClassWord(const CSDesignUnit *unit)
{
    return CSSymbol::EntityTagString(CSEntityTag(UnitEntityTag(unit)));
}

const char *ClassWord(int entityClass)
{
    return CSSymbol::EntityTagString(CSEntityTag(entityClass));
}

// The VITAL level an attribute of a unit class selects: 0, 1, or -1 for none.
int VitalLevelOf(const char *attribute)
{
    if (std::strcmp(attribute, "vital_level0") == 0)
        return 0;
    if (std::strcmp(attribute, "vital_level1") == 0)
        return 1;
    // Only with the VITAL 2000 setting does the memory attribute count as level 0; without it the
    // name falls through to -1 and sets nothing.
    if (CSCompileUseVital2000 && std::strcmp(attribute, "vital_level1_memory") == 0)
        return 0;
    return -1;
}

void ApplyVitalLevel(int level)
{
    if (level < 0 || !CSCurrentUnit)
        return;
    // An entity records only level 0, so a level-1 value given to an entity is dropped here.
    if (CSCurrentUnit->GetType() == CSUnitEntity) {
        if (level == 0)
            static_cast<CSEntity *>(CSCurrentUnit)->SetEntityVitalLevel(0);
        return;
    }
    if (CSCurrentUnit->GetType() != CSUnitArchitecture)
        return;
    auto *architecture = static_cast<CSArchitecture *>(CSCurrentUnit);
    // Level 1 always overwrites, and level 0 is stored only while no level is recorded, so a level
    // is never lowered. Example: level1 then level0 leaves 1; level0 then level1 gives 1.
    if (level == 1 || architecture->GetArchVitalLevel() < 0)
        architecture->SetArchVitalLevel(level);
}

// A value of this attribute for this symbol and class is stored in the scope; OTHERS
// and ALL count as one target, the whole class, after which no specification of the
// attribute names one of the class (LRM 93 5.1). ALL names every entity of the class, so it
// also meets a value stored before for one of them.
bool HasAttrValue(const CSSymTable *scope, const CSAttrName *attribute, const CSSymbol *target,
                  int entityClass)
{
    const CSAttrValues *values = scope->GetAttrs();
    for (int i = 0; values && i < values->GetSize(); ++i) {
        const CSAttrStore *store = values->GetAt(i);
        // Example: after a value for ALL signals, any later signal target matches through
        // IsClassWide; a new ALL value matches an earlier value for one signal because target is
        // All. The entity class must also match, so the same attribute on an item of another class
        // is no duplicate.
        const bool sameTarget =
            store->GetTarget() == target || store->IsClassWide() || target == CSSymTable::All;
        if (store->GetAttrName() == attribute && sameTarget &&
            store->GetEntityClass() == entityClass)
            return true;
    }
    return false;
}

// An acceleration id names a package class (high half) and a routine (low half); elaboration
// checks the routine against its table before it uses one.
bool IsBuiltinIdInRange(const CSExpr *value)
{
    // Only an integer literal passes; a constant or an expression of integer type is refused even
    // when its value is in range.
    const auto *literal = dynamic_cast<const CSIntegerLit *>(value);
    if (!literal)
        return false;
    const long long id = literal->GetValue();
    // A negative id or one above the bound is refused; the value is not masked or split here.
    return id >= 0 && id <= kLastBuiltinId;
}

// The name a generic's type goes by for the VITAL rules: an anonymous constrained subtype
// ('mark(range)') goes by its type mark.
const char *VitalTypeName(const CSType *type)
{
    // An anonymous subtype is recognised by a name that starts with an apostrophe. Each step moves
    // to the immediate base type until a named type or one without a base is reached; a type
    // without a name string gives null, and MarkVitalGenerics then skips the generic.
    while (type && type->GetNameStr() && type->GetNameStr()[0] == '\'' &&
           type->GetImmediateBaseType())
        type = type->GetImmediateBaseType();
    return type ? type->GetNameStr() : nullptr;
}

// Compares exactly length characters, so callers pass the prefix's own length; a shorter text
// reaches its terminator and fails the match.
bool StartsWith(const char *text, const char *prefix, size_t length)
{
    return std::strncmp(text, prefix, length) == 0;
}

// The part of a VITAL delay type name after "vitaldelaytype" or "vitaldelayarraytype": none,
// an index constraint, or a transition kind with or without one.
bool IsVitalDelaySuffix(const char *rest)
{
    // Examples of the rest: "" and "(0 to 3)" pass, "01z" and "01zx(1 to 2)" pass, while "01x" and
    // "10" fail.
    if (*rest == '\0' || *rest == '(')
        return true;
    // Each kind must be followed by the end of the name or '(', so the order of the tries does not
    // change the result; "01zx" fails the "01z" test on its 'x' and passes the first one.
    for (const char *kind : {"01zx", "01z", "01"}) {
        const size_t length = std::strlen(kind);
        if (StartsWith(rest, kind, length) && (rest[length] == '\0' || rest[length] == '('))
            return true;
    }
    return false;
}

} // namespace

// Placeholders are CSName objects marked unknown; these are the only targets the release helpers
// below delete, and declared symbols are never deleted by them.
bool IsUnknownName(const CSSymbol *symbol)
{
    return symbol && symbol->IsName() && static_cast<const CSName *>(symbol)->IsUnknown();
}

void ReleaseAttrTarget(CSSymbol *target)
{
    if (IsUnknownName(target))
        delete target;
}

// Placeholder entries are deleted one by one before the array itself; AppendAttrTarget clears the
// array's delete flag, and declared symbols are left to their scopes.
void ReleaseAttrTargets(CSSymbolArray *list)
{
    if (!list)
        return;
    for (int i = list->GetUpperBound(); i >= 0; --i)
        ReleaseAttrTarget(list->GetAt(i));
    delete list;
}

// Each store's target is cleared before the placeholder is deleted, so no store keeps a dangling
// pointer. The set records what was already deleted, so a placeholder reached through more than
// one store is freed only once.
void ReleaseLabelPlaceholders(CSSymTable *scope, std::set<CSSymbol *> &released)
{
    if (CSAttrValues *values = scope->GetAttrs()) {
        for (int i = 0; i < values->GetSize(); ++i) {
            CSAttrStore *store = values->GetAt(i);
            CSSymbol *target = store->GetTarget();
            if (!IsUnknownName(target))
                continue;
            store->SetTarget(nullptr);
            if (released.insert(target).second)
                delete target;
        }
    }
    // Child scopes share the same set, so a placeholder found in several scopes is still freed
    // once.
    for (int i = 0; i < scope->GetNumChildren(); ++i)
        ReleaseLabelPlaceholders(scope->GetChild(i), released);
}

// Starts a new empty set for one scope tree; a null root does nothing.
void ReleaseLabelPlaceholders(CSSymTable *root)
{
    std::set<CSSymbol *> released;
    if (root)
        ReleaseLabelPlaceholders(root, released);
}

CSSymbolArray *AppendAttrTarget(CSSymbolArray *list, CSSymbol *target)
{
    // The list is created on first use with its delete flag cleared. A null target is dropped, so
    // a designator that failed leaves the list as it was.
    if (!list) {
        list = new CSSymbolArray;
        list->SetDeleteFlag(0);
    }
    if (target && target->IsOverloadedSymbol()) {
        // Every homograph of an overloaded name is named, the last first.
        auto *set = static_cast<CSOverloadedSymbol *>(target);
        for (int i = set->GetSize() - 1; i >= 0; --i)
            list->Add(set->GetAt(i));
    } else if (target) {
        list->Add(target);
    }
    return list;
}

// --------------------------------------------------------------- attribute declarations

void CSParseContext::DeclareAttribute(const char *name, CSType *type)
{
    // The redeclaration check runs before the predefined-name test, so both can report for one
    // name.
    CheckRedeclaration(name);
    if (CSAttr::StringToAttr(name) != CSAttrOther) {
        ReportAtScanner(MsgPredefinedRedeclared, name);
        return;
    }
    // A null type declares nothing and gives no message.
    if (!type)
        return;
    // A type with an access or file part is refused, and no attribute is added to the scope.
    if (type->HasAccessType() || type->HasFileType()) {
        ReportAtScanner(MsgAttrTypeReference, type->GetNameStr());
        return;
    }
    auto *attribute = new CSAttrName(name, type);
    attribute->SetLineNo(ScannerLine());
    CSCurrentScope->Add(attribute);
}

// -------------------------------------------------------------------- entity designators

CSSymbol *CSParseContext::MakeAttrTargetName(CSSymbol *symbol)
{
    if (!symbol)
        return nullptr;
    // LRM 93 5.1: an attribute is given a value only for items declared in the same region.
    if (symbol->IsOverloadedSymbol() || CSCurrentScope->SymbolInTable(symbol, 0, 0, nullptr))
        return symbol;
    // An overloaded set skips the region check here, and ApplyEntityDesignatorSignature filters
    // its members. Any other symbol not found in this region becomes a placeholder with the same
    // text, which CheckAttrEntityClass later reports or, for labels, keeps.
    return NewUnknownName(symbol->GetNameStr());
}

CSSymbol *CSParseContext::MakeUnitAttrTargetName(const char *text)
{
    CSDesignUnit *unit = CSCurrentUnit;
    CSSymTable *own = unit ? unit->GetThisUnitSymTable() : nullptr;
    // The unit can be named only from its own top scope; in nested scopes or with no current unit
    // the text becomes a placeholder.
    if (!own || CSCurrentScope != own)
        return NewUnknownName(text);
    CSSymbol *unitName = unit->GetThisUnitSymbol();
    // A unit without its own symbol cannot be named, so the designator ends as null.
    if (!unitName) {
        ReportAtScanner(MsgBadAttrTarget, text);
        return nullptr;
    }
    // The comparison here is exact. A name that differs only in case still becomes a placeholder,
    // which CheckAttrEntityClass matches to the unit name ignoring case.
    if (unitName->GetNameStr() && std::strcmp(unitName->GetNameStr(), text) == 0)
        return unitName;
    return NewUnknownName(text);
}

// A null result is what AppendAttrTarget drops, so the name list goes on without this designator.
CSSymbol *CSParseContext::ReportBadAttrTarget(const char *literal)
{
    ReportAtScanner(MsgBadAttrTarget, literal);
    return nullptr;
}

CSSymbol *CSParseContext::LookupOperatorAttrTarget(const char *text)
{
    // Only operator symbols, written with their quotes, are looked up here; any other text returns
    // null without a message.
    if (!text || text[0] != '"')
        return nullptr;
    CSSymbol *found = CSCurrentScope->LookupHere(text);
    if (!found) {
        ReportAtScanner(MsgBadAttrTarget, text);
        return nullptr;
    }
    if (found->IsOverloadedSymbol())
        QueuePlaceholder(found);
    return found;
}

CSSymbol *CSParseContext::ApplyEntityDesignatorSignature(CSSymbol *symbol,
                                                         const CSSignature *signature)
{
    if (!symbol)
        return nullptr;
    if (symbol->IsOverloadedSymbol()) {
        // Without a signature the whole set stays, and AppendAttrTarget names every homograph.
        if (!signature)
            return symbol;
        auto *set = static_cast<CSOverloadedSymbol *>(symbol);
        // The loop walks backward so that RemoveAt does not shift members not yet visited; the set
        // is pruned in place.
        for (int i = set->GetSize() - 1; i >= 0; --i) {
            CSSymbol *homograph = set->GetAt(i);
            bool qualifies = false;
            // A subprogram qualifies when it is declared in this region and its signature matches.
            // An enumeration literal qualifies when it matches and its return type is declared
            // here.
            if (auto *subprogram = dynamic_cast<CSProcedureName *>(homograph)) {
                qualifies = CSCurrentScope->SymbolInTable(homograph, 0, 0, nullptr) &&
                            signature->Match(subprogram->GetSignature());
            } else if (homograph->IsEnumLiteral()) {
                qualifies =
                    signature->Match(static_cast<CSEnumLiteral *>(homograph)) &&
                    CSCurrentScope->SymbolInTable(signature->GetReturnType(), 0, 0, nullptr);
            }
            if (!qualifies)
                set->RemoveAt(i);
        }
        // Exactly one survivor is returned; zero or several report the count and give null.
        if (set->GetSize() == 1)
            return set->GetAt(0);
        ReportAtScanner(MsgSignatureMatches, set->GetSize(), symbol->GetNameStr());
        return nullptr;
    }
    if (symbol->IsEnumLiteral()) {
        if (!signature) {
            ReportAtScanner(MsgLiteralNeedsSignature, symbol->GetNameStr());
            return nullptr;
        }
        if (!signature->Match(static_cast<CSEnumLiteral *>(symbol))) {
            ReportAtScanner(MsgLiteralSignature, symbol->GetNameStr());
            return nullptr;
        }
        // The literal is fetched by name from the signature's return type, so the result belongs
        // to that type even when the symbol found came from another one; the position is not used.
        int position = 0;
        return static_cast<const CSEnumType *>(signature->GetReturnType())
            ->FindEnumLiteral(symbol->GetNameStr(), position);
    }
    if (!signature)
        return symbol;
    // A name that is not overloadable cannot take a signature. A placeholder is released here,
    // while a declared symbol is kept.
    ReportAtScanner(MsgSignatureNotSubprogram, symbol->GetNameStr());
    ReleaseAttrTarget(symbol);
    return nullptr;
}

// ------------------------------------------------------------------- entity name lists

CSSymbolArray *CSParseContext::CheckAttrEntityClass(CSSymbolArray *list, int entityClass)
{
    if (!list)
        return nullptr;
    CSDesignUnit *unit = CSCurrentUnit;
    const int unitTag = UnitEntityTag(unit);
    CSSymbol *unitName = unit ? unit->GetThisUnitSymbol() : nullptr;
    const char *word = ClassWord(entityClass);
    // The loop walks backward because rejected entries are removed in place; each entry is kept,
    // replaced by the unit symbol, or reported and removed.
    for (int i = list->GetUpperBound(); i >= 0; --i) {
        CSSymbol *entry = list->GetAt(i);
        if (!entry)
            continue;
        const char *name = entry->GetNameStr();
        bool keep = IsClassWideTarget(entry);
        if (keep) {
            // OTHERS and ALL name the whole class.
        } else if (entityClass == CSTagLabel) {
            // A label not declared yet must be declared later in the region (LRM 93 5.1).
            keep = IsUnknownName(entry);
            if (!keep)
                ReportAtScanner(MsgNotOfClass, name, word);
        } else if (IsUnknownName(entry)) {
            // A placeholder that matches the current unit's class and its name, ignoring case, is
            // swapped for the unit's symbol and deleted. Example: inside entity Counter, "counter
            // : entity" becomes the entity symbol.
            if (IsUnitClass(entityClass) && entityClass == unitTag && unitName &&
                CString(name).CompareNoCase(unitName->GetNameStr()) == 0) {
                delete entry;
                list->SetAt(i, unitName);
                continue;
            }
            // Any other placeholder is reported and removed, including a unit-class name that does
            // not match the unit.
            ReportAtScanner(MsgUndeclaredTarget, name, word);
        } else if (IsUnitClass(entityClass)) {
            // A declared unit-class target is valid only inside a unit of that class, and only
            // when it is the unit itself.
            if (entityClass != unitTag)
                ReportAtScanner(MsgClassNotHere, word, UnitClassWord(unit));
            else if (!(keep = entry == unitName))
                ReportAtScanner(MsgNotOfClass, name, word);
        } else {
            // Other classes compare the symbol's own entity tag.
            keep = entry->GetEntityTag() == entityClass;
            if (!keep)
                ReportAtScanner(MsgNotOfClass, name, word);
        }
        if (!keep) {
            ReleaseAttrTarget(entry);
            list->RemoveAt(i);
        }
    }
    // An emptied list is deleted and null is returned; ApplyAttributeSpec then frees the value and
    // stores nothing.
    if (list->GetSize() > 0)
        return list;
    delete list;
    return nullptr;
}

void CSParseContext::ApplyAttributeSpec(CSSymbol *attribute, CSSymbolArray *list, CSExpr *value,
                                        int entityClass)
{
    // Every path takes ownership of the list and the value, and either stores them or frees them
    // before returning.
    if (!list || !attribute) {
        ReleaseAttrTargets(list);
        delete value;
        return;
    }
    const char *text = attribute->GetNameStr();
    const CSAttrEnum predefined = CSAttr::StringToAttr(text);
    const char *refusal = nullptr;
    // FOREIGN has its own message. Other predefined names, and names not declared as attributes,
    // are refused; refusal only serves as a flag.
    if (predefined == CSAttrForeign) {
        ReportAtScanner(MsgAttrForeign);
        refusal = text;
    } else if (predefined != CSAttrOther) {
        ReportAtScanner(MsgPredefinedValue, text);
        refusal = text;
    } else if (!attribute->IsName() || !static_cast<CSName *>(attribute)->IsAttrName()) {
        ReportAtScanner(MsgNotAnAttribute, text);
        refusal = text;
    }
    auto *declared = refusal ? nullptr : static_cast<CSAttrName *>(attribute);
    // An empty list, a missing value or a value that is already bad is refused without a further
    // message.
    if (!refusal && (list->GetSize() == 0 || !value || value->IsBad()))
        refusal = text;
    if (!refusal) {
        const CSType *type = declared->GetType();
        // The value is resolved against the attribute's type first, so the base-type comparison
        // that follows sees its final type.
        FinalizeExpression(value, type, 1, 1);
        // A literal left without type is one the attribute's type does not have.
        const bool typeless = !value->GetType() && value->IsLiteral();
        if (!value->IsBad() && type &&
            (typeless || (value->GetType() && value->GetBaseType() != type->GetBaseType()))) {
            MsgAttrValueType.PrintExpr(value, type->GetNameStr());
            refusal = text;
        } else if (value->IsBad()) {
            refusal = text;
        }
    }
    // Values for entities, architectures and configurations must be locally static; package values
    // are not held to this rule.
    const bool unitClass = entityClass == CSTagEntity || entityClass == CSTagArchitecture ||
                           entityClass == CSTagConfiguration;
    if (!refusal && unitClass && !value->IsLocallyStatic()) {
        ReportAtScanner(MsgUnitAttrNotStatic, ClassWord(entityClass));
        refusal = text;
    }
    if (refusal) {
        ReleaseAttrTargets(list);
        delete value;
        return;
    }
    // Only a value for a unit class can set a VITAL level.
    const int vitalLevel = unitClass ? VitalLevelOf(text) : -1;
    // The marker is honoured only when builtins are allowed; otherwise it is handled as an
    // ordinary user attribute.
    const bool builtin = CSAllowBuiltins && std::strcmp(text, kBuiltinMarker) == 0;
    if (builtin && !IsBuiltinIdInRange(value)) {
        // The id selects native code: one outside the packages' ranges is never stored.
        MsgBuiltinId.PrintExpr(value, list->GetAt(0)->GetNameStr());
        ReleaseAttrTargets(list);
        delete value;
        return;
    }
    CSSymTable *scope = CSCurrentScope;
    // An architecture-class value is stored in the parent scope when there is one, and duplicates
    // are looked for in that same scope.
    if (entityClass == CSTagArchitecture && scope->GetParent())
        scope = scope->GetParent();
    bool valueTaken = false;
    for (int i = 0; i < list->GetSize(); ++i) {
        CSSymbol *target = list->GetAt(i);
        // A duplicate is reported for its target alone and its placeholder released; the other
        // targets are still stored.
        if (HasAttrValue(scope, declared, target, entityClass)) {
            ReportAtScanner(MsgAttrTwice, text, target->GetNameStr());
            ReleaseAttrTarget(target);
            continue;
        }
        if (builtin && !IsClassWideTarget(target))
            target->MakeAccelerated();
        // The first stored entry takes the value, every later one a copy.
        CSExpr *stored = valueTaken ? value->Dup() : value;
        valueTaken = true;
        scope->AddAttr(new CSAttrStore(declared, target, stored, entityClass));
        // Calling this once per stored target does no harm, because a repeat of the same level
        // changes nothing.
        ApplyVitalLevel(vitalLevel);
    }
    // If every target was a duplicate, the value was never stored and is freed here.
    if (!valueTaken)
        delete value;
    // Only the array is deleted; the stored entries still refer to its symbols.
    delete list;
}

// ----------------------------------------------------------------------- VITAL generics

void CSParseContext::MarkVitalGenerics(CSEntity *entity)
{
    // Only an entity with a recorded VITAL level has its generics classified.
    if (!entity || entity->GetEntityVitalLevel() < 0 || !entity->GetGenerics())
        return;
    const CSFormalParams *generics = entity->GetGenerics();
    for (int i = 0; i < generics->GetSize(); ++i) {
        CSName *generic = generics->GetAt(i)->GetName();
        // A missing name or a type without a name skips the generic.
        const char *typeName = generic ? VitalTypeName(generic->GetType()) : nullptr;
        if (!typeName)
            continue;
        int negativeConstraint = 0;
        if (!CheckVitalGenericName(generic->GetNameStr(), typeName, negativeConstraint))
            continue;
        // Only CSGeneric objects take the flag; the entity's negative-constraint mark is set even
        // when the cast fails.
        if (auto *vital = dynamic_cast<CSGeneric *>(generic))
            vital->SetVitalFlag();
        if (negativeConstraint)
            entity->SetHasNccGenerics();
    }
}

int CSParseContext::CheckVitalGenericName(const char *name, const char *typeName,
                                          int &negativeConstraint)
{
    // IEEE 1076.4: the control generics, then the timing generics by prefix and type.
    struct Prefix {
        const char *text;
        size_t length;
        bool negativeConstraint;
    };
    // After the leading 't' the first matching prefix in table order wins: "tpd_a_y" matches pd,
    // "tipd_a" matches ipd, and "tncsetup_d" matches ncsetup, since no earlier entry is a prefix
    // of it.
    static const Prefix prefixes[] = {
        {"pd", 2, false},      {"setup", 5, false},  {"hold", 4, false}, {"recovery", 8, false},
        {"removal", 7, false}, {"period", 6, false}, {"pw", 2, false},   {"skew", 4, false},
        {"ncsetup", 7, false}, {"nchold", 6, false}, {"ipd", 3, false},  {"device", 6, false},
        {"icd", 3, true},      {"isd", 3, true},     {"bpd", 3, true},
    };
    negativeConstraint = 0;
    if (std::strcmp(name, "instancepath") == 0)
        return std::strcmp(typeName, "string") == 0 ? 1 : 0;
    for (const char *control : {"timingcheckson", "xon", "msgon", "xgenerationon"}) {
        if (std::strcmp(name, control) == 0 && std::strcmp(typeName, "boolean") == 0)
            return 1;
    }
    // Every timing generic starts with 't' and needs a VITAL delay type; any other name is not
    // VITAL.
    if (name[0] != 't')
        return 0;
    static const size_t delayLength = std::strlen("vitaldelaytype");
    static const size_t arrayLength = std::strlen("vitaldelayarraytype");
    const char *rest = nullptr;
    // "vitaldelaytype" is not a prefix of "vitaldelayarraytype" (they differ after "vitaldelay"),
    // so trying it first does not hide the array form.
    if (StartsWith(typeName, "vitaldelaytype", delayLength))
        rest = typeName + delayLength;
    else if (StartsWith(typeName, "vitaldelayarraytype", arrayLength))
        rest = typeName + arrayLength;
    if (!rest || !IsVitalDelaySuffix(rest))
        return 0;
    for (const Prefix &prefix : prefixes) {
        if (StartsWith(name + 1, prefix.text, prefix.length)) {
            // Only icd, isd and bpd set the negative constraint, for example "ticd_clk" of type
            // vitaldelaytype01.
            negativeConstraint = prefix.negativeConstraint ? 1 : 0;
            return 1;
        }
    }
    return 0;
}
