// Pages of the credits views on a scripted account: the gauge, the pill, the sign-in and budget blocks.

#include "gallery/VornGalleryPage.h"

#include "VornKit/Design/VornColor.h"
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
    TwoColumns(QWidget* page, int leftCount, int gap) : m_leftCount(leftCount), m_gap(gap) {
        auto* layout = new QHBoxLayout(page);
        layout->setContentsMargins(20, 16, 20, 16);
        layout->setSpacing(24);
        for (QVBoxLayout* column : {m_left, m_right}) {
            column->addStretch(1);
            layout->addLayout(column, 1);
        }
    }
    void add(const QString& caption, QWidget* sample) {
        QVBoxLayout* column = m_count++ < m_leftCount ? m_left : m_right;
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
    const std::pair<double, const char*> ratios[] = {{0, "0"}, {0.001, "0.001"}, {0.5, "0.5"}, {1.7, "1.7"},
                                                     {std::nan(""), "NaN"}};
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

std::unique_ptr<QWidget> pillPage(const VornGalleryContext& context) {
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
        row->addStretch(1);
        layout->addLayout(row);
    }
    layout->addStretch(1);
    return page;
}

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

std::unique_ptr<QWidget> budgetPage(const VornGalleryContext& context) {
    auto page = std::make_unique<QWidget>();
    TwoColumns columns(page.get(), 2, 10);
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
        store->setState(std::move(state));
        auto* editor = new VornAppBudgetEditorBlock(store, context.language);
        VornBudgetEditorUIState& ui = editor->uiState();
        if (look != Look::closed)
            ui.toggle(*store);
        if (look == Look::invalid) {
            ui.dailyLimitText = "-5";
            ui.saveCaps(*store, context.language);
        } else if (look == Look::saved) {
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
        if (state.isSignedIn) {
            state.profile = sampleProfile(look == Look::lowBalance ? 1'800'000 : 42'500'000, look == Look::lowBalance);
            state.profile->heldMicros = look == Look::connected ? 1'250'000 : 0;
            state.healthStatus = look == Look::lowBalance ? VornCreditsHealthStatus::warning : VornCreditsHealthStatus::healthy;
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

const VornGalleryRegistration wallet{"credits.wallet", {1880, 450}, walletPage};
const VornGalleryRegistration auth{"credits.auth", {820, 460}, authPage};
const VornGalleryRegistration editor{"credits.editor", {680, 520}, editorPage};
const VornGalleryRegistration budget{"credits.budget", {640, 320}, budgetPage};
const VornGalleryRegistration progress{"credits.progress", {280, 300}, progressPage};
const VornGalleryRegistration pill{"credits.pill", {280, 300}, pillPage};

} // namespace
