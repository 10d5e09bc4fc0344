/*
 * Converts the sync record to and from JSON text, both directions driven by the one member list in
 * its fields template.
 */
#include "VornKit/AI/VornAIModelSyncMeta.h"

#include "VornKit/AI/VornAIRecordFields.h"
#include "VornKit/Foundation/VornJSONWriter.h"

VornAIModelSyncMeta VornAIModelSyncMeta::decode(std::string_view text) {
    return VornAIRecordFields::decode<VornAIModelSyncMeta>(text);
}

std::string VornAIModelSyncMeta::encoded() const {
    return VornJSON::write(VornAIRecordFields::writeRecord(*this), {.pretty = true, .sortKeys = true});
}
