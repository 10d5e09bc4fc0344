/*
 * Decompresses an LZFSE stream, which is a row of tagged blocks closed by an end marker. The
 * blocks are walked twice: the first pass reads only the headers, checks that each block fits in
 * the input and adds up the output size; the second allocates nothing for the output and decodes
 * block by block into one buffer. Both passes share the same header reader, so they agree on where
 * each block starts. The inner functions return null on success or a fixed error text, and the
 * caller's output is filled only when everything succeeded.
 */
#include "VornKit/Localization/VornLZFSE.h"

#include "VornKit/Localization/VornLZFSE_p.h"

#include <vector>

namespace VornLZFSE {

namespace {

using namespace detail;

// The tags are the four characters read as a little-endian number: "b" is 0x62 and sits in the
// lowest byte, "$" is 0x24 and sits in the highest.
constexpr std::uint32_t kTagEnd = 0x24787662;    // "bvx$"
constexpr std::uint32_t kTagStored = 0x2d787662; // "bvx-"
constexpr std::uint32_t kTagV1 = 0x31787662;     // "bvx1"
constexpr std::uint32_t kTagV2 = 0x32787662;     // "bvx2"
constexpr std::uint32_t kTagLZVN = 0x6e787662;   // "bvxn"

enum class BlockKind { End, Stored, LZVN, V1, V2 };

// The outline of one block: enough to find the next one and to know what it produces.
struct BlockFrame {
    BlockKind kind = BlockKind::End;
    std::uint64_t length = 0;  // whole block, from its tag
    std::uint64_t rawSize = 0; // bytes it produces
};

// Reads the frame of the block at `pos`; every size it reports lies inside the input.
const char* frameBlock(std::string_view input, std::size_t pos, BlockFrame& frame)
{
    const auto* p = reinterpret_cast<const unsigned char*>(input.data()) + pos;
    // The callers only advance by lengths checked below, so pos never passes the end and this
    // subtraction cannot wrap.
    const std::uint64_t available = input.size() - pos;
    if (available < 4)
        return "the stream ends without an end-of-stream marker";
    const std::uint32_t tag = load32(p);
    std::uint64_t headerSize = 0;
    switch (tag) {
    // The marker has no further fields, and its four bytes are already known to be present, so the
    // length check at the end is not needed.
    case kTagEnd:
        frame = {BlockKind::End, 4, 0};
        return nullptr;
    case kTagStored:
        if (available < 8)
            return "a stored block's header is cut off";
        // The sum is made in 64 bits, since a stated size near the 32-bit maximum would otherwise
        // wrap to a small length and pass the final check. A stored size of 5 gives a length of 13
        // and 5 bytes of output.
        frame = {BlockKind::Stored, 8 + std::uint64_t{load32(p + 4)}, load32(p + 4)};
        break;
    case kTagLZVN:
        if (available < 12)
            return "an LZVN block's header is cut off";
        // The produced size stands at offset 4 and the packed size at offset 8; only the packed
        // one counts towards the block's length.
        frame = {BlockKind::LZVN, 12 + std::uint64_t{load32(p + 8)}, load32(p + 4)};
        break;
    case kTagV1:
        if (available < kV1HeaderSize)
            return "an LZFSE block's header is cut off";
        // The length is the fixed header plus two separately stated payload sizes.
        frame = {BlockKind::V1,
                 kV1HeaderSize + std::uint64_t{load32(p + 20)} + std::uint64_t{load32(p + 24)},
                 load32(p + 4)};
        break;
    case kTagV2: {
        if (available < kV2FixedHeaderSize)
            return "an LZFSE block's header is cut off";
        // This header packs its fields into three 64-bit words. The two payload sizes are 20 bits
        // each, from bit 20 of the first word and bit 40 of the second, and the header's own size
        // is the low half of the third.
        const std::uint64_t w0 = load64(p + 8);
        const std::uint64_t w1 = load64(p + 16);
        const std::uint64_t w2 = load64(p + 24);
        headerSize = w2 & 0xffffffffu;
        // The header varies in length but must at least cover the fixed part that was just read.
        if (headerSize < kV2FixedHeaderSize)
            return "an LZFSE block's header size is too small";
        if (headerSize > available)
            return "an LZFSE block's header is cut off";
        frame = {BlockKind::V2, headerSize + ((w0 >> 20) & 0xfffff) + ((w1 >> 40) & 0xfffff),
                 load32(p + 4)};
        break;
    }
    default:
        return "unknown block tag";
    }
    // One check serves all the kinds above, and it is what lets the later code cut out the block
    // without testing again.
    if (frame.length > available)
        return "a block extends past the end of the stream";
    return nullptr;
}

// Walks the block frames to the end marker, checking that the stream is whole and adding up
// what it will produce, so the output is allocated once and a hostile size is refused early.
const char* measureStream(std::string_view input, std::uint64_t& totalSize)
{
    totalSize = 0;
    std::size_t pos = 0;
    // Every block other than the end marker is at least as long as its header, so each turn moves
    // forward and the loop must end. Bytes after the end marker are not looked at.
    for (;;) {
        BlockFrame frame;
        if (const char* error = frameBlock(input, pos, frame))
            return error;
        if (frame.kind == BlockKind::End)
            return nullptr;
        totalSize += frame.rawSize;
        // Testing after each block keeps the sum small: it is at most the limit plus one 32-bit
        // size, so it cannot wrap.
        if (totalSize > kMaxDecodedSize)
            return "the decompressed size exceeds the 64 MiB limit";
        pos += frame.length;
    }
}

// Expects a stream that has already been measured, and a buffer with room for the measured total,
// because the stored case copies without a check of its own.
const char* decodeBlocks(std::string_view input, Output& out)
{
    std::vector<unsigned char> literals;
    std::size_t pos = 0;
    for (;;) {
        BlockFrame frame;
        if (const char* error = frameBlock(input, pos, frame))
            return error;
        const std::string_view block = input.substr(pos, frame.length);
        // Marks where this block's output must stop; the test after the switch compares against
        // it.
        out.blockEnd = out.pos + frame.rawSize;
        const char* error = nullptr;
        switch (frame.kind) {
        case BlockKind::End:
            return nullptr;
        case BlockKind::Stored:
            std::memcpy(out.pos, block.data() + 8, frame.rawSize);
            out.pos = out.blockEnd;
            break;
        case BlockKind::LZVN:
            error = decodeLZVNBlock(block.substr(12), out);
            break;
        case BlockKind::V1:
        case BlockKind::V2:
            // The literal buffer is made at the first block that needs it and then reused, so a
            // stream of stored or LZVN blocks never pays for it.
            if (literals.empty())
                literals.assign(kMaxLiterals + kSlack, 0);
            error = decodeFSEBlock(block, frame.kind == BlockKind::V2, out, literals.data());
            break;
        }
        if (error)
            return error;
        // Without this, a short block would leave a gap and shift everything after it, and the
        // total would no longer match the measured size.
        if (out.pos != out.blockEnd)
            return "a block produced fewer bytes than its header states";
        pos += frame.length;
    }
}

} // namespace

// Returns false with output empty on failure. The input must not view output's own storage, since
// that is cleared before the first byte is read. An error text is written only on failure, and
// only if the caller passed a place for it.
bool decode(std::string_view input, std::string& output, std::string* error)
{
    output.clear();
    std::uint64_t totalSize = 0;
    const char* failure = measureStream(input, totalSize);
    if (!failure) {
        // The buffer has kSlack bytes beyond the measured size, which the resize below cuts off
        // again. No memory is taken until measuring has succeeded.
        std::string decoded(static_cast<std::size_t>(totalSize) + kSlack, '\0');
        Output out;
        out.begin = reinterpret_cast<unsigned char*>(decoded.data());
        out.pos = out.begin;
        failure = decodeBlocks(input, out);
        if (!failure) {
            decoded.resize(static_cast<std::size_t>(totalSize));
            output = std::move(decoded);
            return true;
        }
    }
    if (error)
        *error = std::string("LZFSE: ") + failure;
    return false;
}

} // namespace VornLZFSE
