/*
 * Computes SHA-256 digests of regular files through OpenSSL, either over all the bytes or over the
 * size plus samples from both ends. Each call opens its own file and hash context, streams bytes
 * from one to the other through a buffer of at most 8 MiB, and finishes with the hexadecimal text.
 * Failures leave as exceptions, and the file and the context are then released by their owners'
 * destructors.
 */
#include "VornKit/Foundation/VornChecksum.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Reads are never larger than this, whatever chunk the caller asks for.
constexpr std::int64_t kLargestBuffer = 8 << 20;

// Reads errno, so the caller must not run anything that could change it between the failed call
// and this one.
[[noreturn]] void throwErrno(const std::string& what, const fs::path& file) {
    throw std::system_error(errno, std::generic_category(), what + " " + file.string());
}

// An open file that is closed on every path out.
class OpenFile {
public:
    explicit OpenFile(const fs::path& file) : m_path(file) {
        // Non-blocking open so a FIFO cannot hang us; anything but a regular file is refused below.
        m_fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (m_fd < 0) {
            throwErrno("cannot open", file);
        }
        // A constructor that throws gets no destructor call, so each failing branch from here on
        // closes the descriptor itself.
        struct stat info {};
        if (::fstat(m_fd, &info) != 0) {
            // close may overwrite errno, and the exception has to report why fstat failed.
            const int saved = errno;
            ::close(m_fd);
            errno = saved;
            throwErrno("cannot read the attributes of", file);
        }
        if (!S_ISREG(info.st_mode)) {
            ::close(m_fd);
            // fstat succeeded, so errno holds no reason yet; one is chosen here for the exception
            // to carry.
            errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
            throwErrno("not a regular file:", file);
        }
        // The size as it was at opening. It is not refreshed if the file grows or shrinks while it
        // is being read.
        m_size = info.st_size;
    }
    ~OpenFile() { ::close(m_fd); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    std::int64_t size() const { return m_size; }

    // Up to `buffer.size()` bytes; 0 at the end of the file.
    std::size_t read(std::vector<unsigned char>& buffer) {
        // A read interrupted by a signal is repeated. A short read is returned as it is, so
        // callers loop; the buffer must not be empty, or the 0 it yields would look like the end
        // of the file.
        while (true) {
            const ssize_t got = ::read(m_fd, buffer.data(), buffer.size());
            if (got >= 0) {
                return static_cast<std::size_t>(got);
            }
            if (errno != EINTR) {
                throwErrno("cannot read", m_path);
            }
        }
    }
    void seek(std::int64_t offset) {
        if (::lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
            throwErrno("cannot seek in", m_path);
        }
    }

private:
    fs::path m_path;
    int m_fd = -1;
    std::int64_t m_size = 0;
};

// One running SHA-256: any number of updates, then a single hexDigest, which finalises the context
// and so must come last.
class Hasher {
public:
    Hasher() : m_context(EVP_MD_CTX_new()) {
        if (!m_context || EVP_DigestInit_ex(m_context.get(), EVP_sha256(), nullptr) != 1) {
            throw std::runtime_error("SHA-256 is not available");
        }
    }
    void update(const void* data, std::size_t size) {
        if (size > 0 && EVP_DigestUpdate(m_context.get(), data, size) != 1) {
            throw std::runtime_error("SHA-256 update failed");
        }
    }
    std::string hexDigest() {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (EVP_DigestFinal_ex(m_context.get(), digest, &length) != 1) {
            throw std::runtime_error("SHA-256 finish failed");
        }
        static constexpr char kDigits[] = "0123456789abcdef";
        std::string out;
        out.reserve(length * 2);
        // Each byte gives two digits, high half first: 0xA3 becomes "a3". The 32 bytes of SHA-256
        // make 64 characters.
        for (unsigned int i = 0; i < length; ++i) {
            out.push_back(kDigits[digest[i] >> 4]);
            out.push_back(kDigits[digest[i] & 0x0F]);
        }
        return out;
    }

private:
    struct Free {
        void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
    };
    std::unique_ptr<EVP_MD_CTX, Free> m_context;
};

// Feeds up to `count` bytes from the file's current position.
void feed(OpenFile& file, Hasher& hasher, std::int64_t count) {
    std::vector<unsigned char> buffer(static_cast<std::size_t>(std::min(count, kLargestBuffer)));
    while (count > 0) {
        // Keeps the last read from running past the requested range. With 20 MiB to feed and full
        // reads, the buffer takes 8, 8 and then 4 MiB.
        if (buffer.size() > static_cast<std::size_t>(count)) {
            buffer.resize(static_cast<std::size_t>(count));
        }
        const std::size_t got = file.read(buffer);
        // The file ended before `count` bytes, which is normal for a file smaller than the sample;
        // what was read still counts.
        if (got == 0) {
            return;
        }
        hasher.update(buffer.data(), got);
        count -= static_cast<std::int64_t>(got);
    }
}

} // namespace

namespace VornChecksum {

std::string sha256(const fs::path& file, std::int64_t chunkSize) {
    if (chunkSize < 1) {
        throw std::invalid_argument("sha256: the chunk size must be at least 1 byte");
    }
    OpenFile input(file);
    Hasher hasher;
    std::vector<unsigned char> buffer(static_cast<std::size_t>(std::min(chunkSize, kLargestBuffer)));
    // The chunk size affects only how the bytes are fetched, not the digest. It is at least 1
    // here, so a read of 0 can only mean the end of the file.
    while (const std::size_t got = input.read(buffer)) {
        hasher.update(buffer.data(), got);
    }
    return hasher.hexDigest();
}

std::string partialFingerprint(const fs::path& file, std::int64_t sampleBytes) {
    if (sampleBytes < 1) {
        throw std::invalid_argument("partialFingerprint: the sample size must be at least 1 byte");
    }
    OpenFile input(file);
    Hasher hasher;
    const std::int64_t size = input.size();
    unsigned char sizeBytes[8];
    const auto bits = static_cast<std::uint64_t>(size);
    // Shifting instead of copying the integer's memory gives the same bytes on any machine: a size
    // of 258 becomes 2, 1 and six zeros.
    for (int i = 0; i < 8; ++i) {
        sizeBytes[i] = static_cast<unsigned char>(bits >> (8 * i));
    }
    hasher.update(sizeBytes, sizeof sizeBytes);
    feed(input, hasher, sampleBytes);
    // Head and tail may overlap: with 100 bytes and a sample of 64, the head is 0 to 63 and the
    // tail 36 to 99. Once the file is larger than two samples, a change in the middle that keeps
    // the size does not alter the fingerprint.
    if (sampleBytes < size) {
        input.seek(size - sampleBytes);
        feed(input, hasher, sampleBytes);
    }
    return hasher.hexDigest();
}

} // namespace VornChecksum
