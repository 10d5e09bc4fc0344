#pragma once
// The credits account as the views see it: a main-thread QObject that mirrors the account and runs
// the manager's network work, publishing progress, results and a translated last error. Sign-in
// tasks hold the store by QPointer and wait on the scheduler, so tests drive them on a manual clock.

#include "VornKit/Credits/VornCreditsAccountObservable.h"

#include <QPromise>

#include <cstdint>
#include <memory>

class VornCreditsAccountManager;
class VornScheduler;
class VornURLOpener;

class VornCreditsAccountStore final : public VornCreditsAccountObservable {
    Q_OBJECT
public:
    VornCreditsAccountStore(VornCreditsAccountManager& manager, VornScheduler& scheduler, VornURLOpener& opener,
                            QObject* parent = nullptr);
    ~VornCreditsAccountStore() override;

    /// The process's store on the shared manager, the system scheduler and the desktop's opener.
    static VornCreditsAccountStore& shared();

    VornCreditsAccountManager& manager() const { return m_manager; }

    bool isSignedIn() const override { return m_isSignedIn; }
    const std::optional<VornCreditAccountProfile>& profile() const override { return m_profile; }
    const std::vector<VornGatewayAIProvider>& activeAIProviders() const override { return m_activeAIProviders; }
    bool isRefreshing() const override { return m_isRefreshing; }
    bool isSigningIn() const override { return m_isSigningIn; }
    bool isSavingBudget() const override { return m_isSavingBudget; }
    const std::optional<QUrl>& pendingConnectURL() const override { return m_pendingConnectURL; }
    const std::optional<VornDeviceSignInStart>& pendingDeviceSignIn() const override { return m_pendingDeviceSignIn; }
    const std::optional<Time>& lastSyncedAt() const override { return m_lastSyncedAt; }
    const std::optional<std::string>& lastError() const override { return m_lastError; }

    std::string currentAppName() const override;
    std::optional<VornAppBudgetStatus> currentAppBudget() const override;
    std::vector<VornBudgetWarning> budgetWarnings() const override;
    VornCreditsHealthStatus healthStatus() const override;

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

private:
    struct DeviceRun;

    std::string portalBase() const;
    Time now() const;
    QFuture<bool> runBudgetChange(QFuture<void> change);
    // One poll of a device sign-in, `interval` seconds from now.
    void scheduleDevicePoll(std::shared_ptr<DeviceRun> run);
    // Cancels what runs and starts a sign-in of a new generation.
    std::uint64_t beginSignIn();
    // The ending step: only while its sign-in is the current one.
    void endSignIn(std::uint64_t generation);
    void resetSignIn();
    bool isCurrent(std::uint64_t generation) const { return m_activeSignIn == generation; }

    template <typename T, typename Signal> void publish(T& field, T value, Signal signal);
    void setSignedIn(bool value);
    void setProfile(std::optional<VornCreditAccountProfile> value);
    void setProviders(std::vector<VornGatewayAIProvider> value);
    void setRefreshing(bool value);
    void setSigningIn(bool value);
    void setSavingBudget(bool value);
    void setPendingConnectURL(std::optional<QUrl> value);
    void setPendingDeviceSignIn(std::optional<VornDeviceSignInStart> value);
    void setLastSyncedAt(std::optional<Time> value);
    void setLastError(std::optional<std::string> value);

    VornCreditsAccountManager& m_manager;
    VornScheduler& m_scheduler;
    VornURLOpener& m_opener;

    bool m_isSignedIn = false;
    std::optional<VornCreditAccountProfile> m_profile;
    std::vector<VornGatewayAIProvider> m_activeAIProviders;
    bool m_isRefreshing = false;
    bool m_isSigningIn = false;
    bool m_isSavingBudget = false;
    std::optional<QUrl> m_pendingConnectURL;
    std::optional<VornDeviceSignInStart> m_pendingDeviceSignIn;
    std::optional<Time> m_lastSyncedAt;
    std::optional<std::string> m_lastError;

    // Whether the last settled sync found a saved token (refreshIfStale compares with it).
    bool m_lastSyncFoundToken = false;
    // The running sign-in: its generation (0: none), its browser future or its next poll.
    std::uint64_t m_activeSignIn = 0;
    std::uint64_t m_nextGeneration = 0;
    QFuture<std::string> m_browserSignIn;
    std::shared_ptr<DeviceRun> m_deviceRun;
};
