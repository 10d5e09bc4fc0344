// The catalogue store reads "de.json.lzfse" before "de.json" through the LZFSE decoder.

#include "VornKit/Foundation/VornAtomicFile.h"
#include "VornKit/Localization/VornLocalizationStore.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kVectors = fs::path(SLATEHAVEN_TEST_DATA_DIR) / "lzfse";

// One stored (uncompressed) block, optionally followed by the end marker.
std::string storedStream(const std::string& data, bool withEndMarker)
{
    std::string stream = "bvx-";
    const auto size = static_cast<std::uint32_t>(data.size());
    // The size is written lowest byte first: 300 becomes the bytes 2c 01 00 00.
    for (int i = 0; i < 4; ++i)
        stream.push_back(static_cast<char>((size >> (8 * i)) & 0xff));
    stream += data;
    if (withEndMarker)
        stream += "bvx$";
    return stream;
}

std::string readVector(const char* name)
{
    std::string bytes;
    // EXPECT rather than ASSERT, because the ASSERT macros can only be used in functions that
    // return void.
    EXPECT_TRUE(VornAtomicFile::readRegularFile(kVectors / name, bytes)) << name;
    return bytes;
}

class VornLZFSEStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "vorn-lzfse-store-XXXXXX").string();
        // mkdtemp replaces the X characters inside `pattern` itself, so the string holds the real
        // folder name only after this call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override { fs::remove_all(m_folder); }

    fs::path m_folder;
};

// One folder and one store serve all cases. de.json stays as it is while de.json.lzfse is replaced
// each time, and the resolved text tells which file answered. The plain file uses the flat form
// and the stored blocks the pack form, so both are read.
TEST_F(VornLZFSEStoreTest, CompressedCatalogueWinsUnlessItIsDamaged)
{
    const std::string plain = R"j({"menu.file": "Datei (aus de.json)"})j";
    const std::string packed = R"j({"strings": {"menu.file": "Datei (komprimiert)"}})j";
    struct Case {
        const char* name;
        std::string compressed;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"stored block", storedStream(packed, true), "Datei (komprimiert)"},
        {"stored block without end marker", storedStream(packed, false), "Datei (aus de.json)"},
        {"LZFSE-compressed catalogue", readVector("d_catalogue_60k.json.lzfse"), "Datei"},
        {"catalogue with a damaged match", readVector("h2_flipped_lmd_d.lzfse"), "Datei (aus de.json)"},
        {"cut-off catalogue", readVector("g_truncated_d.lzfse"), "Datei (aus de.json)"},
    };
    ASSERT_TRUE(VornAtomicFile::write(m_folder / "de.json", plain, VornAtomicFile::Links::replace));
    VornLocalizationStore::Options options;
    // Set but empty, so only m_folder is searched; left unset, the machine's standard folders
    // could add entries.
    options.baseDirectories = std::vector<fs::path>{};
    VornLocalizationStore store({m_folder}, options);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(
            VornAtomicFile::write(m_folder / "de.json.lzfse", c.compressed, VornAtomicFile::Links::replace));
        // Without this, the second case onwards would be answered from the catalogue cached by the
        // first.
        store.reloadCatalogs();
        EXPECT_EQ(store.resolve("menu.file", "File", "Dosya", VornLanguage::de), c.expected);
    }
}

} // namespace
