/*
 * Builds the credits panel once, with the widgets of both the connected and the invitation form in
 * a single column, and then only switches visibility and texts. A change signal from the account
 * or a language revision leads to resync, which has VornCreditsWalletModel::make take a fresh
 * snapshot of the account and copies it into the widgets. Button clicks go the other way, straight
 * to the account's operations, and their results come back through the changed signal. The account
 * is held by a guarded pointer, so the handlers and resync test it before use.
 */
#include "VornKit/Settings/VornCreditsWalletPopover.h"

#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornFlowLayout.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornSymbolView.h"
#include "VornKit/Design/VornShapes.h"
#include "VornKit/Design/VornSymbols.h"
#include "VornKit/Design/VornTypography.h"
#include "VornKit/Localization/VornLocalizationStore.h"
#include "VornKit/Settings/VornAppBudgetEditorBlock.h"
#include "VornKit/Settings/VornAppBudgetSummaryBlock.h"
#include "VornKit/Settings/VornCreditsAuthBlock.h"
#include "VornKit/Settings/VornCreditsLabel_p.h"
#include "VornKit/Settings/VornCreditsRows_p.h"
#include "VornKit/Settings/VornCreditsUIFormatter.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Used for the column margins and again in resync to work out the room for the e-mail, so both
// follow a change here.
constexpr int padding = 14;

class Dot final : public QWidget {
public:
    Dot() { setFixedSize(8, 8); }
    // A plain field: whoever sets it must also call update() to get the dot repainted.
    QColor color;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QRectF(rect()));
    }
};

class Divider final : public QWidget {
public:
    Divider() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), VornGlassTokens::borderSubtle()); }
};

// The header's plain refresh control: the arrow, or nothing while the spinner stands in.
class SymbolButton final : public QAbstractButton {
public:
    SymbolButton() {
        setFixedSize(18, 18);
        setCursor(Qt::PointingHandCursor);
        // Tab can reach the button, but a mouse click does not give it focus.
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // A disabled button paints nothing, not even the focus ring; resync disables it for as
        // long as a refresh runs.
        if (!isEnabled())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The 12-pixel symbol is centred in the 18-pixel button, (18 - 12) / 2 = 3 on each side,
        // and the ring's 9 below is half the button's side.
        VornSymbols::paint(painter, QRectF(3, 3, 12, 12), "arrow.clockwise",
                           isDown() ? VornGlassTokens::textPrimary() : VornGlassTokens::textSecondary());
        vornPaintFocusRing(painter, *this, 9);
    }
};

class ErrorBanner final : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = VornGlassTokens::danger();
        fill.setAlphaF(0.16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

// The holder is returned without a parent; the caller must put it in a layout, which then gives it
// an owner.
QWidget* flowOf(std::initializer_list<QWidget*> buttons) {
    auto* holder = new QWidget;
    auto* flow = new VornFlowLayout(7, 7, holder);
    for (QWidget* button : buttons)
        flow->addWidget(button);
    return holder;
}

} // namespace

// Takes a complete snapshot, filling the invitation and action texts whether connected or not. The
// balance, e-mail and held texts stay empty unless connected, and resync relies on empty strings
// to hide the e-mail, held amount and error banner.
VornCreditsWalletModel VornCreditsWalletModel::make(const VornCreditsAccountObservable& store, VornLanguage language) {
    const auto t = [language](std::string_view en, std::string_view tr) { return vornText(en, tr, language); };
    VornCreditsWalletModel model;
    model.dotColor = vornHealthDotColor(store.healthStatus());
    model.title = t("Tessarine Credits", "Tessarine Kredisi");
    model.refreshText = t("Refresh", "Yenile");
    model.refreshing = store.isRefreshing();
    const auto& profile = store.profile();
    // Being signed in is not enough: until a profile has loaded the panel keeps the invitation
    // form. This test also guards the profile dereferences below.
    model.connected = store.isSignedIn() && profile.has_value();
    if (model.connected) {
        model.creditsText =
            VornCreditsUIFormatter::creditAmountText(profile->availableMicros, profile->creditUnitMicros, language);
        model.dollarText = "≈ " + VornCreditsUIFormatter::dollarAmountText(profile->availableMicros);
        model.email = profile->email.value_or("");
        if (profile->heldMicros >= 1) {
            // Same floor of 1 as in creditAmountText, so both amounts use the same scale:
            // 2,500,000 held micros with a unit of 1,000,000 read "· Held: 2.5" in English.
            const double unit = static_cast<double>(std::max<std::int64_t>(profile->creditUnitMicros, 1));
            const std::string held =
                VornCreditsUIFormatter::formatCredits(static_cast<double>(profile->heldMicros) / unit, language);
            model.heldText = t("· Held: ", "· Bloke: ") + held;
        }
    }
    model.invitation = t("Connect your Tessarine account once to share AI credits and per-app spending limits "
                         "across all your devices.",
                         "Tek seferde Tessarine hesabınızı bağlayarak tüm cihazlarınızda ortak AI kredisi ve "
                         "uygulama bazlı harcama limiti kullanın.");
    model.portalText = t("Manage in Portal ↗", "Portalda Yönet ↗");
    model.signOutText = t("Sign Out", "Çıkış");
    // Passed on as the account reports it, without going through the translation helper.
    model.errorText = store.lastError().value_or("");
    return model;
}

// Creates each widget with empty text and leaves wording, visibility and state to resync at the
// end, so the first display and later updates share one path. Widgets are created without a parent
// and get one when their layout is attached to the panel.
VornCreditsWalletPopover::VornCreditsWalletPopover(VornCreditsAccountObservable* store, QColor accentColor,
                                                   std::optional<VornLanguage> language, QWidget* parent)
    : QWidget(parent), m_store(store), m_accentColor(std::move(accentColor)), m_uiState(language) {
    setFixedWidth(panelWidth);
    const VornLanguage lang = m_uiState.language();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(12);

    // Header.
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* dot = new Dot;
    // Kept as a plain QWidget because Dot is private to this source file; resync casts it back to
    // set the colour.
    m_dot = dot;
    m_title = vornCreditsLabel({}, VornGlassTokens::textPrimary(), vornFont(13.5, QFont::Bold));
    m_headerRefresh = new SymbolButton;
    m_headerRefresh->setObjectName("headerRefresh");
    // The header keeps the arrow's height while the smaller spinner stands in for it.
    m_title->setMinimumHeight(m_headerRefresh->height());
    m_headerSpinner = new VornCreditsSpinner(10, VornGlassTokens::textSecondary());
    header->addWidget(m_dot);
    header->addWidget(m_title);
    header->addStretch(1);
    header->addWidget(m_headerSpinner);
    header->addWidget(m_headerRefresh);
    column->addLayout(header);

    m_invitation = vornCreditsLabel({}, VornGlassTokens::textSecondary(), vornFont(11.5));
    m_invitation->setWordWrap(true);
    column->addWidget(m_invitation);

    // Balance card.
    m_balance = new VornCreditsPanel;
    auto* card = new QVBoxLayout(m_balance);
    card->setContentsMargins(10, 10, 10, 10);
    card->setSpacing(4);
    auto* amounts = new QHBoxLayout;
    amounts->setSpacing(8);
    m_credits = vornCreditsLabel({}, VornGlassTokens::textPrimary(), vornFont(22, QFont::Bold));
    m_credits->setObjectName("credits");
    m_dollars = vornCreditsLabel({}, VornGlassTokens::textSecondary(), vornFont(11.5));
    m_dollars->setObjectName("dollars");
    // Baseline alignment makes the large credit amount and the small dollar amount sit on one text
    // line despite their different font sizes.
    amounts->addWidget(m_credits, 0, Qt::AlignBaseline);
    amounts->addWidget(m_dollars, 0, Qt::AlignBaseline);
    amounts->addStretch(1);
    card->addLayout(amounts);
    auto* account = new QHBoxLayout;
    account->setSpacing(6);
    m_email = vornCreditsLabel({}, VornGlassTokens::textSecondary(), vornFont(11.5));
    m_held = vornCreditsLabel({}, VornGlassTokens::textMuted(), vornFont(10.5));
    account->addWidget(m_email);
    account->addWidget(m_held);
    account->addStretch(1);
    card->addLayout(account);
    column->addWidget(m_balance);

    // Starts with empty inputs; resync hands it the app name, budget and warnings.
    m_summary = new VornAppBudgetSummaryBlock({}, std::nullopt, {}, lang);
    column->addWidget(m_summary);
    m_summaryDivider = new Divider;
    column->addWidget(m_summaryDivider);
    m_editor = new VornAppBudgetEditorBlock(store, lang);
    column->addWidget(m_editor);
    m_editorDivider = new Divider;
    column->addWidget(m_editorDivider);

    m_portal = vornNamedGlassButton("portal");
    m_refresh = vornNamedGlassButton("refresh");
    m_signOut = vornNamedGlassButton("signOut");
    m_actions = flowOf({m_portal, m_refresh, m_signOut});
    column->addWidget(m_actions);

    // One sign-in block for both forms: it sits where each form places it.
    m_auth = new VornCreditsAuthBlock(store, m_accentColor, lang, true);
    column->addWidget(m_auth);
    m_connectDivider = new Divider;
    column->addWidget(m_connectDivider);
    m_connectPortal = vornNamedGlassButton("connectPortal");
    m_connectActions = flowOf({m_connectPortal});
    column->addWidget(m_connectActions);

    // The account's last error, verbatim.
    m_error = new ErrorBanner;
    auto* banner = new QHBoxLayout(m_error);
    banner->setContentsMargins(8, 8, 8, 8);
    banner->setSpacing(6);
    auto* symbol = new VornSymbolView("exclamationmark.triangle.fill", 11, VornGlassTokens::warning());
    m_errorText = vornCreditsLabel({}, VornGlassTokens::textPrimary(), vornFont(11));
    m_errorText->setObjectName("error");
    m_errorText->setWordWrap(true);
    banner->addWidget(symbol, 0, Qt::AlignTop);
    banner->addWidget(m_errorText, 1);
    column->addWidget(m_error);
    // Takes up spare height at the bottom, so the visible parts stay packed at the top when others
    // are hidden.
    column->addStretch(1);

    // The handlers capture the panel and read m_store at click time, so a click after the account
    // has been destroyed does nothing.
    const auto refresh = [this] {
        if (m_store)
            m_store->refresh();
    };
    const auto openPortal = [this] {
        if (m_store)
            m_store->openBudgetsPage(m_uiState.language());
    };
    connect(m_headerRefresh, &QAbstractButton::clicked, this, refresh);
    connect(m_refresh, &QAbstractButton::clicked, this, refresh);
    connect(m_portal, &QAbstractButton::clicked, this, openPortal);
    connect(m_connectPortal, &QAbstractButton::clicked, this, openPortal);
    connect(m_signOut, &QAbstractButton::clicked, this, [this] {
        if (m_store)
            m_store->signOut();
    });

    // Connected only once all the widgets exist, because resync touches nearly all of them without
    // null checks.
    connect(store, &VornCreditsAccountObservable::changed, this, &VornCreditsWalletPopover::resync);
    connect(&m_uiState, &VornLanguageAwareUIState::languageRevisionChanged, this, &VornCreditsWalletPopover::resync);
    resync();
}

void VornCreditsWalletPopover::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Asked on showing rather than on construction, so a panel that is built early and opened
    // later, or reopened, checks the account's age again.
    if (m_store)
        m_store->refreshIfStale(300);
}

void VornCreditsWalletPopover::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgbF(18 / 255.0F, 21 / 255.0F, 40 / 255.0F, 0.97F));
}

// Safe to repeat, as it rewrites everything from the account's present state instead of applying
// differences. Once the account is gone it returns early, leaving the last model and texts in
// place.
void VornCreditsWalletPopover::resync() {
    if (!m_store)
        return;
    const VornLanguage language = m_uiState.language();
    m_model = VornCreditsWalletModel::make(*m_store, language);
    const VornCreditsWalletModel& m = m_model;
    const auto text = [](const std::string& s) { return QString::fromStdString(s); };
    setLayoutDirection(m_uiState.layoutDirection());

    // The cast holds because the constructor assigns m_dot a Dot and nothing else reassigns it.
    static_cast<Dot*>(m_dot)->color = m.dotColor;
    m_dot->update();
    m_title->setText(text(m.title));
    m_headerRefresh->setToolTip(text(m.refreshText));
    // The arrow and the spinner swap places: while refreshing, the button is disabled as well as
    // hidden and the spinner is shown.
    m_headerRefresh->setEnabled(!m.refreshing);
    m_headerRefresh->setVisible(!m.refreshing);
    m_headerSpinner->setVisible(m.refreshing);

    const bool connected = m.connected;
    m_invitation->setVisible(!connected);
    m_invitation->setText(text(m.invitation));
    // The casts give the list a single element type, which a braced list in a range-for needs.
    for (QWidget* part : {m_balance, static_cast<QWidget*>(m_summary), m_summaryDivider,
                          static_cast<QWidget*>(m_editor), m_editorDivider, m_actions})
        part->setVisible(connected);
    m_connectDivider->setVisible(!connected);
    m_connectActions->setVisible(!connected);

    m_credits->setText(text(m.creditsText));
    m_dollars->setText(text(m.dollarText));
    // The e-mail gives way in the middle so the held amount stays readable.
    const int heldWidth = m.heldText.empty() ? 0 : QFontMetrics(m_held->font()).horizontalAdvance(text(m.heldText)) + 6;
    // The 20 is the card's left and right margins of 10 each. With nothing held the room is 352 -
    // 28 - 20 = 304 pixels; a held text 80 pixels wide takes 86 and leaves 218.
    const int room = panelWidth - 2 * padding - 20 - heldWidth;
    m_email->setText(QFontMetrics(m_email->font()).elidedText(text(m.email), Qt::ElideMiddle, room));
    // Built from the full address, since the label may show only a shortened one.
    m_email->setToolTip(vornPlainToolTip(text(m.email)));
    m_email->setVisible(!m.email.empty());
    m_held->setText(text(m.heldText));
    m_held->setVisible(!m.heldText.empty());

    // The summary is handed its data on each pass, whereas the editor and sign-in blocks received
    // the account at construction and need only the language here.
    m_summary->setInputs(m_store->currentAppName(), m_store->currentAppBudget(), m_store->budgetWarnings(), language);
    m_editor->setLanguage(language);
    m_auth->setLanguage(language);
    m_portal->setText(text(m.portalText));
    m_connectPortal->setText(text(m.portalText));
    m_refresh->setText(text(m.refreshText));
    m_refresh->setEnabled(!m.refreshing);
    m_signOut->setText(text(m.signOutText));

    m_error->setVisible(!m.errorText.empty());
    m_errorText->setText(text(m.errorText));
    // Hiding or showing parts changes the preferred size, so an enclosing layout is told to ask
    // for it again.
    updateGeometry();
}
