// Model replies: the whole-reply text lookup, both stream dialects' line readers and the error
// mapping take any bytes without throwing, and the line reader loses no byte however the input is
// cut into pieces.
#include "VornKit/AI/VornAIClient.h"
#include "VornKit/AI/VornAIReplies.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const nlohmann::json whole = VornAIReplies::parseJSON(bytes);
    if (whole.is_object()) {
        (void)VornAIReplies::nonStreamingContent(whole);
        (void)VornAIClient::extractBillingBalance(nullptr, &whole);
    }

    // Pieces cut at the first byte's value; joining the lines and the rest gives back the bytes
    // without their line breaks.
    VornAIReplies::LineReader reader;
    const qsizetype step = size > 0 ? 1 + data[0] % 7 : 1;
    QByteArray joined;
    for (qsizetype at = 0; at < bytes.size(); at += step) {
        for (const QByteArray& line : reader.append(bytes.sliced(at, std::min(step, bytes.size() - at)))) {
            joined += line;
            const nlohmann::json chunk = VornAIReplies::parseJSON(line);
            if (chunk.is_object()) {
                (void)VornAIReplies::openAIStreamDelta(chunk);
                (void)VornAIReplies::ollamaStreamDelta(chunk);
            }
        }
    }
    joined += reader.takeRest();
    QByteArray expected = bytes.toByteArray();
    expected.replace('\r', QByteArray()).replace('\n', QByteArray());
    if (joined != expected) {
        std::abort();
    }

    const VornAIClientError error = VornAIClient::parseHTTPError(402 + static_cast<int>(size % 2) * 98, bytes);
    (void)error.localizedDescription(VornLanguage::en);
    return 0;
}
