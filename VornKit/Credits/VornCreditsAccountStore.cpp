/*
 * Keeps an in-memory mirror of the credits account and drives the manager's asynchronous work that
 * changes it. An operation starts a manager future, whenDone brings its outcome back to the
 * store's thread, and the setters publish the result through change signals. Successful sign-ins,
 * token saves and budget changes end in refresh(), which reads the account again instead of
 * patching the mirror. Sign-ins carry a generation number, and a callback whose number is no
 * longer current leaves the published state alone. Callbacks hold the store by QPointer and test
 * it before use, and promises handed to callers are finished even when the store is gone.
 */
#include "VornKit/Credits/VornCreditsAccountStore.h"

#include "VornKit/Credits/VornCreditsAccountManager.h"
#include "VornKit/Credits/VornCreditsError.h"
#include "VornKit/Credits/VornURLOpener.h"
#include "VornKit/Foundation/VornAppIdentity.h"
#include "VornKit/Foundation/VornUTF8.h"
#include "VornKit/Localization/VornLocalizationStore.h"
#include "VornKit/Network/VornHttpSession.h"
#include "VornKit/Runtime/VornFutures.h"
#include "VornKit/Runtime/VornScheduler.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

// Waits too long for a timer, or a day, whichever is shorter.
constexpr double kLongestWait = 86400;
// 2^63 is exact as a double, while the largest int64 value is not, so range checks compare against
// this first value that no longer fits.
constexpr double kTwoToThe63 = 9223372036854775808.0;

// Stands in for the missing exception when a future was cancelled without one, so a failed
// takeResult or succeeded always leaves a non-null error to rethrow.
struct Cancelled {};

// The value of a finished future, or (in `error`) why there is none.
template <typename T> std::optional<T> takeResult(const QFuture<T>& future, std::exception_ptr& error) {
    // A stored result is taken first. Without one, waitForFinished rethrows the future's
    // exception, and if it returns normally the future ended with no value, which counts as a
    // cancellation. The copy is needed because waitForFinished is not const.
    try {
        if (future.resultCount() > 0) {
            return future.result();
        }
        QFuture<T>(future).waitForFinished();
        error = std::make_exception_ptr(Cancelled{});
    } catch (...) {
        error = std::current_exception();
    }
    return std::nullopt;
}

// The void counterpart of takeResult: there is no result to count, so cancellation has to be asked
// for explicitly once waitForFinished has had its chance to throw.
bool succeeded(const QFuture<void>& future, std::exception_ptr& error) {
    try {
        QFuture<void>(future).waitForFinished();
        if (future.isCanceled()) {
            error = std::make_exception_ptr(Cancelled{});
            return false;
        }
        return true;
    } catch (...) {
        error = std::current_exception();
        return false;
    }
}

// Treats both a cancelled future and the manager's own signInCancelled error as a cancellation, so
// the sign-in paths can end without showing an error. The pointer must not be null, since
// rethrowing a null one is undefined.
bool isCancellation(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Cancelled&) {
        return true;
    } catch (const VornCreditsError& credits) {
        return credits.code() == VornCreditsError::Code::signInCancelled;
    } catch (...) {
        return false;
    }
}

bool isUnauthorized(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const VornCreditsError& credits) {
        return credits.code() == VornCreditsError::Code::unauthorized;
    } catch (...) {
        return false;
    }
}

// The user-readable text of a failure, in the current language.
std::string describe(const std::exception_ptr& error) {
    // The first matching handler wins, so the specific error types have to stay ahead of
    // std::exception; behind it, a type derived from it would lose its own text.
    try {
        std::rethrow_exception(error);
    } catch (const VornCreditsError& credits) {
        return credits.errorDescription();
    } catch (const VornTransportError& transport) {
        return transport.text().toStdString();
    } catch (const std::exception& other) {
        return other.what();
    } catch (...) {
        return vornText("Unknown error.", "Bilinmeyen hata.");
    }
}

// Runs `handle(future)` once the future is done, whether it succeeded, failed or was cancelled.
template <typename T, typename Handle> void whenDone(QFuture<T> future, QObject* context, Handle handle) {
    // A continuation that takes the future itself also runs when that future holds an exception,
    // but a plain cancellation skips it and reaches onCanceled instead. Both branches are needed
    // for the handler to run in all three outcomes. The context object makes the handler run on
    // its thread.
    future.then(context, [handle](QFuture<T> done) { handle(done); })
        .onCanceled(context, [handle, future] { handle(future); });
}

template <typename T> QFuture<T> ready(T value) {
    return vornReadyFuture<T>(std::move(value));
}

QFuture<void> readyVoid() {
    return vornReadyFuture();
}

// Rounds to the nearest integer, halves away from zero, so 2.5 gives 3. NaN, infinity and values
// outside int64 give nothing, because casting them would be undefined. The lower bound is
// inclusive: -2^63 itself fits.
std::optional<std::int64_t> roundedMicros(double value) {
    const double rounded = std::round(value);
    if (!std::isfinite(rounded) || rounded >= kTwoToThe63 || rounded < -kTwoToThe63) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(rounded);
}

std::string expiredText() {
    return vornText("Device approval code expired.", "Onay kodunun süresi doldu.");
}

} // namespace

// State of one device sign-in, shared by the store and the callbacks of its polls. The deadline is
// fixed at the start, whereas the interval can change between polls. `wait` is the handle through
// which cancelPendingSignIn stops the next poll.
struct VornCreditsAccountStore::DeviceRun {
    std::uint64_t generation = 0;
    std::string deviceCode;
    double deadline = 0; // scheduler seconds
    double interval = 3;
    VornScheduledTask wait;
};

// Keeps references only, so the manager, scheduler and opener must outlive the store.
VornCreditsAccountStore::VornCreditsAccountStore(VornCreditsAccountManager& manager, VornScheduler& scheduler,
                                                 VornURLOpener& opener, QObject* parent)
    : VornCreditsAccountObservable(parent), m_manager(manager), m_scheduler(scheduler), m_opener(opener) {}

// Stops the browser future and the waiting poll while the members are still intact. Resetting can
// still emit change signals from here.
VornCreditsAccountStore::~VornCreditsAccountStore() {
    cancelPendingSignIn();
}

// The first call must come after the application object exists: that object becomes the parent and
// deletes the store with its other children. The store is created once and later calls return the
// same one.
VornCreditsAccountStore& VornCreditsAccountStore::shared() {
    static auto* store = new VornCreditsAccountStore(VornCreditsAccountManager::shared(), VornScheduler::system(),
                                                     VornURLOpener::shared(), QCoreApplication::instance());
    return *store;
}

// The field is written before either signal, so a slot already reads the new value. An equal value
// emits nothing, which means the same error text set twice signals once. Slots run between
// consecutive setter calls, so the order of those calls decides which intermediate states a view
// can see.
template <typename T, typename Signal> void VornCreditsAccountStore::publish(T& field, T value, Signal signal) {
    if (field == value) {
        return;
    }
    field = std::move(value);
    emit(this->*signal)();
    emit changed();
}

void VornCreditsAccountStore::setSignedIn(bool value) {
    publish(m_isSignedIn, value, &VornCreditsAccountStore::isSignedInChanged);
}
void VornCreditsAccountStore::setProfile(std::optional<VornCreditAccountProfile> value) {
    publish(m_profile, std::move(value), &VornCreditsAccountStore::profileChanged);
}
void VornCreditsAccountStore::setProviders(std::vector<VornGatewayAIProvider> value) {
    publish(m_activeAIProviders, std::move(value), &VornCreditsAccountStore::activeAIProvidersChanged);
}
void VornCreditsAccountStore::setRefreshing(bool value) {
    publish(m_isRefreshing, value, &VornCreditsAccountStore::isRefreshingChanged);
}
void VornCreditsAccountStore::setSigningIn(bool value) {
    publish(m_isSigningIn, value, &VornCreditsAccountStore::isSigningInChanged);
}
void VornCreditsAccountStore::setSavingBudget(bool value) {
    publish(m_isSavingBudget, value, &VornCreditsAccountStore::isSavingBudgetChanged);
}
void VornCreditsAccountStore::setPendingConnectURL(std::optional<QUrl> value) {
    publish(m_pendingConnectURL, std::move(value), &VornCreditsAccountStore::pendingConnectURLChanged);
}
void VornCreditsAccountStore::setPendingDeviceSignIn(std::optional<VornDeviceSignInStart> value) {
    publish(m_pendingDeviceSignIn, std::move(value), &VornCreditsAccountStore::pendingDeviceSignInChanged);
}
void VornCreditsAccountStore::setLastSyncedAt(std::optional<Time> value) {
    publish(m_lastSyncedAt, value, &VornCreditsAccountStore::lastSyncedAtChanged);
}
void VornCreditsAccountStore::setLastError(std::optional<std::string> value) {
    publish(m_lastError, std::move(value), &VornCreditsAccountStore::lastErrorChanged);
}

VornCreditsAccountStore::Time VornCreditsAccountStore::now() const {
    return m_scheduler.wallClock();
}

std::string VornCreditsAccountStore::portalBase() const {
    return m_profile ? m_profile->portalUrl : VornCreditsAccountManager::defaultPortalURL();
}

// The name the server reports for the current app's budget wins over the local one, unless it is
// empty.
std::string VornCreditsAccountStore::currentAppName() const {
    if (m_profile && m_profile->currentAppBudget && !m_profile->currentAppBudget->app.empty()) {
        return m_profile->currentAppBudget->app;
    }
    return VornCreditsAccountManager::currentAppName();
}

// Uses the profile's dedicated entry if present, otherwise the first entry of the budget list
// whose name matches, ignoring case. The search uses the manager's name directly: without a
// dedicated entry, this class's currentAppName() would return the same one.
std::optional<VornAppBudgetStatus> VornCreditsAccountStore::currentAppBudget() const {
    if (!m_profile) {
        return std::nullopt;
    }
    if (m_profile->currentAppBudget) {
        return m_profile->currentAppBudget;
    }
    if (!m_profile->appBudgets) {
        return std::nullopt;
    }
    const QString name = QString::fromStdString(VornCreditsAccountManager::currentAppName());
    for (const VornAppBudgetStatus& budget : *m_profile->appBudgets) {
        if (QString::fromStdString(budget.app).compare(name, Qt::CaseInsensitive) == 0) {
            return budget;
        }
    }
    return std::nullopt;
}

std::vector<VornBudgetWarning> VornCreditsAccountStore::budgetWarnings() const {
    return m_profile && m_profile->budgetWarnings ? *m_profile->budgetWarnings : std::vector<VornBudgetWarning>{};
}

// Checks run from worst to mildest and the first hit decides. Having less than one micro
// available, an exceeded budget or one critical warning is critical even if everything else looks
// fine.
VornCreditsHealthStatus VornCreditsAccountStore::healthStatus() const {
    using Status = VornCreditsHealthStatus;
    if (!m_isSignedIn || !m_profile) {
        return Status::disconnected;
    }
    const std::optional<VornAppBudgetStatus> budget = currentAppBudget();
    const std::vector<VornBudgetWarning> warnings = budgetWarnings();
    if (m_profile->availableMicros < 1 || (budget && budget->exceeded) ||
        std::any_of(warnings.begin(), warnings.end(), [](const VornBudgetWarning& w) { return w.isCritical(); })) {
        return Status::critical;
    }
    // A missing ratio counts as not reached. A budget used to 0.8 already warns, while 0.79 does
    // not.
    const auto reaches = [](std::optional<double> ratio) { return ratio && *ratio >= 0.8; };
    if (budget) {
        if (reaches(budget->effectiveDailyRatio()) || budget->nearLimit || m_profile->lowBalance ||
            reaches(budget->effectiveMonthlyRatio())) {
            return Status::warning;
        }
    } else if (m_profile->lowBalance) {
        return Status::warning;
    }
    // Critical warnings returned above, so any left here are milder ones.
    return warnings.empty() ? Status::healthy : Status::warning;
}

// Loads the profile first and the provider list second, with isRefreshing true across both. A call
// made meanwhile starts nothing and gets a ready future, so that future says nothing about the end
// of the running refresh. Failures land in lastError and the returned future still finishes
// normally.
QFuture<void> VornCreditsAccountStore::refresh() {
    if (m_isRefreshing) {
        return readyVoid();
    }
    setRefreshing(true);
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    const std::optional<std::string> token = m_manager.savedToken();
    // Recorded before the request, so a token that the server then refuses still counts as found
    // and refreshIfStale does not resend it on that ground alone.
    m_lastSyncFoundToken = token.has_value();
    // Having no token is a settled result, not an error: the state is cleared and the sync time
    // set, and the future is already finished on return.
    if (!token) {
        setSignedIn(false);
        setProfile(std::nullopt);
        setProviders({});
        setLastSyncedAt(now());
        setLastError(std::nullopt);
        setRefreshing(false);
        promise->finish();
        return future;
    }
    QPointer<VornCreditsAccountStore> self(this);
    whenDone(m_manager.fetchProfile(), this, [self, promise](const QFuture<VornCreditAccountProfile>& fetched) {
        std::exception_ptr error;
        std::optional<VornCreditAccountProfile> profile = takeResult(fetched, error);
        if (!self) {
            promise->finish();
            return;
        }
        if (!profile) {
            // Only a refused token signs the user out. Other failures, such as a lost connection,
            // keep the last known profile on show. The sync time stays as it was in both cases, so
            // a failed attempt does not make the data look fresh.
            if (isUnauthorized(error)) {
                self->setSignedIn(false);
                self->setProfile(std::nullopt);
            }
            self->setLastError(describe(error));
            self->setRefreshing(false);
            promise->finish();
            return;
        }
        // The profile goes first, so a slot reacting to isSignedInChanged already finds it.
        self->setProfile(std::move(profile));
        self->setSignedIn(true);
        self->setLastSyncedAt(self->now());
        self->setLastError(std::nullopt);
        whenDone(self->m_manager.fetchAvailableAIProviders(), self,
                 [self, promise](const QFuture<VornGatewayAIModelsResponse>& models) {
                     // Provider loading is optional: if it fails, the previous list stays and no
                     // error is published, since the profile itself did arrive.
                     std::exception_ptr ignored;
                     if (std::optional<VornGatewayAIModelsResponse> list = takeResult(models, ignored); list && self) {
                         self->setProviders(std::move(list->providers));
                     }
                     if (self) {
                         self->setRefreshing(false);
                     }
                     // Finished last, so whoever waits on the future sees the complete state, and
                     // finished even without a store so nobody waits forever.
                     promise->finish();
                 });
    });
    return future;
}

QFuture<void> VornCreditsAccountStore::refreshIfStale(double maxAgeSeconds) {
    if (m_isRefreshing) {
        return readyVoid();
    }
    // Never synced counts as stale, and the limit itself does too: with a maximum of 60 seconds, a
    // sync 59 seconds old is kept and one 60 seconds old is repeated.
    if (!m_lastSyncedAt || std::chrono::duration<double>(now() - *m_lastSyncedAt).count() >= maxAgeSeconds) {
        return refresh();
    }
    // A token saved or removed since the last sync (not a refused one sent again).
    if (m_manager.savedToken().has_value() != m_lastSyncFoundToken) {
        return refresh();
    }
    return readyVoid();
}

// Shared ending of saving and deleting a budget. The caller must already have set the saving flag,
// which is cleared here on failure or after the follow-up refresh. The returned value tells
// whether the change itself succeeded, so it is true even if that refresh fails.
QFuture<bool> VornCreditsAccountStore::runBudgetChange(QFuture<void> change) {
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> future = promise->future();
    QPointer<VornCreditsAccountStore> self(this);
    whenDone(change, this, [self, promise](const QFuture<void>& done) {
        std::exception_ptr error;
        const bool ok = succeeded(done, error);
        if (!self) {
            promise->addResult(false);
            promise->finish();
            return;
        }
        if (!ok) {
            self->setLastError(describe(error));
            self->setSavingBudget(false);
            promise->addResult(false);
            promise->finish();
            return;
        }
        // Cleared before the refresh rather than after it, so an error from the refresh remains
        // visible.
        self->setLastError(std::nullopt);
        whenDone(self->refresh(), self, [self, promise](const QFuture<void>&) {
            if (self) {
                self->setSavingBudget(false);
            }
            promise->addResult(true);
            promise->finish();
        });
    });
    return future;
}

QFuture<bool> VornCreditsAccountStore::saveAppBudget(const std::optional<std::string>& app,
                                                     std::optional<double> dailyLimitCredits,
                                                     std::optional<double> monthlyLimitCredits,
                                                     std::optional<double> lowBalanceThresholdCredits) {
    // One budget change at a time: a second one is turned down with false and leaves lastError
    // untouched.
    if (m_isSavingBudget) {
        return ready(false);
    }
    setSavingBudget(true);
    const std::string_view trimmed = app ? VornUTF8::trimmed(*app) : std::string_view();
    // A null or blank name means the current app. The trimmed view points into the caller's
    // string, so it is copied into an owned key before the request.
    const std::string key = trimmed.empty() ? currentAppName() : std::string(trimmed);
    // The returned status is not used: the refresh that follows publishes the account as it is.
    QFuture<void> change =
        m_manager.saveAppBudget(key, dailyLimitCredits, monthlyLimitCredits, lowBalanceThresholdCredits)
            .then(this, [](const std::optional<VornAppBudgetStatus>&) {});
    // The continuation above only drops the value. If the save fails, that continuation is skipped
    // and the exception travels on through the void future, to be reported by runBudgetChange.
    return runBudgetChange(change);
}

QFuture<bool> VornCreditsAccountStore::deleteAppBudget(const std::optional<std::string>& app) {
    if (m_isSavingBudget) {
        return ready(false);
    }
    setSavingBudget(true);
    const std::string_view trimmed = app ? VornUTF8::trimmed(*app) : std::string_view();
    // Falls back to the current app for a null or blank name, as saving does.
    return runBudgetChange(m_manager.deleteAppBudget(trimmed.empty() ? currentAppName() : std::string(trimmed)));
}

// Clears the sign-in state without cancelling anything, so running work must be cancelled first or
// be over already. The generation becomes 0 before the signals go out; as 0 is never issued, late
// callbacks no longer count as current.
void VornCreditsAccountStore::resetSignIn() {
    m_activeSignIn = 0;
    m_browserSignIn = {};
    m_deviceRun.reset();
    setSigningIn(false);
    setPendingConnectURL(std::nullopt);
    setPendingDeviceSignIn(std::nullopt);
}

void VornCreditsAccountStore::endSignIn(std::uint64_t generation) {
    if (isCurrent(generation)) { // else a newer sign-in owns the published state now
        resetSignIn();
    }
}

// Cancels through the handles before resetSignIn drops them; afterwards the waiting poll could no
// longer be reached. With no sign-in active it just resets, which emits nothing if the state is
// already clear.
void VornCreditsAccountStore::cancelPendingSignIn() {
    if (m_activeSignIn != 0) {
        m_browserSignIn.cancel();
        if (m_deviceRun) {
            m_deviceRun->wait.cancel();
        }
    }
    resetSignIn();
}

// Old work is cancelled before the new state is published, otherwise the reset would wipe it.
// Generations count up from 1: if a second sign-in gets 2, a callback still holding 1 fails
// isCurrent and does nothing.
std::uint64_t VornCreditsAccountStore::beginSignIn() {
    cancelPendingSignIn();
    setSigningIn(true);
    setLastError(std::nullopt);
    m_activeSignIn = ++m_nextGeneration;
    return m_activeSignIn;
}

void VornCreditsAccountStore::startOneClickSignIn() {
    const std::uint64_t generation = beginSignIn();
    QPointer<VornCreditsAccountStore> self(this);
    m_browserSignIn = m_manager.startOneClickSignIn(
        portalBase(), 180, true, false, [self, generation](const QUrl& url) {
            if (!self) {
                return;
            }
            // Queued, so the address is published from the store's event loop and never inside the
            // manager's callback. The generation is tested on delivery because the sign-in may
            // have been cancelled or replaced while the event waited.
            QMetaObject::invokeMethod(
                self.data(),
                [self, generation, url] {
                    if (self && self->isCurrent(generation)) {
                        self->setPendingConnectURL(url);
                    }
                },
                Qt::QueuedConnection);
        });
    whenDone(m_browserSignIn, this, [self, generation](const QFuture<std::string>& signIn) {
        if (!self || !self->isCurrent(generation)) {
            return;
        }
        std::exception_ptr error;
        // The returned string serves only as a sign of success; the refresh fetches the account.
        // The sign-in ends after that refresh, so isSigningIn stays true until it is done, and
        // endSignIn does nothing if a newer sign-in has begun by then.
        if (takeResult(signIn, error)) {
            whenDone(self->refresh(), self, [self, generation](const QFuture<void>&) {
                if (self) {
                    self->endSignIn(generation);
                }
            });
            return;
        }
        if (!isCancellation(error)) {
            self->setLastError(describe(error));
        }
        self->endSignIn(generation);
    });
}

// Asks the manager for a device code, publishes it, tries to open the approval page and then polls
// until an answer, an error or the deadline ends the sign-in.
void VornCreditsAccountStore::startDeviceSignIn() {
    const std::uint64_t generation = beginSignIn();
    QPointer<VornCreditsAccountStore> self(this);
    whenDone(m_manager.startDeviceSignIn(VornCreditsAccountManager::currentAppName()), this,
             [self, generation](const QFuture<VornDeviceSignInStart>& started) {
                 if (!self || !self->isCurrent(generation)) {
                     return;
                 }
                 std::exception_ptr error;
                 const std::optional<VornDeviceSignInStart> start = takeResult(started, error);
                 if (!start) {
                     if (!isCancellation(error)) {
                         self->setLastError(describe(error));
                     }
                     self->endSignIn(generation);
                     return;
                 }
                 self->setPendingDeviceSignIn(start);
                 // The complete address is preferred and the plain one is the fallback. The scheme
                 // is tested separately because a relative address is also a valid QUrl. If
                 // neither qualifies, nothing is opened but polling still starts, with the
                 // published data there for the user.
                 const QUrl complete(QString::fromStdString(start->verificationURIComplete), QUrl::StrictMode);
                 const QUrl plain(QString::fromStdString(start->verificationURI), QUrl::StrictMode);
                 if (complete.isValid() && !complete.scheme().isEmpty()) {
                     self->m_opener.openPermitted(complete);
                 } else if (plain.isValid() && !plain.scheme().isEmpty()) {
                     self->m_opener.openPermitted(plain);
                 }
                 auto run = std::make_shared<DeviceRun>();
                 run->generation = generation;
                 run->deviceCode = start->deviceCode;
                 // The lifetime is held between 60 seconds and a day: 30 becomes 60, 900 stays 900
                 // and 200000 becomes 86400. It is added to the scheduler's clock, which
                 // scheduleDevicePoll compares with, not to the wall clock.
                 run->deadline = self->m_scheduler.now() +
                                 std::min(kLongestWait, static_cast<double>(std::max<std::int64_t>(start->expiresIn, 60)));
                 // At least 3 seconds between polls: a requested 1 becomes 3, while 5 stays 5.
                 run->interval = std::min(kLongestWait, static_cast<double>(std::max<std::int64_t>(start->interval, 3)));
                 // Stored before the first wait is scheduled, so cancelPendingSignIn can reach it.
                 self->m_deviceRun = run;
                 self->scheduleDevicePoll(run);
             });
}

void VornCreditsAccountStore::scheduleDevicePoll(std::shared_ptr<DeviceRun> run) {
    if (!isCurrent(run->generation)) {
        return;
    }
    // Tested before a wait, not after it, so the last poll may come slightly late: with a deadline
    // at 100 and an interval of 5, a check at 98 still leads to a poll at 103.
    if (m_scheduler.now() >= run->deadline) {
        setLastError(expiredText());
        endSignIn(run->generation);
        return;
    }
    QPointer<VornCreditsAccountStore> self(this);
    // Each call plans a single poll; the loop comes from the pending and slow-down answers calling
    // this method again. The generation is checked once more after the wait and after the reply,
    // as a cancellation can fall into either gap.
    run->wait = m_scheduler.after(run->interval, [self, run] {
        if (!self || !self->isCurrent(run->generation)) {
            return;
        }
        whenDone(self->m_manager.pollDeviceSignIn(run->deviceCode), self,
                 [self, run](const QFuture<VornDevicePollResult>& polled) {
                     if (!self || !self->isCurrent(run->generation)) {
                         return;
                     }
                     std::exception_ptr error;
                     const std::optional<VornDevicePollResult> result = takeResult(polled, error);
                     // A failed poll request ends the sign-in instead of being retried, and only a
                     // cancellation does so without a message.
                     if (!result) {
                         if (!isCancellation(error)) {
                             self->setLastError(describe(error));
                         }
                         self->endSignIn(run->generation);
                         return;
                     }
                     using Kind = VornDevicePollResult::Kind;
                     switch (result->kind) {
                     case Kind::pending:
                         self->scheduleDevicePoll(run);
                         return;
                     case Kind::slowDown:
                         // An interval of 3 becomes 6 and one of 18 becomes 20. The new value is
                         // kept in `run`, so it holds for the later polls too.
                         run->interval = std::min(run->interval, 17.0) + 3;
                         self->scheduleDevicePoll(run);
                         return;
                     case Kind::denied:
                         self->setLastError(vornText("Device connection was denied.", "Cihaz bağlantısı reddedildi."));
                         self->endSignIn(run->generation);
                         return;
                     case Kind::expired:
                         self->setLastError(expiredText());
                         self->endSignIn(run->generation);
                         return;
                     case Kind::approved:
                         // The code has served its purpose and is withdrawn at once, while
                         // isSigningIn stays true until the refresh has loaded the account.
                         self->setPendingDeviceSignIn(std::nullopt);
                         whenDone(self->refresh(), self, [self, run](const QFuture<void>&) {
                             if (self) {
                                 self->endSignIn(run->generation);
                             }
                         });
                         return;
                     }
                 });
    });
}

QFuture<bool> VornCreditsAccountStore::saveManualToken(const std::string& text) {
    const std::string token(VornUTF8::trimmed(text));
    // Tested before anything is cancelled, so a blank paste leaves a running sign-in alone.
    if (token.empty()) {
        setLastError(vornText("Please paste a valid Tessarine token.", "Lütfen geçerli bir Tessarine jetonu yapıştırın."));
        return ready(false);
    }
    cancelPendingSignIn();
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> future = promise->future();
    QPointer<VornCreditsAccountStore> self(this);
    // Checked before it is saved: a mistyped paste must not replace a working token.
    whenDone(m_manager.fetchProfile(token), this, [self, promise, token](const QFuture<VornCreditAccountProfile>& checked) {
        std::exception_ptr error;
        // Only whether a profile came back matters here; its content is dropped because the
        // refresh loads it again with the saved token.
        const bool accepted = takeResult(checked, error).has_value();
        if (!self || !accepted) {
            if (self) {
                self->setLastError(describe(error));
            }
            promise->addResult(false);
            promise->finish();
            return;
        }
        self->m_manager.saveToken(token);
        whenDone(self->refresh(), self, [self, promise](const QFuture<void>&) {
            // Reports the signed-in flag as it stands after the refresh, not merely that the token
            // was saved.
            promise->addResult(self && self->m_isSignedIn);
            promise->finish();
        });
    });
    return future;
}

void VornCreditsAccountStore::openBudgetsPage(VornLanguage language) {
    // Does nothing when no address can be formed.
    if (const std::optional<QUrl> url = VornCreditsAccountManager::budgetsURL(portalBase(), language)) {
        m_opener.openPermitted(*url);
    }
}

// Cancels a pending sign-in first, so its late callbacks cannot publish over the signed-out state.
// The manager's outcome is not inspected: the mirror is cleared whether its future succeeded or
// failed.
QFuture<void> VornCreditsAccountStore::signOut() {
    cancelPendingSignIn();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    QPointer<VornCreditsAccountStore> self(this);
    whenDone(m_manager.signOut(), this, [self, promise](const QFuture<void>&) {
        if (self) {
            // Matches the state without a token, so the next refreshIfStale does not see the
            // sign-out itself as a change of token.
            self->m_lastSyncFoundToken = false;
            self->setSignedIn(false);
            self->setProfile(std::nullopt);
            self->setProviders({});
            self->setLastSyncedAt(self->now());
            self->setLastError(std::nullopt);
        }
        promise->finish();
    });
    return future;
}

// Takes a balance learnt outside refresh(). Non-finite numbers are dropped, and if neither value
// remains the call changes nothing.
void VornCreditsAccountStore::applyLiveBillingBalance(std::optional<double> availableUSD,
                                                      std::optional<double> creditsAvailable) {
    if (availableUSD && !std::isfinite(*availableUSD)) {
        availableUSD.reset();
    }
    if (creditsAvailable && !std::isfinite(*creditsAvailable)) {
        creditsAvailable.reset();
    }
    if (!availableUSD && !creditsAvailable) {
        return;
    }
    // Micros per credit, at least 1; without a profile it is 1000, the same unit the minimal
    // profile below gets.
    const double unit =
        m_profile ? static_cast<double>(std::max<std::int64_t>(1, m_profile->creditUnitMicros)) : 1000.0;
    // Dollars win if both values are given: 2.5 dollars make 2,500,000 micros, as do 2500 credits
    // at a unit of 1000.
    const std::optional<std::int64_t> amount =
        roundedMicros(availableUSD ? *availableUSD * 1'000'000.0 : *creditsAvailable * unit);
    std::int64_t balance = 0;
    // The sum of available and held micros is computed only to detect overflow before the profile
    // is touched. A negative amount counts as 0.
    if (!amount || __builtin_add_overflow(std::max<std::int64_t>(0, *amount), m_profile ? m_profile->heldMicros : 0,
                                          &balance)) {
        return; // beyond 64-bit micros: ignored
    }
    if (m_profile) {
        setProfile(m_profile->updatingBalance(availableUSD, creditsAvailable));
    } else {
        // With no profile yet, a minimal one lets views show the balance before the first full
        // refresh. Nothing is held, so balance and available are equal; 1.5 dollars give 1,500,000
        // micros and set lowBalance, 2 dollars do not.
        VornCreditAccountProfile minimal;
        minimal.availableMicros = std::max<std::int64_t>(0, *amount);
        minimal.balanceMicros = minimal.availableMicros;
        minimal.creditUnitMicros = 1000;
        minimal.lowBalance = minimal.availableMicros < 2'000'000;
        minimal.portalUrl = VornCreditsAccountManager::defaultPortalURL();
        setProfile(minimal);
    }
    // A live balance counts as a sync that found a token. If none is saved, refreshIfStale notices
    // the difference and refreshes despite the new sync time.
    m_lastSyncFoundToken = true;
    setSignedIn(true);
    setLastSyncedAt(now());
}
