/*
 * Checks how the suite's live status records are read from JSON, written back and clamped. Small
 * builders put a common timestamp and sender around a JSON body, and the tests then drop, mistype
 * or exceed single values. Two reading styles appear: Kelvane, Fintry, Dorrow, Harlun and Sorvik
 * records are tested for strictness, while Tamsel and Quenby fill missing keys with defaults and
 * pull numbers into range as they decode. Round trips through toJSON and fromJSON confirm that
 * nothing is lost.
 */
#include "VornKit/Suite/VornSuiteLiveStatus.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

// Has no braces and no trailing comma, because object() adds the braces and bodies bring their own
// comma.
const char* const kStamp = R"("timestamp":"2026-01-05T09:30:12Z","senderPID":77)";

// A body is either empty or starts with a comma, since it follows the stamp directly. Malformed
// text makes parse throw, which fails the test that built it.
nlohmann::json object(const std::string& body) { return nlohmann::json::parse("{" + std::string(kStamp) + body + "}"); }

// Holds the required keys and leaves out offloadProgress, so tests can add that one or erase
// another from a fresh copy.
nlohmann::json kelvaneObject() {
    return object(R"(,"physicalTotalBytes":17179869184,"physicalUsedBytes":8000000000,"compressedBytes":1000,)"
                  R"("usedPercent":46.5,"swapTotalBytes":2000000000,"swapUsedBytes":0,"swapFileCount":2,)"
                  R"("swapEncrypted":true,"pressureLevel":"normal","healthScore":88,"activeDiskPoolCount":0,)"
                  R"("diskPoolVirtualBytes":0,"diskPoolActualDiskBytes":0,"diskPoolNames":[],)"
                  R"("mountedSparseDiskCount":0,"sparseDiskVirtualBytes":0,"sparseDiskActualBytes":0,)"
                  R"("sparseDiskNames":[],"mountedRAMDiskCount":1,"ramDiskTotalBytes":4000000000,)"
                  R"("ramDiskNames":["Scratch"],"frozenAppCount":1,"frozenPIDs":[4242],)"
                  R"("reclaimedFromFrozenBytes":5)");
}

TEST(VornSuiteLiveStatus, KelvaneNeedsEveryKeyButItsProgress) {
    nlohmann::json kelvane = kelvaneObject();
    const auto status = KelvaneLiveStatus::fromJSON(kelvane.dump());
    ASSERT_TRUE(status);
    EXPECT_EQ(status->offloadProgress, std::nullopt);
    EXPECT_TRUE(status->hasVirtualDiskExpansion()) << "one RAM disk";
    EXPECT_EQ(status->totalVirtualPoolCapacityBytes(), 0) << "RAM disks are no pool";
    EXPECT_EQ(status->frozenPIDs, std::vector<std::int32_t>{4242});
    // A round trip must give an equal record, including the empty optional progress.
    EXPECT_EQ(KelvaneLiveStatus::fromJSON(*status->toJSON()), status);

    // clamped() raises the 0 total steps to 1 and lowers the fraction from 1.3 to 1.0.
    const KelvaneOffloadLiveProgress progress =
        KelvaneOffloadLiveProgress{status->timestamp, true, false, 0, 0, 1.3, "Phase", "Evre", "d", "d", 1, 2, {"A"},
                                   "warning"}
            .clamped();
    EXPECT_EQ(progress.totalSteps, 1);
    EXPECT_EQ(progress.fractionCompleted, 1.0);
    // Carries the same out-of-range step count and fraction as JSON, to show that decoding does
    // not clamp them as clamped() does.
    kelvane["offloadProgress"] = nlohmann::json::parse(
        R"({"timestamp":"2026-01-05T09:30:12Z","isRunning":true,"isCompletedSummary":false,"stepIndex":0,)"
        R"("totalSteps":0,"fractionCompleted":1.3,"phaseTitleEN":"P","phaseTitleTR":"E","detailEN":"d",)"
        R"("detailTR":"d","allocatedBytes":1,"targetBytes":2,"frozenAppNames":[],"livePressure":"normal"})");
    const auto withProgress = KelvaneLiveStatus::fromJSON(kelvane.dump());
    ASSERT_TRUE(withProgress && withProgress->offloadProgress);
    EXPECT_EQ(withProgress->offloadProgress->totalSteps, 0) << "decoding keeps stored values";
    EXPECT_EQ(KelvaneLiveStatus::fromJSON(*withProgress->toJSON()), withProgress);

    for (const char* key : {"healthScore", "frozenPIDs", "timestamp", "senderPID"}) {
        SCOPED_TRACE(key);
        // A fresh object for each key keeps an earlier erase from causing the failure.
        nlohmann::json broken = kelvaneObject();
        broken.erase(key);
        EXPECT_EQ(KelvaneLiveStatus::fromJSON(broken.dump()), std::nullopt);
    }
    // These are a fraction in an integer list, a number for a flag, text for a number, a PID above
    // the signed 32-bit maximum of 2147483647, and a progress object lacking most of its keys. The
    // last shows that an optional part, once present, must be complete.
    for (const char* change : {R"({"frozenPIDs":[1.5]})", R"({"swapEncrypted":1})", R"({"healthScore":"88"})",
                               R"({"senderPID":3000000000})", R"({"offloadProgress":{"isRunning":true}})"}) {
        SCOPED_TRACE(change);
        nlohmann::json broken = kelvaneObject();
        // update() overwrites the named top-level key and keeps the others, so just one value is
        // wrong.
        broken.update(nlohmann::json::parse(change));
        EXPECT_EQ(KelvaneLiveStatus::fromJSON(broken.dump()), std::nullopt);
    }
}

TEST(VornSuiteLiveStatus, FintryHeadlineAndDorrowOptionals) {
    const std::string required = R"(,"cpuTotalPercent":12,"gpuTotalPercent":3.5,"memoryUsedPercent":40,)"
                                 R"("swapUsedBytes":0,"healthScore":90,"thermalState":"nominal")";
    const auto bare = FintryLiveStatus::fromJSON(object(required).dump());
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->headlineTempCelsius(), std::nullopt);
    const auto soc = FintryLiveStatus::fromJSON(object(required + R"(,"socTempCelsius":61.5,"gpuTempCelsius":70)").dump());
    ASSERT_TRUE(soc);
    // The GPU is hotter at 70, yet the SoC value is the headline: the choice goes by source, not
    // by the highest reading.
    EXPECT_EQ(soc->headlineTempCelsius(), 61.5);
    const auto cpu = FintryLiveStatus::fromJSON(object(required + R"(,"cpuTempCelsius":55,"socTempCelsius":61.5)").dump());
    ASSERT_TRUE(cpu);
    // With both present the CPU's 55 comes before the SoC's 61.5.
    EXPECT_EQ(cpu->headlineTempCelsius(), 55);
    EXPECT_EQ(FintryLiveStatus::fromJSON(*cpu->toJSON()), cpu);
    // fanMaxRPM may be absent, but a fractional value rejects the whole record.
    EXPECT_EQ(FintryLiveStatus::fromJSON(object(required + R"(,"fanMaxRPM":1200.5)").dump()), std::nullopt);

    const std::string dorrow = R"(,"totalProcessCount":300,"unresponsiveCount":1,"problematicCount":2,)"
                               R"("unresponsiveAppNames":["Mail"],"memoryLeakCount":0,"autoFrozenPIDs":[],)"
                               R"("activeFocusProfileName":null,"reclaimedFocusBytes":0,"listeningPortCount":4)";
    const auto process = DorrowLiveStatus::fromJSON(object(dorrow).dump());
    ASSERT_TRUE(process);
    EXPECT_EQ(process->activeFocusProfileName, std::nullopt);
    // An empty optional is written by leaving its key out, although the input spelled it as null.
    EXPECT_FALSE(nlohmann::json::parse(*process->toJSON()).contains("activeFocusProfileName"));
}

TEST(VornSuiteLiveStatus, TamselReadsTolerantlyAndClamps) {
    const auto defaults = TamselLiveStatus::fromJSON(object("").dump());
    ASSERT_TRUE(defaults);
    TamselLiveStatus expected;
    // The timestamp and the sender come from the stamp, so only the remaining fields are compared
    // with the type's defaults.
    expected.timestamp = defaults->timestamp;
    expected.senderPID = 77;
    EXPECT_EQ(*defaults, expected);
    EXPECT_EQ(defaults->sessionModeRaw, "pomodoro25");
    EXPECT_EQ(defaults->progress(), 0);

    // Out-of-range numbers are pulled to the nearest limit, and null counts as a missing key.
    const auto clamped = TamselLiveStatus::fromJSON(
        object(R"(,"remainingSeconds":-5,"totalSeconds":0,"focusScorePercent":140,"todayProductiveSeconds":-2,)"
               R"("isRunning":null,"activeTaskTitle":null)")
            .dump());
    ASSERT_TRUE(clamped);
    EXPECT_EQ(clamped->remainingSeconds, 0);
    // The lower limit is 1, not 0, which keeps a decoded total usable as the divisor in
    // progress().
    EXPECT_EQ(clamped->totalSeconds, 1);
    EXPECT_EQ(clamped->focusScorePercent, 100);
    EXPECT_EQ(clamped->todayProductiveSeconds, 0);
    EXPECT_FALSE(clamped->isRunning);
    EXPECT_EQ(TamselLiveStatus::fromJSON(object(R"(,"focusScorePercent":-3)").dump())->focusScorePercent, 0);

    TamselLiveStatus timer = expected;
    timer.remainingSeconds = 300;
    timer.totalSeconds = 1200;
    // Progress is the elapsed share: (1200 - 300) / 1200 = 0.75.
    EXPECT_EQ(timer.progress(), 0.75);
    timer.remainingSeconds = 1500;
    // With 1500 seconds left of 1200 the share would be -0.25, so it is held at 0.
    EXPECT_EQ(timer.progress(), 0);
    EXPECT_EQ(TamselLiveStatus::fromJSON(*timer.toJSON()), timer);

    // Tolerance ends at a wrong type, and the next check shows that the timestamp has no default.
    EXPECT_EQ(TamselLiveStatus::fromJSON(object(R"(,"isRunning":"yes")").dump()), std::nullopt);
    EXPECT_EQ(TamselLiveStatus::fromJSON(R"({"senderPID":77})"), std::nullopt);
}

TEST(VornSuiteLiveStatus, QuenbyDefaultsClampsAndFrames) {
    const auto defaults = QuenbyLiveStatus::fromJSON(object("").dump());
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->dailyCapacityMinutes, 360);
    EXPECT_EQ(defaults->nextBestTaskMinutes, 25);
    EXPECT_EQ(defaults->miniPanelFrame, std::nullopt);
    EXPECT_FALSE(defaults->isFocusDockedInside);

    const auto read = QuenbyLiveStatus::fromJSON(
        object(R"(,"dailyCapacityMinutes":10,"nextBestTaskMinutes":2,"overdueCount":-1,)"
               R"("miniPanelFrame":{"x":1,"y":2,"width":-20,"height":30})")
            .dump());
    ASSERT_TRUE(read);
    // The floors are 30 minutes of capacity, 5 minutes for a task and 0 for a count.
    EXPECT_EQ(read->dailyCapacityMinutes, 30);
    EXPECT_EQ(read->nextBestTaskMinutes, 5);
    EXPECT_EQ(read->overdueCount, 0);
    EXPECT_EQ(read->miniPanelFrame, (VornScreenRect{1, 2, -20, 30})) << "the reader keeps a stored width";
    EXPECT_EQ(QuenbyLiveStatus::fromJSON(*read->toJSON()), read);
    // The frame may be absent, but one without its height rejects the whole record.
    EXPECT_EQ(QuenbyLiveStatus::fromJSON(object(R"(,"miniPanelFrame":{"x":1,"y":2,"width":3})").dump()),
              std::nullopt);

    // make() raises negative sizes to 0, while brace initialization stores them as given and so
    // can spell the expected values.
    EXPECT_EQ(VornScreenRect::make(1, 2, -20, 30), (VornScreenRect{1, 2, 0, 30}));
    EXPECT_EQ(VornScreenRect::make(QRectF(5, 6, 7, -8)), (VornScreenRect{5, 6, 7, 0}));
    EXPECT_EQ((VornScreenRect{5, 6, 7, 8}).toQRectF(), QRectF(5, 6, 7, 8));
}

TEST(VornSuiteLiveStatus, MixerAndMusicDerivedValues) {
    const VornDate stamp{1767225600};
    // Channel b is both playing and muted, so it counts as muted but not as actively playing.
    // Volumes and levels out of range are kept here until clamped() is called.
    const HarlunLiveStatus mixer = HarlunLiveStatus{stamp, 5, 1.4, "Speakers",
                                                    {{"a", "com.a", "A", true, false, 1, 0.5f},
                                                     {"b", "com.b", "B", true, true, 1, 0.1f},
                                                     {"c", "com.c", "C", false, true, 3, -1.0f}}};
    EXPECT_EQ(mixer.activePlayingCount(), 1);
    EXPECT_EQ(mixer.mutedCount(), 2);
    EXPECT_EQ(mixer.clamped().masterVolume, 1.0);
    // A channel may go up to 2.0, whereas the master volume above stops at 1.0.
    EXPECT_EQ(mixer.channels[2].clamped().volume, 2.0);
    EXPECT_EQ(mixer.channels[2].clamped().rmsLevel, 0.0f);
    const auto decoded = HarlunLiveStatus::fromJSON(*mixer.toJSON());
    EXPECT_EQ(decoded, mixer) << "a decoded master volume of 1.4 stays";
    // Widened to double, 0.1f is about 0.100000001, so the writer must use the short float text.
    // The closing brace in the pattern rules out further digits.
    EXPECT_NE(mixer.toJSON()->find(R"("rmsLevel":0.1})"), std::string::npos);
    auto loud = nlohmann::json::parse(*mixer.toJSON());
    // 1e300 is a valid double, but a 32-bit float ends near 3.4e38.
    loud["channels"][0]["rmsLevel"] = 1e300;
    EXPECT_EQ(HarlunLiveStatus::fromJSON(loud.dump()), std::nullopt) << "beyond a 32-bit float";

    SorvikLiveStatus music{stamp, 5, "Song", "Artist", "Album", "Hi-Res", true, 300, 200, 1.5};
    // Position 300 in a 200-second song would give 1.5, which is capped at 1.0.
    EXPECT_EQ(music.progress(), 1.0);
    EXPECT_EQ(music.clamped().volume, 1.0);
    music.durationSeconds = 0;
    // A zero duration yields 0 instead of a division by zero.
    EXPECT_EQ(music.progress(), 0.0);
    auto missing = nlohmann::json::parse(*music.toJSON());
    missing.erase("qualityBadge");
    EXPECT_EQ(SorvikLiveStatus::fromJSON(missing.dump()), std::nullopt);
}

} // namespace
