// The region registry of connected mode.
#include "Maxel/CSRegionRegistry.h"

#include "Common/CSPipeRecords.h"
#include "VhdlVM/CSElabInfo.h"

// The process-wide registry. Its handles are sent to the IDE and must stay valid for the process's
// whole life.
CSRegionRegistry RegionRegistry;

// The largest index, shifted and combined with any tag, must stay under the pipe's region limit.
static_assert((CSRegionRegistry::kMaxEntries << 2 | CSPipeHandle::kTagMask) <
                  CSPipeHandle::kRegionLimit,
              "region handles stay below 2^31");

uint32_t CSRegionRegistry::Register(const void *region, uint32_t tag)
{
    // The run thread and the main thread can both register and look up regions at the same time.
    std::lock_guard<std::mutex> hold(m_lock);
    const auto known = m_handles.find(region);
    // A region that is already known gets its first handle again, so a handle the IDE holds never
    // changes.
    if (known != m_handles.end())
        return known->second;
    // Entry 0 is a placeholder, so the next index equals the size. The largest index ever handed
    // out is therefore kMaxEntries.
    if (m_entries.size() > kMaxEntries)
        return 0;
    // For example, the first registration sees a size of 1 and returns 1 << 2 | tag. The handle
    // itself is never 0, because index 0 is not used.
    const uint32_t handle = static_cast<uint32_t>(m_entries.size()) << 2 | tag;
    m_entries.push_back({region, tag});
    m_handles.emplace(region, handle);
    return handle;
}

const void *CSRegionRegistry::Find(uint32_t handle, uint32_t tag) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    const uint32_t index = handle >> 2;
    // Rejects a handle whose low bits name the other kind, index 0 (which names the top), or an
    // index never handed out. The stored tag is checked as well.
    if ((handle & CSPipeHandle::kTagMask) != tag || index == 0 || index >= m_entries.size() ||
        m_entries[index].tag != tag)
        return nullptr;
    return m_entries[index].region;
}

uint32_t CSRegionRegistry::RegisterInstance(CSElabInfo *record)
{
    // Only records with frame data can be browsed, so any others get no handle.
    if (!record || !record->GetVarData())
        return 0;
    return Register(record, CSPipeHandle::kInstanceRegion);
}

uint32_t CSRegionRegistry::RegisterPackage(CSDesignUnit *package)
{
    return package ? Register(package, CSPipeHandle::kPackageRegion) : 0;
}

CSElabInfo *CSRegionRegistry::FindInstance(uint32_t handle) const
{
    return static_cast<CSElabInfo *>(
        const_cast<void *>(Find(handle, CSPipeHandle::kInstanceRegion)));
}

CSDesignUnit *CSRegionRegistry::FindPackage(uint32_t handle) const
{
    return static_cast<CSDesignUnit *>(
        const_cast<void *>(Find(handle, CSPipeHandle::kPackageRegion)));
}

size_t CSRegionRegistry::GetCount() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    // The placeholder entry 0 is not counted.
    return m_entries.size() - 1;
}
