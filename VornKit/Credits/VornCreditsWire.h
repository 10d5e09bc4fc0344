#pragma once
// What crosses the wire between the credits account and the makers' gateway: the reply records,
// read strictly (a required key that is missing, or a value of another type, fails the read; keys
// the records do not name are ignored), and written back with the same keys.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct VornDeviceSignInStart {
    std::string deviceCode;
    std::string userCode;
    std::string verificationURI;
    std::string verificationURIComplete;
    std::int64_t expiresIn = 0;
    std::int64_t interval = 0;

    bool operator==(const VornDeviceSignInStart&) const = default;
};

struct VornDevicePollResult {
    enum class Kind { approved, pending, slowDown, denied, expired };
    Kind kind = Kind::pending;
    std::string token; // approved only

    static VornDevicePollResult approved(std::string token) { return {Kind::approved, std::move(token)}; }
    bool operator==(const VornDevicePollResult&) const = default;
};

struct VornAppBudgetStatus {
    std::string app;
    std::optional<double> dailyLimitCredits;
    std::optional<double> monthlyLimitCredits;
    double spentTodayCredits = 0;
    double spentMonthCredits = 0;
    std::optional<double> dailyRatio;
    std::optional<double> monthlyRatio;
    bool nearLimit = false;
    bool exceeded = false;
    std::optional<double> lowBalanceThresholdCredits;

    const std::string& id() const { return app; }
    /// `dailyRatio`, else spent today over a daily cap above 0, else none.
    std::optional<double> effectiveDailyRatio() const;
    std::optional<double> effectiveMonthlyRatio() const;
    /// A daily or monthly cap above 0 is set.
    bool hasAnyLimit() const;

    bool operator==(const VornAppBudgetStatus&) const = default;
};

struct VornBudgetWarning {
    std::string kind;
    std::string severity;
    std::optional<std::string> app;
    std::string message;

    /// kind|severity|app|message, with an empty app when there is none.
    std::string id() const;
    /// The severity is "critical" in any letter case.
    bool isCritical() const;

    bool operator==(const VornBudgetWarning&) const = default;
};

struct VornCreditAccountProfile {
    std::optional<std::string> userId;
    std::optional<std::string> email;
    std::optional<std::string> name;
    std::int64_t balanceMicros = 0;
    std::int64_t heldMicros = 0;
    std::int64_t availableMicros = 0;
    std::int64_t creditUnitMicros = 1000;
    bool lowBalance = false;
    std::string portalUrl;
    std::optional<double> lowBalanceThresholdCredits;
    std::optional<std::vector<VornAppBudgetStatus>> appBudgets;
    std::optional<VornAppBudgetStatus> currentAppBudget;
    std::optional<std::vector<VornBudgetWarning>> budgetWarnings;

    double creditsAvailable() const;
    double creditsHeld() const;
    double availableUSD() const;
    /// A copy with a new available amount from a live balance (dollars first, else credits). The
    /// profile comes back unchanged when neither figure is finite, or when the amount or the new
    /// balance would not fit 64-bit micros.
    VornCreditAccountProfile updatingBalance(std::optional<double> availableUSD,
                                             std::optional<double> creditsAvailable) const;

    bool operator==(const VornCreditAccountProfile&) const = default;
};

struct VornGatewayAIProvider {
    std::string id;
    std::string name;
    std::string description;
    std::string status;
    double priceMultiplier = 0;
    double holdUSD = 0;
    std::vector<std::string> models;

    bool operator==(const VornGatewayAIProvider&) const = default;
};

struct VornGatewayAIModelsResponse {
    std::int64_t creditUnitMicros = 0;
    std::vector<VornGatewayAIProvider> providers;
    std::vector<std::string> aliases;

    bool operator==(const VornGatewayAIModelsResponse&) const = default;
};

enum class VornCreditsHealthStatus { disconnected, healthy, warning, critical };

/// Readers of reply bodies; each throws VornCreditsDecodingError for a body that is not the record.
namespace VornCreditsWire {

VornDeviceSignInStart decodeDeviceSignInStart(std::string_view body);
VornCreditAccountProfile decodeProfile(std::string_view body);
VornAppBudgetStatus decodeAppBudgetStatus(std::string_view body);
VornGatewayAIModelsResponse decodeAIModels(std::string_view body);

// The same over parsed JSON, for members of larger replies.
VornAppBudgetStatus appBudgetStatusFrom(const nlohmann::json& json);
VornCreditAccountProfile profileFrom(const nlohmann::json& json);

// Written with the reply keys; absent optional members are left out.
nlohmann::json encode(const VornDeviceSignInStart& value);
nlohmann::json encode(const VornAppBudgetStatus& value);
nlohmann::json encode(const VornBudgetWarning& value);
nlohmann::json encode(const VornCreditAccountProfile& value);
nlohmann::json encode(const VornGatewayAIProvider& value);
nlohmann::json encode(const VornGatewayAIModelsResponse& value);

} // namespace VornCreditsWire
