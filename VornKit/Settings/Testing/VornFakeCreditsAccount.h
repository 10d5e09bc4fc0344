#pragma once
// A credits account for tests and the gallery: its state is set directly, every operation is
// recorded, and the asynchronous ones wait until the test completes them.

#include "VornKit/Credits/VornCreditsAccountObservable.h"

#include <QPromise>

#include <memory>
#include <string>
#include <vector>

class VornFakeCreditsAccount final : public VornCreditsAccountObservable {
    Q_OBJECT
public:
    struct State {
        bool isSignedIn = false;
        std::optional<VornCreditAccountProfile> profile;
        std::vector<VornGatewayAIProvider> activeAIProviders;
        bool isRefreshing = false;
        bool isSigningIn = false;
        bool isSavingBudget = false;
        std::optional<QUrl> pendingConnectURL;
        std::optional<VornDeviceSignInStart> pendingDeviceSignIn;
        std::optional<Time> lastSyncedAt;
        std::optional<std::string> lastError;
        std::string currentAppName = "Slatehaven";
        std::optional<VornAppBudgetStatus> currentAppBudget;
        std::vector<VornBudgetWarning> budgetWarnings;
        VornCreditsHealthStatus healthStatus = VornCreditsHealthStatus::disconnected;
    };

    using VornCreditsAccountObservable::VornCreditsAccountObservable;

    /// Replaces the state and tells observers.
    void setState(State state);
    State& state() { return m_state; }
    /// Tells observers after state() was edited in place.
    void publish();

    /// Every operation called, in order: "refreshIfStale(300)", "saveManualToken(abc)" and so on.
    const std::vector<std::string>& calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }
    /// The arguments of the last saveAppBudget call.
    struct BudgetRequest {
        std::optional<std::string> app;
        std::optional<double> dailyLimitCredits, monthlyLimitCredits, lowBalanceThresholdCredits;
    };
    const std::optional<BudgetRequest>& lastBudgetRequest() const { return m_lastBudgetRequest; }
    /// The text of the last saveManualToken call.
    const std::string& lastManualToken() const { return m_lastManualToken; }
    /// Completes the oldest pending operation that answers a Boolean (or nothing, with `answer` ignored).
    bool completeNext(bool answer = true);
    std::size_t pendingCount() const { return m_pendingBools.size() + m_pendingVoids.size(); }

    bool isSignedIn() const override { return m_state.isSignedIn; }
    const std::optional<VornCreditAccountProfile>& profile() const override { return m_state.profile; }
    const std::vector<VornGatewayAIProvider>& activeAIProviders() const override { return m_state.activeAIProviders; }
    bool isRefreshing() const override { return m_state.isRefreshing; }
    bool isSigningIn() const override { return m_state.isSigningIn; }
    bool isSavingBudget() const override { return m_state.isSavingBudget; }
    const std::optional<QUrl>& pendingConnectURL() const override { return m_state.pendingConnectURL; }
    const std::optional<VornDeviceSignInStart>& pendingDeviceSignIn() const override { return m_state.pendingDeviceSignIn; }
    const std::optional<Time>& lastSyncedAt() const override { return m_state.lastSyncedAt; }
    const std::optional<std::string>& lastError() const override { return m_state.lastError; }
    std::string currentAppName() const override { return m_state.currentAppName; }
    std::optional<VornAppBudgetStatus> currentAppBudget() const override { return m_state.currentAppBudget; }
    std::vector<VornBudgetWarning> budgetWarnings() const override { return m_state.budgetWarnings; }
    VornCreditsHealthStatus healthStatus() const override { return m_state.healthStatus; }

    QFuture<void> refresh() override;
    QFuture<void> refreshIfStale(double maxAgeSeconds) override;
    QFuture<bool> saveAppBudget(const std::optional<std::string>& app, std::optional<double> dailyLimitCredits,
                                std::optional<double> monthlyLimitCredits,
                                std::optional<double> lowBalanceThresholdCredits) override;
    QFuture<bool> deleteAppBudget(const std::optional<std::string>& app) override;
    void startOneClickSignIn() override;
    void cancelPendingSignIn() override;
    void startDeviceSignIn() override;
    QFuture<bool> saveManualToken(const std::string& text) override;
    void openBudgetsPage(VornLanguage language) override;
    QFuture<void> signOut() override;
    void applyLiveBillingBalance(std::optional<double> availableUSD, std::optional<double> creditsAvailable) override;

signals:
    /// After an operation was recorded: its name ("saveAppBudget"), for a script that plays the gateway.
    void called(const QString& operation);

private:
    void record(std::string call);
    QFuture<void> pendingVoid(std::string call);
    QFuture<bool> pendingBool(std::string call);

    State m_state;
    std::vector<std::string> m_calls;
    std::optional<BudgetRequest> m_lastBudgetRequest;
    std::string m_lastManualToken;
    std::vector<std::shared_ptr<QPromise<bool>>> m_pendingBools;
    std::vector<std::shared_ptr<QPromise<void>>> m_pendingVoids;
    std::vector<bool> m_pendingOrderIsBool;
};
