// Runs beside a fresh gnome-keyring-daemon on a private session bus (run-with-keyring.sh).

#include "VornKit/Settings/VornAIOwnKeyVault.h"
#include "VornKit/Settings/VornAIUnifiedSettingsCard.h"
#include "VornKit/Settings/Testing/VornFakeCreditsAccount.h"
#include "VornKit/Settings/Testing/VornFakeModelCatalog.h"

#include "VornKit/Design/TestSupport/VornTestApplication.h"
#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornGlassButton.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

const std::string kSecret = "sk-VAULT-SECRET-7f3a";

// Runs `command` through the shell and returns its standard output. pclose runs as the pointer's
// deleter on return and is skipped for a null pipe, in which case the loop does not start and the
// result is empty.
std::string commandOutput(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string output;
    char buffer[256];
    while (pipe && fgets(buffer, sizeof buffer, pipe.get()) != nullptr)
        output += buffer;
    return output;
}

// Every file under HOME that holds `text` in the clear.
std::vector<std::string> filesHolding(const std::string& text) {
    std::vector<std::string> found;
    const char* home = std::getenv("HOME");
    // Folders we may not read are skipped; without the option the iterator would throw on the
    // first one and end the test.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(
             home, std::filesystem::directory_options::skip_permission_denied)) {
        // Passes over folders, and over sockets or pipes, where a read could block.
        if (!entry.is_regular_file())
            continue;
        // Read whole and in binary, so NUL bytes do not cut the search short and no match is lost
        // between two chunks.
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (content.find(text) != std::string::npos)
            found.push_back(entry.path().string());
    }
    return found;
}

} // namespace

TEST(VornAIOwnKeyVault, OriginsAreSchemeHostAndPort) {
    // The host is lower-cased, and a port is dropped when it is the scheme's default (443 for
    // https) but kept otherwise, as with 8443. An IPv6 host keeps its brackets, and surrounding
    // blanks are ignored. Another scheme, a missing scheme or empty text gives no origin.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"https://API.Example.com/v1/chat/completions", "https://api.example.com"},
        {"https://api.example.com:443/x", "https://api.example.com"},
        {"https://api.example.com:8443/x", "https://api.example.com:8443"},
        {" http://127.0.0.1:1234/v1 ", "http://127.0.0.1:1234"},
        {"http://[::1]:8080/v1", "http://[::1]:8080"},
        {"ftp://files.example.com/", std::nullopt},
        {"api.example.com/v1", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [address, origin] : cases) {
        EXPECT_EQ(VornAIOwnKeyVault::origin(address), origin) << address;
    }
}

TEST(VornAIOwnKeyVault, AKeyServesItsOwnOriginOnly) {
    const VornAIOwnKeyVault vault;
    // The keyring checks below mean nothing if the vault has fallen back to its file, so the test
    // stops here in that case.
    ASSERT_FALSE(vault.usesFallbackFile()) << "the test keyring should answer";
    const std::string endpoint = "https://api.example.com/v1/chat/completions";
    EXPECT_FALSE(vault.hasKey(endpoint));
    // nullopt means saved; a failure comes back as the reason, in the given language.
    ASSERT_EQ(vault.save(kSecret, endpoint, VornLanguage::en), std::nullopt);

    // Upper case, :443 and another path all reduce to the origin the key was saved under.
    EXPECT_TRUE(vault.hasKey("https://API.example.com:443/other/path"));
    EXPECT_EQ(vault.keyFor("https://api.example.com/v1/chat/completions?x=1"), kSecret);
    // The first three differ in host, port or scheme. The fourth merely starts with the saved
    // origin and the fifth carries it in the query, so comparing by prefix or substring would hand
    // the key to the wrong server.
    for (const char* other : {"https://other.example.com/v1/chat/completions", "https://api.example.com:8443/v1",
                              "http://api.example.com/v1/chat/completions", "https://api.example.com.evil.org/v1",
                              "https://evil.org/?https://api.example.com", "not a url"}) {
        EXPECT_FALSE(vault.hasKey(other)) << other;
        EXPECT_EQ(vault.keyFor(other), std::nullopt) << other;
    }
    // Stored under the service and the origin, as the keyring's own tool sees it.
    EXPECT_EQ(commandOutput("secret-tool lookup service com.tessarine.ai.own-api-key account https://api.example.com"),
              kSecret);
    EXPECT_EQ(filesHolding(kSecret), std::vector<std::string>{}) << "the keyring file is encrypted";

    // A second key for a loopback server lives beside the first.
    ASSERT_EQ(vault.save("local-key", "http://127.0.0.1:1234/v1/chat/completions", VornLanguage::en), std::nullopt);
    EXPECT_EQ(vault.keyFor("http://127.0.0.1:1234/v1/models"), "local-key");
    EXPECT_EQ(vault.keyFor(endpoint), kSecret);

    // Removes the key of this origin and leaves the loopback one. The next test expects no key for
    // api.example.com, so on a shared keyring this one has to be gone by then.
    ASSERT_EQ(vault.clear(endpoint, VornLanguage::en), std::nullopt);
    EXPECT_FALSE(vault.hasKey(endpoint));
    EXPECT_EQ(vault.keyFor(endpoint), std::nullopt);
    EXPECT_EQ(vault.keyFor("http://127.0.0.1:1234/v1/chat/completions"), "local-key");
    EXPECT_EQ(vault.clear(endpoint, VornLanguage::en), std::nullopt) << "clearing nothing is no failure";
}

TEST(VornAIOwnKeyVault, RefusesToSaveWhereTheKeyWouldTravelInTheClear) {
    const VornAIOwnKeyVault vault;
    struct Case {
        std::string endpoint;
        std::string key;
        std::string reasonEN;
        std::string reasonTR;
    };
    // Plain http is refused for a host on the local network as well as a public one, while the
    // test above could save over http to 127.0.0.1. The reason names the origin, not the full
    // endpoint. An address without an origin and an empty key are each refused with their own
    // text.
    const Case cases[] = {
        {"http://example.org/v1/chat/completions", kSecret,
         "http://example.org would receive the key unencrypted; use an https endpoint",
         "http://example.org anahtarı şifresiz alırdı; https uç noktası kullanın"},
        {"http://192.168.1.10:1234/v1", kSecret,
         "http://192.168.1.10:1234 would receive the key unencrypted; use an https endpoint",
         "http://192.168.1.10:1234 anahtarı şifresiz alırdı; https uç noktası kullanın"},
        {"file:///etc/passwd", kSecret, "the endpoint is not a web address", "uç nokta bir web adresi değil"},
        {"", kSecret, "the endpoint is not a web address", "uç nokta bir web adresi değil"},
        {"https://api.example.com/v1", "", "the key is empty", "anahtar boş"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vault.save(c.key, c.endpoint, VornLanguage::en), c.reasonEN) << c.endpoint;
        EXPECT_EQ(vault.save(c.key, c.endpoint, VornLanguage::tr), c.reasonTR) << c.endpoint;
        EXPECT_FALSE(vault.hasKey(c.endpoint)) << c.endpoint;
    }
    EXPECT_EQ(commandOutput("secret-tool search --all service com.tessarine.ai.own-api-key 2>/dev/null")
                  .find("example.org"),
              std::string::npos);
}

TEST(VornAIOwnKeyVault, TheCardOverTheVaultShowsFailuresAndKeepsNoCopy) {
    vornTestApplication();
    const std::string secret = "sk-CARD-VAULT-SECRET-42";
    const VornAIOwnKeyVault vault;
    // The card takes the addresses of both fakes and its callbacks capture config by reference, so
    // all three are declared before it and destroyed after it.
    VornFakeCreditsAccount credits;
    VornFakeModelCatalog catalog;
    VornAIConfig config{VornAIProvider::openAI, "http://example.org/v1/chat/completions", "gpt-4o-mini"};
    // The callbacks are handed to the constructor before the card exists, so they reach it through
    // this pointer, which must be set before a click runs one of them.
    VornAIUnifiedSettingsCard* cardPointer = nullptr;
    VornAIUnifiedSettingsCard card(
        {[&] { return config; }, [&](const VornAIConfig& value) { config = value; }}, false,
        [&](const std::string& key) {
            // Reads the endpoint at click time, so the same callback serves the https address set
            // later. The saved flag is taken from the vault and not from the outcome of this call.
            auto failure = vault.save(key, config.endpointURL, VornLanguage::en);
            cardPointer->setHasSavedAPIKey(vault.hasKey(config.endpointURL));
            return failure;
        },
        [&] {
            auto failure = vault.clear(config.endpointURL, VornLanguage::en);
            cardPointer->setHasSavedAPIKey(vault.hasKey(config.endpointURL));
            return failure;
        },
        nullptr, VornGlassTokens::accentViolet(), VornLanguage::en, &credits, &catalog);
    cardPointer = &card;
    card.uiState().showOwnKeySection = true;
    card.configurationChanged();
    card.show();
    QLineEdit* field = card.apiKeyField();
    auto* save = card.findChild<VornPrimaryButton*>("saveKey");
    auto* feedback = card.findChild<QLabel*>("apiKeyFeedback");

    // The blank and the newline do not reach the keyring: keyFor() below returns the bare secret.
    field->setText(QString::fromStdString(" " + secret + "\n"));
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(feedback->text().toStdString(),
              "Could not save the API key: http://example.org would receive the key unencrypted; use an https endpoint");
    EXPECT_EQ(feedback->palette().color(QPalette::WindowText), VornGlassTokens::danger());
    EXPECT_FALSE(vault.hasKey(config.endpointURL));

    // The refused key stays in the field, so a second click saves it without typing again, this
    // time to an https endpoint.
    config.endpointURL = "https://api.example.com/v1/chat/completions";
    card.configurationChanged();
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(feedback->text(), "API key saved.");
    EXPECT_EQ(vault.keyFor("https://api.example.com/v1/models"), secret);
    EXPECT_EQ(vault.keyFor("https://elsewhere.example.com/v1/chat/completions"), std::nullopt);
    EXPECT_TRUE(field->text().isEmpty());
    // Looks through tooltips, accessible names, labels, fields, placeholders and buttons for the
    // middle part of the key, so a copy shown with its ends cut off is found too.
    for (const QWidget* widget : card.findChildren<QWidget*>()) {
        QStringList texts = {widget->toolTip(), widget->accessibleName()};
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            texts << label->text();
        if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
            texts << edit->text() << edit->placeholderText();
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            texts << button->text();
        for (const QString& text : texts)
            EXPECT_FALSE(text.contains("CARD-VAULT-SECRET")) << text.toStdString();
    }
    EXPECT_EQ(filesHolding(secret), std::vector<std::string>{}) << "no log or file of ours holds the key";

    auto* clear = card.findChild<VornGlassButton*>("clearKey");
    // The button shows while a key is saved and hides once it is cleared.
    ASSERT_TRUE(clear->isVisibleTo(&card));
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_EQ(feedback->text(), "API key removed.");
    EXPECT_FALSE(vault.hasKey(config.endpointURL));
    EXPECT_FALSE(clear->isVisibleTo(&card));
}
