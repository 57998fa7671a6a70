// The kinds shared by the SDF data model (value sets, edges, timing-check kinds), the hash
// folds of its interning tables, and the base of every object an SDF file's tables intern.
#pragma once

#include <cstdint>

#include "Common/CSObject.h"

// Which value of an SDF (min:typ:max) triple a run uses.
enum CSSdfEType : int32_t {
    CSSdf_Min = 0,
    CSSdf_Typ = 1,
    CSSdf_Max = 2,
};

// The edge of a port: none, the two named edges, then the six transitions of SDF.
enum CSSdfEdge : int32_t {
    CSSdfEdge_None = 0,
    CSSdfEdge_Posedge = 1,
    CSSdfEdge_Negedge = 2,
    CSSdfEdge_01 = 3,
    CSSdfEdge_10 = 4,
    CSSdfEdge_0z = 5,
    CSSdfEdge_z1 = 6,
    CSSdfEdge_1z = 7,
    CSSdfEdge_z0 = 8,
};

// The timing checks; the two halves of NOCHANGE are used only when one is annotated.
enum CSSdfCheckType : int32_t {
    CSSdfCheck_Setup = 0,
    CSSdfCheck_Hold = 1,
    CSSdfCheck_SetupHold = 2,
    CSSdfCheck_Recovery = 3,
    CSSdfCheck_Removal = 4,
    CSSdfCheck_RecRem = 5,
    CSSdfCheck_Skew = 6,
    CSSdfCheck_BidirectSkew = 7,
    CSSdfCheck_Width = 8,
    CSSdfCheck_Period = 9,
    CSSdfCheck_NoChange = 10,
    CSSdfCheck_NoChangeSetup = 11,
    CSSdfCheck_NoChangeHold = 12,
};

// The two hash words of an interned object start at 0 and 1; every word the object
// contributes is folded into both. Equal objects contribute equal words.
inline void SdfHashFold(unsigned int &h1, unsigned int &h2, uint32_t word)
{
    h1 = h1 ^ (h1 << 2) ^ word;
    h2 = h2 ^ (h2 << 3) ^ word;
}

// An interned part contributes its address; the low bits are alignment and say nothing.
inline void SdfHashFoldPointer(unsigned int &h1, unsigned int &h2, const void *pointer)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
    SdfHashFold(h1, h2, static_cast<uint32_t>(address >> 2) ^ static_cast<uint32_t>(address >> 34));
}

// A number contributes its bits complemented, so that 0 still changes the words.
inline void SdfHashFoldNumber(unsigned int &h1, unsigned int &h2, uint32_t bits)
{
    SdfHashFold(h1, h2, ~bits);
}

// An object that one of an SDF file's interning tables may hold. Once stored there it is
// marked hashed: the table owns it, and whatever else points at it shares it.
class CSSdfHashedObject : public CSObject {
public:
    ~CSSdfHashedObject() override = default;
    CSSdfHashedObject(const CSSdfHashedObject &) = delete;
    CSSdfHashedObject &operator=(const CSSdfHashedObject &) = delete;

    int IsHashed() const { return m_hashed; }
    void SetHashed() { m_hashed = 1; }
    void UnsetHashed() { m_hashed = 0; }

    // Sets start to 0 and step to 1 and folds in what equality compares.
    virtual void GetHashValues(unsigned int &start, unsigned int &step) const = 0;

protected:
    CSSdfHashedObject() = default;

private:
    uint16_t m_hashed = 0;
};
