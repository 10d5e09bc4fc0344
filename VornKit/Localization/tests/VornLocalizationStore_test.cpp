/*
 * Checks how the store turns a key, an English text and a Turkish text into the text for a
 * language. Overrides from a loaded pack come first, then the catalogue merged from the search
 * folders, then that of a parent language, and last the texts passed in. Most tests write JSON
 * files below a temporary folder, build a store over it and compare what resolve returns. A
 * catalogue is cached once it has been read, so a file changed later shows only after a reload or
 * a folder registration. The last test checks the pack format by itself.
 */
#include "VornKit/Localization/VornLocalizationStore.h"

#include "VornKit/Foundation/VornPaths.h"
#include "VornKit/Localization/VornLocalizationPack.h"
#include "VornKit/Localization/tests/VornLocalizationTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

namespace fs = std::filesystem;
using L = VornLanguage;
using VornTest::writeFile;

// Stands in for LZFSE: "FAKE:" followed by the plain bytes decodes to those bytes; anything else fails.
class FakeDecoder final : public VornCatalogDecoder {
public:
    // Writes the output only on success and leaves it alone on failure.
    bool decode(std::string_view input, std::string& output, std::string* error) const override {
        ++calls;
        if (!input.starts_with("FAKE:")) {
            // The caller may pass null when it does not want the reason.
            if (error != nullptr) {
                *error = "not a fake stream";
            }
            return false;
        }
        // Skips the 5 characters of "FAKE:".
        output = std::string(input.substr(5));
        return true;
    }
    mutable std::atomic<int> calls{0};
};

// A store over four folders of a temporary tree, standing for Custom, the bundle, the shared folder
// and the development folder, below any registered ones.
class VornLocalizationStoreTest : public ::testing::Test {
protected:
    // Names a path without creating it, so folders that a test never writes to are missing on disk
    // and the store has to cope with that.
    fs::path folder(const char* name) const { return root.path() / name; }

    // Registered folders are searched before the base ones. The four base folders are listed from
    // highest to lowest priority.
    std::unique_ptr<VornLocalizationStore> makeStore(std::vector<fs::path> registered = {}) const {
        VornLocalizationStore::Options options;
        options.decoder = decoder;
        // Replaces the standard folders, so catalogues installed on the machine cannot influence a
        // result.
        options.baseDirectories =
            std::vector<fs::path>{folder("custom"), folder("bundle"), folder("shared"), folder("dev")};
        return std::make_unique<VornLocalizationStore>(std::move(registered), options);
    }

    VornTest::TemporaryFolder root;
    std::shared_ptr<FakeDecoder> decoder = std::make_shared<FakeDecoder>();
};

// With no files at all the answer comes from the arguments: the Turkish text for Turkish and the
// English one for the other languages.
TEST_F(VornLocalizationStoreTest, WithoutCataloguesEveryLanguageShowsEnglishButTurkish) {
    auto store = makeStore();
    for (L language : allCases<L>()) {
        SCOPED_TRACE(std::string(rawValue(language)));
        std::string expected = language == L::tr ? "Kaydet" : "Save";
        EXPECT_EQ(store->resolve({}, "Save", "Kaydet", language), expected);
    }
    EXPECT_EQ(store->resolve({}, "Save", "", L::tr), "Save") << "an empty Turkish text falls back to English";
    // string() given a key that no catalogue has ends at the same texts as resolve().
    EXPECT_EQ(store->string("save.key", "Save", "Kaydet", L::tr), "Kaydet");
}

TEST_F(VornLocalizationStoreTest, HigherFoldersWinEntryByEntry) {
    // Each folder answers "Title" and its own key; the highest folder that has "Title" decides it.
    struct Layer {
        fs::path folder;
        const char* name;
    };
    // Listed from highest to lowest priority, because the loop below depends on it. A folder
    // registered later outranks one registered earlier, and both outrank the base folders.
    const Layer layers[] = {
        {folder("registered-late"), "registered-late"},
        {folder("registered-early"), "registered-early"},
        {folder("custom"), "custom"},
        {folder("bundle"), "bundle"},
        {folder("shared"), "shared"},
        {folder("dev"), "dev"},
    };
    auto store = makeStore({folder("registered-early")});
    // Registered after construction, so it must land above the folder that was passed to the
    // constructor.
    store->registerSearchDirectory(folder("registered-late"));
    const std::vector<fs::path> expectedOrder{folder("registered-late"), folder("registered-early"),
                                              folder("custom"),          folder("bundle"),
                                              folder("shared"),          folder("dev")};
    EXPECT_EQ(store->candidateDirectories(), expectedOrder);

    // Peel the folders from the top: each time the next one down must win.
    for (const Layer& layer : layers) {
        // Writes for example {"Title": "custom", "only.custom": "yes"}. The shared entry shows who
        // wins, and the entry of its own shows that the folder was merged rather than hidden.
        writeFile(layer.folder / "de.json",
                  std::string(R"({"Title": ")") + layer.name + R"(", "only.)" + layer.name + R"(": "yes"})");
    }
    for (const Layer& layer : layers) {
        SCOPED_TRACE(layer.name);
        // Needed in each round, because the catalogue cached by the previous round still holds the
        // entries of the folder just removed.
        store->reloadCatalogs();
        EXPECT_EQ(store->resolve({}, "Title", "Başlık", L::de), layer.name);
        EXPECT_EQ(store->resolve(std::string("only.") + layer.name, "x", "x", L::de), "yes")
            << "lower folders still contribute their other entries";
        // Makes the next folder in the list the highest one that still has a file.
        fs::remove(layer.folder / "de.json");
    }
    store->reloadCatalogs();
    // With no file left, the English text passed in comes back.
    EXPECT_EQ(store->resolve({}, "Title", "Başlık", L::de), "Title");
}

// The custom folder ranks above the shared one, so an empty value there would blank out "Sichern"
// if it were merged. The same rule holds for templates.
TEST_F(VornLocalizationStoreTest, EmptyValuesAreIgnoredWhenMerging) {
    writeFile(folder("shared") / "de.json",
              R"({"strings": {"Save": "Sichern"}, "templates": {"{0} files": "{0} Dateien"}})");
    writeFile(folder("custom") / "de.json", R"({"strings": {"Save": ""}, "templates": {"{0} files": ""}})");
    auto store = makeStore();
    EXPECT_EQ(store->resolve({}, "Save", "Kaydet", L::de), "Sichern");
    EXPECT_EQ(store->resolve({}, "3 files", "3 dosya", L::de), "3 Dateien");
}

// The plain file is read when the compressed one is absent, cannot be decoded, or decodes to
// something other than a JSON object.
TEST_F(VornLocalizationStoreTest, CompressedCatalogueIsTriedBeforeThePlainOne) {
    struct Case {
        const char* name;
        std::optional<std::string> lzfse; // contents of de.json.lzfse, if present
        const char* expected;             // what "Hello" becomes
    };
    // Texts such as "Hallo (lzfse)" contain a bracket followed by a quote, which would end an
    // ordinary raw string. The j delimiter prevents that.
    const Case cases[] = {
        {"compressed file wins", std::string(R"j(FAKE:{"Hello": "Hallo (lzfse)"})j"), "Hallo (lzfse)"},
        {"damaged stream falls back", std::string("\x62\x76\x78\x32garbage"), "Hallo (json)"},
        {"zero-byte file falls back", std::string(), "Hallo (json)"},
        {"decodes to non-JSON", std::string("FAKE:{not json"), "Hallo (json)"},
        {"decodes to a JSON array", std::string("FAKE:[1, 2]"), "Hallo (json)"},
        {"no compressed file", std::nullopt, "Hallo (json)"},
        {"pack form inside", std::string(R"j(FAKE:{"code": "de", "strings": {"Hello": "Hallo (pack)"}})j"),
         "Hallo (pack)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path shared = folder("shared");
        // Clears the folder so that a compressed file from the previous row cannot answer for a
        // row that has none.
        fs::remove_all(shared);
        writeFile(shared / "de.json", R"j({"Hello": "Hallo (json)", "Only.json": "from json"})j");
        if (c.lzfse) {
            writeFile(shared / "de.json.lzfse", *c.lzfse);
        }
        // A new store for each row starts with an empty cache.
        auto store = makeStore();
        EXPECT_EQ(store->resolve({}, "Hello", "Merhaba", L::de), c.expected);
        // Derived from the expected text: an answer other than the plain file's must come from the
        // compressed one. The view makes this compare characters, where two char pointers would
        // compare addresses.
        bool compressedUsed = std::string_view(c.expected) != "Hallo (json)";
        // The compressed contents lack this entry, so when they are used the lookup ends at the
        // English argument, "Only.json". An answer of "from json" there would mean that both files
        // had been merged.
        EXPECT_EQ(store->resolve({}, "Only.json", "x", L::de), compressedUsed ? "Only.json" : "from json")
            << "of the two files in one folder only one is read";
    }
}

TEST_F(VornLocalizationStoreTest, RealDecoderFailureFallsBackToJSON) {
    // The default decoder rejects bytes that are no LZFSE stream; the plain file then answers.
    writeFile(folder("shared") / "fr.json.lzfse", "definitely not lzfse");
    writeFile(folder("shared") / "fr.json", R"({"Open": "Ouvrir"})");
    VornLocalizationStore::Options options;
    // The decoder option is left unset here, so the store uses its default one.
    options.baseDirectories = std::vector<fs::path>{folder("shared")};
    VornLocalizationStore store({}, options);
    EXPECT_EQ(store.resolve({}, "Open", "Aç", L::fr), "Ouvrir");
}

// The three higher folders fail in different ways: broken JSON, values of the wrong type, and a
// directory in place of the file. Each costs only its own layer, so the lowest folder still
// answers.
TEST_F(VornLocalizationStoreTest, UnreadableOrMalformedFilesAreSkipped) {
    writeFile(folder("custom") / "it.json", "{ broken");
    writeFile(folder("bundle") / "it.json", R"({"strings": "not an object", "Open": 5})");
    fs::create_directories(folder("shared") / "it.json"); // a folder where a file should be
    writeFile(folder("dev") / "it.json", R"({"Open": "Apri"})");
    auto store = makeStore();
    EXPECT_EQ(store->resolve({}, "Open", "Aç", L::it), "Apri");
}

TEST_F(VornLocalizationStoreTest, FallbackParentAnswersOnlyForPortugueseAndChinese) {
    writeFile(folder("shared") / "pt-BR.json", R"({"Save": "Salvar", "Cancel": "Cancelar"})");
    writeFile(folder("shared") / "pt-PT.json", R"({"Save": "Guardar"})");
    writeFile(folder("shared") / "zh-Hans.json", R"({"Save": "保存"})");
    writeFile(folder("shared") / "ru.json", R"({"Save": "Сохранить"})");
    auto store = makeStore();
    // The language's own entry comes before its parent's, so this is not the Brazilian "Salvar".
    // The parent is asked only for what is missing, as with "Cancel" below.
    EXPECT_EQ(store->resolve({}, "Save", "Kaydet", L::ptPT), "Guardar");
    EXPECT_EQ(store->resolve({}, "Cancel", "İptal", L::ptPT), "Cancelar");
    EXPECT_EQ(store->resolve({}, "Save", "Kaydet", L::zhHant), "保存");
    // A Russian catalogue is present, but it is not used for Ukrainian, which gets the English
    // text.
    EXPECT_EQ(store->resolve({}, "Save", "Kaydet", L::uk), "Save") << "Ukrainian has no sibling";
    EXPECT_EQ(store->resolve({}, "Cancel", "İptal", L::ptBR), "Cancelar");
}

TEST_F(VornLocalizationStoreTest, TemplatesTranslateTextsWithVariableParts) {
    writeFile(
        folder("shared") / "de.json",
        R"({"strings": {"Boards": "Tafeln"}, "templates": {"{0} files selected": "{0} Dateien ausgewählt",
                  "Delete {0} from {1}": "{1}: {0} löschen"}})");
    auto store = makeStore();
    // The store takes {0} as "12" from the English text and puts it into the German target. The
    // Turkish argument plays no part for German.
    EXPECT_EQ(store->resolve({}, "12 files selected", "12 dosya seçildi", L::de), "12 Dateien ausgewählt");
    EXPECT_EQ(store->resolve({}, "Delete a.png from Boards", "x", L::de), "Boards: a.png löschen");
    // Nothing stands in front of the literal, so the capture would be empty, the template does not
    // fit and the English text is returned unchanged.
    EXPECT_EQ(store->resolve({}, " files selected", "x", L::de), " files selected");
}

// Overrides apply even to English and Turkish, whose texts otherwise come straight from the
// arguments.
TEST_F(VornLocalizationStoreTest, OverridesComeFirstInEveryLanguage) {
    writeFile(folder("shared") / "de.json", R"j({"Save": "Sichern", "save.key": "Sichern (Schlüssel)"})j");
    writeFile(root.path() / "pack.json",
              R"({"Save": "Store it", "save.key": "Keyed", "Empty": "", "Cancel": "Abort"})");
    auto store = makeStore();
    store->loadJSONPack(root.path() / "pack.json");
    struct Case {
        const char* name;
        const char* key;
        const char* english;
        const char* turkish;
        L language;
        const char* expected;
    };
    // In the key row both the pack and the German catalogue have "save.key" and "Save". "Keyed"
    // shows that the pack wins over the catalogue and the key over the English text. The empty
    // override is skipped, so Turkish keeps "Boş".
    const Case cases[] = {
        {"by English text, English", "", "Save", "Kaydet", L::en, "Store it"},
        {"by English text, Turkish", "", "Save", "Kaydet", L::tr, "Store it"},
        {"by English text, catalogue language", "", "Save", "Kaydet", L::de, "Store it"},
        {"key before English text", "save.key", "Save", "Kaydet", L::de, "Keyed"},
        {"unknown key falls to the English text", "other.key", "Cancel", "İptal", L::tr, "Abort"},
        {"empty override changes nothing", "", "Empty", "Boş", L::tr, "Boş"},
        {"no override: catalogue", "", "Open", "Aç", L::de, "Open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(store->resolve(c.key, c.english, c.turkish, c.language), c.expected);
    }

    // A second pack replaces the first; it is not merged into it.
    writeFile(root.path() / "pack2.json",
              R"({"strings": {"Cancel": "Stop"}, "templates": {"{0} x": "{0} y"}})");
    store->loadJSONPack(root.path() / "pack2.json");
    // "Save" is missing from the second pack, so the German catalogue answers again. A merge would
    // still give "Store it".
    EXPECT_EQ(store->resolve({}, "Save", "Kaydet", L::de), "Sichern");
    EXPECT_EQ(store->resolve({}, "Cancel", "İptal", L::en), "Stop");
    EXPECT_EQ(store->resolve({}, "3 x", "3 x", L::en), "3 x") << "a pack's templates are not overrides";
    // Removes the overrides without loading others, so English returns to the text passed in.
    store->clearCustomPack();
    EXPECT_EQ(store->resolve({}, "Cancel", "İptal", L::en), "Cancel");
}

// A pack must be read and checked in full before it replaces the overrides, otherwise a failed
// load would lose the ones in force.
TEST_F(VornLocalizationStoreTest, FailedPackLoadThrowsAndKeepsTheOverrides) {
    writeFile(root.path() / "good.json", R"({"Save": "Store it"})");
    writeFile(root.path() / "bad.json", R"({"strings": 3})");
    writeFile(root.path() / "broken.json", "{");
    writeFile(root.path() / "bad.json.lzfse", "not compressed");
    // The ending is recognised in upper case as well. Read as plain JSON, the "FAKE:" prefix would
    // make this file fail.
    writeFile(root.path() / "good.json.LZFSE", R"(FAKE:{"Save": "Packed"})");
    auto store = makeStore();
    store->loadJSONPack(root.path() / "good.json");
    struct Case {
        const char* file;
        VornLocalizationErrorCode code;
    };
    // Valid JSON of the wrong shape and broken JSON share one error code, while a damaged
    // compressed file has its own. Unlike a search folder, a pack has no plain file to fall back
    // to.
    const Case cases[] = {
        {"missing.json", VornLocalizationErrorCode::readFailed},
        {"bad.json", VornLocalizationErrorCode::decodingFailed},
        {"broken.json", VornLocalizationErrorCode::decodingFailed},
        {"bad.json.lzfse", VornLocalizationErrorCode::decompressionFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        try {
            store->loadJSONPack(root.path() / c.file);
            // Reached only if loading did not throw. It records a failure and lets the remaining
            // rows run.
            ADD_FAILURE() << "expected an error";
        } catch (const VornLocalizationError& error) {
            EXPECT_EQ(error.code(), c.code);
            // The message must name the file, so a user can tell which pack was refused.
            EXPECT_NE(std::string(error.what()).find(c.file), std::string::npos) << error.what();
        }
        // The good pack loaded before the loop still answers after each failure.
        EXPECT_EQ(store->resolve({}, "Save", "Kaydet", L::tr), "Store it");
    }
    store->loadJSONPack(root.path() / "good.json.LZFSE");
    EXPECT_EQ(store->resolve({}, "Save", "Kaydet", L::tr), "Packed");
}

// Editing a file does not refresh the store by itself. Both reloading and registering a folder
// drop what is cached, including the cached result for a language that had no file.
TEST_F(VornLocalizationStoreTest, CacheHoldsUntilReloadOrRegistration) {
    writeFile(folder("shared") / "sv.json", R"({"Open": "Öppna"})");
    auto store = makeStore();
    EXPECT_EQ(store->resolve({}, "Open", "Aç", L::sv), "Öppna");
    writeFile(folder("shared") / "sv.json", R"({"Open": "Öppna nu"})");
    EXPECT_EQ(store->resolve({}, "Open", "Aç", L::sv), "Öppna") << "cached";
    store->reloadCatalogs();
    EXPECT_EQ(store->resolve({}, "Open", "Aç", L::sv), "Öppna nu");

    // A language with nothing on disk is cached as empty, then found after a registration.
    EXPECT_EQ(store->resolve({}, "Open", "Aç", L::fi), "Open");
    writeFile(folder("extra") / "fi.json", R"({"Open": "Avaa"})");
    // Still English, because the extra folder is not searched yet. Registering it both adds the
    // folder and drops the empty catalogue cached for Finnish.
    EXPECT_EQ(store->resolve({}, "Open", "Aç", L::fi), "Open");
    store->registerSearchDirectory(folder("extra"));
    EXPECT_EQ(store->resolve({}, "Open", "Aç", L::fi), "Avaa");
}

TEST_F(VornLocalizationStoreTest, RegisteringAFolderTwiceKeepsItsFirstPosition) {
    auto store = makeStore();
    store->registerSearchDirectory(folder("a"));
    store->registerSearchDirectory(folder("b"));
    // As paths, ".../a" and ".../a/" compare unequal, so the store has to normalise them to
    // recognise the repeat.
    store->registerSearchDirectory(fs::path(folder("a").string() + "/"));
    std::vector<fs::path> folders = store->candidateDirectories();
    ASSERT_GE(folders.size(), 2u);
    // The folder b was registered after a and stays on top. Moving the repeated folder to the
    // front would swap the two.
    EXPECT_EQ(folders[0], folder("b"));
    EXPECT_EQ(folders[1], folder("a"));
    // Two registered folders and the four base ones, with no second entry for a.
    EXPECT_EQ(folders.size(), 6u);

    writeFile(folder("a") / "ko.json", R"({"Open": "열기"})");
    EXPECT_EQ(store->resolve({}, "Open", "Aç", L::ko), "열기");
    writeFile(folder("a") / "ko.json", R"({"Open": "열기!"})");
    // The position stays as it was, but the edited file must now be read.
    store->registerSearchDirectory(folder("a"));
    EXPECT_EQ(store->resolve({}, "Open", "Aç", L::ko), "열기!")
        << "the repeated registration cleared the cache";
}

TEST_F(VornLocalizationStoreTest, StandardFoldersFollowTheDataHomeAndTheProgram) {
    // Points the data home at the temporary folder, so the standard paths are computed below it
    // and the test writes nothing into the user's own data.
    VornTest::ScopedEnvironment dataHome("XDG_DATA_HOME", root.path().string());
    const fs::path shared = root.path() / "Tessarine" / "Localizations";
    EXPECT_EQ(VornLocalizationStore::sharedSuiteLocalizationsDirectory(), shared);
    EXPECT_EQ(VornLocalizationStore::customLanguagePacksDirectory(), shared / "Custom");
    // Custom packs come first, then the resources next to the program, then the shared folder.
    std::vector<fs::path> expected{shared / "Custom", VornPaths::resourcesFolder() / "Localizations", shared};
#ifdef SLATEHAVEN_DEV_LOCALIZATIONS_DIR
    // Present only in builds that define this macro, and lowest in priority.
    expected.push_back(SLATEHAVEN_DEV_LOCALIZATIONS_DIR);
#endif
    EXPECT_EQ(VornLocalizationStore::standardDirectories(), expected);

    // A store with no base folders of its own searches exactly these, below its registered ones.
    VornLocalizationStore store({folder("mine")});
    // The registered folder goes in front of the whole standard list.
    expected.insert(expected.begin(), folder("mine"));
    EXPECT_EQ(store.candidateDirectories(), expected);
    writeFile(shared / "Custom" / "da.json", R"({"Open": "Åbn"})");
    EXPECT_EQ(store.resolve({}, "Open", "Aç", L::da), "Åbn");
}

// Four threads look up a plain entry and a template while this one keeps discarding the cache. The
// files do not change, so an answer other than the German one would mean that a lookup saw a
// catalogue missing or half built.
TEST_F(VornLocalizationStoreTest, ConcurrentLookupsSurviveReloadsAndRegistrations) {
    writeFile(folder("shared") / "de.json",
              R"({"strings": {"Save": "Sichern"}, "templates": {"{0} files": "{0} Dateien"}})");
    auto store = makeStore();
    // The readers use these two by reference at the same time as this thread, so both are atomic.
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            while (!stop) {
                if (store->resolve({}, "Save", "Kaydet", L::de) != "Sichern" ||
                    store->resolve({}, "9 files", "9 dosya", L::de) != "9 Dateien") {
                    ++wrong;
                }
            }
        });
    }
    for (int i = 0; i < 200; ++i) {
        store->reloadCatalogs();
        // Neither folder has any files, so registering them cannot change an answer. From the
        // third round on the registrations are repeats, which still clear the cache.
        store->registerSearchDirectory(folder(i % 2 == 0 ? "empty-a" : "empty-b"));
    }
    // Must come before the joins, because the readers loop until they see it. Joining them here
    // also keeps the locals they refer to alive long enough.
    stop = true;
    for (std::thread& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(wrong.load(), 0);
}

// A missing key takes its default, null counts as missing, and an unknown key such as "extra" is
// ignored. A present key of the wrong type is an error.
TEST(VornLocalizationPackJSON, KeysAreOptionalButTypedAndEncodeInOrder) {
    std::optional<VornLocalizationPack> pack = VornLocalizationPack::fromJSON(
        nlohmann::json::parse(R"({"code": "de", "isRTL": null, "strings": {"a": "b"}, "extra": 1})"));
    // Stops the test here if parsing failed, since the checks below dereference the pack.
    ASSERT_TRUE(pack);
    EXPECT_EQ(pack->code, "de");
    EXPECT_FALSE(pack->isRTL);
    EXPECT_EQ(pack->strings.at("a"), "b");
    // Compares the encoded text itself, because comparing JSON objects might not reveal a change
    // in key order. Absent names are written as empty strings.
    EXPECT_EQ(
        pack->toJSON().dump(),
        R"({"code":"de","nativeName":"","englishName":"","isRTL":false,"strings":{"a":"b"},"templates":{}})");
    // Encoding and decoding again must give an equal pack.
    EXPECT_EQ(VornLocalizationPack::fromJSON(pack->toJSON()), pack);

    // Each text is valid JSON with one wrong type: a flag, the code, a value inside strings, the
    // templates, and the top level itself. Each must be refused with a reason.
    for (const char* bad : {R"({"isRTL": "yes"})", R"({"code": 3})", R"({"strings": {"a": 1}})",
                            R"({"templates": []})", R"([])"}) {
        SCOPED_TRACE(bad);
        std::string error;
        EXPECT_FALSE(VornLocalizationPack::fromJSON(nlohmann::json::parse(bad), &error));
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
