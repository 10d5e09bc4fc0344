/*
 * Makes random values and SHA-256 digests and turns both into text through one base64url step
 * without padding.
 */
#include "VornKit/Credits/VornPKCECrypto.h"

#include "VornKit/Foundation/VornRandom.h"

#include <QByteArray>

#include <openssl/sha.h>

#include <vector>

namespace {

std::string base64URL(const unsigned char* bytes, std::size_t size) {
    // The size is given explicitly, as the bytes may contain zeros.
    return QByteArray(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size))
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
        .toStdString();
}

} // namespace

namespace VornPKCECrypto {

std::string randomBase64URL(std::size_t byteCount) {
    // Sized before the fill, which writes into existing elements.
    std::vector<unsigned char> bytes(byteCount);
    VornRandom::fill(bytes.data(), bytes.size());
    return base64URL(bytes.data(), bytes.size());
}

// Hashes the characters of the text as given, without decoding base64url first.
std::string sha256Base64URL(std::string_view text) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    ::SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    return base64URL(digest, sizeof digest);
}

} // namespace VornPKCECrypto
