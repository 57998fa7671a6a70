// CSRTSubElement: the part of a composite value that an element name over the object holding
// the value denotes, found in the value itself.
#pragma once

#include "Platform/BaseTypes.h"

class CSActualParams;
class CSElabInfo;
class CSExpr;
class CSRTComposite;
class CSRTSignal;

// A sub-element of a composite value, named as in the formal part of an individual
// association: indexed, slice and selected names whose indices, slice bounds and fields are
// literals (the analyser folds them). It is found without code, so that it also reaches the
// value of an object whose unit numbers are those of the record being elaborated (the port or
// generic of an instance of the entity that encloses the instance). LRM 93 4.3.2.2
class CSRTSubElement {
public:
    // name: the element name; its innermost prefix stands for the object whose value is
    // whole. The sub-element is not found when a level is of another kind, not literal, or
    // outside the value.
    CSRTSubElement(CSRTComposite *whole, const CSExpr *name);
    ~CSRTSubElement();
    CSRTSubElement(const CSRTSubElement &) = delete;
    CSRTSubElement &operator=(const CSRTSubElement &) = delete;

    bool IsFound() const { return m_composite || m_container; }
    // The array or record denoted (a slice is a view of the whole value's elements); null
    // for a scalar element.
    CSRTComposite *GetComposite() const { return m_composite; }
    // The signal of a scalar element of a signal value; null otherwise.
    CSRTSignal *GetScalarSignal() const;
    int GetNumBasicElements() const;
    // The scalar element := the value in the frame words (two for a 64-bit kind).
    void AssignScalar(const DWORD *value) const;

    // The pieces of an individual association of a generic (formal parts and their actuals)
    // into the value whole: each actual computed at once in the record's frame, where it is
    // read, and copied into the sub-element that its formal part names. False, with the
    // other pieces assigned, when a formal part names no sub-element of whole.
    static bool AssignPieces(CSElabInfo *record, CSRTComposite *whole,
                             const CSActualParams *pieces);

private:
    bool Find(CSRTComposite *whole, const CSExpr *name);
    // Moves from the array held to its element at a position, or from the record held to
    // one of its fields; false for a composite that is missing.
    bool EnterElement(int position);
    bool EnterField(int field);
    void Release();

    CSRTComposite *m_composite = nullptr; // the composite denoted; one reference held
    CSRTComposite *m_container = nullptr; // for a scalar: the array or record holding it; one
                                          // reference held
    int m_position = -1;                  // the scalar's element position or field number
};
