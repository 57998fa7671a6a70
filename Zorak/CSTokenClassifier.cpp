// The token classifier: names looked up in the current and configuration scopes, library and
// design-unit prefixes resolved ahead through the token queue, the VITAL 2000 names, and the
// two characters that must not reach the scanner after a type mark or a number.
#include "Zorak/CSTokenClassifier.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "Platform/CList.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSLibrary.h"
#include "VhdlBase/CSRwords.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlBase/CSUseItem.h"
#include "VhdlTypes/CSName.h"
#include "Zorak/CSGrammarActions.h"
#include "Zorak/CSParseContext.h"
#include "Zorak/CSParserEngine.h"
#include "Zorak/VHDLLexer.h"
#include "Zorak/VhdlGrammar.h"
#include "Zorak/ZorakInternal.h"

CSToken::CSToken(int code, int line, CSParseValue value)
    : m_codeAndLine((static_cast<uint32_t>(code) << kCodeShift) |
                    (static_cast<uint32_t>(line) & kLineMask)),
      m_value(value)
{
}

bool TokenOwnsValue(int code)
{
    // BIT_STRING_LITERAL to IDENTIFIER are the tokens that carry a scanner text.
    return (code >= BIT_STRING_LITERAL && code <= IDENTIFIER) || code == SUBPROGRAM_NAME;
}

void DisposeTokenValue(int code, CSParseValue value)
{
    if (code == SUBPROGRAM_NAME)
        delete value.symbol;
    else if (TokenOwnsValue(code))
        FreeTokenText(value.text);
}

namespace {

const CSError MsgInvalidUnit(CSErr_Error, "CSVHDL0004",
                             "Invalid design unit '%s' for library '%s'");
const CSError MsgInvalidSuffix(CSErr_Error, "CSVHDL0005",
                               "Invalid suffix '%s' for package '%s.%s'");
const CSError MsgUnitNotEnclosing(
    CSErr_Error, "CSVHDL0320",
    "Expanded name '%s' with prefix '%s.%s': the prefix of an expanded name may name a design "
    "unit other than a package only within it, as an entity within its architectures");
const CSError MsgInvalidEntitySuffix(CSErr_Error, "CSVHDL0321",
                                     "Invalid suffix '%s' for entity '%s.%s': the entity "
                                     "declares no such name");

// Returned inside the classifier when a bad selected name was dropped: yylex asks again.
constexpr int kDropped = -1;

const char *NameOf(const CSLibrary *library)
{
    return library ? static_cast<const char *>(library->GetName()) : "";
}

// The VITAL packages whose 2000 editions the VITAL 2000 switch selects.
bool IsVitalPackageName(const char *text)
{
    return text[0] == 'v' &&
           (std::strcmp(text, "vital_timing") == 0 || std::strcmp(text, "vital_primitives") == 0 ||
            std::strcmp(text, "vital_memory") == 0);
}

bool IsWhiteSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsLetter(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The token code a declared symbol gives; IDENTIFIER for a symbol that is no subprogram,
// name or type.
int ClassifySymbol(CSSymbol *symbol)
{
    if (symbol->IsOverloadedSymbol())
        return SUBPROGRAM_NAME; // also enumeration literals with homographs
    CSSymbol *target = ResolveAliasSymbol(symbol);
    if (target->IsName())
        return static_cast<CSName *>(target)->IsUnitName() ? UNIT_NAME : KNOWN_IDENTIFIER;
    if (target->IsType())
        return TYPE_NAME;
    return IDENTIFIER;
}

class Classifier {
public:
    // A run that stops inside a look-ahead (a library unit that cannot be read ends it)
    // leaves tokens queued; they are freed with the classifier at exit.
    ~Classifier() { ClearQueue(); }

    int NextToken(CSParseValue *slot, int parserState);

    void SetScanner(VHDLLexer *scanner) { m_scanner = scanner; }
    void ReleaseFile();
    void SetNoLookup(int on) { m_noLookup = on; }
    void SetStrictName(const char *name);
    void ClearStrictName() { m_strictName.reset(); }
    void ForceLastTokenUse() { m_last = USE; }

private:
    int Classify(CSParseValue *slot, int parserState);
    // Whether an identifier read in that parser state can pass without a look-up.
    bool PassesAsBareName(int parserState, const char *text) const;
    // An identifier or character literal that denotes nothing.
    int Unclassified(int code)
    {
        if (m_last != '.')
            m_last = code;
        return code;
    }
    // Inline everywhere: it runs for every token, and as a call of its own it saved and
    // restored registers around the scanner's inline paths each time.
    [[gnu::always_inline]] inline int ReadToken(CSParseValue *slot);
    bool IsStrictName(int code, CSParseValue value) const;
    CSLookupResult LookupName(const char *name) const;
    int Handed(int code)
    {
        m_last = code;
        return code;
    }

    // Look-ahead for a library or design-unit name; each ends with Finish or a drop.
    int LookAhead(CSUseItem *item, char *name);
    int LibraryPrefix(CSLibrary *library, char *name);
    int UnitPrefix(CSDesignUnit *unit);
    int PackageSuffix(CSDesignUnit *package);
    int EntitySuffix(CSDesignUnit *unit);
    int ReadSuffix(CSParseValue *next);
    int RefuseEntitySuffix(const CSError &message, int code, CSParseValue next,
                           const char *libraryName, const char *unitName);
    // Drop, or RefuseEntitySuffix: what becomes of a suffix the region does not declare.
    using Refusal = int (Classifier::*)(const CSError &, int, CSParseValue, const char *,
                                        const char *);
    int RegionSuffix(CSSymTable *region, int code, CSParseValue next, const CSError &message,
                     const char *libraryName, const char *unitName, Refusal refuse);
    // Finish with the token of a declaration found as the suffix of an expanded name.
    int DeclaredSuffix(CSSymbol *found, CSParseValue next);
    // The region that an identifier denotes as the prefix of an expanded name, given what
    // its lookup found (null for nothing); null when it names no enclosing construct.
    CSSymTable *ConstructRegion(const char *text, const CSSymbol *found) const;
    // Look-ahead for the prefix of an expanded name, classified into slot as code.
    int ConstructPrefix(CSSymTable *region, int code, CSParseValue *slot);
    int Finish() { return TakeQueued(nullptr, true); }
    // Finish, with the token read after a unit's name that does not continue it queued
    // last: it is handed out as the last token, as one read on its own is.
    int FinishWithFollower(int code, CSParseValue value);
    int TakeQueued(CSParseValue *slot, bool finishing);
    int Drop(const CSError &message, int code, CSParseValue value, const char *library,
             const char *package = nullptr);
    void Queue(int code, CSParseValue value = CSParseValue{});
    void ClearQueue();

    int AfterTypeMark();
    int AfterNumber(int code);

    VHDLLexer *m_scanner = nullptr;
    CList<CSToken *, CSToken *> m_queue{10}; // tokens read ahead; owned
    CSParseValue *m_finishSlot = nullptr;    // the slot the look-ahead hands its first token to
    int m_last = 0;                          // the code of the last token handed out
    int m_pushedBack = 0;                    // a delimiter read raw, returned next
    int m_noLookup = 0;
    std::optional<std::string> m_strictName;
    // The scanner's matched text of the last token read, for the few reports that quote it:
    // a copy for every token cost more than those reports. It is left in the scanner's
    // buffer (m_matched, at most m_matchedLength bytes up to a NUL) until something reads past
    // it there, and copied into m_currentText then (KeepCurrentText) or when asked.
    const char *m_matched = nullptr;
    std::size_t m_matchedLength = 0;
    std::string m_currentText;
    void KeepCurrentText();
    const char *CurrentText();
    CSToken *m_follower = nullptr; // see FinishWithFollower; in the queue
};

// Made before main, where a function's own static cost a guard test and a call for every
// token.
Classifier theClassifier;

Classifier &TheClassifier()
{
    return theClassifier;
}

int Classifier::NextToken(CSParseValue *slot, int parserState)
{
    if (m_pushedBack) {
        m_last = m_pushedBack;
        m_pushedBack = 0;
        return m_last;
    }
    if (!m_scanner)
        return 0;
    int code;
    do {
        m_scanner->ClearAfterNumber();
        code = Classify(slot, parserState);
    } while (code == kDropped);
    if (code == TYPE_NAME && m_queue.IsEmpty())
        return AfterTypeMark();
    if (m_scanner->IsAfterNumber())
        return AfterNumber(code);
    return code;
}

int Classifier::Classify(CSParseValue *slot, int parserState)
{
    if (!m_queue.IsEmpty())
        return TakeQueued(slot, false);
    const int code = ReadToken(slot);
    if (IsStrictName(code, *slot))
        return Handed(code);
    if (m_noLookup || (code != IDENTIFIER && code != CHARACTER_LITERAL))
        return Handed(code);
    // The name of a package or package body being declared is never looked up.
    if (code == IDENTIFIER && (m_last == BODY || m_last == PACKAGE))
        return Handed(IDENTIFIER);
    if (code == IDENTIFIER && PassesAsBareName(parserState, slot->text))
        return Unclassified(code);

    CSLookupResult found = LookupName(slot->text);
    if (!found) {
        CSSymTable *region = code == IDENTIFIER ? ConstructRegion(slot->text, nullptr) : nullptr;
        return region ? ConstructPrefix(region, code, slot) : Unclassified(code);
    }
    if (found->IsUseItem() && m_last != '.') {
        m_finishSlot = slot;
        char *name = slot->text;
        slot->text = nullptr;
        return LookAhead(static_cast<CSUseItem *>(found.Get()), name);
    }
    const int classified = ClassifySymbol(found.Get());
    if (classified == IDENTIFIER)
        return IDENTIFIER;
    CSSymTable *region = code == IDENTIFIER ? ConstructRegion(slot->text, found.Get()) : nullptr;
    FreeTokenText(slot->text);
    slot->symbol = found.Release();
    return region ? ConstructPrefix(region, classified, slot) : classified;
}

int Classifier::ReadToken(CSParseValue *slot)
{
    *slot = CSParseValue{};
    m_scanner->SetValueSlot(slot);
    const int code = m_scanner->yylex();
    if (code == IDENTIFIER && CSCompileUseVital2000 && IsVitalPackageName(slot->text)) {
        std::string edition = std::string(slot->text) + "_2000";
        FreeTokenText(slot->text);
        slot->text = NewTokenText(edition.c_str());
    }
    if (code == 0) {
        m_matched = nullptr;
        m_currentText = "<EOF>";
    } else {
        m_matched = m_scanner->YYText();
        m_matchedLength = static_cast<std::size_t>(m_scanner->YYLeng());
    }
    return code;
}

void Classifier::KeepCurrentText()
{
    if (!m_matched)
        return;
    m_currentText.assign(m_matched, strnlen(m_matched, m_matchedLength));
    m_matched = nullptr;
}

const char *Classifier::CurrentText()
{
    KeepCurrentText();
    return m_currentText.c_str();
}

bool Classifier::IsStrictName(int code, CSParseValue value) const
{
    return m_strictName && (code == IDENTIFIER || code == CHARACTER_LITERAL) &&
           *m_strictName == value.text;
}

// A name being declared, or repeated at an end, goes to the parser as a bare name whatever it
// denotes, unless it is a library or design-unit name: those are read ahead (a prefix of an
// expanded name) and become the library's or the unit's own name. The search of every region
// and used package for a name that is mostly found nowhere is saved.
bool Classifier::PassesAsBareName(int parserState, const char *text) const
{
    return parserState >= 0 && !CSConfigurationScope && GrammarTakesNameAlone(parserState) &&
           (!CSCurrentScope || !CSCurrentScope->ClausesNameLibraryOrUnit(text));
}

CSLookupResult Classifier::LookupName(const char *name) const
{
    CSLookupResult found = CSCurrentScope ? CSCurrentScope->Lookup(name, 1) : CSLookupResult();
    if (CSConfigurationScope && m_last != ',') {
        CSLookupResult inConfiguration = CSConfigurationScope->Lookup(name, 1);
        if (inConfiguration && inConfiguration.Get() != found.Get())
            found = std::move(inConfiguration);
    }
    return found;
}

int Classifier::LookAhead(CSUseItem *item, char *name)
{
    CSLibrary *library = item->GetLibrary();
    if (item->IsLibrary())
        return LibraryPrefix(library, name);
    auto *unitItem = dynamic_cast<CSUseLibUnit *>(item);
    CSDesignUnit *unit = unitItem ? unitItem->GetUnit() : nullptr;
    if (!unit && library)
        unit = CSLibraries::FindUnit(library->GetName(), CurrentText());
    if (!unit) {
        // The clause names a unit the library no longer holds: the name stays a plain one.
        m_finishSlot->text = name;
        return Handed(IDENTIFIER);
    }
    FreeTokenText(name);
    return UnitPrefix(unit);
}

int Classifier::UnitPrefix(CSDesignUnit *unit)
{
    CSParseValue value;
    value.unit = unit;
    if (unit->GetType() == CSUnitPackage) {
        Queue(PACKAGE_NAME, value);
        return PackageSuffix(unit);
    }
    Queue(NON_PACKAGE_NAME, value);
    return EntitySuffix(unit);
}

int Classifier::LibraryPrefix(CSLibrary *library, char *name)
{
    CSParseValue value;
    value.library = library;
    Queue(LIBRARY_NAME, value);
    CSParseValue next;
    int code = ReadToken(&next);
    if (code != '.') {
        // Not a selected name (a second library clause naming the library): a plain name.
        delete m_queue.RemoveTail();
        CSParseValue text;
        text.text = name;
        Queue(IDENTIFIER, text);
        Queue(code, next);
        return Finish();
    }
    FreeTokenText(name);
    Queue('.');
    code = ReadToken(&next);
    if (code == IDENTIFIER) {
        CSDesignUnit *unit = library ? library->GetUnit(next.text) : nullptr;
        if (!unit)
            return Drop(MsgInvalidUnit, code, next, NameOf(library));
        FreeTokenText(next.text);
        return UnitPrefix(unit);
    }
    if (code == ALL && m_last == USE) {
        Queue(ALL);
        return Finish();
    }
    return Drop(MsgInvalidUnit, code, next, NameOf(library));
}

int Classifier::PackageSuffix(CSDesignUnit *package)
{
    CSParseValue next;
    int code = ReadToken(&next);
    if (code != '.')
        return FinishWithFollower(code, next);
    Queue('.');
    code = ReadSuffix(&next);
    return RegionSuffix(package->GetSymbolTable(), code, next, MsgInvalidSuffix,
                        NameOf(package->GetLibrary()), package->GetName(), &Classifier::Drop);
}

int Classifier::EntitySuffix(CSDesignUnit *unit)
{
    CSParseValue next;
    int code = ReadToken(&next);
    if (code != '.')
        return FinishWithFollower(code, next);
    code = ReadSuffix(&next);
    const char *libraryName = NameOf(unit->GetLibrary());
    // A use clause names the declarations of a package only (LRM 93 10.4).
    CSSymTable *region = m_last == USE ? nullptr : TheParseContext.EnclosingEntityRegion(unit);
    // The suffix's token carries the declaration it denotes: the prefix is left out, as
    // once resolved it tells the grammar nothing more.
    ClearQueue();
    if (!region)
        return RefuseEntitySuffix(MsgUnitNotEnclosing, code, next, libraryName, unit->GetName());
    return RegionSuffix(region, code, next, MsgInvalidEntitySuffix, libraryName,
                        unit->GetName(), &Classifier::RefuseEntitySuffix);
}

// A refused expanded name lib.unit.suffix goes on as one undeclared name of that text, so
// that the expression around it is still read.
int Classifier::RefuseEntitySuffix(const CSError &message, int code, CSParseValue next,
                                   const char *libraryName, const char *unitName)
{
    if (code != IDENTIFIER)
        return Drop(message, code, next, libraryName, unitName);
    ReportAtScanner(message, CurrentText(), libraryName, unitName);
    const std::string text = std::string(libraryName) + "." + unitName + "." + next.text;
    FreeTokenText(next.text);
    next.text = NewTokenText(text.c_str());
    Queue(IDENTIFIER, next);
    return Finish();
}

// The suffix of an expanded name: an operator symbol names its function ("and", in lower
// case between quotes), and it and a character literal are looked up as an identifier is.
int Classifier::ReadSuffix(CSParseValue *next)
{
    const int code = ReadToken(next);
    if (code == STRING_LITERAL && IsOperatorString(next->text) >= 0) {
        std::string name = std::string("\"") + next->text + "\"";
        for (char &c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        FreeTokenText(next->text);
        next->text = NewTokenText(name.c_str());
        return IDENTIFIER;
    }
    return code == CHARACTER_LITERAL ? IDENTIFIER : code;
}

// The token of the suffix of an expanded name whose prefix denotes region, queued after the
// prefix's tokens; a suffix that region does not declare is refused with message.
int Classifier::RegionSuffix(CSSymTable *region, int code, CSParseValue next,
                             const CSError &message, const char *libraryName,
                             const char *unitName, Refusal refuse)
{
    if (code == IDENTIFIER) {
        CSSymbol *found = region ? region->LookupHere(next.text) : nullptr;
        if (!found)
            return (this->*refuse)(message, code, next, libraryName, unitName);
        return DeclaredSuffix(found, next);
    }
    if (code == ALL && m_last == USE) {
        Queue(ALL);
        return Finish();
    }
    return (this->*refuse)(message, code, next, libraryName, unitName);
}

int Classifier::DeclaredSuffix(CSSymbol *found, CSParseValue next)
{
    int classified = ClassifySymbol(found);
    // A use clause may name a physical unit (LRM 93 10.4): its suffix takes the unit as any
    // other named declaration.
    if (classified == UNIT_NAME && m_last == USE)
        classified = KNOWN_IDENTIFIER;
    if (classified == IDENTIFIER) {
        // A declaration that is no name, type or subprogram keeps its text, the value every
        // IDENTIFIER carries.
        Queue(IDENTIFIER, next);
        return Finish();
    }
    FreeTokenText(next.text);
    CSParseValue value;
    value.symbol = found;
    Queue(classified, value);
    return Finish();
}

// A label, or the name of the unit being analysed (which no lookup finds), denotes the
// construct it names when that encloses the name; a subprogram's name denotes the subprogram
// whose body encloses it. After a dot the name is a suffix, and the prefix in a use clause
// names a library or a package.
CSSymTable *Classifier::ConstructRegion(const char *text, const CSSymbol *found) const
{
    if (m_last == '.' || m_last == USE)
        return nullptr;
    if (!found || (found->IsName() && static_cast<const CSName *>(found)->IsLabelName()))
        return TheParseContext.EnclosingConstructScope(text);
    return TheParseContext.EnclosingSubprogramScope(found);
}

// A name that denotes an enclosing construct followed by a dot and a name that the construct
// declares is an expanded name (LRM 93 6.3): as through a library, the suffix's token alone
// carries the declaration, so that a subprogram's actuals follow it as they follow its simple
// name. Otherwise the tokens go on as read: a suffix the construct does not declare selects
// from a call's result, or the selected name it then is gets reported.
int Classifier::ConstructPrefix(CSSymTable *region, int code, CSParseValue *slot)
{
    m_finishSlot = slot;
    Queue(code, *slot);
    CSParseValue next;
    int nextCode = ReadToken(&next);
    if (nextCode != '.')
        return FinishWithFollower(nextCode, next);
    Queue('.');
    nextCode = ReadSuffix(&next);
    CSSymbol *found = nextCode == IDENTIFIER ? region->LookupHere(next.text) : nullptr;
    if (!found)
        return FinishWithFollower(nextCode, next);
    ClearQueue();
    return DeclaredSuffix(found, next);
}

int Classifier::FinishWithFollower(int code, CSParseValue value)
{
    Queue(code, value);
    m_follower = m_queue.GetTail();
    return Finish();
}

int Classifier::TakeQueued(CSParseValue *slot, bool finishing)
{
    CSToken *token = m_queue.RemoveHead();
    const int code = token->GetCode();
    *(slot ? slot : m_finishSlot) = token->GetValue();
    const bool follower = token == m_follower;
    if (follower)
        m_follower = nullptr;
    delete token;
    if (finishing || follower || m_last != '.')
        m_last = code;
    return code;
}

int Classifier::Drop(const CSError &message, int code, CSParseValue value, const char *library,
                     const char *package)
{
    DisposeTokenValue(code, value);
    ClearQueue();
    ReportAtScanner(message, CurrentText(), library, package);
    m_last = 0;
    return kDropped;
}

void Classifier::Queue(int code, CSParseValue value)
{
    m_queue.AddTail(new CSToken(code, ScannerLine(), value));
}

void Classifier::ClearQueue()
{
    m_follower = nullptr;
    while (!m_queue.IsEmpty()) {
        CSToken *token = m_queue.RemoveHead();
        DisposeTokenValue(token->GetCode(), token->GetValue());
        delete token;
    }
}

void Classifier::ReleaseFile()
{
    ClearQueue();
    m_matched = nullptr;
    m_currentText.clear();
    // What the last token was, and a delimiter read past the end of an abandoned parse,
    // belong to that file only.
    m_pushedBack = 0;
    m_last = 0;
}

void Classifier::SetStrictName(const char *name)
{
    if (CSGlobalDashStrict && name)
        m_strictName = name;
}

// After a type mark an apostrophe is always the tick of an attribute or a qualified
// expression: it must not start a character literal, and neither may the '(' of a
// qualified expression whose operand is a parenthesised character literal.
int Classifier::AfterTypeMark()
{
    KeepCurrentText(); // reading on may refill the buffer the text lies in
    const int c = m_scanner->ReadRaw();
    if (c == 0 || IsWhiteSpace(c))
        return TYPE_NAME;
    if (c == '\'' || c == '(' || c == ')' || c == ';')
        m_pushedBack = c;
    else
        m_scanner->PushBack(c);
    return TYPE_NAME;
}

int Classifier::AfterNumber(int code)
{
    KeepCurrentText(); // reading on may refill the buffer the text lies in
    const int c = m_scanner->ReadRaw();
    if (c == 0 || IsWhiteSpace(c))
        return code;
    if (IsLetter(c)) {
        ReportSyntaxError(
            "There must be a white-space between a numeric literal and an identifier/unit name");
        m_scanner->PushBack(c);
    } else if (c == '+' || c == ')' || c == ';' || c == ',') {
        m_pushedBack = c;
    } else {
        m_scanner->PushBack(c);
    }
    return code;
}

} // namespace

int yylex(CSParseValue *slot, int parserState)
{
    return TheClassifier().NextToken(slot, parserState);
}

void SetTokenSource(VHDLLexer *scanner)
{
    TheClassifier().SetScanner(scanner);
}

void ReleaseFileTokens()
{
    TheClassifier().ReleaseFile();
}

void DisableNameLookup()
{
    TheClassifier().SetNoLookup(1);
}

void EnableNameLookup()
{
    TheClassifier().SetNoLookup(0);
}

void SetStrictName(const char *name)
{
    TheClassifier().SetStrictName(name);
}

void ClearStrictName()
{
    TheClassifier().ClearStrictName();
}

void ForceLastTokenUse()
{
    TheClassifier().ForceLastTokenUse();
}
