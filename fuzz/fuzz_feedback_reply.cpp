// The feedback site's reply is outside input. The reader must never crash or throw anything but a
// server rejection: a 2xx reply always gives a receipt, any other status a non-empty rejection text.
#include "VornKit/Chrome/VornFeedbackService.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const int status = 100 + (data[0] << 8 | data[1]) % 500;
    const QByteArrayView body(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2));
    try {
        const VornFeedbackReceipt receipt = VornFeedbackService::readReply(status, body, 3, VornLanguage::en);
        if (status < 200 || status > 299 || receipt.message.size() > static_cast<std::size_t>(body.size()) + 64) {
            std::abort();
        }
    } catch (const VornFeedbackError& error) {
        if ((status >= 200 && status <= 299) || error.kind() != VornFeedbackError::Kind::serverRejected ||
            error.detail().empty()) {
            std::abort();
        }
    }
    return 0;
}
