/*
 * Checks the memory summary, which joins kernel figures, a sibling's telemetry record and a scan
 * for mounted sparse bundles. The fixture lays out a small fake system root with proc, sys, dev
 * and media entries, and the code under test receives that root instead of the real one. A young
 * Kelvane record takes precedence and suppresses the scan; without one, the kernel figures and the
 * scan are used. The last test needs no files and checks the summary's texts, percentages and
 * saturating sums.
 */
#include "VornKit/Foundation/VornAtomicFile.h"
#include "VornKit/Suite/VornSuiteTelemetryBus.h"
#include "VornKit/Suite/VornSystemMemory.h"
#include "VornKit/Suite/tests/SuiteTestSupport.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Fixed so that a record's age depends only on the secondsAgo given to kelvane().
const VornWallClock kNow = VornWallClock(std::chrono::seconds(1767225600));
// Decimal units, as in the summary's texts. The meminfo figures are in units of 1024 bytes, so
// their expectations multiply by 1024 instead.
constexpr std::int64_t GB = 1000000000;
constexpr std::int64_t MB = 1000000;

class VornVirtualMemoryTest : public SuiteTestSupport::TemporaryHome {
protected:
    void SetUp() override {
        // Must come first, because the paths below are built from m_root.
        TemporaryHome::SetUp();
        m_system = m_root / "system-root";
        m_bus.emplace(m_root / "suite");
        // Removable volumes are mounted below a folder named after the user, so the fake mounts
        // need the real login name. Without a password entry the name stays empty.
        const passwd* entry = ::getpwuid(::getuid());
        m_user = entry != nullptr ? entry->pw_name : "";
    }
    // The path must be relative: joining an absolute one would discard m_system and point at the
    // real system.
    void put(const fs::path& relative, const std::string& text) {
        const fs::path file = m_system / relative;
        fs::create_directories(file.parent_path());
        ASSERT_TRUE(VornAtomicFile::write(file, text, VornAtomicFile::Links::replace));
    }
    void folder(const fs::path& path) { fs::create_directories(path); }
    // Publishes a record with figures that differ from the fake kernel's, so a test can tell which
    // source was used. The total of 0 is deliberate and tests the fallback to the kernel. The live
    // PID leaves age as the only reason to refuse the record.
    void kelvane(std::int64_t secondsAgo) {
        KelvaneLiveStatus status;
        status.timestamp = VornDate{1767225600 - secondsAgo};
        status.senderPID = ::getpid();
        status.physicalTotalBytes = 0;
        status.physicalUsedBytes = 3 * GB;
        status.swapUsedBytes = 2 * GB;
        status.swapFileCount = 2;
        status.pressureLevel = "warning";
        status.activeDiskPoolCount = 1;
        status.diskPoolVirtualBytes = 20 * GB;
        status.diskPoolNames = {"Pool-Z"};
        status.mountedRAMDiskCount = 1;
        status.ramDiskTotalBytes = 4 * GB;
        m_bus->publishRAMStatus(status, false);
    }
    // Reads the files anew on each call, so a test can change one and ask again.
    VornSystemMemory::KernelFigures kernel() { return VornSystemMemory::readKernelFigures(m_system); }

    fs::path m_system;
    std::string m_user;
    std::optional<VornSuiteTelemetryBus> m_bus;
};

TEST_F(VornVirtualMemoryTest, KernelFiguresComeFromMeminfoZramAndPressure) {
    // Used memory is MemTotal minus MemAvailable, 16000000 - 6000000 = 10000000 kB; MemFree plays
    // no part. Used swap is 2000000 - 500000 = 1500000 kB.
    put("proc/meminfo", "MemTotal:       16000000 kB\nMemFree:  100 kB\nMemAvailable:    6000000 kB\n"
                        "SwapTotal:       2000000 kB\nSwapFree:         500000 kB\nZswap:  1000 kB\n");
    // The figure taken is the 4096 bytes zram occupies, not the 8192 stored or the 2048 after
    // compression. Zswap's 1000 kB are added to it.
    put("sys/block/zram0/mm_stat", "  8192   2048   4096 0 4096 0 0 0 0\n");
    // A block device without mm_stat must not disturb the sum.
    put("sys/block/sda/size", "1\n");
    const auto figures = kernel();
    EXPECT_EQ(figures.physicalTotalBytes, 16000000LL * 1024);
    EXPECT_EQ(figures.physicalUsedBytes, 10000000LL * 1024);
    EXPECT_EQ(figures.compressedBytes, 4096 + 1000 * 1024);
    EXPECT_EQ(figures.swapTotalBytes, 2000000LL * 1024);
    EXPECT_EQ(figures.swapUsedBytes, 1500000LL * 1024);
    EXPECT_EQ(figures.pressureLevel, "normal") << "no PSI file";

    struct Pressure {
        const char* text;
        const char* level;
    };
    // Only avg10 of the "some" line decides. In the first case "full" stands at 50 and in the
    // third avg60 stands at 80, yet neither raises the level. The values place the warning limit
    // above 9.99 and up to 12.5, and the critical one above 12.5 and up to 45.
    for (const Pressure& p : {Pressure{"some avg10=12.50 avg60=1.00 avg300=0.00 total=5\nfull avg10=50.00\n", "warning"},
                              Pressure{"some avg10=45.00 avg60=1.00 avg300=0.00 total=5\n", "critical"},
                              Pressure{"some avg10=9.99 avg60=80.00 avg300=0.00 total=5\n", "normal"},
                              Pressure{"garbage\n", "normal"}}) {
        SCOPED_TRACE(p.text);
        put("proc/pressure/memory", p.text);
        EXPECT_EQ(kernel().pressureLevel, p.level);
    }

    // The pressure file still holds garbage and the zram entry stays, yet without meminfo the
    // compressed figure is 0 too.
    fs::remove(m_system / "proc" / "meminfo");
    const auto fallback = kernel();
    EXPECT_GT(fallback.physicalTotalBytes, 0) << "the page count still gives the total";
    EXPECT_EQ(fallback.physicalUsedBytes, 0);
    EXPECT_EQ(fallback.compressedBytes, 0);
    EXPECT_EQ(fallback.swapTotalBytes, 0);
    EXPECT_FALSE(fallback.swapEncrypted);
}

TEST_F(VornVirtualMemoryTest, SwapIsEncryptedOnlyWhenEveryAreaLiesOnDmCrypt) {
    const std::string header = "Filename\t\t\t\tType\t\tSize\t\tUsed\t\tPriority\n";
    // A device mapper UUID starting with CRYPT- marks encryption. dm-2 is an LVM volume without
    // that mark, so its slave dm-0 has to be followed to find the encrypted layer.
    put("sys/class/block/dm-1/dm/uuid", "CRYPT-PLAIN-cryptswap\n");
    put("sys/class/block/dm-2/dm/uuid", "LVM-abcdef\n");
    put("sys/class/block/dm-2/slaves/dm-0", "");
    put("sys/class/block/dm-0/dm/uuid", "CRYPT-LUKS2-0123-root\n");
    put("sys/class/block/zram0/size", "1\n");
    put("sys/class/block/sda2/partition", "2\n");
    // The entries under sys/dev/block are keyed by major:minor, the form mountinfo uses, and serve
    // to find the device below a swap file.
    put("sys/dev/block/254:0/dm/uuid", "CRYPT-LUKS2-0123-root\n");
    put("sys/dev/block/8:2/partition", "2\n");
    put("dev/dm-2", "");
    folder(m_system / "dev" / "mapper");
    // The target is relative to dev/mapper and so resolves to dev/dm-2 inside the fake root.
    fs::create_symlink("../dm-2", m_system / "dev" / "mapper" / "vg-swap");
    // The root file system lies on the encrypted 254:0 and /data on the plain partition 8:2. A
    // swap file therefore takes its answer from the mount that holds it.
    put("proc/self/mountinfo", "22 1 254:0 / / rw,relatime shared:1 - ext4 /dev/mapper/root rw\n"
                               "30 22 8:2 / /data rw - ext4 /dev/sda2 rw\n");
    struct Case {
        const char* swaps;
        bool encrypted;
    };
    // The swap file under /data matches the root mount as well, so the more specific mount must
    // win. Its \040 is the kernel's escape for a space. One plain area makes the whole answer
    // false, and so does an empty list: no swap is not encrypted swap.
    const Case cases[] = {
        {"/dev/dm-1 partition 1000 0 -2\n", true},
        {"/dev/mapper/vg-swap partition 1000 0 -2\n", true},
        {"/swapfile file 1000 0 -2\n", true},
        {"/dev/zram0 partition 1000 0 100\n", false},
        {"/dev/sda2 partition 1000 0 -2\n", false},
        {"/data/swap\\040file file 1000 0 -2\n", false},
        {"/dev/dm-1 partition 1000 0 -2\n/dev/zram0 partition 1000 0 100\n", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.swaps);
        // The header line is kept in front, even in the empty case, and must not be taken for a
        // swap area.
        put("proc/swaps", header + c.swaps);
        EXPECT_EQ(VornSystemMemory::isSwapEncrypted(m_system), c.encrypted);
    }
    fs::remove(m_system / "proc" / "swaps");
    EXPECT_FALSE(VornSystemMemory::isSwapEncrypted(m_system));
}

TEST_F(VornVirtualMemoryTest, AFreshKelvaneRecordIsTrustedAndAnOldOneLeavesTheKernelAndTheScan) {
    put("proc/meminfo", "MemTotal: 8000000 kB\nMemAvailable: 2000000 kB\nSwapTotal: 1000000 kB\n"
                        "SwapFree: 23437 kB\n");
    // Works out to 976563 * 1024 = 1000000512 bytes, below the record's 2 GB, so the larger value
    // is the record's while it is trusted.
    const std::int64_t kernelSwapUsed = (1000000 - 23437) * 1024LL; // about 1 GB
    // The bundle and its mounted volume exist during both reads, so a count of 0 in the first
    // shows that the scan was skipped.
    folder(m_root / "cache" / "Kelvane" / "Pools" / "Pool-A.sparsebundle");
    put("proc/self/mountinfo", "40 22 7:1 / /media/" + m_user + "/Pool-A rw - hfsplus /dev/loop1 rw\n");
    folder(m_system / "media" / m_user / "Pool-A");

    // The ages 17 and 19 lie on either side of the trust limit, with everything else equal.
    kelvane(17);
    const VornVirtualMemorySummary trusted = m_bus->readVirtualMemorySummary(kNow, m_system);
    EXPECT_TRUE(trusted.isKelvaneRunning);
    EXPECT_EQ(trusted.physicalTotalBytes, 8000000LL * 1024) << "the record's 0 gives way to the kernel";
    EXPECT_EQ(trusted.physicalUsedBytes, 3 * GB);
    EXPECT_EQ(trusted.swapUsedBytes, 2 * GB) << "the larger of record and kernel";
    EXPECT_EQ(trusted.swapFileCount, 2);
    EXPECT_EQ(trusted.pressureLevel, "warning");
    EXPECT_EQ(trusted.diskPoolNames, std::vector<std::string>{"Pool-Z"});
    EXPECT_EQ(trusted.mountedSparseDiskCount, 0) << "volumes are not scanned";

    // Replaces the earlier record with an older one. Its pools, RAM disk and swap files must all
    // disappear from the summary, not just its memory figures.
    kelvane(19);
    const VornVirtualMemorySummary untrusted = m_bus->readVirtualMemorySummary(kNow, m_system);
    EXPECT_FALSE(untrusted.isKelvaneRunning);
    EXPECT_EQ(untrusted.swapUsedBytes, kernelSwapUsed);
    EXPECT_EQ(untrusted.swapFileCount, 0);
    EXPECT_EQ(untrusted.activeDiskPoolCount, 0);
    EXPECT_EQ(untrusted.mountedRAMDiskCount, 0);
    EXPECT_TRUE(untrusted.diskPoolNames.empty());
    EXPECT_EQ(untrusted.pressureLevel, "normal");
    EXPECT_EQ(untrusted.mountedSparseDiskCount, 1);
    EXPECT_EQ(untrusted.sparseDiskNames, std::vector<std::string>{"Pool-A"});
    EXPECT_GT(untrusted.sparseDiskVirtualBytes, 0);
}

TEST_F(VornVirtualMemoryTest, SparseBundlesAreFoundOnceInBothPoolFoldersAndOnlyWhenMounted) {
    const fs::path pools = m_root / "cache" / "Kelvane" / "Pools";
    const fs::path custom = m_root / "custom pools";
    // Pool-A exists in both folders and must be listed once, and Pool-B's extension tests that
    // letter case is ignored. The hidden bundle and the .dmg must be left out.
    for (const fs::path& bundle : {pools / "Pool-A.sparsebundle", pools / "Pool-B.SparseBundle",
                                   pools / "Unmounted.sparsebundle", pools / ".Hidden.sparsebundle",
                                   pools / "Pool-D.dmg", custom / "Pool-A.sparsebundle", custom / "Pool-C.sparsebundle"}) {
        folder(bundle);
    }
    std::string mountinfo;
    // Hidden and Pool-D get volumes as well, so a missing mount is not what excludes them. Pool-C
    // is mounted from the start, and only the config setting brings it into the list.
    for (const char* name : {"Pool-A", "Pool-C", "Hidden", "Pool-D"}) {
        mountinfo += "40 22 7:1 / /media/" + m_user + "/" + name + " rw - hfsplus /dev/loop1 rw\n";
        folder(m_system / "media" / m_user / name);
    }
    // Pool-B is mounted under /run/media, the other place where volumes are looked for.
    mountinfo += "41 22 7:2 / /run/media/" + m_user + "/Pool-B rw - hfsplus /dev/loop2 rw\n";
    folder(m_system / "run" / "media" / m_user / "Pool-B");
    put("proc/self/mountinfo", mountinfo);

    const fs::path config = m_root / "data" / "Kelvane" / "config.json";
    fs::create_directories(config.parent_path());
    // Takes a new summary each time, so a changed config file is picked up. Sorting is needed
    // because directory order is unspecified.
    const auto names = [&] {
        std::vector<std::string> found = m_bus->readVirtualMemorySummary(kNow, m_system).sparseDiskNames;
        std::sort(found.begin(), found.end());
        return found;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"Pool-A", "Pool-B"})) << "no config";
    // The path carries a leading space and a trailing newline, which must be trimmed for the
    // folder to be found.
    ASSERT_TRUE(VornAtomicFile::write(
        config, nlohmann::json{{"customPoolDirectory", " " + custom.string() + "\n"}}.dump(),
        VornAtomicFile::Links::replace));
    EXPECT_EQ(names(), (std::vector<std::string>{"Pool-A", "Pool-B", "Pool-C"}));
    // A blank path, a number, a document that is no object and broken JSON all leave the default
    // folder in use.
    for (const char* ignored : {R"({"customPoolDirectory":"  \n"})", R"({"customPoolDirectory":5})", "[1]", "{"}) {
        SCOPED_TRACE(ignored);
        ASSERT_TRUE(VornAtomicFile::write(config, ignored, VornAtomicFile::Links::replace));
        EXPECT_EQ(names(), (std::vector<std::string>{"Pool-A", "Pool-B"}));
    }
}

TEST(VornVirtualMemorySummary, BadgeAndTokenTexts) {
    // Sets the RAM disk count to 1 whenever ramBytes is positive, so that count and size agree.
    const auto summary = [](std::int64_t pools, std::int64_t poolBytes, std::int64_t ramBytes, std::int64_t swapTotal,
                            std::int64_t swapUsed) {
        VornVirtualMemorySummary s;
        s.activeDiskPoolCount = pools;
        s.diskPoolVirtualBytes = poolBytes;
        s.mountedRAMDiskCount = ramBytes > 0 ? 1 : 0;
        s.ramDiskTotalBytes = ramBytes;
        s.swapTotalBytes = swapTotal;
        s.swapUsedBytes = swapUsed;
        return s;
    };
    struct Badge {
        VornVirtualMemorySummary s;
        const char* text;
    };
    // A pool hides the swap text, even with 2 GB of swap configured. Swap with a known total shows
    // used and total, while a total of 0 leaves only the used part. RAM disk and swap are joined
    // by a plus sign, and with nothing to show the text is empty.
    for (const Badge& b : {Badge{summary(1, 20 * GB, 0, 2 * GB, 0), "Pool 20.00 GB"},
                           Badge{summary(0, 0, 0, 2 * GB, 0), "Swap 0 B / 2.00 GB"},
                           Badge{summary(0, 0, 4 * GB, 0, 512 * MB), "RAMDisk 4.00 GB + Swap 512.0 MB"},
                           Badge{summary(0, 0, 0, 0, 0), ""}}) {
        SCOPED_TRACE(b.text);
        EXPECT_EQ(b.s.compactBadgeText(), b.text);
    }
    struct Token {
        std::int64_t used;
        std::int64_t allocated;
        const char* text;
    };
    // Used bytes come first, and the allocated ones stand in when nothing is used. 3460 MB is 3.46
    // GB and rounds to 3.5G, 250 MB stays in megabytes, and 150 and 12 GB show no decimals.
    for (const Token& t : {Token{150 * GB, 0, "150G"}, Token{3460 * MB, 0, "3.5G"}, Token{250 * MB, 0, "250M"},
                           Token{0, 12 * GB, "12G"}, Token{0, 2500 * MB, "2.5G"}, Token{0, 0, "0G"}}) {
        SCOPED_TRACE(t.text);
        EXPECT_EQ(summary(0, 0, 0, t.allocated, t.used).compactVirtualUsedToken(), t.text);
    }

    // More swap is used than the total says, 3 GB against 1 GB. The allocated size grows to the
    // used 3 GB, so the percentages stop at 100 instead of reaching 300.
    VornVirtualMemorySummary over = summary(0, 0, 0, 1 * GB, 3 * GB);
    EXPECT_EQ(over.totalVirtualAllocatedBytes(), 3 * GB);
    EXPECT_EQ(over.virtualUsedPercent(), 100.0);
    EXPECT_EQ(over.swapUsedPercent(), 100.0);
    EXPECT_EQ(over.virtualSpaceUsageText(), "3.00 GB / 3.00 GB");
    EXPECT_EQ(VornVirtualMemorySummary{}.virtualSpaceUsageText(), "0 B");
    // A physical total of 0 gives 0 percent instead of a division by zero.
    EXPECT_EQ(VornVirtualMemorySummary{}.physicalUsedPercent(), 0.0);

    // Pool, RAM disk and swap are each at the 64-bit maximum, so the sum must stop there and not
    // wrap to a negative number.
    VornVirtualMemorySummary huge = summary(1, INT64_MAX, INT64_MAX, INT64_MAX, 0);
    EXPECT_EQ(huge.totalEffectiveMemoryCapacityBytes(), INT64_MAX) << "foreign figures never overflow";

    VornVirtualMemorySummary ram = summary(0, 0, 4 * GB, 0, 0);
    EXPECT_EQ(ram.totalVirtualUsedBytes(), 4 * GB) << "a RAM disk counts as fully used";
    EXPECT_TRUE(ram.isAnyVirtualMemoryActive());
    // A RAM disk alone makes virtual memory active without making swap active.
    EXPECT_FALSE(ram.isSwapActive());
}

} // namespace
