/*
 * Turns reply bodies into the credit records and back into JSON, and works out the figures derived
 * from them. A body is parsed once, then small readers take out one member at a time and check its
 * type; the first mismatch throws, so no half-filled record is returned. Nested records use the
 * same readers as top-level ones, so a budget inside a profile obeys the rules of a budget read
 * alone. The encode overloads leave absent members out, so they read back as absent. Amounts in
 * micros are 64-bit integers, and creditUnitMicros says how many of them make one credit.
 */
#include "VornKit/Credits/VornCreditsWire.h"

#include "VornKit/Credits/VornCreditsError.h"
#include "VornKit/Foundation/VornASCII.h"
#include "VornKit/Network/VornServiceHosts.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

using nlohmann::json;

namespace {

// 2^63 as a double, one past the largest std::int64_t. That largest value has no exact double and
// would round up to this one, so the range check compares against this bound instead.
constexpr double kTwoToThe63 = 9223372036854775808.0;

// Puts the reason before the key, as in: missing value at "kind". Being [[noreturn]], it lets
// readers such as readInt64 end on this call without a return value.
[[noreturn]] void failKey(std::string_view key, std::string_view why) {
    throw VornCreditsDecodingError(std::string(why) + " at \"" + std::string(key) + "\"");
}

json parseObject(std::string_view body) {
    // The false argument turns parser exceptions off: bad text yields a discarded value, which
    // becomes the one error type callers expect. Any valid JSON passes here, even a list or a
    // number, so callers check for an object next.
    json parsed = json::parse(body, nullptr, false);
    if (parsed.is_discarded()) {
        throw VornCreditsDecodingError("not JSON");
    }
    return parsed;
}

// Runs before any member is read, so a value of the wrong kind is reported as such and not as a
// missing key. The second argument is only a label for the error text.
void requireObject(const json& value, std::string_view what) {
    if (!value.is_object()) {
        failKey(what, "expected an object");
    }
}

// The member, or nullptr when it is absent or null.
const json* member(const json& object, std::string_view key) {
    const auto found = object.find(key);
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

// Null counts as missing here, since member() treats the two alike. The reference points into the
// given object and is valid only as long as that object is.
const json& required(const json& object, std::string_view key) {
    const json* value = member(object, key);
    if (value == nullptr) {
        failKey(key, "missing value");
    }
    return *value;
}

std::string readText(const json& value, std::string_view key) {
    if (!value.is_string()) {
        failKey(key, "expected text");
    }
    return value.get<std::string>();
}

std::int64_t readInt64(const json& value, std::string_view key) {
    // The parser stores non-negative whole numbers as unsigned and negative ones as signed, and
    // is_number_integer() is true for both. This branch therefore takes the signed ones, which fit
    // as they are.
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        return value.get<std::int64_t>();
    }
    // An unsigned value may exceed the signed range, so it is compared before the cast:
    // 9223372036854775807 passes and 9223372036854775808 fails. A number with a fraction part,
    // even 5.0, is stored as floating point and fails too.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() <= std::numeric_limits<std::int64_t>::max()) {
        return static_cast<std::int64_t>(value.get<std::uint64_t>());
    }
    failKey(key, "expected a 64-bit integer");
}

double readDouble(const json& value, std::string_view key) {
    // Whole numbers are accepted as well, so 2 reads as 2.0. Infinity and NaN are refused, which
    // keeps them out of the ratios and amounts computed later.
    if (!value.is_number() || !std::isfinite(value.get<double>())) {
        failKey(key, "expected a number");
    }
    return value.get<double>();
}

bool readBool(const json& value, std::string_view key) {
    if (!value.is_boolean()) {
        failKey(key, "expected a Boolean");
    }
    return value.get<bool>();
}

// Only absence or null gives none. A value that is present with another type still throws, so a
// malformed reply is not mistaken for one that leaves the member out. The two readers below follow
// the same rule.
std::optional<std::string> optionalText(const json& object, std::string_view key) {
    const json* value = member(object, key);
    return value ? std::optional(readText(*value, key)) : std::nullopt;
}

std::optional<double> optionalDouble(const json& object, std::string_view key) {
    const json* value = member(object, key);
    return value ? std::optional(readDouble(*value, key)) : std::nullopt;
}

std::optional<std::int64_t> optionalInt64(const json& object, std::string_view key) {
    const json* value = member(object, key);
    return value ? std::optional(readInt64(*value, key)) : std::nullopt;
}

// Absent and null read as false, but 1 or "true" throws, because only a JSON Boolean is accepted.
bool boolOrFalse(const json& object, std::string_view key) {
    const json* value = member(object, key);
    return value != nullptr && readBool(*value, key);
}

// The read callback turns one element into a T and throws on a bad one, so a single bad element
// fails the whole list. An empty list is valid and gives an empty vector.
template <typename T, typename Read> std::vector<T> readList(const json& value, std::string_view key, Read read) {
    if (!value.is_array()) {
        failKey(key, "expected a list");
    }
    std::vector<T> out;
    out.reserve(value.size());
    for (const json& element : value) {
        out.push_back(read(element));
    }
    return out;
}

VornBudgetWarning decodeWarning(const json& object) {
    requireObject(object, "budget_warnings");
    VornBudgetWarning warning;
    warning.kind = readText(required(object, "kind"), "kind");
    warning.severity = readText(required(object, "severity"), "severity");
    // The app is the one optional member; a warning without it is still complete.
    warning.app = optionalText(object, "app");
    warning.message = readText(required(object, "message"), "message");
    return warning;
}

VornGatewayAIProvider decodeProvider(const json& object) {
    requireObject(object, "providers");
    VornGatewayAIProvider provider;
    provider.id = readText(required(object, "id"), "id");
    provider.name = readText(required(object, "name"), "name");
    provider.description = readText(required(object, "description"), "description");
    provider.status = readText(required(object, "status"), "status");
    provider.priceMultiplier = readDouble(required(object, "price_multiplier"), "price_multiplier");
    provider.holdUSD = readDouble(required(object, "hold_usd"), "hold_usd");
    provider.models = readList<std::string>(required(object, "models"), "models",
                                            [](const json& model) { return readText(model, "models"); });
    return provider;
}

// A ratio sent by the server wins, even when no limit is given. Otherwise 50 spent of a limit of
// 200 gives 0.25. A limit of 0 or below gives none, which also avoids dividing by zero.
std::optional<double> ratio(std::optional<double> given, double spent, std::optional<double> limit) {
    if (given) {
        return given;
    }
    if (limit && *limit > 0) {
        return spent / *limit;
    }
    return std::nullopt;
}

template <typename T> void putOptional(json& object, const char* key, const std::optional<T>& value) {
    if (value) {
        object[key] = *value;
    }
}

// round-half-away-from-zero into 64-bit micros, or none when it does not fit.
std::optional<std::int64_t> roundedMicros(double value) {
    // 2.5 becomes 3 and -2.5 becomes -3. The bounds are tested before the cast because converting
    // a double outside the 64-bit range is undefined behaviour. The lower bound itself is allowed,
    // as -2^63 fits exactly.
    const double rounded = std::round(value);
    if (!std::isfinite(rounded) || rounded >= kTwoToThe63 || rounded < -kTwoToThe63) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(rounded);
}

} // namespace

std::optional<double> VornAppBudgetStatus::effectiveDailyRatio() const {
    return ratio(dailyRatio, spentTodayCredits, dailyLimitCredits);
}

std::optional<double> VornAppBudgetStatus::effectiveMonthlyRatio() const {
    return ratio(monthlyRatio, spentMonthCredits, monthlyLimitCredits);
}

bool VornAppBudgetStatus::hasAnyLimit() const {
    // A cap of 0 counts as no cap, the same rule ratio() uses.
    return (dailyLimitCredits && *dailyLimitCredits > 0) || (monthlyLimitCredits && *monthlyLimitCredits > 0);
}

std::string VornBudgetWarning::id() const {
    // A warning has no identifier of its own, so its content serves as one. Kind "daily", severity
    // "warning", no app and message "x" give "daily|warning||x".
    return kind + "|" + severity + "|" + app.value_or("") + "|" + message;
}

bool VornBudgetWarning::isCritical() const {
    return VornASCII::lowered(severity) == "critical";
}

double VornCreditAccountProfile::creditsAvailable() const {
    // With 1,500,000 micros and a unit of 1000 this is 1500 credits. The unit is a plain public
    // field that may hold 0, so the divisor is raised to at least 1.
    return static_cast<double>(availableMicros) / static_cast<double>(std::max<std::int64_t>(1, creditUnitMicros));
}

double VornCreditAccountProfile::creditsHeld() const {
    return static_cast<double>(heldMicros) / static_cast<double>(std::max<std::int64_t>(1, creditUnitMicros));
}

double VornCreditAccountProfile::availableUSD() const {
    // Dollars do not depend on the credit unit: a dollar is a million micros, so 1,500,000 micros
    // is 1.5.
    return static_cast<double>(availableMicros) / 1'000'000.0;
}

VornCreditAccountProfile VornCreditAccountProfile::updatingBalance(std::optional<double> usd,
                                                                   std::optional<double> credits) const {
    // The unit raised to at least 1 is used for the conversion and the threshold test, and is also
    // stored in the copy.
    const std::int64_t unit = std::max<std::int64_t>(1, creditUnitMicros);
    std::optional<std::int64_t> amount;
    // Both inputs end up as micros: 1.5 dollars gives 1,500,000, and so do 1500 credits at a unit
    // of 1000. Credits are looked at only when the dollar figure is absent or not finite; a finite
    // dollar figure too large for micros does not fall back to them.
    if (usd && std::isfinite(*usd)) {
        amount = roundedMicros(*usd * 1'000'000.0);
    } else if (credits && std::isfinite(*credits)) {
        amount = roundedMicros(*credits * static_cast<double>(unit));
    } else {
        return *this;
    }
    std::int64_t balance = 0;
    // The empty amount is tested first, so it is dereferenced only when present. A negative amount
    // counts as 0. The balance is available plus held: 1,500,000 with 200,000 held gives
    // 1,700,000.
    if (!amount || __builtin_add_overflow(std::max<std::int64_t>(0, *amount), heldMicros, &balance)) {
        return *this;
    }
    VornCreditAccountProfile copy = *this;
    copy.availableMicros = std::max<std::int64_t>(0, *amount);
    copy.balanceMicros = balance;
    copy.creditUnitMicros = unit;
    // Without a threshold of its own the profile uses 2000 credits. At a unit of 1000, 1,500,000
    // micros is 1500 credits and counts as low, while 2,000,000 is exactly 2000 and does not.
    const double threshold = lowBalanceThresholdCredits.value_or(2000.0);
    // An available amount of 0 is low whatever the threshold, even a threshold of 0, which the
    // comparison alone would not catch.
    copy.lowBalance = copy.availableMicros == 0 ||
                      static_cast<double>(copy.availableMicros) / static_cast<double>(unit) < threshold;
    return copy;
}

namespace VornCreditsWire {

VornDeviceSignInStart decodeDeviceSignInStart(std::string_view body) {
    const json object = parseObject(body);
    requireObject(object, "device code");
    VornDeviceSignInStart start;
    start.deviceCode = readText(required(object, "device_code"), "device_code");
    start.userCode = readText(required(object, "user_code"), "user_code");
    start.verificationURI = readText(required(object, "verification_uri"), "verification_uri");
    start.verificationURIComplete =
        readText(required(object, "verification_uri_complete"), "verification_uri_complete");
    start.expiresIn = readInt64(required(object, "expires_in"), "expires_in");
    start.interval = readInt64(required(object, "interval"), "interval");
    return start;
}

// Only the app name is required. Missing spending reads as 0, while missing limits and ratios stay
// empty, so that no limit can be told from a limit of 0.
VornAppBudgetStatus appBudgetStatusFrom(const json& object) {
    requireObject(object, "budget");
    VornAppBudgetStatus status;
    status.app = readText(required(object, "app"), "app");
    status.dailyLimitCredits = optionalDouble(object, "daily_limit_credits");
    status.monthlyLimitCredits = optionalDouble(object, "monthly_limit_credits");
    status.spentTodayCredits = optionalDouble(object, "spent_today_credits").value_or(0);
    status.spentMonthCredits = optionalDouble(object, "spent_month_credits").value_or(0);
    status.dailyRatio = optionalDouble(object, "daily_ratio");
    status.monthlyRatio = optionalDouble(object, "monthly_ratio");
    status.nearLimit = boolOrFalse(object, "near_limit");
    status.exceeded = boolOrFalse(object, "exceeded");
    status.lowBalanceThresholdCredits = optionalDouble(object, "low_balance_threshold_credits");
    return status;
}

VornAppBudgetStatus decodeAppBudgetStatus(std::string_view body) {
    return appBudgetStatusFrom(parseObject(body));
}

// No member is required, so an empty object gives a profile with zero amounts, a unit of 1000 and
// the built-in portal address. A member that is present must still have the right type.
VornCreditAccountProfile profileFrom(const json& object) {
    requireObject(object, "profile");
    VornCreditAccountProfile profile;
    profile.userId = optionalText(object, "user_id");
    profile.email = optionalText(object, "email");
    profile.name = optionalText(object, "name");
    profile.availableMicros = optionalInt64(object, "available_micros").value_or(0);
    profile.heldMicros = optionalInt64(object, "held_micros").value_or(0);
    // A balance that is sent is taken as it is, without comparing it to the other two amounts.
    // Otherwise it is their sum, 5,000,000 available and 250,000 held giving 5,250,000, and a sum
    // beyond 64 bits fails the read. Both amounts must be read before this step.
    if (std::optional<std::int64_t> balance = optionalInt64(object, "balance_micros")) {
        profile.balanceMicros = *balance;
    } else if (__builtin_add_overflow(profile.availableMicros, profile.heldMicros, &profile.balanceMicros)) {
        failKey("balance_micros", "available plus held micros beyond 64 bits");
    }
    // A missing unit becomes 1000, and 0 or a negative one becomes 1, so later divisions have a
    // positive divisor.
    profile.creditUnitMicros = std::max<std::int64_t>(1, optionalInt64(object, "credit_unit_micros").value_or(1000));
    profile.lowBalance = boolOrFalse(object, "low_balance");
    profile.portalUrl =
        optionalText(object, "portal_url").value_or(std::string(VornServiceHosts::accountPortal().builtIn));
    profile.lowBalanceThresholdCredits = optionalDouble(object, "low_balance_threshold_credits");
    // The vector is set only when the key has a value: an absent list stays empty as an optional,
    // while an empty list becomes an empty vector.
    if (const json* budgets = member(object, "app_budgets")) {
        profile.appBudgets = readList<VornAppBudgetStatus>(
            *budgets, "app_budgets", [](const json& budget) { return appBudgetStatusFrom(budget); });
    }
    if (const json* current = member(object, "current_app_budget")) {
        profile.currentAppBudget = appBudgetStatusFrom(*current);
    }
    if (const json* warnings = member(object, "budget_warnings")) {
        profile.budgetWarnings = readList<VornBudgetWarning>(*warnings, "budget_warnings", decodeWarning);
    }
    return profile;
}

VornCreditAccountProfile decodeProfile(std::string_view body) {
    return profileFrom(parseObject(body));
}

// Unlike a profile, this reply has no optional parts: the unit and both lists must be present,
// though the lists may be empty.
VornGatewayAIModelsResponse decodeAIModels(std::string_view body) {
    const json object = parseObject(body);
    requireObject(object, "models");
    VornGatewayAIModelsResponse response;
    response.creditUnitMicros = readInt64(required(object, "credit_unit_micros"), "credit_unit_micros");
    response.providers = readList<VornGatewayAIProvider>(required(object, "providers"), "providers", decodeProvider);
    response.aliases = readList<std::string>(required(object, "aliases"), "aliases",
                                             [](const json& alias) { return readText(alias, "aliases"); });
    return response;
}

json encode(const VornDeviceSignInStart& value) {
    return json{{"device_code", value.deviceCode},
                {"user_code", value.userCode},
                {"verification_uri", value.verificationURI},
                {"verification_uri_complete", value.verificationURIComplete},
                {"expires_in", value.expiresIn},
                {"interval", value.interval}};
}

json encode(const VornAppBudgetStatus& value) {
    // These members are written even when they are 0 or false; only the optional ones below can be
    // left out.
    json object{{"app", value.app},
                {"spent_today_credits", value.spentTodayCredits},
                {"spent_month_credits", value.spentMonthCredits},
                {"near_limit", value.nearLimit},
                {"exceeded", value.exceeded}};
    putOptional(object, "daily_limit_credits", value.dailyLimitCredits);
    putOptional(object, "monthly_limit_credits", value.monthlyLimitCredits);
    putOptional(object, "daily_ratio", value.dailyRatio);
    putOptional(object, "monthly_ratio", value.monthlyRatio);
    putOptional(object, "low_balance_threshold_credits", value.lowBalanceThresholdCredits);
    return object;
}

json encode(const VornBudgetWarning& value) {
    json object{{"kind", value.kind}, {"severity", value.severity}, {"message", value.message}};
    putOptional(object, "app", value.app);
    return object;
}

json encode(const VornCreditAccountProfile& value) {
    json object{{"balance_micros", value.balanceMicros},     {"held_micros", value.heldMicros},
                {"available_micros", value.availableMicros}, {"credit_unit_micros", value.creditUnitMicros},
                {"low_balance", value.lowBalance},           {"portal_url", value.portalUrl}};
    putOptional(object, "user_id", value.userId);
    putOptional(object, "email", value.email);
    putOptional(object, "name", value.name);
    putOptional(object, "low_balance_threshold_credits", value.lowBalanceThresholdCredits);
    if (value.appBudgets) {
        // The reference is to the new member inside the object, so the loop fills it in place. An
        // empty vector is still written as an empty list, which keeps it distinct from an absent
        // one.
        json& list = object["app_budgets"] = json::array();
        for (const VornAppBudgetStatus& budget : *value.appBudgets) {
            list.push_back(encode(budget));
        }
    }
    if (value.currentAppBudget) {
        object["current_app_budget"] = encode(*value.currentAppBudget);
    }
    if (value.budgetWarnings) {
        json& list = object["budget_warnings"] = json::array();
        for (const VornBudgetWarning& warning : *value.budgetWarnings) {
            list.push_back(encode(warning));
        }
    }
    return object;
}

json encode(const VornGatewayAIProvider& value) {
    return json{{"id", value.id},
                {"name", value.name},
                {"description", value.description},
                {"status", value.status},
                {"price_multiplier", value.priceMultiplier},
                {"hold_usd", value.holdUSD},
                {"models", value.models}};
}

json encode(const VornGatewayAIModelsResponse& value) {
    // The providers are encoded one by one because the library has no conversion for this type,
    // whereas the aliases are plain strings that it turns into a list by itself.
    json providers = json::array();
    for (const VornGatewayAIProvider& provider : value.providers) {
        providers.push_back(encode(provider));
    }
    return json{{"credit_unit_micros", value.creditUnitMicros}, {"providers", providers}, {"aliases", value.aliases}};
}

} // namespace VornCreditsWire
