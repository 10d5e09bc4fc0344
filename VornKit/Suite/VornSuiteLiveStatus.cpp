/*
 * Converts the status records of seven apps to JSON text and back, and holds their clamps and
 * small derived values. Writing starts from a shared stamp, adds the fields in order and hands the
 * object to the JSON writer. Reading goes through decode, which parses the text, lets a per-record
 * lambda pull typed fields from a Reader, and discards the result if that Reader has failed.
 * Nested objects get a Reader of their own, whose failure must be passed to the outer one. Tamsel
 * and Quenby fill absent keys from a default record and clamp while reading; the other five keep
 * what was sent.
 */
#include "VornKit/Suite/VornSuiteLiveStatus.h"

#include "VornKit/Suite/VornSuiteJSON_p.h"
#include "VornKit/Suite/VornSuiteTelemetry_p.h"

#include <algorithm>
#include <limits>

using VornSuiteJSON::Reader;
using VornSuiteTelemetry::clamped;
using Object = nlohmann::ordered_json;

namespace {

// An empty optional adds no key at all, not a null. That keeps "not known" apart from a real zero
// or an empty string when the record is read back.
template <typename T> void putOptional(Object& object, const char* key, const std::optional<T>& value) {
    if (value) {
        object[key] = *value;
    }
}

// Reads one record: `read` fills it from the reader; empty when the text is no object or any field failed.
template <typename Record, typename Read> std::optional<Record> decode(std::string_view text, Read read) {
    // Text that does not parse to an object ends here, before the read callback runs, so the
    // callbacks can assume they have an object to query.
    const std::optional<nlohmann::json> document = VornSuiteJSON::parseObject(text);
    if (!document) {
        return std::nullopt;
    }
    Reader reader(*document);
    Record record = read(reader);
    // Checked once, after the callback has asked for its fields. The callbacks therefore need no
    // error handling per field, but a record built after a failed read may hold filler values and
    // must not leave this function.
    if (!reader.ok()) {
        return std::nullopt;
    }
    return record;
}

// Starts a top-level record with the two values that the isFresh methods later judge. ordered_json
// keeps insertion order, so these keys come first and the rest follow in the order the toJSON
// methods assign them.
Object stamped(VornDate timestamp, std::int32_t senderPID) {
    Object object;
    object["timestamp"] = VornISO8601::format(timestamp);
    object["senderPID"] = senderPID;
    return object;
}

// The fixed std::int64_t parameters let callers pass plain literals such as 0 or 30; a direct
// std::max with an int64 and an int would not compile, as its two arguments must deduce to the
// same type.
std::int64_t atLeast(std::int64_t value, std::int64_t low) { return std::max(value, low); }

// Does not use stamped, because a progress object carries a timestamp but no senderPID. The sender
// is known from the status it is nested in.
Object progressObject(const KelvaneOffloadLiveProgress& p) {
    Object object;
    object["timestamp"] = VornISO8601::format(p.timestamp);
    object["isRunning"] = p.isRunning;
    object["isCompletedSummary"] = p.isCompletedSummary;
    object["stepIndex"] = p.stepIndex;
    object["totalSteps"] = p.totalSteps;
    object["fractionCompleted"] = p.fractionCompleted;
    object["phaseTitleEN"] = p.phaseTitleEN;
    object["phaseTitleTR"] = p.phaseTitleTR;
    object["detailEN"] = p.detailEN;
    object["detailTR"] = p.detailTR;
    object["allocatedBytes"] = p.allocatedBytes;
    object["targetBytes"] = p.targetBytes;
    object["frozenAppNames"] = p.frozenAppNames;
    object["livePressure"] = p.livePressure;
    return object;
}

// The values are matched to the struct by position, so this list must follow the declaration order
// in the header. Swapping two neighbours of the same type, such as stepIndex and totalSteps, would
// still compile and silently exchange them. The caller must check the reader afterwards, since
// nothing is checked here.
KelvaneOffloadLiveProgress readProgress(Reader& r) {
    return {r.date("timestamp"),       r.boolean("isRunning"),      r.boolean("isCompletedSummary"),
            r.int64("stepIndex"),      r.int64("totalSteps"),       r.number("fractionCompleted"),
            r.string("phaseTitleEN"),  r.string("phaseTitleTR"),    r.string("detailEN"),
            r.string("detailTR"),      r.int64("allocatedBytes"),   r.int64("targetBytes"),
            r.strings("frozenAppNames"), r.string("livePressure")};
}

Object channelObject(const HarlunAudioAppItem& item) {
    Object object;
    object["id"] = item.id;
    object["bundleID"] = item.bundleID;
    object["appName"] = item.appName;
    object["isPlayingAudio"] = item.isPlayingAudio;
    object["isMuted"] = item.isMuted;
    object["volume"] = item.volume;
    // rmsLevel is a float, and plain widening to double turns 0.1f into about 0.10000000149. It
    // goes through shortestDouble rather than being assigned directly.
    object["rmsLevel"] = VornSuiteJSON::shortestDouble(item.rmsLevel);
    return object;
}

// Reads one element of the channels array. The type is tested first because an array may hold
// numbers or strings, which have no fields to read; such an element, or one with a bad field,
// gives an empty result. Values are not clamped, so a volume of 3 stays 3 until the caller uses
// clamped().
std::optional<HarlunAudioAppItem> readChannel(const nlohmann::json& element) {
    if (!element.is_object()) {
        return std::nullopt;
    }
    Reader r(element);
    HarlunAudioAppItem item{r.string("id"),         r.string("bundleID"), r.string("appName"),
                            r.boolean("isPlayingAudio"), r.boolean("isMuted"), r.number("volume"),
                            r.float32("rmsLevel")};
    return r.ok() ? std::optional<HarlunAudioAppItem>(item) : std::nullopt;
}

Object rectObject(const VornScreenRect& rect) {
    Object object;
    object["x"] = rect.x;
    object["y"] = rect.y;
    object["width"] = rect.width;
    object["height"] = rect.height;
    return object;
}

// Reads an optional nested rectangle and has two ways to return empty: no object under the key,
// which by itself is no error here, and an object with a bad field, which also fails the outer
// reader. The rectangle is built directly and not through make, so its size is kept as read.
std::optional<VornScreenRect> readRect(Reader& outer, const char* key) {
    const nlohmann::json* value = outer.optionalObject(key);
    if (value == nullptr) {
        return std::nullopt;
    }
    Reader r(*value);
    VornScreenRect rect{r.number("x"), r.number("y"), r.number("width"), r.number("height")};
    if (!r.ok()) {
        // The inner reader's failure is not seen by decode, which checks the outer one. Without
        // this call, a frame whose width is a string would pass for a frame that was never sent,
        // and the record would be accepted.
        outer.fail();
        return std::nullopt;
    }
    return rect;
}

} // namespace

// Kelvane

KelvaneOffloadLiveProgress KelvaneOffloadLiveProgress::clamped() const {
    KelvaneOffloadLiveProgress out = *this;
    out.totalSteps = atLeast(totalSteps, 1);
    // The leading :: is required. Inside this method the plain name would find the member
    // clamped(), which takes no arguments, and the call would not compile. The same holds for the
    // other records below.
    out.fractionCompleted = ::clamped(fractionCompleted, 0, 1);
    return out;
}

// RAM disks count here, though neither byte total below includes ramDiskTotalBytes. With one RAM
// disk and no pools or sparse disks this is true while both totals can be 0.
bool KelvaneLiveStatus::hasVirtualDiskExpansion() const {
    return activeDiskPoolCount > 0 || mountedSparseDiskCount > 0 || mountedRAMDiskCount > 0;
}

// Adds the nominal sizes of pools and sparse disks; the method below adds what the same two kinds
// take up on disk, so the pair can be compared. saturatingSum stands in for a plain + because
// overflow of signed 64-bit values is undefined behaviour, and these numbers may come from another
// process's file.
std::int64_t KelvaneLiveStatus::totalVirtualPoolCapacityBytes() const {
    return VornSuiteTelemetry::saturatingSum({diskPoolVirtualBytes, sparseDiskVirtualBytes});
}

std::int64_t KelvaneLiveStatus::totalVirtualDiskActualBytes() const {
    return VornSuiteTelemetry::saturatingSum({diskPoolActualDiskBytes, sparseDiskActualBytes});
}

// Freshness depends on both the age of the timestamp and the sending process, so both are handed
// over. The caller supplies now, which lets several records be judged against the same instant.
// The timestamp inside offloadProgress plays no part.
bool KelvaneLiveStatus::isFresh(VornWallClock now, double maxAgeSeconds) const {
    return VornSuiteTelemetry::isFresh(timestamp, senderPID, now, maxAgeSeconds);
}

// Writes the fields as they stand, without clamping, so a caller who wants bounded values must
// bound them first. A field added to the struct needs a line here and an entry at the matching
// position in fromJSON.
std::optional<std::string> KelvaneLiveStatus::toJSON() const {
    Object o = stamped(timestamp, senderPID);
    o["physicalTotalBytes"] = physicalTotalBytes;
    o["physicalUsedBytes"] = physicalUsedBytes;
    o["compressedBytes"] = compressedBytes;
    o["usedPercent"] = usedPercent;
    o["swapTotalBytes"] = swapTotalBytes;
    o["swapUsedBytes"] = swapUsedBytes;
    o["swapFileCount"] = swapFileCount;
    o["swapEncrypted"] = swapEncrypted;
    o["pressureLevel"] = pressureLevel;
    o["healthScore"] = healthScore;
    o["activeDiskPoolCount"] = activeDiskPoolCount;
    o["diskPoolVirtualBytes"] = diskPoolVirtualBytes;
    o["diskPoolActualDiskBytes"] = diskPoolActualDiskBytes;
    o["diskPoolNames"] = diskPoolNames;
    o["mountedSparseDiskCount"] = mountedSparseDiskCount;
    o["sparseDiskVirtualBytes"] = sparseDiskVirtualBytes;
    o["sparseDiskActualBytes"] = sparseDiskActualBytes;
    o["sparseDiskNames"] = sparseDiskNames;
    o["mountedRAMDiskCount"] = mountedRAMDiskCount;
    o["ramDiskTotalBytes"] = ramDiskTotalBytes;
    o["ramDiskNames"] = ramDiskNames;
    o["frozenAppCount"] = frozenAppCount;
    o["frozenPIDs"] = frozenPIDs;
    o["reclaimedFromFrozenBytes"] = reclaimedFromFrozenBytes;
    if (offloadProgress) {
        o["offloadProgress"] = progressObject(*offloadProgress);
    }
    return VornSuiteJSON::write(o);
}

std::optional<KelvaneLiveStatus> KelvaneLiveStatus::fromJSON(std::string_view text) {
    // The initialiser is positional and must mirror the struct's declaration order, above all
    // through the long runs of int64 fields where a swap compiles unnoticed. Braced initialisers
    // are evaluated left to right, so the fields are also read in that order.
    return decode<KelvaneLiveStatus>(text, [](Reader& r) {
        KelvaneLiveStatus s{r.date("timestamp"),
                            r.int32("senderPID"),
                            r.int64("physicalTotalBytes"),
                            r.int64("physicalUsedBytes"),
                            r.int64("compressedBytes"),
                            r.number("usedPercent"),
                            r.int64("swapTotalBytes"),
                            r.int64("swapUsedBytes"),
                            r.int64("swapFileCount"),
                            r.boolean("swapEncrypted"),
                            r.string("pressureLevel"),
                            r.int64("healthScore"),
                            r.int64("activeDiskPoolCount"),
                            r.int64("diskPoolVirtualBytes"),
                            r.int64("diskPoolActualDiskBytes"),
                            r.strings("diskPoolNames"),
                            r.int64("mountedSparseDiskCount"),
                            r.int64("sparseDiskVirtualBytes"),
                            r.int64("sparseDiskActualBytes"),
                            r.strings("sparseDiskNames"),
                            r.int64("mountedRAMDiskCount"),
                            r.int64("ramDiskTotalBytes"),
                            r.strings("ramDiskNames"),
                            r.int64("frozenAppCount"),
                            r.int32s("frozenPIDs"),
                            r.int64("reclaimedFromFrozenBytes"),
                            std::nullopt};
        // Filled after the rest, as the nested object needs its own Reader and may be absent; the
        // std::nullopt above then simply stays.
        if (const nlohmann::json* progress = r.optionalObject("offloadProgress")) {
            Reader inner(*progress);
            s.offloadProgress = readProgress(inner);
            if (!inner.ok()) {
                // One bad field inside the progress object rejects the whole status: with a
                // stepIndex sent as text, fromJSON returns empty instead of a status with
                // half-read progress.
                r.fail();
            }
        }
        return s;
    });
}

// Fintry

std::optional<double> FintryLiveStatus::headlineTempCelsius() const {
    // Picks the first reading present, not the highest. With no processor value, 48 for the
    // system-on-chip and 61 for the graphics processor, the result is 48. Presence is what is
    // tested, so a reading of 0 still wins; with no reading at all the result is empty.
    if (cpuTempCelsius) {
        return cpuTempCelsius;
    }
    return socTempCelsius ? socTempCelsius : gpuTempCelsius;
}

bool FintryLiveStatus::isFresh(VornWallClock now, double maxAgeSeconds) const {
    return VornSuiteTelemetry::isFresh(timestamp, senderPID, now, maxAgeSeconds);
}

std::optional<std::string> FintryLiveStatus::toJSON() const {
    Object o = stamped(timestamp, senderPID);
    o["cpuTotalPercent"] = cpuTotalPercent;
    o["gpuTotalPercent"] = gpuTotalPercent;
    o["memoryUsedPercent"] = memoryUsedPercent;
    o["swapUsedBytes"] = swapUsedBytes;
    // The readings that may be unavailable go through putOptional, so an absent sensor leaves its
    // key out and is not reported as 0 degrees or 0 RPM.
    putOptional(o, "cpuTempCelsius", cpuTempCelsius);
    putOptional(o, "gpuTempCelsius", gpuTempCelsius);
    putOptional(o, "socTempCelsius", socTempCelsius);
    putOptional(o, "fanMaxRPM", fanMaxRPM);
    putOptional(o, "systemWatts", systemWatts);
    o["healthScore"] = healthScore;
    o["thermalState"] = thermalState;
    putOptional(o, "nvmeHealthPercent", nvmeHealthPercent);
    return VornSuiteJSON::write(o);
}

std::optional<FintryLiveStatus> FintryLiveStatus::fromJSON(std::string_view text) {
    return decode<FintryLiveStatus>(text, [](Reader& r) {
        // The optional readings are stored without a fallback, so a key left out by toJSON comes
        // back as an empty optional and a round trip does not invent values.
        return FintryLiveStatus{r.date("timestamp"),
                                r.int32("senderPID"),
                                r.number("cpuTotalPercent"),
                                r.number("gpuTotalPercent"),
                                r.number("memoryUsedPercent"),
                                r.int64("swapUsedBytes"),
                                r.optionalNumber("cpuTempCelsius"),
                                r.optionalNumber("gpuTempCelsius"),
                                r.optionalNumber("socTempCelsius"),
                                r.optionalInt64("fanMaxRPM"),
                                r.optionalNumber("systemWatts"),
                                r.int64("healthScore"),
                                r.string("thermalState"),
                                r.optionalInt64("nvmeHealthPercent")};
    });
}

// Dorrow

bool DorrowLiveStatus::isFresh(VornWallClock now, double maxAgeSeconds) const {
    return VornSuiteTelemetry::isFresh(timestamp, senderPID, now, maxAgeSeconds);
}

std::optional<std::string> DorrowLiveStatus::toJSON() const {
    Object o = stamped(timestamp, senderPID);
    // The counts and the name and PID lists are independent fields. Nothing here derives
    // unresponsiveCount from unresponsiveAppNames or checks that they agree, so whoever fills the
    // record keeps them in step.
    o["totalProcessCount"] = totalProcessCount;
    o["unresponsiveCount"] = unresponsiveCount;
    o["problematicCount"] = problematicCount;
    o["unresponsiveAppNames"] = unresponsiveAppNames;
    o["memoryLeakCount"] = memoryLeakCount;
    o["autoFrozenPIDs"] = autoFrozenPIDs;
    putOptional(o, "activeFocusProfileName", activeFocusProfileName);
    o["reclaimedFocusBytes"] = reclaimedFocusBytes;
    o["listeningPortCount"] = listeningPortCount;
    return VornSuiteJSON::write(o);
}

std::optional<DorrowLiveStatus> DorrowLiveStatus::fromJSON(std::string_view text) {
    return decode<DorrowLiveStatus>(text, [](Reader& r) {
        // Again matched by position: the three process counts in a row have the same type, so
        // their order here decides which is which.
        return DorrowLiveStatus{r.date("timestamp"),
                                r.int32("senderPID"),
                                r.int64("totalProcessCount"),
                                r.int64("unresponsiveCount"),
                                r.int64("problematicCount"),
                                r.strings("unresponsiveAppNames"),
                                r.int64("memoryLeakCount"),
                                r.int32s("autoFrozenPIDs"),
                                r.optionalString("activeFocusProfileName"),
                                r.int64("reclaimedFocusBytes"),
                                r.int64("listeningPortCount")};
    });
}

// Harlun

HarlunAudioAppItem HarlunAudioAppItem::clamped() const {
    HarlunAudioAppItem out = *this;
    // The upper bound is 2, unlike the master volume's 1, so a channel may be set above unity: 1.5
    // stays 1.5 here, while a master volume of 1.5 becomes 1.
    out.volume = ::clamped(volume, 0, 2);
    // Only the lower end is bounded; a level of -0.2 becomes 0 and one of 1.4 is kept.
    out.rmsLevel = rmsLevel < 0 ? 0.0f : rmsLevel;
    return out;
}

HarlunLiveStatus HarlunLiveStatus::clamped() const {
    HarlunLiveStatus out = *this;
    out.masterVolume = ::clamped(masterVolume, 0, 1);
    return out;
}

// Counted afresh from channels on each call, so there is no stored total to keep in step. A
// channel that is playing but muted falls under mutedCount alone: one playing, one playing and
// muted, and one idle channel give 1 here and 1 there.
std::int64_t HarlunLiveStatus::activePlayingCount() const {
    return std::count_if(channels.begin(), channels.end(),
                         [](const HarlunAudioAppItem& c) { return c.isPlayingAudio && !c.isMuted; });
}

std::int64_t HarlunLiveStatus::mutedCount() const {
    return std::count_if(channels.begin(), channels.end(), [](const HarlunAudioAppItem& c) { return c.isMuted; });
}

bool HarlunLiveStatus::isFresh(VornWallClock now, double maxAgeSeconds) const {
    return VornSuiteTelemetry::isFresh(timestamp, senderPID, now, maxAgeSeconds);
}

std::optional<std::string> HarlunLiveStatus::toJSON() const {
    Object o = stamped(timestamp, senderPID);
    o["masterVolume"] = masterVolume;
    o["outputDeviceName"] = outputDeviceName;
    // Made an array explicitly because a default Object is null, and with no channels the loop
    // would leave it so. The key would then be written as null instead of an empty list.
    Object list = Object::array();
    for (const HarlunAudioAppItem& channel : channels) {
        list.push_back(channelObject(channel));
    }
    o["channels"] = std::move(list);
    return VornSuiteJSON::write(o);
}

std::optional<HarlunLiveStatus> HarlunLiveStatus::fromJSON(std::string_view text) {
    return decode<HarlunLiveStatus>(text, [](Reader& r) {
        // masterVolume and the channel values arrive as sent. Bounding them takes two steps by the
        // caller, since the record's clamped() leaves the channels alone: one call on the status
        // and one on each channel.
        return HarlunLiveStatus{r.date("timestamp"), r.int32("senderPID"), r.number("masterVolume"),
                                r.string("outputDeviceName"), r.list<HarlunAudioAppItem>("channels", readChannel)};
    });
}

// Sorvik

SorvikLiveStatus SorvikLiveStatus::clamped() const {
    // elapsedSeconds is not limited by durationSeconds here. A position of 250 in a track of 240
    // stays 250, and only progress() caps the ratio at 1.
    SorvikLiveStatus out = *this;
    out.elapsedSeconds = std::max(elapsedSeconds, 0.0);
    out.durationSeconds = std::max(durationSeconds, 0.0);
    out.volume = ::clamped(volume, 0, 1);
    return out;
}

double SorvikLiveStatus::progress() const {
    // Written as a negated comparison so that a NaN duration, for which > is false, also returns
    // 0. It also keeps a zero duration from reaching the division. Otherwise 60 of 240 seconds
    // gives 0.25.
    if (!(durationSeconds > 0)) {
        return 0;
    }
    return ::clamped(elapsedSeconds / durationSeconds, 0, 1);
}

bool SorvikLiveStatus::isFresh(VornWallClock now, double maxAgeSeconds) const {
    return VornSuiteTelemetry::isFresh(timestamp, senderPID, now, maxAgeSeconds);
}

std::optional<std::string> SorvikLiveStatus::toJSON() const {
    Object o = stamped(timestamp, senderPID);
    o["title"] = title;
    o["artist"] = artist;
    o["album"] = album;
    o["qualityBadge"] = qualityBadge;
    o["isPlaying"] = isPlaying;
    o["elapsedSeconds"] = elapsedSeconds;
    o["durationSeconds"] = durationSeconds;
    o["volume"] = volume;
    return VornSuiteJSON::write(o);
}

std::optional<SorvikLiveStatus> SorvikLiveStatus::fromJSON(std::string_view text) {
    return decode<SorvikLiveStatus>(text, [](Reader& r) {
        return SorvikLiveStatus{r.date("timestamp"),        r.int32("senderPID"),       r.string("title"),
                                r.string("artist"),         r.string("album"),          r.string("qualityBadge"),
                                r.boolean("isPlaying"),     r.number("elapsedSeconds"), r.number("durationSeconds"),
                                r.number("volume")};
    });
}

// Tamsel

TamselLiveStatus TamselLiveStatus::clamped() const {
    TamselLiveStatus out = *this;
    out.remainingSeconds = atLeast(remainingSeconds, 0);
    // The floor is 1 and not 0 because the total is a divisor in the progress calculation.
    out.totalSeconds = atLeast(totalSeconds, 1);
    out.lockedAppsCount = atLeast(lockedAppsCount, 0);
    out.blockedDomainsCount = atLeast(blockedDomainsCount, 0);
    // The template argument is spelled out so that the int literals convert to 64 bits; left to
    // deduction, the mixed types would not compile.
    out.focusScorePercent = std::clamp<std::int64_t>(focusScorePercent, 0, 100);
    out.completedSessionsToday = atLeast(completedSessionsToday, 0);
    out.currentStreakDays = atLeast(currentStreakDays, 0);
    // Infinity as the upper bound leaves just the lower one in effect, so any positive amount of
    // time passes unchanged.
    out.todayProductiveSeconds = ::clamped(todayProductiveSeconds, 0, std::numeric_limits<double>::infinity());
    return out;
}

double TamselLiveStatus::progress() const {
    // The floor of 1 is repeated here because progress() can be called on a record that was never
    // clamped, and a total of 0 must not reach the division.
    const double total = static_cast<double>(std::max<std::int64_t>(totalSeconds, 1));
    // Counts down, so the fraction left is subtracted from 1: 375 of 1500 seconds remaining gives
    // 0.75. Remaining time above the total, such as 1800 of 1500, yields -0.2 and is raised to 0.
    // The casts matter, as integer division would turn 375 / 1500 into 0.
    return ::clamped(1 - static_cast<double>(remainingSeconds) / total, 0, 1);
}

bool TamselLiveStatus::isFresh(VornWallClock now, double maxAgeSeconds) const {
    return VornSuiteTelemetry::isFresh(timestamp, senderPID, now, maxAgeSeconds);
}

std::optional<std::string> TamselLiveStatus::toJSON() const {
    Object o = stamped(timestamp, senderPID);
    // Fields that have a default are written even when they equal it; just the three task and
    // project texts can be left out. A reader with other defaults would thus still get the
    // sender's values.
    o["isRunning"] = isRunning;
    o["isBreak"] = isBreak;
    o["sessionModeRaw"] = sessionModeRaw;
    o["remainingSeconds"] = remainingSeconds;
    o["totalSeconds"] = totalSeconds;
    o["currentIntention"] = currentIntention;
    putOptional(o, "activeTaskID", activeTaskID);
    putOptional(o, "activeTaskTitle", activeTaskTitle);
    putOptional(o, "activeProjectName", activeProjectName);
    o["isShieldActive"] = isShieldActive;
    o["lockedAppsCount"] = lockedAppsCount;
    o["blockedDomainsCount"] = blockedDomainsCount;
    o["isStrictMode"] = isStrictMode;
    o["isAmbientPlaying"] = isAmbientPlaying;
    o["focusScorePercent"] = focusScorePercent;
    o["completedSessionsToday"] = completedSessionsToday;
    o["currentStreakDays"] = currentStreakDays;
    o["todayProductiveSeconds"] = todayProductiveSeconds;
    o["isDockedInsideQuenby"] = isDockedInsideQuenby;
    return VornSuiteJSON::write(o);
}

std::optional<TamselLiveStatus> TamselLiveStatus::fromJSON(std::string_view text) {
    return decode<TamselLiveStatus>(text, [](Reader& r) {
        // A default record supplies the fallbacks, so the defaults live in one place, the header's
        // member initialisers, and changing one there changes the reader too.
        const TamselLiveStatus d;
        // Each absent key falls back on its own: a record with totalSeconds 3000 and no
        // remainingSeconds takes 1500 for the latter, and progress() gives 0.5. The task and
        // project texts have no fallback, as empty means there is none. The clamps run last, on
        // sent and default values alike, and before decode looks at the reader, so a clamped
        // record can still be dropped.
        return TamselLiveStatus{r.date("timestamp"),
                                r.int32("senderPID"),
                                r.optionalBoolean("isRunning").value_or(d.isRunning),
                                r.optionalBoolean("isBreak").value_or(d.isBreak),
                                r.optionalString("sessionModeRaw").value_or(d.sessionModeRaw),
                                r.optionalInt64("remainingSeconds").value_or(d.remainingSeconds),
                                r.optionalInt64("totalSeconds").value_or(d.totalSeconds),
                                r.optionalString("currentIntention").value_or(d.currentIntention),
                                r.optionalString("activeTaskID"),
                                r.optionalString("activeTaskTitle"),
                                r.optionalString("activeProjectName"),
                                r.optionalBoolean("isShieldActive").value_or(d.isShieldActive),
                                r.optionalInt64("lockedAppsCount").value_or(d.lockedAppsCount),
                                r.optionalInt64("blockedDomainsCount").value_or(d.blockedDomainsCount),
                                r.optionalBoolean("isStrictMode").value_or(d.isStrictMode),
                                r.optionalBoolean("isAmbientPlaying").value_or(d.isAmbientPlaying),
                                r.optionalInt64("focusScorePercent").value_or(d.focusScorePercent),
                                r.optionalInt64("completedSessionsToday").value_or(d.completedSessionsToday),
                                r.optionalInt64("currentStreakDays").value_or(d.currentStreakDays),
                                r.optionalNumber("todayProductiveSeconds").value_or(d.todayProductiveSeconds),
                                r.optionalBoolean("isDockedInsideQuenby").value_or(d.isDockedInsideQuenby)}
            .clamped();
    });
}

// Quenby

VornScreenRect VornScreenRect::make(double x, double y, double width, double height) {
    // The origin does not move when a size is cut to 0: a rectangle at x 10 with width -5 stays at
    // x 10 and becomes empty, it is not flipped to start at 5.
    return {x, y, std::max(width, 0.0), std::max(height, 0.0)};
}

// Delegates to the overload above so both apply the same floors. A QRectF may have a negative
// size, so converting one here and back with toQRectF need not give the same rectangle.
VornScreenRect VornScreenRect::make(const QRectF& rect) { return make(rect.x(), rect.y(), rect.width(), rect.height()); }

QuenbyLiveStatus QuenbyLiveStatus::clamped() const {
    QuenbyLiveStatus out = *this;
    out.openTodayCount = atLeast(openTodayCount, 0);
    out.completedTodayCount = atLeast(completedTodayCount, 0);
    out.overdueCount = atLeast(overdueCount, 0);
    out.inProgressCount = atLeast(inProgressCount, 0);
    out.plannedMinutesToday = atLeast(plannedMinutesToday, 0);
    // A floor differs from a default: a capacity sent as 0 becomes 30, while a missing one becomes
    // 360. The estimate below works alike, with 5 for a sent 0 and 25 when missing. The two window
    // frames are not touched by this method.
    out.dailyCapacityMinutes = atLeast(dailyCapacityMinutes, 30);
    out.nextBestTaskMinutes = atLeast(nextBestTaskMinutes, 5);
    return out;
}

bool QuenbyLiveStatus::isFresh(VornWallClock now, double maxAgeSeconds) const {
    return VornSuiteTelemetry::isFresh(timestamp, senderPID, now, maxAgeSeconds);
}

std::optional<std::string> QuenbyLiveStatus::toJSON() const {
    Object o = stamped(timestamp, senderPID);
    o["openTodayCount"] = openTodayCount;
    o["completedTodayCount"] = completedTodayCount;
    o["overdueCount"] = overdueCount;
    o["inProgressCount"] = inProgressCount;
    o["plannedMinutesToday"] = plannedMinutesToday;
    o["dailyCapacityMinutes"] = dailyCapacityMinutes;
    putOptional(o, "nextBestTaskID", nextBestTaskID);
    putOptional(o, "nextBestTaskTitle", nextBestTaskTitle);
    // Written even when no next task is set, so its presence says nothing about whether there is
    // one; the ID and title keys do.
    o["nextBestTaskMinutes"] = nextBestTaskMinutes;
    // putOptional cannot be used for the frames, since a VornScreenRect has to be turned into an
    // object by rectObject first. The rule is the same: no frame, no key.
    if (miniPanelFrame) {
        o["miniPanelFrame"] = rectObject(*miniPanelFrame);
    }
    if (studioWindowFrame) {
        o["studioWindowFrame"] = rectObject(*studioWindowFrame);
    }
    o["isFocusDockedInside"] = isFocusDockedInside;
    return VornSuiteJSON::write(o);
}

std::optional<QuenbyLiveStatus> QuenbyLiveStatus::fromJSON(std::string_view text) {
    return decode<QuenbyLiveStatus>(text, [](Reader& r) {
        // Same scheme as Tamsel: fallbacks come from the header's initialisers, so a record with
        // nothing but timestamp and senderPID reads as a valid, otherwise default status.
        const QuenbyLiveStatus d;
        // The frames are read in their positional place within the list and take r itself, so that
        // a malformed frame fails the whole record, while an absent one leaves the optional empty.
        return QuenbyLiveStatus{r.date("timestamp"),
                                r.int32("senderPID"),
                                r.optionalInt64("openTodayCount").value_or(d.openTodayCount),
                                r.optionalInt64("completedTodayCount").value_or(d.completedTodayCount),
                                r.optionalInt64("overdueCount").value_or(d.overdueCount),
                                r.optionalInt64("inProgressCount").value_or(d.inProgressCount),
                                r.optionalInt64("plannedMinutesToday").value_or(d.plannedMinutesToday),
                                r.optionalInt64("dailyCapacityMinutes").value_or(d.dailyCapacityMinutes),
                                r.optionalString("nextBestTaskID"),
                                r.optionalString("nextBestTaskTitle"),
                                r.optionalInt64("nextBestTaskMinutes").value_or(d.nextBestTaskMinutes),
                                readRect(r, "miniPanelFrame"),
                                readRect(r, "studioWindowFrame"),
                                r.optionalBoolean("isFocusDockedInside").value_or(d.isFocusDockedInside)}
            .clamped();
    });
}
