#pragma once
// Proof-key values of the browser sign-in (RFC 7636): the code verifier, its S256 challenge and the
// state, all base64url text without "=" padding, made afresh for each sign-in and never stored.

#include <cstddef>
#include <string>
#include <string_view>

namespace VornPKCECrypto {

/// `byteCount` secure random bytes as base64url (32 bytes give 43 characters, 16 give 22).
std::string randomBase64URL(std::size_t byteCount);
/// The SHA-256 digest of the text's UTF-8 bytes as base64url: the S256 code challenge.
std::string sha256Base64URL(std::string_view text);

} // namespace VornPKCECrypto
