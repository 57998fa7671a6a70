// CSSdfPortPath and its bit-select and range forms: a port named by an SDF entry, with its
// instance prefix, edge and timing-check condition, and its text in VITAL generic names.
#pragma once

#include <ostream>

#include "Sdf/CSSdfHashedObject.h"

class CSSdfData;
class CSSdfExpr;
class CSSdfInstPath;

// A port path's instance path and condition are interned in its file's tables and shared;
// the port name is an interned name.
class CSSdfPortPath : public CSSdfHashedObject {
public:
    explicit CSSdfPortPath(const char *portName) : m_portName(portName) {}
    ~CSSdfPortPath() override = default;

    void GetHashValues(unsigned int &start, unsigned int &step) const override;
    // The same class, port name, edge, condition and instance path (parts by pointer), and
    // for bit selects and ranges the same indices.
    virtual int IsEqual(const CSSdfPortPath *other) const;
    virtual void AddHashValue(unsigned int &start, unsigned int &step) const;
    virtual int IsSimpleName() const { return 1; }
    // A range is also a bit index: callers test IsBitRange first.
    virtual int IsBitIndex() const { return 0; }
    virtual int IsBitRange() const { return 0; }
    // The text in a generic name: the port name, "d_OSB_3CSB", "d_OSB_7TO0CSB". The
    // instance path is not part of it.
    virtual void PrintVhdl(std::ostream &out) const;

    const char *GetPortName() const { return m_portName; }
    const CSSdfInstPath *GetInstPath() const { return m_instPath; }
    // Interns path in the file's table first.
    void SetInstPath(CSSdfData *data, CSSdfInstPath *path);
    CSSdfEdge GetEdge() const { return m_edge; }
    void SetEdge(CSSdfEdge edge) { m_edge = edge; }
    int IsConditional() const { return m_condition != nullptr; }
    const CSSdfExpr *GetCondition() const { return m_condition; }
    // Interns condition in the file's table first.
    void SetCondition(CSSdfData *data, CSSdfExpr *condition);

    // "noedge", "posedge", "negedge", "01", "10", "0z", "z1", "1z", "z0"; "??" otherwise.
    static const char *MapEdgeToVhdl(int edge);
    const char *MapEdgeToVhdl() const { return MapEdgeToVhdl(m_edge); }

private:
    const CSSdfInstPath *m_instPath = nullptr; // null without a hierarchical prefix
    const char *m_portName;
    CSSdfEdge m_edge = CSSdfEdge_None;
    const CSSdfExpr *m_condition = nullptr; // a timing-check port's COND
};

// port[index]
class CSSdfPortPathBit : public CSSdfPortPath {
public:
    CSSdfPortPathBit(const char *portName, int index) : CSSdfPortPath(portName), m_index(index) {}

    int IsEqual(const CSSdfPortPath *other) const override;
    void AddHashValue(unsigned int &start, unsigned int &step) const override;
    int IsSimpleName() const override { return 0; }
    int IsBitIndex() const override { return 1; }
    void PrintVhdl(std::ostream &out) const override;
    // The right index: a single bit's own index.
    virtual int GetRight() const { return m_index; }

    int GetIndex() const { return m_index; }
    int GetLeft() const { return m_index; }

private:
    int m_index; // the left index of a range
};

// port[left:right]
class CSSdfPortPathRange : public CSSdfPortPathBit {
public:
    CSSdfPortPathRange(const char *portName, int left, int right)
        : CSSdfPortPathBit(portName, left), m_right(right)
    {
    }

    int IsEqual(const CSSdfPortPath *other) const override;
    void AddHashValue(unsigned int &start, unsigned int &step) const override;
    int IsBitRange() const override { return 1; }
    void PrintVhdl(std::ostream &out) const override;
    int GetRight() const override { return m_right; }

private:
    int m_right;
};
