/*
 * Plays a credits account by hand: operations that return a future log their call and leave an
 * unfinished promise, which completeNext() later ends, oldest first. The two promise types sit in
 * separate queues and m_pendingOrderIsBool keeps their common order, so the three must change
 * together. Operations without a future are just logged. No operation alters m_state, so
 * completing one shows observers no effect until the test sets a new state.
 */
#include "VornKit/Settings/Testing/VornFakeCreditsAccount.h"

#include "VornKit/Foundation/VornEnum.h"

#include <charconv>

namespace {

std::string number(std::optional<double> value) {
    if (!value)
        return "none";
    char buffer[64];
    // to_chars writes the shortest text that reads back as the same double, whatever the locale:
    // 300 becomes "300" and 0.5 becomes "0.5", so tests can compare call strings exactly.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, *value);
    return std::string(buffer, result.ptr);
}

} // namespace

void VornFakeCreditsAccount::setState(State state) {
    m_state = std::move(state);
    publish();
}

// Sends the whole set of signals without comparing old and new values, so observers may hear of a
// property that did not change.
void VornFakeCreditsAccount::publish() {
    emit isSignedInChanged();
    emit profileChanged();
    emit isRefreshingChanged();
    emit isSigningInChanged();
    emit isSavingBudgetChanged();
    emit pendingConnectURLChanged();
    emit pendingDeviceSignInChanged();
    emit lastErrorChanged();
    emit changed();
}

bool VornFakeCreditsAccount::completeNext(bool answer) {
    if (m_pendingOrderIsBool.empty())
        return false;
    // Calling refresh(), deleteAppBudget() and signOut() leaves false, true, false here, so three
    // completions take a void, a bool and a void promise. Entries leave the queues before
    // finish(), because a continuation may start or complete another operation.
    const bool isBool = m_pendingOrderIsBool.front();
    m_pendingOrderIsBool.erase(m_pendingOrderIsBool.begin());
    if (isBool) {
        auto promise = m_pendingBools.front();
        m_pendingBools.erase(m_pendingBools.begin());
        // The result must go in before finish(); a future that ends without one has nothing to
        // return.
        promise->addResult(answer);
        promise->finish();
    } else {
        auto promise = m_pendingVoids.front();
        m_pendingVoids.erase(m_pendingVoids.begin());
        promise->finish();
    }
    return true;
}

void VornFakeCreditsAccount::record(std::string call) {
    // Taken before the move below empties the string: "saveManualToken(abc)" gives
    // "saveManualToken".
    const QString name = QString::fromStdString(call.substr(0, call.find('(')));
    m_calls.push_back(std::move(call));
    emit called(name);
}

QFuture<void> VornFakeCreditsAccount::pendingVoid(std::string call) {
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    m_pendingVoids.push_back(promise);
    m_pendingOrderIsBool.push_back(false);
    record(std::move(call)); // last: a listener may complete it at once
    return promise->future();
}

QFuture<bool> VornFakeCreditsAccount::pendingBool(std::string call) {
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    m_pendingBools.push_back(promise);
    m_pendingOrderIsBool.push_back(true);
    QFuture<bool> future = promise->future();
    record(std::move(call));
    return future;
}

QFuture<void> VornFakeCreditsAccount::refresh() { return pendingVoid("refresh()"); }

QFuture<void> VornFakeCreditsAccount::refreshIfStale(double maxAgeSeconds) {
    return pendingVoid("refreshIfStale(" + number(maxAgeSeconds) + ")");
}

QFuture<bool> VornFakeCreditsAccount::saveAppBudget(const std::optional<std::string>& app,
                                                    std::optional<double> dailyLimitCredits,
                                                    std::optional<double> monthlyLimitCredits,
                                                    std::optional<double> lowBalanceThresholdCredits) {
    // Stored before the call is announced, so a listener of called() can read it. It also tells a
    // missing app from one named "none", which the logged text cannot.
    m_lastBudgetRequest = BudgetRequest{app, dailyLimitCredits, monthlyLimitCredits, lowBalanceThresholdCredits};
    return pendingBool("saveAppBudget(" + app.value_or("none") + ", " + number(dailyLimitCredits) + ", " +
                       number(monthlyLimitCredits) + ", " + number(lowBalanceThresholdCredits) + ")");
}

QFuture<bool> VornFakeCreditsAccount::deleteAppBudget(const std::optional<std::string>& app) {
    return pendingBool("deleteAppBudget(" + app.value_or("none") + ")");
}

void VornFakeCreditsAccount::startOneClickSignIn() { record("startOneClickSignIn()"); }
void VornFakeCreditsAccount::cancelPendingSignIn() { record("cancelPendingSignIn()"); }
void VornFakeCreditsAccount::startDeviceSignIn() { record("startDeviceSignIn()"); }

QFuture<bool> VornFakeCreditsAccount::saveManualToken(const std::string& text) {
    m_lastManualToken = text;
    return pendingBool("saveManualToken(" + text + ")");
}

void VornFakeCreditsAccount::openBudgetsPage(VornLanguage language) {
    record("openBudgetsPage(" + std::string(rawValue(language)) + ")");
}

QFuture<void> VornFakeCreditsAccount::signOut() { return pendingVoid("signOut()"); }

void VornFakeCreditsAccount::applyLiveBillingBalance(std::optional<double> availableUSD,
                                                     std::optional<double> creditsAvailable) {
    record("applyLiveBillingBalance(" + number(availableUSD) + ", " + number(creditsAvailable) + ")");
}
