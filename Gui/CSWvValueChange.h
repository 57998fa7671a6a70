// Value changes of waveform objects: one object per distinct value of an object, shared by
// every time point at which the object takes that value.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <ostream>

#include "Gui/CSWvWaveRadix.h"
#include "Gui/CSWvWaveType.h"
#include "Platform/CString.h"

class CSWvWaveObject;

// The base class is the composite change of an array or record object: it stands for "an
// element or field changed here" and has no value of its own.
class CSWvValueChange {
public:
    explicit CSWvValueChange(CSWvWaveObject *object) : m_object(object) { ++m_nNumValues; }
    virtual ~CSWvValueChange() { --m_nNumValues; }
    CSWvValueChange(const CSWvValueChange &) = delete;
    CSWvValueChange &operator=(const CSWvValueChange &) = delete;

    // The value kind; 0 for the composite change.
    virtual int GetType() const { return 0; }
    virtual void Print(std::ostream &out, CSWvWaveRadix radix) const {}
    virtual double ConvertToDouble() const { return 0; }
    virtual int IsEqual(const CSWvValueChange *other) const
    {
        return m_object == other->m_object;
    }
    virtual void AddHashValue(unsigned &h1, unsigned &h2) const
    {
        AddWord(h1, h2, reinterpret_cast<uintptr_t>(m_object));
    }

    // The double hash of the value for the object's set of changes.
    void GetHashValues(unsigned &h1, unsigned &h2) const
    {
        h1 = 0;
        h2 = 1;
        AddHashValue(h1, h2);
    }
    CSWvWaveObject *GetObject() const { return m_object; }

    // Live value changes of the process.
    static std::atomic<long> m_nNumValues;

protected:
    static void AddWord(unsigned &h1, unsigned &h2, uint64_t x)
    {
        h1 = h1 ^ (h1 << 2) ^ static_cast<unsigned>(x ^ (x >> 32));
        h2 = h2 ^ (h2 << 3) ^ static_cast<unsigned>(x ^ (x >> 32));
    }
    static void AddBytes(unsigned &h1, unsigned &h2, const void *data, size_t count)
    {
        const auto *bytes = static_cast<const signed char *>(data);
        for (size_t i = 0; i < count; ++i) {
            h1 = h1 ^ (h1 << 2) ^ static_cast<unsigned>(bytes[i]);
            h2 = h2 ^ (h2 << 3) ^ static_cast<unsigned>(bytes[i]);
        }
    }

private:
    CSWvWaveObject *m_object; // not owned
};

// A change holding one value of type V for a value kind.
template <class V, int KIND> class CSWvValueChangeT : public CSWvValueChange {
public:
    CSWvValueChangeT(CSWvWaveObject *object, V value)
        : CSWvValueChange(object), m_value(std::move(value))
    {
    }
    int GetType() const override { return KIND; }
    int IsEqual(const CSWvValueChange *other) const override
    {
        return other->GetType() == KIND &&
               static_cast<const CSWvValueChangeT *>(other)->m_value == m_value;
    }
    const V &GetValue() const { return m_value; }

protected:
    V m_value;
};

class CSWvEnumValue : public CSWvValueChangeT<int, CSWvEnumValueType> {
public:
    using CSWvValueChangeT::CSWvValueChangeT;
    void Print(std::ostream &out, CSWvWaveRadix radix) const override;
    void AddHashValue(unsigned &h1, unsigned &h2) const override
    {
        AddWord(h1, h2, static_cast<unsigned>(m_value));
    }
};

class CSWvIntValue : public CSWvValueChangeT<int, CSWvIntValueType> {
public:
    using CSWvValueChangeT::CSWvValueChangeT;
    void Print(std::ostream &out, CSWvWaveRadix radix) const override;
    double ConvertToDouble() const override { return m_value; }
    void AddHashValue(unsigned &h1, unsigned &h2) const override
    {
        AddWord(h1, h2, static_cast<unsigned>(m_value));
    }
};

class CSWvPhysicalValue : public CSWvValueChangeT<int64_t, CSWvPhysicalValueType> {
public:
    using CSWvValueChangeT::CSWvValueChangeT;
    void Print(std::ostream &out, CSWvWaveRadix radix) const override;
    double ConvertToDouble() const override { return static_cast<double>(m_value); }
    void AddHashValue(unsigned &h1, unsigned &h2) const override
    {
        AddBytes(h1, h2, &m_value, sizeof m_value);
    }
};

class CSWvRealValue : public CSWvValueChangeT<double, CSWvRealValueType> {
public:
    using CSWvValueChangeT::CSWvValueChangeT;
    void Print(std::ostream &out, CSWvWaveRadix radix) const override;
    double ConvertToDouble() const override { return m_value; }
    // Equal values hash alike: 0.0 and -0.0 compare equal, so both hash as 0.0.
    void AddHashValue(unsigned &h1, unsigned &h2) const override
    {
        const double value = m_value == 0 ? 0.0 : m_value;
        AddBytes(h1, h2, &value, sizeof value);
    }
};

class CSWvHandleValue : public CSWvValueChangeT<CString, CSWvHandleValueType> {
public:
    using CSWvValueChangeT::CSWvValueChangeT;
    void Print(std::ostream &out, CSWvWaveRadix radix) const override { out << m_value.c_str(); }
    void AddHashValue(unsigned &h1, unsigned &h2) const override
    {
        AddBytes(h1, h2, m_value.c_str(), static_cast<size_t>(m_value.GetLength()));
    }
};
