// The values of an SDF file as one run uses them: one number chosen from each min:typ:max
// triple, and the lists of such numbers that a delay or RETAIN entry holds.
#pragma once

#include <bit>
#include <cstdint>

#include "Platform/CArray.h"
#include "Sdf/CSSdfHashedObject.h"

// One SDF value: the number the run's value set picked, as a 32-bit float. A time is a
// count of the simulation's time unit (converted when the file was read); VOLTAGE and
// TEMPERATURE are held as written. A position the file left empty is undefined: the quiet
// NaN with the bits 0xFFC00000.
class CSSdfValue {
public:
    static constexpr uint32_t kUndefinedBits = 0xFFC00000u;

    CSSdfValue() : m_value(Undefined()) {}
    explicit CSSdfValue(float value) : m_value(value) {}
    // min for CSSdf_Min, typ for CSSdf_Typ, max for CSSdf_Max; undefined for any other type.
    CSSdfValue(CSSdfEType type, float min, float typ, float max);

    float GetValue() const { return m_value; }
    operator float() const { return m_value; }
    int IsDefined() const { return m_value == m_value; }
    int IsUndefined() const { return !IsDefined(); }
    uint32_t GetBits() const { return std::bit_cast<uint32_t>(m_value); }
    // Bit-identical values: undefined equals undefined and never a number.
    int IsEqual(const CSSdfValue &other) const { return GetBits() == other.GetBits(); }

    static float Undefined() { return std::bit_cast<float>(kUndefinedBits); }

private:
    float m_value;
};

// An array that an interning table can hold: the hashed flag beside the elements.
template <class TYPE, class ARG_TYPE = const TYPE &>
class CSHashedArray : public CArray<TYPE, ARG_TYPE> {
public:
    int IsHashed() const { return m_hashed; }
    void SetHashed() { m_hashed = 1; }
    void UnsetHashed() { m_hashed = 0; }

private:
    uint16_t m_hashed = 0;
};

// The values of one delay or RETAIN entry in file order. The reader pads a list to 1, 2,
// 3, 6 or 12 values; a list whose count it reported keeps the count written.
class CSSdfRvalueList : public CSHashedArray<CSSdfValue> {
public:
    // Equal lists: the same count and bit-identical values.
    int IsEqual(const CSSdfRvalueList *other) const;
    void GetHashValues(unsigned int &start, unsigned int &step) const;
};
