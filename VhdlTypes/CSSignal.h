// Signals: CSSignal (ordinary and guarded signals), CSPort (ports of entities, blocks and
// components, and signal parameters) and CSImplicitSignal ('DELAYED, 'STABLE, 'QUIET and
// 'TRANSACTION).
#pragma once

#include "VhdlTypes/CSName.h"

// The predefined attributes; the attribute expressions define the values.
enum CSAttrEnum : int;

// The guard kind of a signal declaration (LRM 93 4.3.1.2).
enum CSSignalGuardKind : BYTE {
    CSGuardNone = 0,
    CSGuardRegister = 1,
    CSGuardBus = 2,
};

class CSSignal : public CSName {
    DECLARE_SERIAL(CSSignal)

public:
    // The usage marks that analysis sets on a signal and that elaboration and simulation
    // read to decide how much bookkeeping it needs.
    enum CSSignalEnums : WORD {
        CSSigUsage0001 = 0x0001,            // set by the analyser; needs activity updates
        CSSigUsage0002 = 0x0002,            // set by the analyser; needs activity updates
        CSSigSimAttr = 0x0004,              // prefix of a simulation attribute; scalar actual of an
                                            // accelerated subprogram
        CSSigMultiDriven = 0x0008,          // a second process drives it
        CSSigOutParam = 0x0020,             // actual of a signal parameter that is written
        CSSigInParam = 0x0040,              // actual of a signal parameter that is read
        CSSigAssignSecond = 0x0080,         // second flag of a signal assignment
        CSSigAssignFirst = 0x0100,          // first flag of a signal assignment
        CSSigSensitive = 0x0400,            // in a sensitivity list; prefix of 'EVENT, 'LAST_EVENT
        CSSigActiveAttr = 0x0800,           // prefix of 'ACTIVE or 'LAST_ACTIVE
        CSSigLastValueAttr = 0x1000,        // prefix of 'LAST_VALUE
        CSSigReadByCode = 0x2000,           // set by elaboration: generated code names it
        CSSigActivityMask = 0x0843,         // marks that need activity updates
        CSSigActivityNoActiveMask = 0x0803, // the same while no code for 'ACTIVE was made
        CSSigNotAcceleratedMask = 0x01A0,   // marks under which the driver is interpreted
        CSSigAllMarks = 0xFFFF,             // every usage assumed
    };

    CSSignal(const char *name, CSType *type, CSSignalGuardKind kind);
    CSSignal(const CSSignal &other) = default;

    // The name part, guard kind and mode in a byte each, then (schema 2) the marks.
    void Serialize(CArchive &archive) override;
    CSSymbol *Dup() const override { return new CSSignal(*this); }
    int IsGloballyStatic() const override { return 0; }
    int IsLocallyStatic() const override { return 0; }
    CSEntityTag GetEntityTag() const override { return CSTagSignal; }
    // "SIGNAL name:type BUS := value;" or the ALIAS line; ports print in their lists.
    void PrintVhdl(std::ostream &out, int indent) const override;

    void SetGuardKind(CSSignalGuardKind kind) { m_guardKind = kind; }
    CSSignalGuardKind GetGuardKind() const { return m_guardKind; }
    void SetSignalFlag(CSSignalEnums mask) { m_signalFlags |= mask; }
    // 1 when any mark of the mask is set.
    int GetSignalFlag(CSSignalEnums mask) const { return (m_signalFlags & mask) ? 1 : 0; }
    // Every mark set, CSSignalEnums bits.
    WORD GetSignalFlags() const { return m_signalFlags; }
    WORD NeedsActivityUpdates() const { return m_signalFlags & CSSigActivityMask; }
    // As NeedsActivityUpdates, counting 'ACTIVE only once code for it was generated.
    WORD NeedsActivityUpdates2() const;
    // The driver can run built in.
    int IsAceleratable() const { return (m_signalFlags & CSSigNotAcceleratedMask) ? 0 : 1; }
    // Records the first process that drives the signal; a different one marks it driven
    // by several.
    void SetTmpDrivingProcess(void *process);

protected:
    CSSignal() = default; // dynamic creation
    CSSignal(const char *name, CSType *type, CSSignalGuardKind kind, CSPortMode mode);

    CSPortMode GetSignalMode() const { return m_mode; }
    void SetSignalMode(CSPortMode mode) { m_mode = mode; }

private:
    void *m_drivingProcess = nullptr; // a marker only: never followed, owned or stored
    CSSignalGuardKind m_guardKind = CSGuardNone;
    CSPortMode m_mode = CSModeNone; // the mode of a port
    WORD m_signalFlags = 0;         // CSSignalEnums marks
};

class CSPort : public CSSignal {
    DECLARE_SERIAL(CSPort)

public:
    CSPort(const char *name, CSType *type, CSPortMode mode, CSSignalGuardKind kind)
        : CSSignal(name, type, kind, mode)
    {
    }
    CSPort(const CSPort &other) = default;

    CSSymbol *Dup() const override { return new CSPort(*this); }
    CSPortMode GetMode() const override { return GetSignalMode(); }
    int IsPort() const override { return 1; }
    void SetMode(CSPortMode mode) { SetSignalMode(mode); }

protected:
    CSPort() = default; // dynamic creation
};

class CSImplicitSignal : public CSSignal {
    DECLARE_SERIAL(CSImplicitSignal)

public:
    // Takes both expressions over; the analyser gives the value afterwards.
    CSImplicitSignal(const char *name, CSType *type, CSAttrEnum attribute, CSExpr *prefix,
                     CSExpr *parameter);
    // Copies parameter and prefix.
    CSImplicitSignal(const CSImplicitSignal &other);
    ~CSImplicitSignal() override; // deletes parameter and prefix

    // The signal part, the attribute in a byte, the parameter and the prefix as objects.
    void Serialize(CArchive &archive) override;
    CSSymbol *Dup() const override { return new CSImplicitSignal(*this); }
    // Elaboration supplies the body.
    void Elaborate(CSElabInfo *info) override;
    // A VHDL comment: implicit signals are no declarations.
    void PrintVhdl(std::ostream &out, int indent) const override;

    CSAttrEnum GetAttribute() const { return m_attribute; }
    CSExpr *GetPrefix() const { return m_prefix; }
    CSExpr *GetParameter() const { return m_parameter; }

protected:
    CSImplicitSignal() = default; // dynamic creation

private:
    CSAttrEnum m_attribute{};      // the attribute that made the signal
    CSExpr *m_parameter = nullptr; // the attribute's time parameter; owned; may be null
    CSExpr *m_prefix = nullptr;    // the prefix signal; owned
};

// The signal that a symbol is (a signal, a port, an implicit signal), by the class mark every
// signal carries; null for any other symbol. A dynamic_cast would search the class tree, and
// elaboration asks this of every name a process or a port map names.
inline CSSignal *CSSignalOf(CSSymbol *symbol)
{
    return symbol && symbol->IsSignal() ? static_cast<CSSignal *>(symbol) : nullptr;
}
inline const CSSignal *CSSignalOf(const CSSymbol *symbol)
{
    return symbol && symbol->IsSignal() ? static_cast<const CSSignal *>(symbol) : nullptr;
}

inline void CSReadSymbolRef(CArchive &archive, CSSignal *&signal)
{
    CSReadSymbolRefOf(archive, signal, RUNTIME_CLASS(CSSignal));
}
inline void CSReadSymbolRef(CArchive &archive, CSPort *&port)
{
    CSReadSymbolRefOf(archive, port, RUNTIME_CLASS(CSPort));
}
