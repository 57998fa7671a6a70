// CSVitalObject, the built-in object of one accelerated VITAL call site, with its slot
// words (the call's actuals, bound by the VITAL instructions), the factory that makes the
// object of a VITAL function number, and CSVitalObjects, the objects of an instance.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Common/CSObject.h"
#include "Platform/BaseTypes.h"

class CSRTArray;
class CSRTComposite;
class CSRTDriver;
class CSRTSignal;

// The run-time object of one call site. Slot word i belongs to the subprogram's i-th
// formal (declaration order), the word after the last formal to a function's result. A
// slot word is pointer-sized and holds, by the kind of actual, the address of the frame
// slot of a constant, variable or expression (a composite through its reference in that
// slot), or the run-time signal itself; nothing outside the object reads the layout.
// Objects live on the run-time heap.
class CSVitalObject : public CSObject {
    DECLARE_DYNAMIC(CSVitalObject)

public:
    ~CSVitalObject() override = default;
    CSVitalObject &operator=(const CSVitalObject &) = delete;

    // A new object of the same class for the call site in a duplicated instance: the slot
    // words copied (the duplicate's own bindings rebind them before any Execute); what
    // the object found at run time (drivers, first-call state) starts afresh.
    virtual CSVitalObject *Clone() const = 0;
    // Performs the subprogram on the bound slots; nonzero lets the calling process go on
    // (no object of this family answers 0, which would suspend it at the call).
    virtual int Execute() = 0;
    // The wire and signal delays, which a wire process prepares before the run (Bind).
    virtual int IsWireDelay() const { return 0; }
    virtual int NeedsInit() const { return 0; }
    // Once, after the once-only bindings and before the first Execute.
    virtual void Init() {}
    virtual const char *GetClassName() const { return "unknown"; }
    // A wire delay merges its wire into the signal net for the process; 1 when it did.
    virtual int AbsorbWire(int processId) { return 0; }
    // The object's storage in bytes.
    virtual int GetSize() const = 0;
    virtual int GetSlotCount() const = 0;

    void SetSlot(int i, void *word) { m_pSlots[i] = word; }
    void *GetSlot(int i) const { return m_pSlots[i]; }

    static void *operator new(size_t bytes);
    static void operator delete(void *object, size_t bytes);

protected:
    explicit CSVitalObject(void **slots) : m_pSlots(slots) {}

    // The value of slot i by the kind of its actual. A std_ulogic code outside the nine
    // values, or a missing composite, is broken code.
    DWORD *Word(int i) const { return static_cast<DWORD *>(m_pSlots[i]); }
    int Code(int i) const;
    bool Bool(int i) const;
    int64_t Time(int i) const;
    CSRTComposite *Composite(int i) const;
    // A one-dimensional array (delays, logic vectors, maps).
    const CSRTArray *Array(int i) const;
    CSRTSignal *Signal(int i) const { return static_cast<CSRTSignal *>(m_pSlots[i]); }
    void SetCode(int i, int code) const;
    // Stores a new composite (a reference the slot takes) into a result slot.
    void SetComposite(int i, CSRTComposite *value) const;

private:
    void **m_pSlots; // the words that follow in the object itself
};

// The N slot words of a class family.
template <int N> class CSVitalObjectSZ : public CSVitalObject {
public:
    int GetSlotCount() const override { return N; }

protected:
    CSVitalObjectSZ() : CSVitalObject(m_words) {}
    CSVitalObjectSZ(const CSVitalObjectSZ &other) : CSVitalObject(m_words)
    {
        for (int i = 0; i < N; ++i)
            m_words[i] = other.m_words[i];
    }

private:
    void *m_words[N] = {};
};

// What every concrete class has alike: its copy, its size and its name (Self::kName).
template <class Self, class Base> class CSVitalConcrete : public Base {
public:
    CSVitalObject *Clone() const override { return new Self(static_cast<const Self &>(*this)); }
    int GetSize() const override { return static_cast<int>(sizeof(Self)); }
    const char *GetClassName() const override { return Self::kName; }
};

// The objects of one instance, in the order code generation made them; an object's
// position is its operand in the VITAL instructions. Owns them.
class CSVitalObjects {
public:
    // Positions fit the instructions' 16-bit word.
    static constexpr int kMaxPosition = 0x7FFF;

    CSVitalObjects() = default;
    CSVitalObjects(const CSVitalObjects &) = delete;
    CSVitalObjects &operator=(const CSVitalObjects &) = delete;
    ~CSVitalObjects();

    // The object's position.
    int Add(CSVitalObject *object);
    // Null for a position without object.
    CSVitalObject *GetAt(int position) const
    {
        return position >= 0 && static_cast<size_t>(position) < m_objects.size()
                   ? m_objects[static_cast<size_t>(position)]
                   : nullptr;
    }
    int GetSize() const { return static_cast<int>(m_objects.size()); }
    // Clones of the objects in the same order, so that the instructions of a duplicated
    // instance find their own objects at the model's positions.
    std::unique_ptr<CSVitalObjects> Dup() const;

private:
    std::vector<CSVitalObject *> m_objects;
};

// The object of a VITAL function number, its slot words cleared. Before the first object
// the primitives' tables are built. An unknown number is the internal error "illegal vital
// function %d" and gives none.
CSVitalObject *CSVitalNewObject(int number);
// The kinds of the slots an object of the number reads, one letter a slot in order: 's' a
// signal, 'v' a variable, 'c' a constant (or expression), 'r' a function's result; null
// for a number without object.
const char *CSVitalSlotKinds(int number);
