// LZVN instruction stream: the body of a "bvxn" block.

#include "VornKit/Localization/VornLZFSE_p.h"

#include <array>

namespace VornLZFSE::detail {

namespace {

// In the patterns, L bits give the literal length, M bits the match length and D bits the
// distance. Instructions that carry a distance, and PrevDistance, store the match length less 3;
// SmallMatch stores it as it is.
enum class Op : unsigned char {
    SmallDistance,  // LLMMMDDD dddddddd
    MediumDistance, // 101LLMMM ddddddmm dddddddd
    LargeDistance,  // LLMMM111 dddddddd dddddddd
    PrevDistance,   // LLMMM110
    SmallLiteral,   // 1110LLLL
    LargeLiteral,   // 11100000 llllllll
    SmallMatch,     // 1111MMMM
    LargeMatch,     // 11110000 mmmmmmmm
    Nop,
    End,
    Undefined,
};

// Classifies each opcode once, at compile time, so the decoder needs a single lookup. The order of
// the tests matters: opcodes whose high four bits decide the kind are settled first, and only the
// rest are split by their low three bits.
constexpr std::array<Op, 256> makeOpTable()
{
    std::array<Op, 256> table{};
    for (unsigned op = 0; op < 256; ++op) {
        const unsigned high = op >> 4;
        const unsigned low3 = op & 7;
        Op kind = Op::SmallDistance;
        if (high == 0x7 || high == 0xd)
            kind = Op::Undefined;
        else if (high == 0xa || high == 0xb)
            kind = Op::MediumDistance;
        else if (high == 0xe)
            kind = op == 0xe0 ? Op::LargeLiteral : Op::SmallLiteral;
        else if (high == 0xf)
            kind = op == 0xf0 ? Op::LargeMatch : Op::SmallMatch;
        else if (low3 == 7)
            kind = Op::LargeDistance;
        else if (low3 == 6) {
            // With low bits 110 and no literals, the opcodes below 0x40 are not PrevDistance: one
            // ends the block, two do nothing and the other five are undefined.
            if (op == 0x06)
                kind = Op::End;
            else if (op == 0x0e || op == 0x16)
                kind = Op::Nop;
            else if (op < 0x40)
                kind = Op::Undefined;
            else
                kind = Op::PrevDistance;
        }
        table[op] = kind;
    }
    return table;
}

constexpr std::array<Op, 256> kOps = makeOpTable();

} // namespace

// Each instruction yields a literal length, a match length and possibly a new distance, and the
// shared code after the switch carries them out in that order. Success is returned only from the
// End case. out.pos advances as the block is decoded, so after a failure it may already have
// moved.
const char* decodeLZVNBlock(std::string_view payload, Output& out)
{
    const auto* in = reinterpret_cast<const unsigned char*>(payload.data());
    const unsigned char* const inEnd = in + payload.size();
    std::size_t distance = 0; // none yet in this block
    for (;;) {
        if (in >= inEnd)
            return "an LZVN block has no end-of-block instruction";
        const unsigned op = *in;
        const auto remaining = static_cast<std::size_t>(inEnd - in);
        std::size_t literalLength = 0;
        std::size_t matchLength = 0;
        // Instructions without a distance of their own leave this untouched and so repeat the last
        // one.
        std::size_t newDistance = distance;
        std::size_t size = 1; // opcode and operand bytes
        switch (kOps[op]) {
        case Op::SmallDistance:
            if (remaining < 2)
                return "an LZVN instruction is cut off";
            // Opcode 0x4b followed by 0x10 gives 1 literal, a match of 1 + 3 = 4 and distance
            // 0x310 = 784.
            literalLength = op >> 6;
            matchLength = ((op >> 3) & 7) + 3;
            newDistance = ((op & 7) << 8) | in[1];
            size = 2;
            break;
        case Op::MediumDistance: {
            if (remaining < 3)
                return "an LZVN instruction is cut off";
            // The two lowest bits of this word complete the match length and the other 14 are the
            // distance. Bytes 0xad 0x0a 0x01 give 1 literal, a match of (20 | 2) + 3 = 25 and
            // distance 0x10a >> 2 = 66.
            const unsigned word = in[1] | (in[2] << 8);
            literalLength = (op >> 3) & 3;
            matchLength = (((op & 7) << 2) | (word & 3)) + 3;
            newDistance = word >> 2;
            size = 3;
            break;
        }
        case Op::LargeDistance:
            if (remaining < 3)
                return "an LZVN instruction is cut off";
            literalLength = op >> 6;
            matchLength = ((op >> 3) & 7) + 3;
            newDistance = in[1] | (in[2] << 8);
            size = 3;
            break;
        case Op::PrevDistance:
            literalLength = op >> 6;
            matchLength = ((op >> 3) & 7) + 3;
            break;
        case Op::SmallLiteral:
            literalLength = op & 15;
            break;
        case Op::LargeLiteral:
            if (remaining < 2)
                return "an LZVN instruction is cut off";
            // Continues where SmallLiteral stops at 15, so the range is 16 to 271. LargeMatch
            // extends SmallMatch in the same way.
            literalLength = in[1] + 16u;
            size = 2;
            break;
        case Op::SmallMatch:
            matchLength = op & 15;
            break;
        case Op::LargeMatch:
            if (remaining < 2)
                return "an LZVN instruction is cut off";
            matchLength = in[1] + 16u;
            size = 2;
            break;
        case Op::Nop:
            ++in;
            continue;
        case Op::End:
            // The end instruction takes eight bytes, opcode included, and must be the last thing
            // in the payload.
            if (remaining != 8)
                return remaining < 8 ? "an LZVN end-of-block instruction is cut off"
                                     : "an LZVN block has bytes after its end-of-block instruction";
            return nullptr;
        case Op::Undefined:
            return "an LZVN block holds an undefined instruction";
        }

        if (literalLength > 0) {
            // `remaining - size` cannot wrap, because each case has checked that its operand bytes
            // are present.
            if (literalLength > remaining - size)
                return "LZVN literals run past the end of the block";
            if (literalLength > static_cast<std::size_t>(out.blockEnd - out.pos))
                return "an LZVN block produces more bytes than its header states";
            const unsigned char* literals = in + size;
            // copyLiterals may read up to 15 bytes past the literals, and the payload is not
            // assumed to have slack. The chunked copy is therefore used only when 16 more bytes
            // follow; near the end an exact copy is made.
            if (remaining - size - literalLength >= 16)
                copyLiterals(out.pos, literals, literalLength);
            else
                std::memcpy(out.pos, literals, literalLength);
            out.pos += literalLength;
        }
        in += size + literalLength;
        // Kept even when the instruction has no match, so that later ones can repeat it. An
        // explicit distance of 0 is stored too and fails the check below as soon as a match uses
        // it.
        distance = newDistance;
        if (matchLength > 0) {
            if (distance == 0)
                return "an LZVN match repeats a distance before any was set";
            // Literals of the same instruction are already written, so the match may refer to
            // them.
            if (distance > static_cast<std::size_t>(out.pos - out.begin))
                return "an LZVN match reaches before the start of the output";
            if (matchLength > static_cast<std::size_t>(out.blockEnd - out.pos))
                return "an LZVN block produces more bytes than its header states";
            copyMatch(out.pos, distance, matchLength);
            out.pos += matchLength;
        }
    }
}

} // namespace VornLZFSE::detail
