// Page-script results and agent-browser answers: the compact snapshot text and the lenient answer
// reader take any bytes without throwing; text that is no JSON object comes back unchanged, and
// the answer reader always yields an object. The listener table reader takes any bytes too.
#include "VornKit/AI/VarrowbyBridge.h"
#include "VornKit/AI/VornWebPageAgentBridge.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = QString::fromUtf8(bytes);
    const QString compact = VornWebPageAgentBridge::formatCompactSnapshot(text);
    const nlohmann::json parsed = nlohmann::json::parse(text.toStdString(), nullptr, false);
    if (!parsed.is_object() && compact != text) {
        std::abort();
    }
    if (!VarrowbyBridge::readAnswer(bytes).is_object()) {
        std::abort();
    }
    (void)VarrowbyBridge::listenerOwners(bytes, 47891);
    (void)VornWebPageAgentBridge::isRiskyAction(text, text, text);
    return 0;
}
