#pragma once
// One snapshot of the machine's memory as the suite shows it: physical, compressed and swap
// memory, and the virtual expansion the memory-offload app adds with disk pools, sparse-bundle
// disks and RAM disks, with the short texts that badges and gauges show. In memory only.

#include <cstdint>
#include <string>
#include <vector>

struct VornVirtualMemorySummary {
    std::int64_t physicalTotalBytes = 0;
    std::int64_t physicalUsedBytes = 0;
    std::int64_t compressedBytes = 0;
    std::int64_t swapTotalBytes = 0;
    std::int64_t swapUsedBytes = 0;
    std::int64_t swapFileCount = 0; // known only from the offload app
    bool swapEncrypted = false;
    std::string pressureLevel = "normal"; // "normal", "warning" or "critical"
    bool isKelvaneRunning = false;        // the figures include a fresh offload-app record
    std::int64_t activeDiskPoolCount = 0;
    std::int64_t diskPoolVirtualBytes = 0;
    std::int64_t diskPoolActualDiskBytes = 0;
    std::vector<std::string> diskPoolNames;
    std::int64_t mountedSparseDiskCount = 0;
    std::int64_t sparseDiskVirtualBytes = 0;
    std::int64_t sparseDiskActualBytes = 0;
    std::vector<std::string> sparseDiskNames;
    std::int64_t mountedRAMDiskCount = 0;
    std::int64_t ramDiskTotalBytes = 0;
    std::vector<std::string> ramDiskNames;
    std::int64_t frozenAppCount = 0;
    std::vector<std::int32_t> frozenPIDs;
    std::int64_t reclaimedFromFrozenBytes = 0;

    bool operator==(const VornVirtualMemorySummary&) const = default;

    bool isSwapActive() const { return swapUsedBytes > 0 || swapTotalBytes > 0; }
    bool isKelvaneVirtualExpansionActive() const;
    bool isAnyVirtualMemoryActive() const { return isKelvaneVirtualExpansionActive() || swapUsedBytes > 0; }
    /// Pools, sparse disks and RAM disks together.
    std::int64_t totalKelvaneVirtualCapacityBytes() const;
    /// The larger of swap total and used, plus the offload app's capacity.
    std::int64_t totalVirtualAllocatedBytes() const;
    /// Swap used plus what pools and sparse disks occupy plus the RAM disks (always fully used).
    std::int64_t totalVirtualUsedBytes() const;
    std::int64_t totalEffectiveMemoryCapacityBytes() const;
    std::int64_t totalEffectiveUsedBytes() const;
    /// Percentages clamped into [0, 100]; 0 without a positive total.
    double physicalUsedPercent() const;
    double swapUsedPercent() const;
    double virtualUsedPercent() const;
    /// "3.20 GB / 10.00 GB", or "0 B" with nothing allocated.
    std::string virtualSpaceUsageText() const;
    /// "150G", "3.5G", "250M", "12G", "2.5G", "0G": the used (else allocated) virtual space.
    std::string compactVirtualUsedToken() const;
    /// "Pool 20.00 GB + vDisk … + RAMDisk … + Swap …", or "" with nothing to show.
    std::string compactBadgeText() const;
};
