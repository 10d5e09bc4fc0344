// LZFSE blocks ("bvx1", "bvx2"): header, finite-state-entropy tables, literals and L/M/D triples.

#include "VornKit/Localization/VornLZFSE_p.h"

#include <array>

namespace VornLZFSE::detail {

namespace {

// State counts must be powers of two, because buildTable takes their logarithm with countr_zero.
// The symbol counts also fix the layout of the frequency array: L starts at index 0, M at 20, D at
// 40 and literals at 104, 360 entries in total.
constexpr unsigned kLiteralStates = 1024;
constexpr unsigned kLStates = 64;
constexpr unsigned kMStates = 64;
constexpr unsigned kDStates = 256;
constexpr unsigned kLSymbols = 20;
constexpr unsigned kMSymbols = 20;
constexpr unsigned kDSymbols = 64;
constexpr unsigned kLiteralSymbols = 256;
constexpr unsigned kFrequencyCount = kLSymbols + kMSymbols + kDSymbols + kLiteralSymbols;

// Bit count that marks a state no symbol owns (a table whose frequencies sum below its size).
// It exceeds any bit count a reader can hold, so the reader's own bounds check catches it.
constexpr unsigned char kUndefinedState = 0xff;

// Common form of both header kinds, so the code after parsing needs no knowledge of which one was
// read. Values come straight from the input and must pass checkHeader before any of them is used
// as a table index or a buffer size.
struct BlockHeader {
    std::size_t headerSize = 0;
    std::uint32_t literalCount = 0;
    std::uint32_t matchCount = 0;
    std::uint32_t literalPayloadSize = 0;
    std::uint32_t lmdPayloadSize = 0;
    // Zero or negative: minus the number of unused high bits in the payload's last byte. For
    // example, -3 means that byte carries 5 bits of data. lmdBits follows the same rule.
    int literalBits = 0;
    int lmdBits = 0;
    std::array<std::uint32_t, 4> literalState{};
    std::uint32_t lState = 0;
    std::uint32_t mState = 0;
    std::uint32_t dState = 0;
    std::array<std::uint16_t, kFrequencyCount> freq{}; // L, M, D, then literal frequencies
};

// Reads every field at a fixed offset, so the caller must supply at least kV1HeaderSize bytes. The
// frequencies are plain 16-bit values from offset 50 up to offset 769.
const char* parseV1Header(const unsigned char* p, BlockHeader& h)
{
    h.headerSize = kV1HeaderSize;
    h.literalCount = load32(p + 12);
    h.matchCount = load32(p + 16);
    h.literalPayloadSize = load32(p + 20);
    h.lmdPayloadSize = load32(p + 24);
    // The cast through int32_t restores the sign: a stored 0xfffffffd becomes -3.
    h.literalBits = static_cast<std::int32_t>(load32(p + 28));
    for (unsigned i = 0; i < 4; ++i)
        h.literalState[i] = load16(p + 32 + 2 * i);
    h.lmdBits = static_cast<std::int32_t>(load32(p + 40));
    h.lState = load16(p + 44);
    h.mState = load16(p + 46);
    h.dState = load16(p + 48);
    for (unsigned i = 0; i < kFrequencyCount; ++i)
        h.freq[i] = load16(p + 50 + 2 * i);
    // A whole byte of zero padding is tolerated in this form.
    if (h.literalBits < -8 || h.literalBits > 0 || h.lmdBits < -8 || h.lmdBits > 0)
        return "an LZFSE block's bit counts are out of range";
    return nullptr;
}

// Frequencies of the packed header: a forward, least-significant-bit-first stream of prefix codes.
const char* decodeFrequencies(const unsigned char* p, std::size_t size, BlockHeader& h)
{
    // The number of low one bits, up to four, selects the code length: 2, 3, 5, 8 or 14 bits, for
    // values 0-1, 2-3, 4-7, 8-23 and 24-1047. For example, low bits 10011 have a zero in third
    // place, so the length is 5 and the value is 4 + 2 = 6.
    const unsigned char* const end = p + size;
    std::uint64_t acc = 0;
    unsigned have = 0;
    for (unsigned i = 0; i < kFrequencyCount; ++i) {
        // Stopping above 56 bits keeps the shift below 64 and leaves far more than the 14 bits the
        // longest code needs, unless the input has run out.
        while (have <= 56 && p < end) {
            acc |= std::uint64_t{*p++} << have;
            have += 8;
        }
        unsigned length;
        unsigned value;
        if ((acc & 1) == 0) {
            length = 2;
            value = (acc >> 1) & 1;
        } else if ((acc & 2) == 0) {
            length = 3;
            value = 2 + ((acc >> 2) & 1);
        } else if ((acc & 4) == 0) {
            length = 5;
            value = 4 + ((acc >> 3) & 3);
        } else if ((acc & 8) == 0) {
            length = 8;
            value = 8 + ((acc >> 4) & 15);
        } else {
            length = 14;
            value = 24 + ((acc >> 4) & 1023);
        }
        // Past the end of the input the accumulator holds zeros, so the code is decoded first and
        // rejected here if it used bits that were never loaded. A cut-off table therefore cannot
        // pass as a run of zero frequencies.
        if (length > have)
            return "an LZFSE block's frequency table is cut off";
        h.freq[i] = static_cast<std::uint16_t>(value);
        acc >>= length;
        have -= length;
    }
    // The table must fill its space to the last byte. Up to seven leftover bits are accepted,
    // since the codes need not end on a byte boundary.
    if (p != end || have >= 8)
        return "an LZFSE block's frequency table has unused bytes";
    return nullptr;
}

// Unpacks three 64-bit words that follow the first eight bytes, then the prefix-coded frequencies.
// The caller must have made sure that headerSize is at least kV2FixedHeaderSize and lies inside
// the input, because the subtraction at the end would wrap otherwise.
const char* parseV2Header(const unsigned char* p, BlockHeader& h)
{
    const std::uint64_t w0 = load64(p + 8);
    const std::uint64_t w1 = load64(p + 16);
    const std::uint64_t w2 = load64(p + 24);
    h.literalCount = static_cast<std::uint32_t>(w0 & 0xfffff);
    h.literalPayloadSize = static_cast<std::uint32_t>((w0 >> 20) & 0xfffff);
    h.matchCount = static_cast<std::uint32_t>((w0 >> 40) & 0xfffff);
    // The three-bit field is stored with 7 added: 7 means no padding, 5 gives -2 and 0 gives -7.
    // The range -7 to 0 holds by construction, so this form needs no range check like the one in
    // parseV1Header.
    h.literalBits = static_cast<int>((w0 >> 60) & 7) - 7;
    for (unsigned i = 0; i < 4; ++i)
        h.literalState[i] = static_cast<std::uint32_t>((w1 >> (10 * i)) & 0x3ff);
    h.lmdPayloadSize = static_cast<std::uint32_t>((w1 >> 40) & 0xfffff);
    h.lmdBits = static_cast<int>((w1 >> 60) & 7) - 7;
    h.headerSize = static_cast<std::size_t>(w2 & 0xffffffffu); // checked against the input when framed
    // Ten bits can hold up to 1023, more than the L, M and D tables have states, so checkHeader
    // has to reject the excess.
    h.lState = static_cast<std::uint32_t>((w2 >> 32) & 0x3ff);
    h.mState = static_cast<std::uint32_t>((w2 >> 42) & 0x3ff);
    h.dState = static_cast<std::uint32_t>((w2 >> 52) & 0x3ff);
    // A header with no packed table means that every frequency is zero. All table states are then
    // undefined, so such a block can decode only if it has no literals and no matches.
    if (h.headerSize == kV2FixedHeaderSize) {
        h.freq.fill(0);
        return nullptr;
    }
    return decodeFrequencies(p + kV2FixedHeaderSize, h.headerSize - kV2FixedHeaderSize, h);
}

// Guards the first table lookups and the literal buffer. Later states need no check, because
// buildTable gives only transitions that stay inside the table. kMaxLiterals is a multiple of 4,
// so rounding the count up in decodeLiterals still fits the buffer.
const char* checkHeader(const BlockHeader& h)
{
    if (h.literalCount > kMaxLiterals || h.matchCount > kMaxMatches)
        return "an LZFSE block holds too many literals or matches";
    for (std::uint32_t state : h.literalState)
        if (state >= kLiteralStates)
            return "an LZFSE block's starting state is out of range";
    if (h.lState >= kLStates || h.mState >= kMStates || h.dState >= kDStates)
        return "an LZFSE block's starting state is out of range";
    return nullptr;
}

// Runs `emit(state, symbol, nbits, base)` for every state a symbol owns. Symbols own contiguous runs
// of states in symbol order. Fails when the frequencies sum above the table size.
template<typename Emit>
bool buildTable(unsigned states, const std::uint16_t* freq, unsigned symbols, Emit&& emit)
{
    // At most 256 frequencies of 65535 each are added, which fits in 32 bits. A sum within the
    // table size also bounds each single frequency by it, as the shifts below require.
    std::uint32_t sum = 0;
    for (unsigned s = 0; s < symbols; ++s)
        sum += freq[s];
    if (sum > states)
        return false;
    const int logStates = std::countr_zero(states);
    unsigned next = 0;
    for (unsigned s = 0; s < symbols; ++s) {
        const unsigned f = freq[s];
        if (f == 0)
            continue;
        // A symbol with f states must lead back to every state of the table, so its states split
        // the range between them. With 64 states and f = 3, k is 5 and t is 1: the first state
        // reads 5 bits for 32-63, the other two read 4 bits for 0-15 and 16-31. When f is a power
        // of two, t equals f and the shorter form is not used, so k - 1 cannot go negative.
        const int k = logStates - (31 - std::countl_zero(f));
        const unsigned t = ((2 * states) >> k) - f;
        for (unsigned j = 0; j < f; ++j, ++next) {
            if (j < t)
                emit(next, s, k, ((f + j) << k) - states);
            else
                emit(next, s, k - 1, (j - t) << (k - 1));
        }
    }
    return true;
}

// One decoding step: output `symbol`, then move to stateBase plus the next `bits` bits of the
// stream.
struct LiteralEntry {
    unsigned char bits;
    unsigned char symbol;
    std::uint16_t stateBase;
};

// A state of the L, M or D decoder: one read of `totalBits` gives the next state (high part) and
// the extra bits of the value (low `valueBits`).
struct ValueEntry {
    // State bits and extra bits together. The largest totals are 6 + 8 for L, 6 + 11 for M and 8 +
    // 15 for D, which add up to the 54 bits runTriples relies on for a single refill.
    unsigned char totalBits;
    unsigned char valueBits;
    std::uint16_t stateBase;
    std::uint32_t valueBase;
};

// Borrowed pointers to the constant tables below; both must have an entry for each symbol of the
// alphabet they describe.
struct ValueClasses {
    const unsigned char* extraBits;
    const std::uint32_t* base;
};

// Each symbol stands for a range of values: its base plus the number given by its extra bits. L
// symbol 17 has base 20 and 3 extra bits, so it covers 20-27, and symbol 18 carries on at 28. The
// largest literal length is 60 + 255 = 315, the largest match length 312 + 2047 = 2359.
constexpr std::array<unsigned char, kLSymbols> kLExtra{0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                       0, 0, 0, 0, 0, 0, 2, 3, 5, 8};
constexpr std::array<std::uint32_t, kLSymbols> kLBase{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,
                                                      10, 11, 12, 13, 14, 15, 16, 20, 28, 60};
constexpr std::array<unsigned char, kMSymbols> kMExtra{0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                       0, 0, 0, 0, 0, 0, 3, 5, 8, 11};
constexpr std::array<std::uint32_t, kMSymbols> kMBase{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,
                                                      10, 11, 12, 13, 14, 15, 16, 24, 56, 312};

// The number of extra bits grows by one every four symbols, from 0 for symbols 0-3 to 15 for
// symbols 60-63.
constexpr std::array<unsigned char, kDSymbols> makeDExtra()
{
    std::array<unsigned char, kDSymbols> extra{};
    for (unsigned s = 0; s < kDSymbols; ++s)
        extra[s] = static_cast<unsigned char>(s / 4);
    return extra;
}
constexpr std::array<unsigned char, kDSymbols> kDExtra = makeDExtra();

// Each base starts where the previous range ends, so the ranges leave no gaps: symbols 0-3 stand
// for 0-3, symbol 4 covers 4-5 and symbol 5 starts at 6. Value 0 is not a real distance;
// runTriples takes it to mean the previous one.
constexpr std::array<std::uint32_t, kDSymbols> makeDBase()
{
    std::array<std::uint32_t, kDSymbols> base{};
    for (unsigned s = 1; s < kDSymbols; ++s)
        base[s] = base[s - 1] + (1u << kDExtra[s - 1]);
    return base;
}
constexpr std::array<std::uint32_t, kDSymbols> kDBase = makeDBase();
static_assert(kDBase[63] == 229372);

// Marks every state undefined before filling in the owned ones, because the caller passes
// uninitialised memory and the frequencies may cover less than the whole table.
bool buildValueTable(ValueEntry* table, unsigned states, const std::uint16_t* freq,
                     unsigned symbols, ValueClasses classes)
{
    for (unsigned x = 0; x < states; ++x)
        table[x] = {kUndefinedState, 0, 0, 0};
    return buildTable(states, freq, symbols, [&](unsigned x, unsigned s, int nbits, unsigned base) {
        table[x] = {static_cast<unsigned char>(nbits + classes.extraBits[s]), classes.extraBits[s],
                    static_cast<std::uint16_t>(base), classes.base[s]};
    });
}

bool buildLiteralTable(LiteralEntry* table, const std::uint16_t* freq)
{
    for (unsigned x = 0; x < kLiteralStates; ++x)
        table[x] = {kUndefinedState, 0, 0};
    return buildTable(kLiteralStates, freq, kLiteralSymbols,
                      [&](unsigned x, unsigned s, int nbits, unsigned base) {
                          table[x] = {static_cast<unsigned char>(nbits),
                                      static_cast<unsigned char>(s),
                                      static_cast<std::uint16_t>(base)};
                      });
}

// Reads a payload from its last byte towards its first: the encoder wrote it front to back while
// walking the block backwards. Never touches a byte outside [begin, end).
class BackwardBits {
public:
    // Must run once on a fresh reader, before any refill. With bits = -3 the last byte's top 3
    // bits must be zero and its low 5 become the first held bits. With -8 the whole byte is
    // padding and nothing is held. With 0 no byte is consumed here.
    const char* init(const unsigned char* begin, const unsigned char* end, int bits)
    {
        m_begin = begin;
        m_cur = end;
        if (bits < 0) {
            if (m_cur == m_begin)
                return "an LZFSE bit stream is empty but claims padding";
            --m_cur;
            const unsigned keep = static_cast<unsigned>(8 + bits);
            if ((*m_cur >> keep) != 0)
                return "an LZFSE bit stream has non-zero padding";
            m_acc = *m_cur;
            m_have = keep;
        }
        return nullptr;
    }

    // Afterwards at least 56 bits are held, unless the whole payload is already held.
    void refill()
    {
        // Fast path, taken only while a whole 8-byte load stays inside the payload. Holding 20
        // bits gives bytes = 5, so the five bytes nearest the cursor move in and 60 bits are held.
        // At most 63 bits are ever held, which keeps the shifts in take valid.
        if (m_cur - m_begin >= 8) {
            const unsigned bytes = (63 - m_have) >> 3;
            // Without this return, the shift of `word` below would be by 64 bits, which is
            // undefined.
            if (bytes == 0)
                return;
            const std::uint64_t word = load64(m_cur - 8);
            m_cur -= bytes;
            m_acc = (m_acc << (8 * bytes)) | (word >> (64 - 8 * bytes));
            m_have += 8 * bytes;
        } else {
            // Near the start of the payload bytes are added singly, in the same order as above:
            // the byte closest to the cursor ends up in the higher position.
            while (m_have <= 55 && m_cur > m_begin) {
                m_acc = (m_acc << 8) | *--m_cur;
                m_have += 8;
            }
        }
    }

    bool canTake(unsigned count) const { return count <= m_have; }

    // The caller has checked canTake(count).
    std::uint32_t take(unsigned count)
    {
        // Bits come from the top of the held ones: with 10 held, taking 4 returns bits 9 to 6 and
        // leaves 6. Bits already used stay above m_have and are masked off. A count of 0 returns
        // 0.
        m_have -= count;
        return static_cast<std::uint32_t>((m_acc >> m_have) & ((std::uint64_t{1} << count) - 1));
    }

private:
    const unsigned char* m_begin = nullptr;
    const unsigned char* m_cur = nullptr;
    std::uint64_t m_acc = 0;
    unsigned m_have = 0;
};

// Both causes fail the same canTake check. They can be told apart because no real entry asks for
// more than 23 bits.
const char* readFailure(unsigned bits)
{
    return bits == kUndefinedState ? "an LZFSE decoder reached an undefined state"
                                   : "an LZFSE bit stream runs past the start of its payload";
}

// Four decoder states take turns on one shared bit stream, so the lanes must run in this fixed
// order. The result is a flat run of literals that runTriples later consumes from the front.
const char* decodeLiterals(const BlockHeader& h, const unsigned char* payload,
                           const LiteralEntry* table, unsigned char* literals)
{
    BackwardBits bits;
    if (const char* error = bits.init(payload, payload + h.literalPayloadSize, h.literalBits))
        return error;
    std::array<std::uint32_t, 4> state = h.literalState;
    // Literals are coded in groups of four, so the count is rounded up: 5 literals decode as 8.
    // The extra ones are written to the buffer, but runTriples stops at literalCount.
    const std::uint32_t count = (h.literalCount + 3) & ~3u;
    for (std::uint32_t i = 0; i < count; i += 4) {
        bits.refill(); // four literals need at most 40 bits
        for (unsigned lane = 0; lane < 4; ++lane) {
            const LiteralEntry e = table[state[lane]];
            if (!bits.canTake(e.bits))
                return readFailure(e.bits);
            literals[i + lane] = e.symbol;
            state[lane] = e.stateBase + bits.take(e.bits);
        }
    }
    return nullptr;
}

struct ValueTables {
    std::array<ValueEntry, kLStates> l;
    std::array<ValueEntry, kMStates> m;
    std::array<ValueEntry, kDStates> d;
};

// Each round decodes a literal length, a match length and a distance, in that order because they
// share one bit stream, then copies the literals and the match. out.pos moves only on success.
// Ending short of blockEnd is not reported here; out.pos shows how far the block got.
const char* runTriples(const BlockHeader& h, const unsigned char* payload, const ValueTables& tables,
                       const unsigned char* literals, Output& out)
{
    BackwardBits bits;
    if (const char* error = bits.init(payload, payload + h.lmdPayloadSize, h.lmdBits))
        return error;
    std::uint32_t ls = h.lState;
    std::uint32_t ms = h.mState;
    std::uint32_t ds = h.dState;
    std::size_t distance = 0; // none yet in this block
    const unsigned char* literal = literals;
    const unsigned char* const literalEnd = literals + h.literalCount;
    unsigned char* pos = out.pos;
    unsigned char* const blockEnd = out.blockEnd;
    for (std::uint32_t n = 0; n < h.matchCount; ++n) {
        bits.refill(); // one triple needs at most 54 bits
        const ValueEntry le = tables.l[ls];
        if (!bits.canTake(le.totalBits))
            return readFailure(le.totalBits);
        // One read serves two purposes. With stateBase 32, 5 state bits and 3 extra bits on a base
        // of 20, v = 10110101 in binary gives state 32 + 22 = 54 and length 20 + 5 = 25.
        std::uint32_t v = bits.take(le.totalBits);
        ls = le.stateBase + (v >> le.valueBits);
        const std::size_t literalLength = le.valueBase + (v & ((1u << le.valueBits) - 1));

        const ValueEntry me = tables.m[ms];
        if (!bits.canTake(me.totalBits))
            return readFailure(me.totalBits);
        v = bits.take(me.totalBits);
        ms = me.stateBase + (v >> me.valueBits);
        const std::size_t matchLength = me.valueBase + (v & ((1u << me.valueBits) - 1));

        const ValueEntry de = tables.d[ds];
        if (!bits.canTake(de.totalBits))
            return readFailure(de.totalBits);
        v = bits.take(de.totalBits);
        ds = de.stateBase + (v >> de.valueBits);
        const std::size_t d = de.valueBase + (v & ((1u << de.valueBits) - 1));

        if (d != 0)
            distance = d;
        else if (distance == 0)
            return "an LZFSE match repeats a distance before any was set";

        if (literalLength > static_cast<std::size_t>(literalEnd - literal))
            return "an LZFSE block uses more literals than it holds";
        // One check covers both copies below. The sum cannot overflow, as the two lengths are
        // bounded by the class tables.
        if (literalLength + matchLength > static_cast<std::size_t>(blockEnd - pos))
            return "an LZFSE block produces more bytes than its header states";
        copyLiterals(pos, literal, literalLength);
        pos += literalLength;
        literal += literalLength;
        // Checked after the literals are in place, since a match may reach back into them as well
        // as into earlier blocks.
        if (distance > static_cast<std::size_t>(pos - out.begin))
            return "an LZFSE match reaches before the start of the output";
        copyMatch(pos, distance, matchLength);
        pos += matchLength;
    }
    out.pos = pos;
    return nullptr;
}

} // namespace

// Works in two passes: all literals are decoded into literalBuffer, then the triples mix them with
// matches in `out`. literalBuffer needs kMaxLiterals plus kSlack bytes, because copyLiterals reads
// in chunks of 16.
const char* decodeFSEBlock(std::string_view block, bool packedHeader, Output& out,
                           unsigned char* literalBuffer)
{
    const auto* p = reinterpret_cast<const unsigned char*>(block.data());
    BlockHeader h;
    if (const char* error = packedHeader ? parseV2Header(p, h) : parseV1Header(p, h))
        return error;
    if (const char* error = checkHeader(h))
        return error;

    // Left uninitialised on purpose of speed is not needed to rely on: the build functions write
    // every entry before any is read.
    std::array<LiteralEntry, kLiteralStates> literalTable;
    ValueTables tables;
    const std::uint16_t* freq = h.freq.data();
    if (!buildValueTable(tables.l.data(), kLStates, freq, kLSymbols, {kLExtra.data(), kLBase.data()})
        || !buildValueTable(tables.m.data(), kMStates, freq + kLSymbols, kMSymbols,
                            {kMExtra.data(), kMBase.data()})
        || !buildValueTable(tables.d.data(), kDStates, freq + kLSymbols + kMSymbols, kDSymbols,
                            {kDExtra.data(), kDBase.data()})
        || !buildLiteralTable(literalTable.data(), freq + kLSymbols + kMSymbols + kDSymbols))
        return "an LZFSE block's frequency table is inconsistent";

    // The frame check guaranteed header and both payloads lie inside `block`.
    const unsigned char* literalPayload = p + h.headerSize;
    const unsigned char* lmdPayload = literalPayload + h.literalPayloadSize;
    if (const char* error = decodeLiterals(h, literalPayload, literalTable.data(), literalBuffer))
        return error;
    return runTriples(h, lmdPayload, tables, literalBuffer, out);
}

} // namespace VornLZFSE::detail
