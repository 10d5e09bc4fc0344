#pragma once
// The AI client's tests: the credits home of the credits tests, a client on its fake server,
// secrets that must show up nowhere, and a recorder of what a stream reported in order.

#include "VornKit/AI/VornAIClient.h"
#include "VornKit/Credits/tests/VornCreditsTestSupport.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <memory>
#include <string>
#include <vector>

inline const std::string secretKey = "SECRET-key-51c2";
inline const std::string secretToken = "SECRET-token-9e0d";

class AIClientFixture : public CreditsFixture {
protected:
    void SetUp() override {
        CreditsFixture::SetUp();
        messages().clear();
        m_previousHandler = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { messages().append(text); });
        manager = makeManager();
    }
    void TearDown() override {
        qInstallMessageHandler(m_previousHandler);
        for (const QString& message : messages()) {
            EXPECT_FALSE(message.contains(QStringLiteral("SECRET"))) << message.toStdString();
        }
        CreditsFixture::TearDown();
    }

    static QStringList& messages() {
        static QStringList list;
        return list;
    }

    std::string endpoint(const char* path) const { return gatewayBase() + path; }

    /// The error's text in English; fails the test when it carries a secret.
    static std::string describe(const std::exception_ptr& error) {
        std::string text = "<none>";
        try {
            if (error) {
                std::rethrow_exception(error);
            }
        } catch (const VornAIClientError& typed) {
            text = typed.localizedDescription(VornLanguage::en);
        } catch (const std::exception& other) {
            text = other.what();
        }
        EXPECT_EQ(text.find("SECRET"), std::string::npos) << text;
        return text;
    }

    std::unique_ptr<VornCreditsAccountManager> manager;

private:
    QtMessageHandler m_previousHandler = nullptr;
};

/// Everything a stream (and the billing handler beside it) reported, in order.
struct StreamRecord {
    std::vector<std::string> events; // "delta:<text>", "billing:<usd>,<credits>", "finished", "failed"
    std::exception_ptr error;
    bool ended = false;

    VornAIClient::BillingHandler billingHandler() {
        return [this](std::optional<double> usd, std::optional<double> credits) {
            const auto text = [](std::optional<double> value) {
                return value ? QString::number(*value).toStdString() : std::string("-");
            };
            events.push_back("billing:" + text(usd) + "," + text(credits));
        };
    }

    void watch(VornAIStream* stream) {
        QObject::connect(stream, &VornAIStream::delta, stream,
                         [this](const QString& piece) { events.push_back("delta:" + piece.toStdString()); });
        QObject::connect(stream, &VornAIStream::finished, stream, [this] {
            events.push_back("finished");
            ended = true;
        });
        QObject::connect(stream, &VornAIStream::failed, stream, [this](const std::exception_ptr& failure) {
            events.push_back("failed");
            error = failure;
            ended = true;
        });
    }

    bool wait(int timeoutMs = 10000) {
        return vornAwaitCondition([this] { return ended; }, timeoutMs);
    }
};
