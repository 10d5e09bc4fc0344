/*
 * Builds a tile, carries it to and from JSON text and tells whether it still counts. toJSON and
 * fromJSON must agree on key names and enum spellings: a required key renamed on one side makes
 * fromJSON refuse the tile, while a renamed optional key silently loses its value. Only make
 * adjusts what it is given.
 */
#include "VornKit/Suite/VornLiveActivityTile.h"

#include "VornKit/Suite/VornSuiteJSON_p.h"
#include "VornKit/Suite/VornSuiteTelemetry_p.h"

VornLiveActivityTile VornLiveActivityTile::make(VornSuiteApp app, VornDate timestamp, std::int32_t senderPID,
                                                std::string titleEN, std::string titleTR, std::string primaryMetric,
                                                std::optional<std::string> secondaryMetric,
                                                std::optional<double> progress, std::optional<std::string> symbolName,
                                                Tone tone, std::int64_t priority) {
    if (progress) {
        // 1.7 becomes 1 and -0.2 becomes 0; an absent progress stays absent, so toJSON writes no
        // key for it.
        progress = VornSuiteTelemetry::clamped(*progress, 0, 1);
    }
    // The values follow the order of the struct's fields. Both titles and the main metric are
    // strings, so swapping them would still compile.
    return {app,
            timestamp,
            senderPID,
            std::move(titleEN),
            std::move(titleTR),
            std::move(primaryMetric),
            std::move(secondaryMetric),
            progress,
            symbolName ? std::move(*symbolName) : std::string(VornSuiteApps::symbolName(app)),
            tone,
            priority};
}

bool VornLiveActivityTile::isFresh(std::chrono::system_clock::time_point now, double maxAgeSeconds) const {
    // fromJSON checks neither age nor publisher, so a tile read from a file still has to pass
    // here.
    return VornSuiteTelemetry::isFresh(timestamp, senderPID, now, maxAgeSeconds);
}

std::optional<std::string> VornLiveActivityTile::toJSON() const {
    // The ordered type keeps keys as inserted; plain nlohmann::json would sort them by name.
    nlohmann::ordered_json object;
    object["app"] = std::string(rawValue(app));
    object["timestamp"] = VornISO8601::format(timestamp);
    object["senderPID"] = senderPID;
    object["titleEN"] = titleEN;
    object["titleTR"] = titleTR;
    object["primaryMetric"] = primaryMetric;
    if (secondaryMetric) {
        object["secondaryMetric"] = *secondaryMetric;
    }
    if (progress) {
        object["progress"] = *progress;
    }
    object["symbolName"] = symbolName;
    object["tone"] = std::string(rawValue(tone));
    object["priority"] = priority;
    return VornSuiteJSON::write(object);
}

std::optional<VornLiveActivityTile> VornLiveActivityTile::fromJSON(std::string_view text) {
    const std::optional<nlohmann::json> document = VornSuiteJSON::parseObject(text);
    if (!document) {
        return std::nullopt;
    }
    VornSuiteJSON::Reader reader(*document);
    VornLiveActivityTile tile{reader.enumeration("app", VornSuiteApp::slatehaven),
                              reader.date("timestamp"),
                              reader.int32("senderPID"),
                              reader.string("titleEN"),
                              reader.string("titleTR"),
                              reader.string("primaryMetric"),
                              reader.optionalString("secondaryMetric"),
                              reader.optionalNumber("progress"),
                              reader.string("symbolName"),
                              reader.enumeration("tone", Tone::neutral),
                              reader.int64("priority")};
    // Asked once after all fields are read, so one bad field drops the whole tile.
    if (!reader.ok()) {
        return std::nullopt;
    }
    return tile;
}
