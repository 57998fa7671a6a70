// CSVitalObject, the run-time state of one accelerated VITAL call, and CSVitalObjects, the
// VITAL objects of an instance, which the VITAL wire processes find by index.
#pragma once

#include <memory>
#include <vector>

// The operations of a VITAL object that the run-time calls; the VITAL package's objects
// (wire delays among them) supply them.
class CSVitalObject {
public:
    virtual ~CSVitalObject() = default;

    // Runs the call once: a wire delay schedules its input's value on its output driver
    // after the wire delay, preparing itself first when that was not done.
    virtual void Execute() = 0;
    // 1 when the object can be prepared before the run (wire delays).
    virtual int CanPrepare() const { return 0; }
    // Absorbs the wire of the process into the output signal's net; 1 when it did, and the
    // process is no longer needed.
    virtual int AbsorbWire(int processId) { return 0; }
    // Binds the process's driver of the output signal, fixes a constant delay and lets the
    // driver update directly where the signal allows.
    virtual void Prepare(int processId) {}
    // The object's storage in bytes, for the elaboration statistics.
    virtual int GetSize() const = 0;
    // A new object in the state this one had when elaboration made it, for the same call in
    // a duplicated instance; it is prepared for the duplicate's own process before the run.
    virtual CSVitalObject *Clone() const = 0;
};

// The VITAL objects of one instance, in the order elaboration made them; owns them.
class CSVitalObjects {
public:
    // The object's index.
    int Add(CSVitalObject *object)
    {
        m_objects.emplace_back(object);
        return static_cast<int>(m_objects.size()) - 1;
    }
    // Null for an index without object.
    CSVitalObject *GetAt(int index) const
    {
        return index >= 0 && static_cast<size_t>(index) < m_objects.size()
                   ? m_objects[static_cast<size_t>(index)].get()
                   : nullptr;
    }
    int GetSize() const { return static_cast<int>(m_objects.size()); }
    // A list of clones of the objects in the same order, so that the instructions of a
    // duplicated instance find their own objects at the model's indexes.
    std::unique_ptr<CSVitalObjects> Dup() const
    {
        auto copy = std::make_unique<CSVitalObjects>();
        for (const std::unique_ptr<CSVitalObject> &object : m_objects)
            copy->Add(object->Clone());
        return copy;
    }

private:
    std::vector<std::unique_ptr<CSVitalObject>> m_objects;
};
