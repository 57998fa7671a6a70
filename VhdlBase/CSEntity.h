// CSEntity and CSArchitecture, the design units of a design entity, the owning list
// CSArchArray, and the generic overrides CSGenericOverride that the simulator's command line
// hands to elaboration.
#pragma once

#include <ostream>

#include "Common/CSLWArray.h"
#include "Platform/CArray.h"
#include "Platform/CString.h"
#include "VhdlBase/CSDesignUnit.h"

class CSBlockConf;
class CSElabInfo;
class CSExpr;
class CSFormalParams;
class CSGenericOverride;
class CSGenericOverrides;
class CSName;
class CSSdfSpecArray;
class CSSignal;
class CSStatementArray;

class CSEntity : public CSDesignUnit {
    DECLARE_SERIAL(CSEntity)

public:
    // A null library means the work library.
    CSEntity(const char *name, CSLibrary *library);
    // The design-unit copy, then copies of the interface lists and statements in the same
    // duplication; the caller closes it (Dup does).
    CSEntity(const CSEntity &other);
    ~CSEntity() override;

    // The design-unit record, the VITAL level and the NCC flag as 16-bit values, then the
    // generics, ports and statements as objects.
    void Serialize(CArchive &archive) override;
    // ENTITY, the GENERIC and PORT clauses, the declarations, BEGIN and the statements,
    // END ENTITY; an architecture prints the part between its own first and last lines.
    void PrintVhdl(std::ostream &out) const override;
    CSEntityTag GetEntityTag() const override { return CSTagEntity; }
    CSDesignUnit *Dup() const override;

    // Each setter deletes the list it replaces.
    void SetGenerics(CSFormalParams *generics);
    void SetPorts(CSFormalParams *ports);
    CSFormalParams *GetGenerics() const { return m_pGenerics; }
    CSFormalParams *GetPorts() const { return m_pPorts; }
    CSStatementArray *GetStatements() const { return m_pStatements; }
    // Takes the first list; the statements of a later one are appended, and the emptied
    // list deleted. A null list is ignored.
    void SetStatements(CSStatementArray *statements);
    // The list exists and is not empty.
    int HasGenerics() const;
    int HasPorts() const;
    // Some port's type is an unconstrained array.
    int HasUnConstrainedPorts() const;

    void SetEntityVitalLevel(short level) { m_nVitalLevel = level; }
    short GetEntityVitalLevel() const { return m_nVitalLevel; }
    int IsVitalEntity() const { return m_nVitalLevel >= 0 ? 1 : 0; }
    void SetHasNccGenerics() { m_nNccGenerics = 1; }
    void ClearHasNccGenerics() { m_nNccGenerics = 0; }
    int HasNccGenerics() const { return m_nNccGenerics; }

    // The port of the same interned name as the symbol's (or, in the XXX form, of exactly
    // that text), trying every port once from position round the list (from 0 when
    // position is out of range): position becomes its index, or -1 with null. Callers that
    // look ports up in declaration order find each at the first try.
    CSSignal *GetFormalPortByName(const CSSymbol *name, int &position) const;
    CSSignal *GetFormalPortByNameXXX(const char *name, int &position) const;

protected:
    CSEntity(); // dynamic creation

    // The ports, the design-unit part and the statements, without the first and last lines.
    void PrintInterfaceAndBody(std::ostream &out) const;

private:
    template <class Same> CSSignal *FindPort(Same &&same, int &position) const;

    CSFormalParams *m_pGenerics = nullptr;     // owned; null without generic clause
    CSFormalParams *m_pPorts = nullptr;        // owned; null without port clause
    CSStatementArray *m_pStatements = nullptr; // owned; an architecture's too
    short m_nVitalLevel = -1;                  // -1: not a VITAL entity
    short m_nNccGenerics = 0;                  // set and cleared by the analyser
};

class CSArchSignature;
class CSArchTree;
class CSBlockConf;
class CSCompInst;
class CSGenericOverrides;
class CSName;

class CSArchitecture : public CSEntity {
    DECLARE_SERIAL(CSArchitecture)

public:
    // A copy of the entity (its region, interface lists and statements duplicated) named
    // "entity(name)", with a name symbol of its own; compiled now.
    CSArchitecture(const char *name, CSEntity *entity);
    ~CSArchitecture() override;

    // The entity record, then the VITAL level, the name symbol and a byte of the flags
    // that elaboration reads from the library.
    void Serialize(CArchive &archive) override;
    void SetFullName(const char *fullName) override { m_strFullName = fullName; }
    // ARCHITECTURE a OF e IS, the entity's text, END ARCHITECTURE.
    void PrintVhdl(std::ostream &out) const override;
    const CString &GetFullName() const override { return m_strFullName; }
    CSEntityTag GetEntityTag() const override { return CSTagArchitecture; }
    CSDesignUnit *Dup() const override;

    CSSymbol *GetArchName() const { return GetSecondarySymbol(); }
    void SetArchVitalLevel(int level) { m_nArchVitalLevel = level; }
    int GetArchVitalLevel() const { return m_nArchVitalLevel; }
    int IsVitalArch() const { return m_nArchVitalLevel >= 0 ? 1 : 0; }
    void SetFilesInElabSection() { m_dwFlags |= kFilesInElabSection; }
    int HasFilesInElabSection() const { return (m_dwFlags & kFilesInElabSection) ? 1 : 0; }
    void SetAccessInElabSection() { m_dwFlags |= kAccessInElabSection; }
    int HasAccessInElabSection() const { return (m_dwFlags & kAccessInElabSection) ? 1 : 0; }

    // Top-level elaboration (CSArchSpecialize.cpp), once per process after the packages: the
    // top record, the generics with the -g overrides (g) before the -G ones (G), the
    // unconstrained ports, the specialisation of the whole hierarchy, then SDF (sdf may be
    // null or empty) and the negative timing constraints while no error is counted. conf
    // is a configuration's top block configuration or null. The architecture owns the
    // record it returns.
    CSElabInfo *TopElaborate(CSBlockConf *conf, CSSdfSpecArray *sdf, const CSGenericOverrides *g,
                             const CSGenericOverrides *G);
    // Elaborates this architecture (or specialised copy) into its elaboration record:
    // generics become literals, FOR GENERATE statements become blocks "g(3)", false IF
    // GENERATE statements go, declarations get their storage, processes their code, and the
    // component instances are elaborated with the block configurations and G.
    void Specialize(CSBlockConf *conf, const CSGenericOverrides *G);
    // The plain value that an instance's key left in an unconstrained port's slot becomes
    // the initial value of the port's signal, of the same bounds.
    void MakeInstancePortSignals(CSElabInfo *record);
    // The value of the last override in the list named as the generic, parsed by the
    // generic's type (CSGenericOverride.cpp); a new expression for the caller, or null when
    // none names it or its value is unusable (a warning then says why).
    static CSExpr *FindGenericOverride(const CSName *generic, const CSGenericOverrides *overrides);

protected:
    CSArchitecture(); // dynamic creation
    // The entity copy, the full name, the VITAL level and the file and access flags; none of
    // the elaboration state.
    CSArchitecture(const CSArchitecture &other);

    // Elaboration's state of the architecture.
    void IncRefs() { ++m_nRefs; }
    int NumRefs() const { return m_nRefs; }
    CSElabInfo *GetElabInfo() const { return m_pElabInfo; }
    int IsElaborated() const { return (m_dwFlags & kElaborated) ? 1 : 0; }
    void SetIsSimpleElab() { m_dwFlags |= kSimpleElab; }
    int IsSimpleElab() const { return (m_dwFlags & kSimpleElab) ? 1 : 0; }

private:
    static constexpr DWORD kSimpleElab = 0x1;
    static constexpr DWORD kElaborated = 0x2;
    static constexpr DWORD kFilesInElabSection = 0x4;
    static constexpr DWORD kAccessInElabSection = 0x8;

    CString m_strFullName;                     // "entity(architecture)"
    LONG m_nArchVitalLevel = -1;               // -1: not a VITAL architecture
    CSElabInfo *m_pElabInfo = nullptr;         // set by elaboration; not owned
    CSLWArray<CSElabInfo *, 1> m_elaborations; // owned: released with DeleteEInfo
    short m_nRefs = 0;                         // counted by elaboration
    DWORD m_dwFlags = 0;                       // the k... bits

public:
    // ---- the specialisation cache (CSArchCache.cpp)
    //
    // The record of a new instance of this architecture made for the instance statement
    // inst in the instance whose record is parent: a duplicate of an earlier instance with
    // the same generic values, unconstrained port bounds and block configuration, else a
    // new specialised copy. arch becomes the architecture or copy the instance is one of.
    CSElabInfo *Elaborate(CSCompInst *inst, CSElabInfo *parent, CSArchitecture *&arch,
                          CSBlockConf *conf, const CSGenericOverrides *overrides);
    // The duplicate of record (null: of this architecture's own specialised record),
    // owned by this architecture.
    CSElabInfo *DupElab(CSElabInfo *record);
    // The key of an instance: its generic values and unconstrained port values in a
    // record of their own, and the block configuration.
    CSArchSignature *MakeSignature(CSElabInfo *parent, CSCompInst *inst, CSBlockConf *conf,
                                   const CSGenericOverrides *overrides);
    // The ids of the generics and unconstrained ports in the interface record, made once.
    void MakeIdsForInterface(CSElabInfo *parent, CSCompInst *inst);
    // The specialised copy for the key: found in the tree or made and inserted.
    CSArchitecture *GetArch(CSArchSignature *signature);
    // With computeHash 0: the key equals this copy's; with 1: adds the key to its hash.
    int MatchSignature(CSArchSignature *signature, int computeHash);
    int MatchGenerics(CSArchSignature *signature, int computeHash);
    int MatchPorts(CSArchSignature *signature, int computeHash);
    int CompareGeneric(CSName *generic, CSArchSignature *signature, int computeHash);
    int ComparePort(CSName *port, CSArchSignature *signature, int computeHash);
    // Deletes the key and its record (taken off this architecture's list of records).
    void CleanupSig(CSArchSignature *&signature);
    // The block configuration a copy was specialised for; null for the architecture.
    CSBlockConf *GetSpecializedConf() const { return m_pSpecializedConf; }
    // The copies made so far (0 without tree).
    int GetNumSpecializations() const;
    // The label of an instance's record: the instance label, behind the instance name of
    // the labelled region (block, generate iteration) that holds the statement.
    static const char *InstanceLabel(const CSCompInst *inst);
    // Every instance specialised anew, as for an architecture with files (a hidden
    // option, for comparing runs).
    static int NeverShare;

private:
    // Files and access values are never shared between instances.
    int IsShareable() const;
    // The new record's hierarchy and the access rule once the instance is made.
    void FinishInstance(CSElabInfo *record, CSArchitecture *arch, CSElabInfo *parent,
                        const CSCompInst *inst);
    void DeleteSpecializations();
    // A copy of this architecture as analysed, for a copy to specialise or to instantiate.
    CSArchitecture *CopyUnspecialized();

    CSArchTree *m_pSpecializations = nullptr;  // owned, with the copies; null until the first
    CSBlockConf *m_pSpecializedConf = nullptr; // not owned
    // Of the top architecture, which is specialised itself: the copy taken before, of which
    // the instances of the architecture inside its own hierarchy are made. Owned.
    CSArchitecture *m_pUnspecialized = nullptr;
};

// Owns its architectures and deletes them last first.
class CSArchArray : public CTypedPtrArray<CObArray, CSArchitecture *> {
public:
    CSArchArray() = default;
    CSArchArray(const CSArchArray &) = delete;
    CSArchArray &operator=(const CSArchArray &) = delete;
    ~CSArchArray() override;
};

// One "name=value" generic setting of the simulator's command line.
class CSGenericOverride {
public:
    CSGenericOverride(const char *name, const char *value) : m_strName(name), m_strValue(value) {}
    // The expression is duplicated.
    CSGenericOverride(const CSGenericOverride &other);
    // The expression is duplicated too: an override owns its expression.
    CSGenericOverride &operator=(const CSGenericOverride &other);
    ~CSGenericOverride();

    // 1, and the override counts as matched, when name is exactly the override's name.
    int Match(const char *name);
    int HasMatched() const { return m_nMatched; }
    const CString &GetName() const { return m_strName; }
    const CString &GetValue() const { return m_strValue; }
    CSExpr *GetExpr() const { return m_pExpr; }
    // The old expression is not deleted.
    void SetExpr(CSExpr *expr) { m_pExpr = expr; }

private:
    CString m_strName;
    CString m_strValue;        // the value text as given
    CSExpr *m_pExpr = nullptr; // the value parsed by the generic's type; owned
    int m_nMatched = 0;        // an entity generic of this name was found
};

// Owns its overrides.
class CSGenericOverrides : public CArray<CSGenericOverride *, CSGenericOverride *> {
public:
    CSGenericOverrides() = default;
    CSGenericOverrides(const CSGenericOverrides &) = delete;
    CSGenericOverrides &operator=(const CSGenericOverrides &) = delete;
    ~CSGenericOverrides();
};
