/*
 * Checks the reader of the release log, a text file with one JSON record per line, oldest first.
 * Records pass from file lines through fromJSON into a list in reverse file order, optionally
 * limited to one app. Lines that cannot be read are left out without failing the load. Other tests
 * cover the translated texts, the way back to JSON and the log that ships with the program.
 */
#include "VornKit/Foundation/VornAtomicFile.h"
#include "VornKit/Foundation/VornReleaseLog.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Gives each test an empty folder of its own, which also serves as a place where no log exists.
class VornReleaseLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vorn-release-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
    }
    void TearDown() override { fs::remove_all(m_root); }

    // The file name is fixed, so a second call in one test replaces the earlier log. The check is
    // a non-fatal one because a fatal assertion cannot be used in a function that returns a value.
    fs::path writeLog(const std::string& text) {
        const fs::path file = m_root / "release-log.jsonl";
        EXPECT_TRUE(VornAtomicFile::write(file, text, VornAtomicFile::Links::replace));
        return file;
    }
    // Reduces records to their summaries, so a test can compare selection and order in one step.
    static std::vector<std::string> summaries(const std::vector<VornReleaseLogRecord>& records) {
        std::vector<std::string> out;
        for (const VornReleaseLogRecord& record : records) {
            out.push_back(record.summary);
        }
        return out;
    }

    fs::path m_root;
};

// An explicit null counts like a missing key, so section becomes "Changed".
TEST_F(VornReleaseLogTest, MissingKeysAndNullsTakeTheirDefaults) {
    const fs::path file = writeLog(R"({"app":"Slatehaven","summary":"First","section":null})"
                                   "\n");
    const std::vector<VornReleaseLogRecord> records = VornReleaseLogReader::load(file);
    ASSERT_EQ(records.size(), 1u);
    const VornReleaseLogRecord& record = records[0];
    EXPECT_EQ(record.fromVersion, "0.0.0");
    EXPECT_EQ(record.toVersion, "1.0.0");
    EXPECT_EQ(record.fromBuild, 0);
    EXPECT_EQ(record.toBuild, 100);
    EXPECT_EQ(record.bumpKind, "patch");
    EXPECT_EQ(record.section, "Changed");
    EXPECT_TRUE(record.details.empty());
    // The id joins timestamp, app, target version and target build with hyphens. The timestamp is
    // empty here, which explains the leading hyphen and the empty short date below.
    EXPECT_EQ(record.id(), "-Slatehaven-1.0.0-100");
    EXPECT_EQ(record.shortDate(), "");
}

// A wrong type anywhere drops the whole record: a build given as text, a number among the details,
// or a number as a translation. The build 101.0 is accepted because it is a whole number. Blank
// lines are skipped, and the last line needs no line break.
TEST_F(VornReleaseLogTest, WrongTypesSkipTheLineAndOrderIsReversedFileOrder) {
    const fs::path file = writeLog(R"({"app":"Slatehaven","summary":"A"})"
                                   "\n"
                                   R"({"app":"Slatehaven","summary":"bad","toBuild":"101"})"
                                   "\n"
                                   "not json\n\n"
                                   R"({"app":"Slatehaven","summary":"bad","details":[1]})"
                                   "\n"
                                   R"({"app":"Slatehaven","summary":"bad","summary_i18n":{"tr":3}})"
                                   "\n"
                                   R"({"app":"SLATEHAVEN","summary":"B","toBuild":101.0})"
                                   "\n"
                                   R"({"app":"Quillmark","summary":"other app"})"
                                   "\n"
                                   R"({"app":"slatehaven","summary":"C"})");
    // The app name is compared without regard to case, so all three spellings of Slatehaven are
    // kept and Quillmark is not.
    EXPECT_EQ(summaries(VornReleaseLogReader::load(file, std::string("slatehaven"))),
              (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(summaries(VornReleaseLogReader::load(file)),
              (std::vector<std::string>{"C", "other app", "B", "A"}));
    // A missing file and an empty one both give an empty list rather than an error.
    EXPECT_TRUE(VornReleaseLogReader::load(m_root / "absent.jsonl").empty());
    EXPECT_TRUE(VornReleaseLogReader::load(writeLog("")).empty());
}

// Lookup goes from the language itself to a related one, then to "en", then to the plain field.
// European Portuguese finds the Brazilian text this way. An empty text or list counts as missing
// at each stage, and summary and details are looked up separately.
TEST_F(VornReleaseLogTest, TranslationsFallBackThroughParentAndEnglish) {
    VornReleaseLogRecord record;
    record.summary = "English field";
    record.details = {"field line"};
    record.summaryI18n = {{"pt-BR", "Resumo"}, {"tr", ""}};
    record.detailsI18n = {{"en", {"english line"}}, {"tr", {}}};
    EXPECT_EQ(record.localizedSummary(VornLanguage::ptPT), "Resumo");
    EXPECT_EQ(record.localizedSummary(VornLanguage::tr), "English field") << "an empty text does not count";
    EXPECT_EQ(record.localizedDetails(VornLanguage::tr), std::vector<std::string>{"english line"});

    // Even an empty "en" entry is passed over, so the plain field is the last resort.
    record.summaryI18n = {{"en", ""}};
    EXPECT_EQ(record.localizedSummary(VornLanguage::de), "English field");
    record.detailsI18n.clear();
    EXPECT_EQ(record.localizedDetails(VornLanguage::de), std::vector<std::string>{"field line"});
}

// The version, build, bump kind and section values all differ from the defaults shown above, so a
// key lost on the way would come back as its default and break the comparison.
TEST_F(VornReleaseLogTest, RecordsRoundTripThroughAllThirteenKeys) {
    VornReleaseLogRecord record;
    record.timestamp = "2026-03-14T09:30:00Z";
    record.app = "Slatehaven";
    record.fromVersion = "1.0.0";
    record.toVersion = "1.1.0";
    record.fromBuild = 100;
    record.toBuild = 110;
    record.bumpKind = "minor";
    record.section = "Added";
    record.summary = "Mermaid state diagrams";
    record.details = {"a", "b"};
    record.summaryI18n = {{"tr", "Mermaid durum diyagramları"}};
    record.detailsI18n = {{"tr", {"c"}}};
    record.gitCommit = "abc123";
    const nlohmann::ordered_json json = record.toJSON();
    EXPECT_EQ(json.size(), 13u);
    // Going through text also turns the ordered JSON into the plain kind that fromJSON is given,
    // and proves that the result does not depend on key order.
    EXPECT_EQ(VornReleaseLogRecord::fromJSON(nlohmann::json::parse(json.dump())), record);
    EXPECT_EQ(record.shortDate(), "2026-03-14");
    EXPECT_EQ(record.id(), "2026-03-14T09:30:00Z-Slatehaven-1.1.0-110");
}

// Ties the shipped log to the build: raising the version or build number without adding a matching
// last line to the log makes this test fail.
TEST_F(VornReleaseLogTest, TheShippedReleaseLogReadsForTheStudio) {
    // The resources lie beside the tree that holds the test data, four levels up, so this reads
    // the source copy and not the installed one.
    const fs::path shipped =
        fs::path(SLATEHAVEN_TEST_DATA_DIR).parent_path().parent_path().parent_path().parent_path() /
        "Slatehaven" / "Resources";
    const std::vector<VornReleaseLogRecord> records =
        VornReleaseLogReader::loadBundled(std::string("Slatehaven"), shipped);
    // Fatal, because front() on an empty list would be undefined.
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.front().toVersion, SLATEHAVEN_VERSION) << "newest record is the version being built";
    EXPECT_EQ(std::to_string(records.front().toBuild), SLATEHAVEN_BUILD_NUMBER) << "and its build is the one built";
    for (const VornReleaseLogRecord& record : records) {
        SCOPED_TRACE(record.id());
        EXPECT_FALSE(record.summary.empty());
        // This holds for records without a Turkish text as well, since the lookup falls back to
        // the English summary.
        EXPECT_FALSE(record.localizedSummary(VornLanguage::tr).empty());
        // Ten characters is the length of a date such as 2026-03-14, so a record without a
        // timestamp fails here.
        EXPECT_EQ(record.shortDate().size(), 10u);
    }
    EXPECT_TRUE(VornReleaseLogReader::loadBundled(std::string("Slatehaven"), m_root).empty());
    // The build copies it among the resources, where the program finds it beside its bin/ folder.
    EXPECT_EQ(VornReleaseLogReader::loadBundled(std::string("slatehaven")), records);
}

} // namespace
