#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Decoder for LZFSE streams (raw, LZVN and LZFSE v1/v2 blocks, ended by an end-of-stream marker).
// Used for compressed text catalogues ("<code>.json.lzfse").
namespace VornLZFSE {

// Largest decompressed size accepted; a stream that would decode to more is rejected.
inline constexpr std::size_t kMaxDecodedSize = std::size_t{64} * 1024 * 1024;

// Decodes one whole stream into `output`. Returns true on success (output may then be empty for a
// valid stream of zero bytes). On failure returns false, leaves `output` empty and, if `error` is
// given, sets it to a short description of what was wrong.
bool decode(std::string_view input, std::string& output, std::string* error = nullptr);

} // namespace VornLZFSE
