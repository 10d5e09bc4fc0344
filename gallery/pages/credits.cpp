// Pages of the credits views on a scripted account: the gauge, the pill, the sign-in and budget blocks.

#include "gallery/VornGalleryPage.h"

#include "VornKit/Credits/VornCreditsAccountManager.h"
#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Foundation/VornDefaults.h"
#include "VornKit/Foundation/VornUTF8.h"
#include "VornKit/Localization/VornLocalizationStore.h"
#include "VornKit/Runtime/VornScheduler.h"
#include "VornKit/Settings/Testing/VornFakeCreditsAccount.h"
#include "VornKit/Settings/VornAppBudgetEditorBlock.h"
#include "VornKit/Settings/VornAppBudgetSummaryBlock.h"
#include "VornKit/Settings/VornCompactProgressBar.h"
#include "VornKit/Settings/VornCreditsAuthBlock.h"
#include "VornKit/Settings/VornCreditsHeaderPill.h"
#include "VornKit/Settings/VornCreditsWalletPopover.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>
#include <memory>
#include <tuple>

namespace {

// Money is held in whole micros. With creditUnitMicros at 1'000'000, an availableMicros of
// 42'500'000 stands for 42.5 credits. The lowBalance flag is taken as given and is not worked out
// from the amount, so callers have to pass a pair that fits together.
VornCreditAccountProfile sampleProfile(std::int64_t availableMicros, bool lowBalance) {
    VornCreditAccountProfile profile;
    profile.email = "ada@example.com";
    profile.availableMicros = availableMicros;
    profile.creditUnitMicros = 1'000'000;
    profile.lowBalance = lowBalance;
    return profile;
}

// Captioned samples in two columns of a page, the first `leftCount` on the left.
class TwoColumns {
public:
    // The default member initializers have already created both columns when this body runs, so
    // the loop can use them. Adding the columns to the page's layout hands them to the page; this
    // object can then go out of scope at the end of a page function while the widgets live on.
    TwoColumns(QWidget* page, int leftCount, int gap) : m_leftCount(leftCount), m_gap(gap) {
        auto* layout = new QHBoxLayout(page);
        layout->setContentsMargins(20, 16, 20, 16);
        layout->setSpacing(24);
        for (QVBoxLayout* column : {m_left, m_right}) {
            // The stretch goes in first and stays the last item of its column, because add()
            // inserts ahead of it. It takes up the spare height and keeps the samples at the top.
            column->addStretch(1);
            layout->addLayout(column, 1);
        }
    }
    void add(const QString& caption, QWidget* sample) {
        // The count is compared before it is raised. With a leftCount of 2, samples 0 and 1 go
        // left, and sample 2 and later ones go right, so the order of the add() calls decides the
        // placement.
        QVBoxLayout* column = m_count++ < m_leftCount ? m_left : m_right;
        // A fresh column holds just the stretch, so end is 0 and caption, sample and gap land at
        // 0, 1 and 2. The stretch moves to 3, which is the value of end for the next sample in
        // that column.
        const int end = column->count() - 1; // before the stretch
        column->insertWidget(end, VornGallery::note(caption));
        column->insertWidget(end + 1, sample);
        column->insertSpacing(end + 2, m_gap);
    }

private:
    QVBoxLayout* m_left = new QVBoxLayout;
    QVBoxLayout* m_right = new QVBoxLayout;
    int m_leftCount;
    int m_gap;
    int m_count = 0;
};

std::unique_ptr<QWidget> progressPage(const VornGalleryContext& context) {
    auto page = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(page.get());
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(6);
    layout->addWidget(VornGallery::heading(context.text("Compact progress bar", "Küçük ilerleme çubuğu")));
    // The values take in both ends of the range, a sliver, the middle, an overshoot and a value
    // that is no number. They reach the bar unclamped, so the page shows how the bar itself copes
    // with them.
    const std::pair<double, const char*> ratios[] = {{0, "0"}, {0.001, "0.001"}, {0.5, "0.5"}, {1.7, "1.7"},
                                                     {std::nan(""), "NaN"}};
    // Tints are matched to ratios by index, and the loop runs over the size of ratios alone. A new
    // ratio needs a tint at the same place, or the loop would read past this array.
    const QColor tints[] = {VornGlassTokens::success(), VornGlassTokens::success(), VornGlassTokens::warning(),
                            VornGlassTokens::danger(), VornGlassTokens::accentCyan()};
    for (std::size_t i = 0; i < std::size(ratios); ++i) {
        layout->addWidget(VornGallery::note(QString::fromUtf8(ratios[i].second)));
        auto* bar = new VornCompactProgressBar(ratios[i].first, tints[i]);
        bar->setFixedWidth(200);
        layout->addWidget(bar);
    }
    layout->addStretch(1);
    return page;
}

// An empty limit means that period has no cap. Only limits and spending are filled in here; the
// exceeded and nearLimit flags are left to the caller, as budgetPage does by hand and
// LiveGateway::updateHealth does from the ratios.
VornAppBudgetStatus sampleBudget(std::optional<double> daily, std::optional<double> monthly, double today,
                                 double month) {
    VornAppBudgetStatus budget;
    budget.app = "Slatehaven";
    budget.dailyLimitCredits = daily;
    budget.monthlyLimitCredits = monthly;
    budget.spentTodayCredits = today;
    budget.spentMonthCredits = month;
    return budget;
}

// Plays the gateway for the live pill (--show): every operation answers after a short pause,
// browser and device sign-ins are approved a few seconds after they start, and connection codes
// with the portal's prefix are accepted. Nothing leaves the process.
class LiveGateway final : public QObject {
public:
    // The account becomes the QObject parent and so owns the gateway, which is why livePillPage
    // can create one without keeping the pointer.
    explicit LiveGateway(VornFakeCreditsAccount& account) : QObject(&account), m_account(account) {
        connect(&account, &VornFakeCreditsAccount::called, this, &LiveGateway::handle);
    }
    // The scheduled steps capture this, so pending ones must be cancelled before the object goes
    // away. Otherwise a step could run on a destroyed gateway when the page is closed during a
    // pause.
    ~LiveGateway() override {
        m_approval.cancel();
        for (VornScheduledTask& task : m_tasks)
            task.cancel();
    }

private:
    static constexpr double answerDelay = 0.5;
    // An approval takes twelve times as long as an ordinary answer, which leaves the pending
    // sign-in on screen long enough to be looked at or cancelled.
    static constexpr double approvalDelay = 6;

    VornFakeCreditsAccount::State& state() { return m_account.state(); }
    void later(double delay, std::function<void()> step) {
        // Finished handles are dropped whenever a new step is queued, so the list stays about as
        // long as the number of steps still waiting. Pending handles must be kept, since the
        // destructor cancels through them.
        std::erase_if(m_tasks, [](const VornScheduledTask& task) { return !task.isPending(); });
        m_tasks.push_back(VornScheduler::system().after(delay, std::move(step)));
    }
    // Queues the end of an operation. After the pause the effect changes the state, publish()
    // shows it to the views, and only then is the caller's request completed, so a completion
    // handler finds the state already up to date. The effect may be left out.
    void answer(bool result, std::function<void()> effect = {}) {
        later(answerDelay, [this, result, effect] {
            if (effect)
                effect();
            m_account.publish();
            // completeNext is given a result but no operation name, so which request it settles
            // depends on order. All answers share one delay, and each operation handled through
            // answer() queues exactly one.
            m_account.completeNext(result);
        });
    }

    // Common end of the browser, device and connection code routes. It clears what each of them
    // may have left pending, so no link, code or error remains beside a signed-in account.
    void signIn() {
        // A code is accepted half a second after it is pasted, and another sign-in may have been
        // started in that pause. Cancelling here keeps its approval from signing in a second time.
        m_approval.cancel();
        auto& s = state();
        s.isSignedIn = true;
        s.isSigningIn = false;
        s.pendingConnectURL.reset();
        s.pendingDeviceSignIn.reset();
        s.lastError.reset();
        s.profile = sampleProfile(42'500'000, false);
        s.profile->email = "new.user@example.com";
        // A budget already in the state is kept. The new one has no caps but some spending, so a
        // cap set later has an effect at once: a daily cap of 20 against 17 spent gives 0.85 and a
        // warning, and a cap of 17 gives 1 and critical.
        if (!s.currentAppBudget)
            s.currentAppBudget = sampleBudget(std::nullopt, std::nullopt, 17, 61);
        // Must follow the assignments above, because updateHealth reports disconnected while the
        // signed-in flag or the profile is missing.
        updateHealth();
        // The approval timer calls signIn directly and not through answer(), so the change has to
        // be published here. On the connection code route answer() publishes once more afterwards.
        m_account.publish();
    }
    // Derives the health status and the budget flags from the caps and the spending. It changes
    // the state without publishing, so the caller has to do that. Without a sign-in or a profile
    // the status is disconnected and the budget flags stay as they were.
    void updateHealth() {
        auto& s = state();
        if (!s.isSignedIn || !s.profile) {
            s.healthStatus = VornCreditsHealthStatus::disconnected;
            return;
        }
        // Holds the higher of the two ratios. With 17 of 20 today and 61 of 300 this month that is
        // 0.85, from the daily cap. Caps that are absent or zero are skipped, which also avoids
        // dividing by zero; with neither cap in force it stays 0 and the status is healthy.
        double worst = 0;
        if (const auto& b = s.currentAppBudget) {
            if (b->dailyLimitCredits && *b->dailyLimitCredits > 0)
                worst = std::max(worst, b->spentTodayCredits / *b->dailyLimitCredits);
            if (b->monthlyLimitCredits && *b->monthlyLimitCredits > 0)
                worst = std::max(worst, b->spentMonthCredits / *b->monthlyLimitCredits);
            s.currentAppBudget->dailyRatio.reset();
            s.currentAppBudget->exceeded = worst >= 1;
            // The two flags exclude each other: exactly 0.8 is already near the limit, while
            // exactly 1 counts as exceeded and no longer as near. The status below uses the same
            // bounds, so a change to one must be made to both.
            s.currentAppBudget->nearLimit = worst >= 0.8 && worst < 1;
        }
        s.healthStatus = worst >= 1 ? VornCreditsHealthStatus::critical
                         : worst >= 0.8 ? VornCreditsHealthStatus::warning
                                        : VornCreditsHealthStatus::healthy;
    }
    // Replaces both caps together, so an empty value removes that cap. If the state has no budget
    // yet, one with zero spending is created first. Publishing is left to answer(), which runs
    // this as its effect.
    void setCaps(std::optional<double> daily, std::optional<double> monthly) {
        auto& s = state();
        if (!s.currentAppBudget)
            s.currentAppBudget = sampleBudget(std::nullopt, std::nullopt, 0, 0);
        s.currentAppBudget->dailyLimitCredits = daily;
        s.currentAppBudget->monthlyLimitCredits = monthly;
        s.isSavingBudget = false;
        s.lastError.reset();
        updateHealth();
    }

    // Reacts to the operation names the account signals. Longer operations put their busy state in
    // place and publish it at once, then queue the outcome. Starting or cancelling a sign-in
    // queues no answer, as its result shows only in the state; a name not matched below changes
    // nothing.
    void handle(const QString& operation) {
        auto& s = state();
        const std::string portal = VornCreditsAccountManager::defaultPortalURL();
        // Both names lead to a full refresh. The age of lastSyncedAt is not looked at here.
        if (operation == "refresh" || operation == "refreshIfStale") {
            s.isRefreshing = true;
            m_account.publish();
            answer(true, [this] {
                state().isRefreshing = false;
                state().lastSyncedAt = std::chrono::system_clock::now();
            });
        } else if (operation == "startOneClickSignIn" || operation == "startDeviceSignIn") {
            const bool device = operation == "startDeviceSignIn";
            // Starting again replaces the earlier attempt. Its timer is stopped, so the full
            // approval delay counts from the latest start.
            m_approval.cancel();
            s.isSigningIn = true;
            s.lastError.reset();
            if (device) {
                s.pendingConnectURL.reset();
                // The user code stands alone and again in the query of the second link. Both have
                // to be the same, or the link would carry another code than the one on display.
                s.pendingDeviceSignIn = VornDeviceSignInStart{"", "KQ7M-4XTR", portal + "/device",
                                                              portal + "/device?user_code=KQ7M-4XTR", 600, 5};
            } else {
                s.pendingConnectURL = QUrl(QString::fromStdString(portal + "/connect?session=gallery"));
            }
            m_account.publish();
            m_approval = VornScheduler::system().after(approvalDelay, [this] { signIn(); });
        } else if (operation == "cancelPendingSignIn") {
            // Without this the approval would still fire and sign the account in after the user
            // had cancelled.
            m_approval.cancel();
            s.isSigningIn = false;
            s.pendingConnectURL.reset();
            s.pendingDeviceSignIn.reset();
            m_account.publish();
        } else if (operation == "saveManualToken") {
            m_approval.cancel();
            const std::string code(VornUTF8::trimmed(m_account.lastManualToken()));
            // A code needs the prefix and at least one character after it, so the bare prefix is
            // turned down. Surrounding space has been trimmed off by then and does not count.
            const bool accepted = code.starts_with(VornCreditsAccountManager::connectionCodePrefix) &&
                                  code.size() > VornCreditsAccountManager::connectionCodePrefix.size();
            // Blank input gets its message right away, through the publish() at the end of this
            // branch. The queued answer still completes the request with false but leaves this
            // message alone; other rejected codes get theirs only after the pause.
            if (code.empty())
                s.lastError = vornText("Please paste a valid Tessarine token.", "Lütfen geçerli bir Tessarine jetonu yapıştırın.");
            answer(accepted, [this, accepted, blank = code.empty()] {
                if (accepted)
                    signIn();
                else if (!blank)
                    state().lastError = vornText("The gateway did not accept this connection code.",
                                                 "Ağ geçidi bu bağlantı kodunu kabul etmedi.");
            });
            m_account.publish();
        } else if (operation == "saveAppBudget" || operation == "deleteAppBudget") {
            const bool save = operation == "saveAppBudget";
            // The request is copied now and captured by value, so a second save during the pause
            // cannot change the caps that this answer applies.
            const auto request = m_account.lastBudgetRequest();
            s.isSavingBudget = true;
            m_account.publish();
            answer(true, [this, save, request] {
                if (save && request)
                    setCaps(request->dailyLimitCredits, request->monthlyLimitCredits);
                else
                    setCaps(std::nullopt, std::nullopt);
            });
        } else if (operation == "signOut") {
            answer(true, [this] {
                m_approval.cancel();
                // A fresh state drops the profile, the budget and anything pending in one go.
                // Since the budget is gone too, the next sign-in starts again from the sample
                // without caps.
                VornFakeCreditsAccount::State signedOut;
                signedOut.lastSyncedAt = std::chrono::system_clock::now();
                state() = signedOut;
            });
        }
    }

    VornScopedMemoryDefaults m_defaults; // the language switch writes here, not to the user's settings
    VornFakeCreditsAccount& m_account;
    // One handle serves both kinds of sign-in, so at most one approval is to be waiting at a time.
    // The starting branches cancel the old one before they assign a new one.
    VornScheduledTask m_approval;
    std::vector<VornScheduledTask> m_tasks;
};

// The live pill: a toolbar with the pill on a played gateway and a language switch. The language
// preference lives in memory, so trying Turkish leaves the user's own setting alone.
std::unique_ptr<QWidget> livePillPage(const VornGalleryContext& context) {
    auto page = std::make_unique<QWidget>();
    // The page owns the account and the account owns the gateway, so deleting the page also ends
    // the timers.
    auto* store = new VornFakeCreditsAccount(page.get());
    new LiveGateway(*store);
    // The gateway has to be created before this line, because its in-memory defaults are what
    // receives the language written here.
    VornLanguages::setCurrent(context.language);
    page->setMinimumSize(460, 120);
    auto* layout = new QVBoxLayout(page.get());
    layout->setContentsMargins(16, 12, 16, 12);
    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(8);
    for (const auto& [language, name] : {std::pair{VornLanguage::en, "English"}, std::pair{VornLanguage::tr, "Türkçe"}}) {
        auto* button = new VornGlassButton(QString::fromUtf8(name));
        button->setObjectName(QString::fromStdString(std::string(rawValue(language))));
        // The language is copied into the handler. The loop variable is gone by the time a button
        // is clicked, so a reference to it must not be captured.
        QObject::connect(button, &QAbstractButton::clicked, [lang = language] { VornLanguages::setCurrent(lang); });
        toolbar->addWidget(button);
    }
    toolbar->addStretch(1);
    // No language is passed here, while the still page gives each pill context.language. This pill
    // is to go by the current language that the buttons set.
    toolbar->addWidget(new VornCreditsHeaderPill(store, VornGlassTokens::accentCyan()));
    layout->addLayout(toolbar);
    layout->addStretch(1);
    return page;
}

std::unique_ptr<QWidget> pillPage(const VornGalleryContext& context) {
    if (context.live)
        return livePillPage(context);
    auto page = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(page.get());
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(6);
    layout->addWidget(VornGallery::heading(context.text("Credits pill", "Kredi rozeti")));
    using Health = VornCreditsHealthStatus;
    struct Sample {
        const char* en;
        const char* tr;
        bool signedIn;
        std::int64_t micros;
        bool lowBalance;
        Health health;
    };
    // Amounts are in micros, so the three signed-in rows hold 42, 12.5 and 1234.7 credits. Health
    // and the low balance flag are set by hand for each row, as no gateway works them out on this
    // page. The amount of the signed-out row is unused, since it gets no profile.
    const Sample samples[] = {
        {"Signed out", "Oturum kapalı", false, 0, false, Health::disconnected},
        {"Healthy", "Sağlıklı", true, 42'000'000, false, Health::healthy},
        {"Low balance", "Düşük bakiye", true, 12'500'000, true, Health::warning},
        {"Cap reached", "Sınır doldu", true, 1'234'700'000, false, Health::critical},
    };
    for (const Sample& sample : samples) {
        auto* store = new VornFakeCreditsAccount(page.get());
        VornFakeCreditsAccount::State state;
        state.isSignedIn = sample.signedIn;
        if (sample.signedIn)
            state.profile = sampleProfile(sample.micros, sample.lowBalance);
        state.healthStatus = sample.health;
        store->setState(std::move(state));
        layout->addWidget(VornGallery::note(context.text(sample.en, sample.tr)));
        auto* row = new QHBoxLayout;
        row->addWidget(new VornCreditsHeaderPill(store, VornGlassTokens::accentCyan(), context.language));
        // The stretch takes the rest of the row, so the pill keeps its own width and is not pulled
        // across the page.
        row->addStretch(1);
        layout->addLayout(row);
    }
    layout->addStretch(1);
    return page;
}


std::unique_ptr<QWidget> budgetPage(const VornGalleryContext& context) {
    auto page = std::make_unique<QWidget>();
    TwoColumns columns(page.get(), 2, 10);
    // Spending of 20.4 is just over the daily cap of 20, while 180 of 300 leaves the monthly cap
    // unreached. The flag has to be set on the next line because sampleBudget does not compare the
    // numbers.
    auto reached = sampleBudget(20, 300, 20.4, 180);
    reached.exceeded = true;
    const std::vector<VornBudgetWarning> warnings{
        {"daily", "critical", std::nullopt, context.text("Daily cap reached for Slatehaven.", "Slatehaven için günlük limit doldu.").toStdString()},
        {"balance", "warning", std::nullopt, context.text("Balance is running low.", "Bakiye azalıyor.").toStdString()},
    };
    struct Sample {
        const char* en;
        const char* tr;
        std::optional<VornAppBudgetStatus> budget;
        std::vector<VornBudgetWarning> warnings;
    };
    // The samples go left, left, right, right. The first has used 0.625 of its daily and about
    // 0.83 of its monthly cap; the last has no budget at all, so its warnings stand alone.
    const Sample samples[] = {
        {"Both caps", "İki limit", sampleBudget(20, 300, 12.5, 250), {}},
        {"Cap reached", "Limit doldu", reached, {}},
        {"No caps", "Limit yok", sampleBudget(std::nullopt, std::nullopt, 4.5, 61), {}},
        {"No budget, two warnings", "Bütçe yok, iki uyarı", std::nullopt, warnings},
    };
    for (const Sample& sample : samples)
        columns.add(context.text(sample.en, sample.tr),
                    new VornAppBudgetSummaryBlock("Slatehaven", sample.budget, sample.warnings, context.language));
    return page;
}

std::unique_ptr<QWidget> editorPage(const VornGalleryContext& context) {
    auto page = std::make_unique<QWidget>();
    TwoColumns columns(page.get(), 3, 8);
    enum class Look { closed, open, invalid, saved, saving };
    const std::tuple<Look, const char*, const char*> looks[] = {
        {Look::closed, "Closed", "Kapalı"}, {Look::open, "Open", "Açık"}, {Look::invalid, "Invalid", "Geçersiz"},
        {Look::saved, "Saved", "Kaydedildi"}, {Look::saving, "Saving", "Kaydediliyor"},
    };
    for (const auto& [look, en, tr] : looks) {
        auto* store = new VornFakeCreditsAccount(page.get());
        VornFakeCreditsAccount::State state;
        state.isSignedIn = true;
        state.currentAppBudget = sampleBudget(20, 300, 12.5, 250);
        state.isSavingBudget = look == Look::saving;
        // The state is complete before the editor is built and before toggle() is given the store,
        // so both work with the sample's caps and not with an empty account.
        store->setState(std::move(state));
        auto* editor = new VornAppBudgetEditorBlock(store, context.language);
        VornBudgetEditorUIState& ui = editor->uiState();
        if (look != Look::closed)
            ui.toggle(*store);
        if (look == Look::invalid) {
            // The text goes in after toggle(), so that opening the editor cannot replace it.
            // saveCaps then takes the editor's own way of handling "-5", and the page need not
            // write an error message itself.
            ui.dailyLimitText = "-5";
            ui.saveCaps(*store, context.language);
        } else if (look == Look::saved) {
            // No gateway listens to this store, so a real save would get no answer here. The
            // notice is written directly instead, and changed() has to be emitted by hand because
            // assigning the field sends no signal.
            ui.savedNotice = context.text("App limits updated.", "Uygulama limitleri güncellendi.").toStdString();
            emit ui.changed();
        }
        columns.add(context.text(en, tr), editor);
    }
    return page;
}

std::unique_ptr<QWidget> authPage(const VornGalleryContext& context) {
    auto page = std::make_unique<QWidget>();
    TwoColumns columns(page.get(), 3, 10);
    enum class Look { signedOut, browser, device, codeField, signedIn };
    const std::tuple<Look, const char*, const char*> looks[] = {
        {Look::signedOut, "Signed out", "Oturum kapalı"}, {Look::browser, "Browser sign-in running", "Tarayıcıda giriş sürüyor"},
        {Look::device, "Device code", "Cihaz kodu"}, {Look::codeField, "Connection code", "Bağlantı kodu"},
        {Look::signedIn, "Signed in", "Oturum açık"},
    };
    for (const auto& [look, en, tr] : looks) {
        auto* store = new VornFakeCreditsAccount(page.get());
        VornFakeCreditsAccount::State state;
        state.isSignedIn = look == Look::signedIn;
        // Both running looks share the signing-in flag. What tells them apart is the pending item
        // set below: a link for the browser, a user code for the device.
        state.isSigningIn = look == Look::browser || look == Look::device;
        if (look == Look::browser)
            state.pendingConnectURL = QUrl("https://portal.example/connect");
        if (look == Look::device) {
            state.pendingDeviceSignIn.emplace();
            state.pendingDeviceSignIn->userCode = "WDJB-MJHT";
            state.pendingDeviceSignIn->verificationURI = "https://portal.example/device";
        }
        store->setState(std::move(state));
        auto* block = new VornCreditsAuthBlock(store, VornGlassTokens::accentCyan(), context.language, true);
        VornCreditsAuthUIState& ui = block->uiState();
        // The device and connection code looks both need the other options opened. The code look
        // then opens the manual field as well and fills it, but nothing is submitted, so its state
        // stays signed out.
        if (look == Look::device || look == Look::codeField)
            ui.toggleOtherOptions();
        if (look == Look::codeField) {
            ui.toggleManualToken();
            ui.setManualTokenInput("tsr_sample");
        }
        columns.add(context.text(en, tr), block);
    }
    return page;
}

std::unique_ptr<QWidget> walletPage(const VornGalleryContext& context) {
    auto page = std::make_unique<QWidget>();
    auto* layout = new QHBoxLayout(page.get());
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(16);
    enum class Look { connected, signedOut, lowBalance, error, refreshing };
    const std::tuple<Look, const char*, const char*> looks[] = {
        {Look::connected, "Connected", "Bağlı"}, {Look::signedOut, "Signed out", "Oturum kapalı"},
        {Look::lowBalance, "Low balance", "Düşük bakiye"}, {Look::error, "Error", "Hata"},
        {Look::refreshing, "Refreshing", "Yenileniyor"},
    };
    for (const auto& [look, en, tr] : looks) {
        auto* store = new VornFakeCreditsAccount(page.get());
        VornFakeCreditsAccount::State state;
        state.isSignedIn = look != Look::signedOut;
        // A signed-out account gets no profile, health or budget of its own and keeps the defaults
        // of a new state. The error look does get them, so it shows a failure beside a known
        // balance.
        if (state.isSignedIn) {
            state.profile = sampleProfile(look == Look::lowBalance ? 1'800'000 : 42'500'000, look == Look::lowBalance);
            state.profile->heldMicros = look == Look::connected ? 1'250'000 : 0;
            state.healthStatus = look == Look::lowBalance ? VornCreditsHealthStatus::warning : VornCreditsHealthStatus::healthy;
            // In the low balance look 17 of 20 is 0.85 of the daily cap, against 0.225 for the
            // others. The monthly share is about 0.2 in each case, so only the daily figure
            // differs.
            state.currentAppBudget = sampleBudget(20, 300, look == Look::lowBalance ? 17 : 4.5, 61);
        }
        state.isRefreshing = look == Look::refreshing;
        if (look == Look::error)
            state.lastError = context.text("The credits gateway could not be reached.", "Kredi ağ geçidine ulaşılamadı.").toStdString();
        if (look == Look::lowBalance)
            state.budgetWarnings = {{"balance", "warning", std::nullopt,
                                     context.text("Balance is running low.", "Bakiye azalıyor.").toStdString()}};
        store->setState(std::move(state));
        auto* column = new QVBoxLayout;
        column->addWidget(VornGallery::note(context.text(en, tr)));
        column->addWidget(new VornCreditsWalletPopover(store, VornGlassTokens::accentCyan(), context.language));
        column->addStretch(1);
        layout->addLayout(column);
    }
    layout->addStretch(1);
    return page;
}

// Each registration ties an id and a size to the function that builds the page. These objects are
// constructed during static initialization, so naming the function here is enough and nothing in
// this file calls it.
const VornGalleryRegistration wallet{"credits.wallet", {1880, 450}, walletPage};
const VornGalleryRegistration auth{"credits.auth", {820, 460}, authPage};
const VornGalleryRegistration editor{"credits.editor", {680, 520}, editorPage};
const VornGalleryRegistration budget{"credits.budget", {640, 320}, budgetPage};
const VornGalleryRegistration progress{"credits.progress", {280, 300}, progressPage};
// The size suits the still samples. In live mode livePillPage sets its own minimum of 460 by 120,
// which is wider than the 280 given here.
const VornGalleryRegistration pill{"credits.pill", {280, 300}, pillPage};

} // namespace
