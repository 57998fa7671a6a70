// CSSdfTimingSpec and its classes: the DELAY entries (PORT, IOPATH with or without a
// condition, INTERCONNECT, DEVICE) and TIMINGCHECK entries of an SDF cell, and the list of
// them that a cell holds.
#pragma once

#include "Sdf/CSSdfValue.h"

class CSArchitecture;
class CSElabInfo;
class CSSdfData;
class CSSdfExpr;
class CSSdfPortPath;

// Every port path and condition a timing entry names is interned by its constructor in the
// tables of the file passed; value lists arrive interned. An entry owns none of them.
class CSSdfTimingSpec : public CSSdfHashedObject {
public:
    ~CSSdfTimingSpec() override = default;

    void GetHashValues(unsigned int &start, unsigned int &step) const override;
    // Writes the entry's values into the VITAL generics of the instance (an elaborated
    // architecture) for the value set (Sdf/CSSdfTimingEntriesVhdl.cpp); 1 on success, 0
    // after a message.
    virtual int AnnotateVhdl(CSElabInfo *instance, CSArchitecture *arch, CSSdfEType type) const = 0;
    // The same class and equal fields (interned parts by pointer).
    virtual int IsEqual(const CSSdfTimingSpec *other) const = 0;
    virtual void AddHashValue(unsigned int &start, unsigned int &step) const = 0;
    CSSdfTimingSpec *PrepareForHash() { return this; }

protected:
    CSSdfTimingSpec() = default;
    int IsSameClass(const CSSdfTimingSpec *other) const;
};

// (DELAY (ABSOLUTE|INCREMENT (PORT port values)))
class CSSdfDelayPort : public CSSdfTimingSpec {
public:
    CSSdfDelayPort(CSSdfData *data, CSSdfPortPath *port, const CSSdfRvalueList *delays,
                   int increment);

    // tipd_<port>.
    int AnnotateVhdl(CSElabInfo *instance, CSArchitecture *arch, CSSdfEType type) const override;
    int IsEqual(const CSSdfTimingSpec *other) const override;
    void AddHashValue(unsigned int &start, unsigned int &step) const override;

    int IsIncrement() const { return m_increment; }
    int IsAbsolute() const { return !m_increment; }
    const CSSdfPortPath *GetPortPath() const { return m_portPath; }
    const CSSdfPortPath *GetTargPath() const { return m_portPath; }
    const CSSdfRvalueList *GetDelays() const { return m_delays; }

private:
    int m_increment;                  // 1 INCREMENT, 0 ABSOLUTE
    const CSSdfPortPath *m_portPath;  // null only for a DEVICE without port
    const CSSdfRvalueList *m_delays;
};

// (IOPATH input output [(RETAIN values)] values): the port path is the output.
class CSSdfIoPath : public CSSdfDelayPort {
public:
    CSSdfIoPath(CSSdfData *data, CSSdfPortPath *input, CSSdfPortPath *output,
                const CSSdfRvalueList *delays, int increment);

    // tpd_<input>_<output>[_<condition>][_<input edge>], with the RETAIN values; CONDELSE
    // is refused (CSSDF0023).
    int AnnotateVhdl(CSElabInfo *instance, CSArchitecture *arch, CSSdfEType type) const override;
    int IsEqual(const CSSdfTimingSpec *other) const override;
    void AddHashValue(unsigned int &start, unsigned int &step) const override;
    virtual const CSSdfExpr *GetCondition() const { return nullptr; }
    virtual int IsCondElse() const { return 0; }

    // The input port, with its edge.
    const CSSdfPortPath *GetRefEdge() const { return m_input; }
    const CSSdfRvalueList *GetRetainList() const { return m_retain; }
    void SetRetainList(const CSSdfRvalueList *retain) { m_retain = retain; }

private:
    const CSSdfPortPath *m_input;
    const CSSdfRvalueList *m_retain = nullptr;
};

// (COND condition (IOPATH ...)), and (CONDELSE (IOPATH ...)) without a condition.
class CSSdfIoPathCond : public CSSdfIoPath {
public:
    CSSdfIoPathCond(CSSdfData *data, CSSdfExpr *condition, CSSdfPortPath *input,
                    CSSdfPortPath *output, const CSSdfRvalueList *delays, int increment);

    int IsEqual(const CSSdfTimingSpec *other) const override;
    void AddHashValue(unsigned int &start, unsigned int &step) const override;
    const CSSdfExpr *GetCondition() const override { return m_condition; }
    int IsCondElse() const override { return m_condition == nullptr; }

private:
    const CSSdfExpr *m_condition; // null for CONDELSE
};

// (INTERCONNECT source load values): the port path is the load.
class CSSdfInterconnect : public CSSdfDelayPort {
public:
    CSSdfInterconnect(CSSdfData *data, CSSdfPortPath *source, CSSdfPortPath *load,
                      const CSSdfRvalueList *delays, int increment);

    // tipd_<load port> on the instance of the load's INSTANCE path below this one (fails
    // without a message when there is none), else on this one.
    int AnnotateVhdl(CSElabInfo *instance, CSArchitecture *arch, CSSdfEType type) const override;
    int IsEqual(const CSSdfTimingSpec *other) const override;
    void AddHashValue(unsigned int &start, unsigned int &step) const override;
    const CSSdfPortPath *GetRefPath() const { return m_source; }

private:
    const CSSdfPortPath *m_source;
};

// (DEVICE [port] values)
class CSSdfDevice : public CSSdfDelayPort {
public:
    CSSdfDevice(CSSdfData *data, CSSdfPortPath *port, const CSSdfRvalueList *delays,
                int increment)
        : CSSdfDelayPort(data, port, delays, increment)
    {
    }

    // Not supported: reported (CSSDF0026) and failed.
    int AnnotateVhdl(CSElabInfo *instance, CSArchitecture *arch, CSSdfEType type) const override;
};

// SETUP, HOLD, RECOVERY, REMOVAL, SKEW (two ports), WIDTH and PERIOD (one port).
class CSSdfTimingCheck : public CSSdfTimingSpec {
public:
    CSSdfTimingCheck(CSSdfData *data, CSSdfCheckType type, CSSdfPortPath *port1,
                     CSSdfPortPath *port2, CSSdfValue value);

    // The check's one value through AnnotateVhdlSimple.
    int AnnotateVhdl(CSElabInfo *instance, CSArchitecture *arch, CSSdfEType type) const override;
    // One check generic: <prefix of kind><port1>[_<port2>], then for each port its condition
    // and its edge ("_noedge" for none); the value always replaces (an undefined one
    // changes nothing).
    static int AnnotateVhdlSimple(CSElabInfo *instance, CSArchitecture *arch, CSSdfEType type,
                                  CSSdfCheckType kind, const CSSdfPortPath *port1,
                                  const CSSdfPortPath *port2, CSSdfValue value);
    int IsEqual(const CSSdfTimingSpec *other) const override;
    void AddHashValue(unsigned int &start, unsigned int &step) const override;
    virtual CSSdfValue GetValue2() const { return m_value1; }

    CSSdfCheckType GetType() const { return m_type; }
    const CSSdfPortPath *GetPortPath1() const { return m_port1; }
    const CSSdfPortPath *GetPortPath2() const { return m_port2; }
    CSSdfValue GetValue1() const { return m_value1; }

private:
    CSSdfCheckType m_type;
    const CSSdfPortPath *m_port1;
    const CSSdfPortPath *m_port2; // null for WIDTH and PERIOD
    CSSdfValue m_value1;
};

// SETUPHOLD, RECREM, BIDIRECTSKEW, NOCHANGE: two values.
class CSSdfTimingCheck2 : public CSSdfTimingCheck {
public:
    CSSdfTimingCheck2(CSSdfData *data, CSSdfCheckType type, CSSdfPortPath *port1,
                      CSSdfPortPath *port2, CSSdfValue value1, CSSdfValue value2);

    // Two checks, the second only when the first succeeded: SETUPHOLD as SETUP and HOLD,
    // RECREM as RECOVERY and REMOVAL, NOCHANGE as its setup and hold halves, BIDIRECTSKEW as
    // SKEW and SKEW with the ports exchanged.
    int AnnotateVhdl(CSElabInfo *instance, CSArchitecture *arch, CSSdfEType type) const override;
    int IsEqual(const CSSdfTimingSpec *other) const override;
    void AddHashValue(unsigned int &start, unsigned int &step) const override;
    CSSdfValue GetValue2() const override { return m_value2; }

private:
    CSSdfValue m_value2;
};

// The interned timing entries of one CELL in file order. Equal lists hold the same
// pointers in the same order.
class CSSdfTimingSpecs : public CSHashedArray<const CSSdfTimingSpec *, const CSSdfTimingSpec *> {
public:
    int IsEqual(const CSSdfTimingSpecs *other) const;
    void GetHashValues(unsigned int &start, unsigned int &step) const;
};
