#pragma once
// What the credits views observe and call: the account's published state with a change signal
// per property (and one `changed()` after any of them), its derived values, and its operations.
// Views hold this interface, so they can be shown with a fake account.

#include "VornKit/Credits/VornCreditsWire.h"
#include "VornKit/Localization/VornLanguage.h"

#include <QFuture>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

class VornCreditsAccountObservable : public QObject {
    Q_OBJECT
public:
    using Time = std::chrono::system_clock::time_point;

    using QObject::QObject;
    ~VornCreditsAccountObservable() override = default;

    // Published state.
    virtual bool isSignedIn() const = 0;
    virtual const std::optional<VornCreditAccountProfile>& profile() const = 0;
    virtual const std::vector<VornGatewayAIProvider>& activeAIProviders() const = 0;
    virtual bool isRefreshing() const = 0;
    virtual bool isSigningIn() const = 0;
    virtual bool isSavingBudget() const = 0;
    virtual const std::optional<QUrl>& pendingConnectURL() const = 0;
    virtual const std::optional<VornDeviceSignInStart>& pendingDeviceSignIn() const = 0;
    virtual const std::optional<Time>& lastSyncedAt() const = 0;
    virtual const std::optional<std::string>& lastError() const = 0;

    // Derived from the state on every read.
    virtual std::string currentAppName() const = 0;
    virtual std::optional<VornAppBudgetStatus> currentAppBudget() const = 0;
    virtual std::vector<VornBudgetWarning> budgetWarnings() const = 0;
    virtual VornCreditsHealthStatus healthStatus() const = 0;
    bool hasWarningOrAlert() const {
        const VornCreditsHealthStatus status = healthStatus();
        return status == VornCreditsHealthStatus::warning || status == VornCreditsHealthStatus::critical;
    }

    // Operations; none fails: failures land in lastError().
    virtual QFuture<void> refresh() = 0;
    virtual QFuture<void> refreshIfStale(double maxAgeSeconds) = 0;
    virtual QFuture<bool> saveAppBudget(const std::optional<std::string>& app, std::optional<double> dailyLimitCredits,
                                        std::optional<double> monthlyLimitCredits,
                                        std::optional<double> lowBalanceThresholdCredits) = 0;
    virtual QFuture<bool> deleteAppBudget(const std::optional<std::string>& app) = 0;
    virtual void startOneClickSignIn() = 0;
    virtual void cancelPendingSignIn() = 0;
    virtual void startDeviceSignIn() = 0;
    virtual QFuture<bool> saveManualToken(const std::string& text) = 0;
    virtual void openBudgetsPage(VornLanguage language) = 0;
    virtual QFuture<void> signOut() = 0;
    virtual void applyLiveBillingBalance(std::optional<double> availableUSD, std::optional<double> creditsAvailable) = 0;

signals:
    void isSignedInChanged();
    void profileChanged();
    void activeAIProvidersChanged();
    void isRefreshingChanged();
    void isSigningInChanged();
    void isSavingBudgetChanged();
    void pendingConnectURLChanged();
    void pendingDeviceSignInChanged();
    void lastSyncedAtChanged();
    void lastErrorChanged();
    /// After any published property changed.
    void changed();
};
