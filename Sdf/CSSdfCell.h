// CSSdfCell: the CELL entries of an SDF file that share a cell type and timing, with the
// instance path of each.
#pragma once

#include "Platform/CArray.h"
#include "Sdf/CSSdfHashedObject.h"

class CSElabInfo;
class CSSdfData;
class CSSdfInstPath;
class CSSdfTimingSpecs;

// Cells are interned: CELL entries with the same cell type and the same timing list whose
// instance paths agree in being the wildcard and in being empty are one cell, which lists
// the instance path of every such entry in file order.
class CSSdfCell : public CSSdfHashedObject {
public:
    // cellType: the interned CELLTYPE text.
    explicit CSSdfCell(const char *cellType) : m_cellType(cellType) {}
    ~CSSdfCell() override;

    void GetHashValues(unsigned int &start, unsigned int &step) const override;
    int IsEqual(const CSSdfCell *other) const;
    CSSdfCell *PrepareForHash() { return this; }

    const char *GetCellType() const { return m_cellType; }
    // The path of the CELL entry being read; the cell owns it.
    void SetInstPath(CSSdfInstPath *path);
    CSSdfInstPath *GetInstPath() const { return m_instPath; }
    // Gives up the current path (which the caller then owns).
    CSSdfInstPath *TakeInstPath();
    int IsWild() const;
    int IsEmpty() const;
    const CSSdfTimingSpecs *GetTimingSpecs() const { return m_timingSpecs; }
    // Interns specs in the file's table first; null for a cell without entries.
    void SetTimingSpecs(CSSdfData *data, CSSdfTimingSpecs *specs);
    // Appends a path to the instance list, which owns it.
    void AddInstPath(CSSdfInstPath *path) { m_instances.Add(path); }
    int GetInstanceCount() const { return m_instances.GetSize(); }
    // Start with position -1: the next path of the instance list, position advanced; null
    // after the last, position unchanged.
    const CSSdfInstPath *GetNextInstance(int &position) const;

    // The instances annotated with the cell (Sdf/CSElabInfoSdf.cpp). An instance of the
    // same specialisation as one of them (the same unit numbers and architecture) may take
    // its values instead.
    void AddElabInfo(CSElabInfo *instance) { m_annotated.Add(instance); }
    // The last instance added that shares the instance's specialisation, or null.
    const CSElabInfo *FindPrevElabInfo(const CSElabInfo *instance) const;
    void ClearElabInfos() { m_annotated.RemoveAll(); }

private:
    const char *m_cellType;                             // interned
    CSSdfInstPath *m_instPath = nullptr;                // owned until it joins m_instances
    const CSSdfTimingSpecs *m_timingSpecs = nullptr;    // interned; null without entries
    CArray<CSSdfInstPath *, CSSdfInstPath *> m_instances; // owned
    CArray<CSElabInfo *, CSElabInfo *> m_annotated;       // of the annotation running
};
