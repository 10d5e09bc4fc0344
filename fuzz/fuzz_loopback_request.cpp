// What a browser, or any local program, sends to the sign-in's loopback port: the request reader
// and the callback parser must never fail hard, and what they return keeps its promises.
#include "VornKit/Credits/VornLoopbackHTTP.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const auto target = VornLoopbackHTTP::requestTargetFromBytes(bytes)) {
        if (target->empty() || target->find(' ') != std::string::npos || target->find("\r\n") != std::string::npos) {
            std::abort();
        }
        (void)VornLoopbackHTTP::parseCallbackTarget(*target);
    }
    // The bytes as a target of their own, too: the parser sees every shape of query.
    if (const auto request = VornLoopbackHTTP::parseCallbackTarget(bytes)) {
        if (bytes.empty() || bytes.front() != '/') {
            std::abort();
        }
        for (const auto& [name, value] : request->parameters) {
            (void)VornLoopbackHTTP::callbackPage(400, "Bad Request", name, value, "#ff647c");
        }
    }
    return 0;
}
