// The region registry: the regions of the elaborated design that the simulator has named to
// the IDE, by the handles the IDE sends back in later commands. A handle is an index into
// the registry with the region's kind in its two low bits, never an address.
#pragma once

#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

class CSDesignUnit;
class CSElabInfo;

class CSRegionRegistry {
public:
    // Handles stay below 2^31: index << 2 with the tag, index from 1 (0 names the top).
    static constexpr uint32_t kMaxEntries = (1u << 29) - 1;

    // The handle of an elaboration record with a frame of its own (an instance, a block or
    // a subprogram activation level), registered when new; the same record always gets the
    // same handle. 0 for null, a record without frame, or a full registry.
    uint32_t RegisterInstance(CSElabInfo *record);
    // The handle of a package unit, registered when new.
    uint32_t RegisterPackage(CSDesignUnit *package);
    // The registered record or package of a handle; null when the handle was never handed
    // out or its tag is not that kind.
    CSElabInfo *FindInstance(uint32_t handle) const;
    CSDesignUnit *FindPackage(uint32_t handle) const;
    // Registered regions so far.
    size_t GetCount() const;

private:
    struct Entry {
        const void *region; // a CSElabInfo or a CSDesignUnit; not owned
        uint32_t tag;
    };
    uint32_t Register(const void *region, uint32_t tag);
    const void *Find(uint32_t handle, uint32_t tag) const;

    // The run thread registers the levels of a stack report while the main thread may
    // already browse the paused design.
    mutable std::mutex m_lock;
    std::vector<Entry> m_entries{Entry{nullptr, 0}}; // by index; entry 0 unused
    std::unordered_map<const void *, uint32_t> m_handles;
};

// The registry of the process: regions stay registered for its whole life.
extern CSRegionRegistry RegionRegistry;
