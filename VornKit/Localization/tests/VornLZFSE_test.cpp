/*
 * Checks the LZFSE decoder against files listed in a manifest, against streams assembled by hand
 * and against damaged copies of a valid file. The small builders below put together stored and
 * LZVN blocks, which the tests chain and close with the end marker. Failing cases look for part of
 * the error text, so that a stream refused for some other reason does not pass. Most of them also
 * require the output to be empty after a failure.
 */
#include "VornKit/Localization/VornLZFSE.h"

#include "VornKit/Foundation/VornAtomicFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kVectors = fs::path(SLATEHAVEN_TEST_DATA_DIR) / "lzfse";

std::string readVector(const std::string& name)
{
    std::string bytes;
    EXPECT_TRUE(VornAtomicFile::readRegularFile(kVectors / name, bytes)) << name;
    return bytes;
}

// Appends the lowest byte first, the order the block headers use.
void putU32(std::string& s, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Overwrites two bytes in place, lowest first; `at + 1` must lie inside the string, as nothing
// checks it.
void setU16(std::string& s, std::size_t at, std::uint16_t v)
{
    s[at] = static_cast<char>(v & 0xff);
    s[at + 1] = static_cast<char>(v >> 8);
}

// Adds no end marker, so several blocks can be joined before kEnd closes the stream.
std::string storedBlock(std::string_view data)
{
    std::string block = "bvx-";
    putU32(block, static_cast<std::uint32_t>(data.size()));
    block.append(data);
    return block;
}

// `rawSize` is written as given, without comparing it with what the instructions produce, so a
// test can state a wrong size. The payload size is always the true one.
std::string lzvnBlock(std::uint32_t rawSize, std::string_view instructions)
{
    std::string block = "bvxn";
    putU32(block, rawSize);
    putU32(block, static_cast<std::uint32_t>(instructions.size()));
    block.append(instructions);
    return block;
}

// The length is given because the text contains zero bytes; built from the bare literal, the
// string would end after the first byte.
const std::string kLZVNEnd("\x06\0\0\0\0\0\0\0", 8);
const std::string kEnd = "bvx$";

struct ManifestRow {
    std::string compressed;
    std::string expected; // "-" when the stream must be rejected
    bool ok = false;
};

std::vector<ManifestRow> readManifest()
{
    std::string text = readVector("MANIFEST.tsv");
    std::vector<ManifestRow> rows;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t eol = text.find('\n', pos);
        // A last line without a newline ends at the end of the text; `pos` then passes the size
        // and the loop stops.
        if (eol == std::string::npos)
            eol = text.size();
        const std::string_view line(text.data() + pos, eol - pos);
        pos = eol + 1;
        if (line.empty() || line.front() == '#')
            continue;
        std::vector<std::string> fields;
        std::size_t start = 0;
        // Splits at tabs and keeps empty fields, so "a\t\tok" gives three. When no tab is left,
        // the rest of the line becomes the last field.
        for (;;) {
            const std::size_t tab = line.find('\t', start);
            fields.emplace_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
            if (tab == std::string_view::npos)
                break;
            start = tab + 1;
        }
        // Shorter lines are dropped without an error, and a third field other than "ok" marks a
        // stream that must be rejected.
        if (fields.size() >= 3)
            rows.push_back({fields[0], fields[1], fields[2] == "ok"});
    }
    return rows;
}

// Which check each damaged or negative vector is meant to trip.
const std::map<std::string, std::string> kExpectedReason = {
    {"g_truncated_d.lzfse", "past the end of the stream"},
    {"h1_flipped_literal_d.lzfse", "runs past the start of its payload"},
    {"h2_flipped_lmd_d.lzfse", "before the start of the output"},
    {"n1_bad_magic.lzfse", "unknown block tag"},
    {"n2_missing_eos.lzfse", "without an end-of-stream marker"},
    {"n3_lzvn_distance_before_start.lzfse", "before the start of the output"},
    {"n4_raw_truncated.lzfse", "past the end of the stream"},
    {"n5_lzvn_undefined_opcode.lzfse", "undefined instruction"},
};

TEST(VornLZFSE, EveryVectorBehavesAsTheManifestSays)
{
    const std::vector<ManifestRow> rows = readManifest();
    // Keeps the test from passing with few or no rows when the manifest is missing or its lines
    // are dropped by the parser.
    ASSERT_GE(rows.size(), 19u);
    for (const ManifestRow& row : rows) {
        SCOPED_TRACE(row.compressed);
        const std::string input = readVector(row.compressed);
        // Starts filled to show that decode replaces old content on success and clears it on
        // failure.
        std::string output = "stale";
        std::string error;
        const bool decoded = VornLZFSE::decode(input, output, &error);
        if (row.ok) {
            ASSERT_TRUE(decoded) << error;
            const std::string expected = readVector(row.expected);
            EXPECT_EQ(output.size(), expected.size());
            // Compared as a bool, since EXPECT_EQ would print both whole buffers on a mismatch.
            EXPECT_TRUE(output == expected);
        } else {
            EXPECT_FALSE(decoded);
            EXPECT_TRUE(output.empty());
            EXPECT_FALSE(error.empty());
            // Rejected streams that are not in the map only need some error text.
            if (auto it = kExpectedReason.find(row.compressed); it != kExpectedReason.end()) {
                EXPECT_NE(error.find(it->second), std::string::npos) << error;
            }
        }
    }
}

// An empty output can mean either success or failure, so only the return value tells them apart.
// An empty stored block and a lone end marker are valid streams that produce nothing; zero bytes
// of input lack the marker and fail.
TEST(VornLZFSE, EmptyResultIsSuccessNotFailure)
{
    std::string output = "stale";
    std::string error;
    EXPECT_TRUE(VornLZFSE::decode(storedBlock("") + kEnd, output, &error)) << error;
    EXPECT_TRUE(output.empty());
    EXPECT_TRUE(VornLZFSE::decode(kEnd, output));
    EXPECT_FALSE(VornLZFSE::decode("", output, &error));
    EXPECT_NE(error.find("end-of-stream"), std::string::npos) << error;
}

TEST(VornLZFSE, EveryProperPrefixOfAValidStreamIsRejected)
{
    for (const char* name : {"x3_concat_raw_lzvn_v2.lzfse", "e_mixed_300k.bin.lzfse"}) {
        SCOPED_TRACE(name);
        const std::string input = readVector(name);
        // Inputs above 10000 bytes are cut at every 97th length (0, 97, 194 and so on) to limit
        // the number of decodes; smaller ones are cut at every length. The loop stops short of the
        // full size, which would be valid.
        const std::size_t step = input.size() > 10000 ? 97 : 1;
        for (std::size_t n = 0; n < input.size(); n += step) {
            std::string output;
            ASSERT_FALSE(VornLZFSE::decode(std::string_view(input).substr(0, n), output)) << n;
            ASSERT_TRUE(output.empty());
        }
    }
}

// A row that must fail needs a `reason`, because the loop passes it to std::string::find, which
// does not accept null.
struct SyntheticCase {
    const char* name;
    std::string input;
    const char* expected; // nullptr: must fail
    const char* reason;   // part of the error text when failing
};

TEST(VornLZFSE, HandBuiltStreams)
{
    // Two adjacent literals, because in "\xe1A" the A would be read as another hex digit of the
    // escape.
    const std::string lit = "\xe1" "A";  // one literal 'A'
    // In these rows \x00\x03 copies three bytes from distance 3, turning xyz into xyzxyz, and
    // \x00\x01 copies three from distance 1. \x10\x01 copies five from distance 1, so one A
    // becomes the six bytes stated. \xf3 copies three bytes at the previous distance and so fails
    // where the block has not set one. Pairs that begin with a zero byte are built with an
    // explicit length of 2.
    const std::vector<SyntheticCase> cases = {
        {"stored blocks concatenate", storedBlock("ab") + storedBlock("cd") + kEnd, "abcd", nullptr},
        {"bytes after the end marker are ignored", storedBlock("ab") + kEnd + "junk", "ab", nullptr},
        {"match reaches into an earlier block",
         storedBlock("xyz") + lzvnBlock(3, std::string("\x00\x03", 2) + kLZVNEnd) + kEnd, "xyzxyz",
         nullptr},
        {"overlapping match repeats its source",
         lzvnBlock(6, lit + std::string("\x10\x01", 2) + kLZVNEnd) + kEnd, "AAAAAA", nullptr},
        {"previous distance does not carry into the next block",
         lzvnBlock(4, lit + std::string("\x00\x01", 2) + kLZVNEnd) + lzvnBlock(3, "\xf3" + kLZVNEnd)
             + kEnd,
         nullptr, "before any was set"},
        {"match repeat before any distance", lzvnBlock(4, lit + "\xf3" + kLZVNEnd) + kEnd, nullptr,
         "before any was set"},
        {"explicit zero distance", lzvnBlock(4, lit + std::string("\x00\x00", 2) + kLZVNEnd) + kEnd,
         nullptr, "before any was set"},
        {"block makes fewer bytes than it states", lzvnBlock(5, lit + kLZVNEnd) + kEnd, nullptr,
         "fewer bytes"},
        {"block makes more bytes than it states",
         lzvnBlock(2, lit + std::string("\x00\x01", 2) + kLZVNEnd) + kEnd, nullptr, "more bytes"},
        {"instructions after the end of the LZVN block",
         lzvnBlock(1, lit + kLZVNEnd + "\x0e") + kEnd, nullptr, "after its end-of-block"},
        {"LZVN end instruction cut short", lzvnBlock(1, lit + "\x06\0\0") + kEnd, nullptr,
         "cut off"},
        {"LZVN literals beyond the payload", lzvnBlock(3, "\xe3" "AB") + kEnd, nullptr,
         "past the end of the block"},
        {"LZVN block without its end instruction", lzvnBlock(1, lit) + kEnd, nullptr,
         "no end-of-block"},
        {"header cut off", std::string("bvxn\x01\0\0", 7), nullptr, "header is cut off"},
    };
    for (const SyntheticCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string output;
        std::string error;
        const bool decoded = VornLZFSE::decode(c.input, output, &error);
        if (c.expected) {
            ASSERT_TRUE(decoded) << error;
            EXPECT_EQ(output, c.expected);
        } else {
            EXPECT_FALSE(decoded);
            EXPECT_TRUE(output.empty());
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        }
    }
}

TEST(VornLZFSE, DamagedTablesInAnLZFSEBlockAreRejected)
{
    // The bvx1 vector keeps its tables as plain 16-bit fields, so each can be damaged in place.
    const std::string original = readVector("x1_v1_header_from_d.lzfse");
    constexpr std::size_t kFreqL = 50;
    struct Damage {
        const char* name;
        std::size_t offset;
        std::uint16_t value;
        const char* reason;
    };
    // The casts to unsigned char matter where char is signed: a byte of 0x80 or more would
    // otherwise turn negative and spoil the combined value.
    const std::uint16_t firstL = static_cast<std::uint16_t>(
        static_cast<unsigned char>(original[kFreqL]) | (static_cast<unsigned char>(original[kFreqL + 1]) << 8));
    // Each row changes one 16-bit field. Adding one to the first L frequency is enough to push the
    // sum over the limit. LZFSE numbers its 64 L states and 1024 literal states from zero, so 64
    // and 1024 are the first values out of range.
    const std::vector<Damage> damages = {
        {"frequencies sum above the state count", kFreqL, static_cast<std::uint16_t>(firstL + 1),
         "frequency table is inconsistent"},
        {"a frequency larger than the table", kFreqL, 65535, "frequency table is inconsistent"},
        {"L starting state out of range", 44, 64, "starting state"},
        {"literal starting state out of range", 32, 1024, "starting state"},
        {"bit count out of range", 40, 1, "bit counts"},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        // A fresh copy for each row, so that damage does not add up and each error belongs to one
        // change.
        std::string input = original;
        setU16(input, d.offset, d.value);
        std::string output;
        std::string error;
        EXPECT_FALSE(VornLZFSE::decode(input, output, &error));
        EXPECT_TRUE(output.empty());
        EXPECT_NE(error.find(d.reason), std::string::npos) << error;
    }

    // With no L frequencies at all no state is defined, and the first triple must fail.
    std::string input = original;
    // Clears 20 fields of two bytes, at offsets 50 to 88. The expected error differs from the
    // table errors above: all zeros pass the frequency check, and decoding fails only when a state
    // is used.
    for (std::size_t i = 0; i < 20; ++i)
        setU16(input, kFreqL + 2 * i, 0);
    std::string output;
    std::string error;
    EXPECT_FALSE(VornLZFSE::decode(input, output, &error));
    EXPECT_NE(error.find("undefined state"), std::string::npos) << error;
}

TEST(VornLZFSE, DecodedSizeAboveTheCapIsRefusedBeforeDecoding)
{
    // Three LZVN blocks of 32 MiB each: 21 bytes of input would claim 96 MiB.
    const std::string block = lzvnBlock(32u * 1024 * 1024, kLZVNEnd);
    std::string output;
    std::string error;
    EXPECT_FALSE(VornLZFSE::decode(block + block + block + kEnd, output, &error));
    EXPECT_TRUE(output.empty());
    // Each block states 32 MiB but produces nothing, so decoding the first would already fail with
    // "fewer bytes". Getting the cap error instead shows that the stated sizes are added up
    // beforehand: 96 MiB against 64.
    EXPECT_NE(error.find("64 MiB"), std::string::npos) << error;

    // Exactly at the cap is still allowed by the size check (the block itself is then wrong).
    const std::string half = lzvnBlock(static_cast<std::uint32_t>(VornLZFSE::kMaxDecodedSize / 2), kLZVNEnd);
    EXPECT_FALSE(VornLZFSE::decode(half + half + kEnd, output, &error));
    // The two halves add up to exactly the cap; reaching this later error shows that the limit
    // itself is still accepted.
    EXPECT_NE(error.find("fewer bytes"), std::string::npos) << error;
}

} // namespace
