#include "VornKit/Settings/VornAIUnifiedSettingsCard.h"

#include "VornKit/Credits/VornCreditsAccountManager.h"
#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornFlowLayout.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGlassCard.h"
#include "VornKit/Design/VornGlassInputField.h"
#include "VornKit/Design/VornPlainLabel.h"
#include "VornKit/Design/VornSymbolView.h"
#include "VornKit/Design/VornTabChain.h"
#include "VornKit/Design/VornTypography.h"
#include "VornKit/Foundation/VornUTF8.h"
#include "VornKit/Settings/VornAISettingsWidgets_p.h"
#include "VornKit/Settings/VornAIModelSelection.h"
#include "VornKit/Settings/VornAppBudgetEditorBlock.h"
#include "VornKit/Settings/VornAppBudgetSummaryBlock.h"
#include "VornKit/Settings/VornCreditsAuthBlock.h"
#include "VornKit/Settings/VornCreditsRows_p.h"
#include "VornKit/Settings/VornCreditsLabel_p.h"
#include "VornKit/Settings/VornCreditsUIFormatter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

namespace G = VornGlassTokens;
using Selection = VornAIModelSelection::QuickPicks;

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(color.alphaF() * alpha));
    return color;
}

// Plain text, aligned to the leading edge of the layout direction.
QLabel* textLabel(const QColor& color, const QFont& font, bool wraps = false) {
    return vornPlainLabel({}, font, color, wraps);
}

void setText(QLabel* label, const std::string& text) {
    const QString wanted = q(text);
    if (label->text() != wanted)
        label->setText(wanted);
}

void setFieldText(QLineEdit* field, const std::string& text) {
    const QString wanted = q(text);
    if (field->text() != wanted)
        field->setText(wanted);
}

// Old content goes later: a click inside it may be what asked for the new one.
void discard(QWidget* widget) {
    if (widget != nullptr) {
        widget->hide();
        widget->deleteLater();
    }
}

QColor healthColor(VornCreditsHealthStatus health) {
    switch (health) {
    case VornCreditsHealthStatus::disconnected: return G::textMuted();
    case VornCreditsHealthStatus::healthy: return G::success();
    case VornCreditsHealthStatus::warning: return G::warning();
    case VornCreditsHealthStatus::critical: return G::danger();
    }
    return G::textMuted();
}

QColor memoryTint(VornAIModelSelection::MemoryChip::Tint tint) {
    using Tint = VornAIModelSelection::MemoryChip::Tint;
    switch (tint) {
    case Tint::success: return G::success();
    case Tint::warning: return G::warning();
    case Tint::danger: return G::danger();
    case Tint::secondary: return G::textSecondary();
    }
    return G::textSecondary();
}

// "≈ $12.50" in every language: a "." and two decimals.
std::string dollarText(std::int64_t micros) {
    double dollars = static_cast<double>(micros) / 1'000'000.0;
    if (!std::isfinite(dollars) || dollars < 0)
        dollars = 0;
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, dollars, std::chars_format::fixed, 2);
    return "≈ $" + std::string(buffer, result.ptr);
}

// Overwrites a secret's bytes before its storage is given back.
void wipe(std::string& secret) {
    std::fill(secret.begin(), secret.end(), '\0');
    secret.clear();
}

void wipe(QLineEdit* field) {
    // setText also drops the undo history, which would still hold the key.
    field->setText(QString(field->text().size(), QLatin1Char('*')));
    field->setText(QString());
}

QHBoxLayout* row(int spacing) {
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QVBoxLayout* column(QWidget* owner, int spacing) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The collapsible frame of the last three sections; the content is built on the first unfold.

class VornAIUnifiedSettingsCard::Disclosure final : public QWidget {
public:
    Disclosure(VornAIUnifiedSettingsCard& card, bool VornAIUnifiedSettingsUIState::* flag,
               std::function<QWidget*()> build)
        : m_card(card), m_flag(flag), m_build(std::move(build)) {
        auto* outer = column(this, 0);
        auto* glass = new VornGlassCard(12, 14);
        outer->addWidget(glass);
        glass->contentLayout()->setSpacing(12);
        auto* header = new VornAIClickRow([this] {
            m_card.m_uiState.*m_flag = !(m_card.m_uiState.*m_flag);
            m_card.redraw();
        });
        auto* headerRow = row(7);
        header->setLayout(headerRow);
        m_chevron = new VornSymbolView("chevron.right", 11, G::textSecondary());
        m_chevron->setFixedWidth(12);
        m_title = textLabel(G::textSecondary(), vornFont(12, vornSemibold));
        headerRow->addWidget(m_chevron);
        headerRow->addWidget(m_title, 1);
        glass->contentLayout()->addWidget(header);
        m_body = glass->contentLayout();
    }

    void sync(const std::string& title) {
        const bool expanded = m_card.m_uiState.*m_flag;
        m_chevron->setSymbol(expanded ? "chevron.down" : m_card.foldedChevron(), G::textSecondary());
        setText(m_title, title);
        vornSetLabelColor(m_title, expanded ? G::textPrimary() : G::textSecondary());
        if (expanded && m_content == nullptr) {
            m_content = m_build();
            m_body->addWidget(m_content);
        }
        if (m_content != nullptr)
            m_content->setVisible(expanded);
    }

    bool isBuilt() const { return m_content != nullptr; }

private:
    VornAIUnifiedSettingsCard& m_card;
    bool VornAIUnifiedSettingsUIState::* m_flag;
    std::function<QWidget*()> m_build;
    VornSymbolView* m_chevron;
    QLabel* m_title;
    QVBoxLayout* m_body;
    QWidget* m_content = nullptr;
};

// ---------------------------------------------------------------------------------------------
// 1. The credits account.

class VornAIUnifiedSettingsCard::CreditsSection final : public QWidget {
public:
    explicit CreditsSection(VornAIUnifiedSettingsCard& card) : m_card(card) {
        auto* outer = column(this, 0);
        auto* glass = new VornGlassCard(16, 14);
        outer->addWidget(glass);
        m_stack = glass->contentLayout();
        m_stack->setSpacing(12);

        auto* header = row(8);
        m_dot = new VornAIStatusDot;
        m_title = textLabel(G::textPrimary(), vornFont(13.5, QFont::Bold));
        m_refresh = new VornGlassButton;
        m_refresh->setLabelFont(vornFont(11.5, QFont::Medium));
        connect(m_refresh, &QAbstractButton::clicked, this, [this] {
            if (m_card.m_credits)
                m_card.m_credits->refresh();
        });
        m_refreshing = new VornCreditsSpinner(12, G::textSecondary());
        m_notConnected = new VornAICapsuleLabel(vornFont(11, QFont::Medium), 9, 3);
        header->addWidget(m_dot);
        header->addWidget(m_title, 1);
        header->addWidget(m_refreshing);
        header->addWidget(m_refresh);
        header->addWidget(m_notConnected);
        m_stack->addLayout(header);

        m_bodySlot = new QVBoxLayout;
        m_bodySlot->setContentsMargins(0, 0, 0, 0);
        m_stack->addLayout(m_bodySlot);

        m_banner = new VornAIPanel(withAlpha(G::danger(), 0.16), 8);
        auto* bannerRow = new QHBoxLayout(m_banner);
        bannerRow->setContentsMargins(9, 9, 9, 9);
        bannerRow->setSpacing(6);
        auto* icon = new VornSymbolView("exclamationmark.triangle.fill", 11, G::warning());
        bannerRow->addWidget(icon, 0, Qt::AlignTop);
        m_bannerText = textLabel(G::textPrimary(), vornFont(11.5), true);
        bannerRow->addWidget(m_bannerText, 1);
        m_stack->addWidget(m_banner);
    }

    void sync() {
        VornCreditsAccountObservable* store = m_card.m_credits;
        const bool signedIn = store && store->isSignedIn();
        const bool refreshing = store && store->isRefreshing();
        m_dot->setColor(healthColor(store ? store->healthStatus() : VornCreditsHealthStatus::disconnected));
        setText(m_title, m_card.t("1. Tessarine Account (Easiest Way)", "1. Tessarine Hesabı (En Kolay Yol)"));
        // While a refresh runs only the spinner shows, so there is nothing to click.
        m_refresh->setVisible(signedIn && !refreshing);
        m_refreshing->setVisible(signedIn && refreshing);
        m_refresh->setSymbolName("arrow.clockwise");
        m_refresh->setText(q(m_card.t("Refresh", "Yenile")));
        // Signed in, the header keeps the button's height while the smaller spinner stands in,
        // so the account body does not jump up and back on every refresh.
        m_title->setMinimumHeight(signedIn ? m_refresh->sizeHint().height() : 0);
        m_notConnected->setVisible(!signedIn);
        m_notConnected->setLook(m_card.t("Not connected", "Bağlı değil"), G::textSecondary(), G::surface2());

        const bool connected = signedIn && store->profile();
        if (connected)
            syncConnected(*store);
        else
            syncSignIn();

        const std::optional<std::string> error = store ? store->lastError() : std::nullopt;
        m_banner->setVisible(error && !error->empty());
        if (error)
            setText(m_bannerText, *error);
    }

private:
    struct Connected {
        QWidget* body;
        QLabel* credits;
        QLabel* dollars;
        QLabel* email;
        VornGlassButton* spending;
        VornGlassButton* signOut;
        QWidget* summaryPart;
        VornAppBudgetSummaryBlock* summary;
        VornSymbolView* chevron;
        QLabel* toggle;
        QVBoxLayout* editorSlot;
        VornAppBudgetEditorBlock* editor;
    };

    void syncConnected(VornCreditsAccountObservable& store) {
        discard(m_signIn);
        m_signIn = nullptr;
        if (!m_connected)
            m_connected = buildConnected();
        Connected& c = *m_connected;
        const VornLanguage language = m_card.language();
        const VornCreditAccountProfile& profile = *store.profile();
        setText(c.credits, VornCreditsUIFormatter::creditAmountText(profile.availableMicros, profile.creditUnitMicros,
                                                                    language));
        setText(c.dollars, dollarText(profile.availableMicros));
        const bool hasEmail = profile.email && !profile.email->empty();
        c.email->setVisible(hasEmail);
        if (hasEmail)
            setText(c.email, *profile.email);
        c.spending->setText(q(m_card.t("Spending ↗", "Harcama Özeti ↗")));
        c.signOut->setText(q(m_card.t("Sign Out", "Çıkış")));
        const auto budget = store.currentAppBudget();
        const auto warnings = store.budgetWarnings();
        c.summaryPart->setVisible(budget || !warnings.empty());
        c.summary->setInputs(store.currentAppName(), budget, warnings, language);
        const bool editorShown = m_card.m_uiState.showBudgetEditor;
        c.chevron->setSymbol(editorShown ? "chevron.down" : m_card.foldedChevron(), G::textMuted());
        setText(c.toggle, m_card.t("Spending limits & low-balance alerts", "Harcama limiti ve düşük bakiye uyarısı"));
        if (editorShown && c.editor == nullptr) {
            c.editor = new VornAppBudgetEditorBlock(&store, language);
            c.editorSlot->addWidget(c.editor);
        } else if (!editorShown && c.editor != nullptr) {
            discard(c.editor); // its state goes with it
            c.editor = nullptr;
        } else if (c.editor != nullptr) {
            c.editor->setLanguage(language);
        }
    }

    std::unique_ptr<Connected> buildConnected() {
        auto c = std::make_unique<Connected>();
        c->body = new QWidget;
        auto* body = column(c->body, 12);
        auto* profileRow = row(12);
        auto* balance = new QVBoxLayout;
        balance->setSpacing(3);
        auto* amounts = row(8);
        c->credits = textLabel(G::textPrimary(), vornFont(21, QFont::Bold));
        c->dollars = textLabel(G::textSecondary(), vornFont(12));
        amounts->addWidget(c->credits, 0, Qt::AlignBaseline);
        amounts->addWidget(c->dollars, 0, Qt::AlignBaseline);
        amounts->addStretch(1);
        balance->addLayout(amounts);
        c->email = textLabel(G::textSecondary(), vornFont(11.5));
        balance->addWidget(c->email);
        profileRow->addLayout(balance, 1);
        auto* buttons = new QWidget;
        auto* flow = new VornFlowLayout(6, 6, buttons);
        c->spending = new VornGlassButton;
        c->signOut = new VornGlassButton;
        flow->addWidget(c->spending);
        flow->addWidget(c->signOut);
        connect(c->spending, &QAbstractButton::clicked, this, [this] {
            if (m_card.m_credits)
                m_card.m_credits->openBudgetsPage(m_card.language());
        });
        connect(c->signOut, &QAbstractButton::clicked, this, [this] {
            if (m_card.m_credits)
                m_card.m_credits->signOut();
        });
        profileRow->addWidget(buttons, 0, Qt::AlignVCenter);
        body->addLayout(profileRow);

        c->summaryPart = new QWidget;
        auto* summary = column(c->summaryPart, 12);
        summary->addWidget(vornAIDivider());
        c->summary = new VornAppBudgetSummaryBlock({}, std::nullopt, {}, m_card.language());
        summary->addWidget(c->summary);
        body->addWidget(c->summaryPart);

        auto* toggle = new VornAIClickRow([this] {
            m_card.m_uiState.showBudgetEditor = !m_card.m_uiState.showBudgetEditor;
            m_card.redraw();
        });
        toggle->setObjectName("budgetEditorToggle");
        auto* toggleRow = row(5);
        toggle->setLayout(toggleRow);
        c->chevron = new VornSymbolView("chevron.right", 10, G::textMuted());
        c->toggle = textLabel(G::textSecondary(), vornFont(11.5, QFont::Medium));
        toggleRow->addWidget(c->chevron);
        toggleRow->addWidget(c->toggle, 1);
        body->addWidget(toggle);
        c->editorSlot = new QVBoxLayout;
        c->editorSlot->setContentsMargins(0, 0, 0, 0);
        body->addLayout(c->editorSlot);
        c->editor = nullptr;
        m_bodySlot->addWidget(c->body);
        return c;
    }

    void syncSignIn() {
        if (m_connected) {
            discard(m_connected->body);
            m_connected.reset();
        }
        if (!m_signIn) {
            m_signIn = new QWidget;
            auto* body = column(m_signIn, 10);
            m_intro = textLabel(G::textSecondary(), vornFont(12), true);
            body->addWidget(m_intro);
            m_auth = new VornCreditsAuthBlock(m_card.m_credits, m_card.m_accent, m_card.language(), false);
            body->addWidget(m_auth);
            m_bodySlot->addWidget(m_signIn);
        }
        setText(m_intro, m_card.t("Use all AI models right away with one account — no API keys or technical setup needed.",
                                  "API anahtarı veya teknik kurulum gerekmeden tek hesapla tüm AI modellerini hemen "
                                  "kullanın."));
        if (m_auth->language() != m_card.language())
            m_auth->setLanguage(m_card.language());
    }

    VornAIUnifiedSettingsCard& m_card;
    QVBoxLayout* m_stack;
    VornAIStatusDot* m_dot;
    QLabel* m_title;
    VornGlassButton* m_refresh;
    VornCreditsSpinner* m_refreshing;
    VornAICapsuleLabel* m_notConnected;
    QVBoxLayout* m_bodySlot;
    std::unique_ptr<Connected> m_connected;
    QWidget* m_signIn = nullptr;
    QLabel* m_intro = nullptr;
    VornCreditsAuthBlock* m_auth = nullptr;
    VornAIPanel* m_banner;
    QLabel* m_bannerText;
};

// ---------------------------------------------------------------------------------------------
// 2. Quick picks.

class VornAIUnifiedSettingsCard::QuickPicksSection final : public QWidget {
public:
    explicit QuickPicksSection(VornAIUnifiedSettingsCard& card) : m_card(card) {
        auto* outer = column(this, 0);
        auto* glass = new VornGlassCard(16, 14);
        outer->addWidget(glass);
        glass->contentLayout()->setSpacing(11);
        auto* header = row(8);
        auto* titles = new QVBoxLayout;
        titles->setSpacing(2);
        m_title = textLabel(G::textPrimary(), vornFont(13.5, QFont::Bold));
        m_subtitle = textLabel(G::textSecondary(), vornFont(11.5), true);
        titles->addWidget(m_title);
        titles->addWidget(m_subtitle);
        header->addLayout(titles, 1);
        header->addSpacing(6);
        m_pill = new VornAICapsuleLabel(vornFont(11, vornSemibold), 9, 4);
        m_pill->setObjectName("activeModelPill");
        header->addWidget(m_pill, 0, Qt::AlignTop);
        glass->contentLayout()->addLayout(header);
        m_gridSlot = glass->contentLayout();
    }

    void sync(const VornAIConfig& config) {
        setText(m_title, m_card.t("2. Quick Model Selection", "2. Hızlı Model Seçimi"));
        setText(m_subtitle, m_card.t("Not sure which to pick? Auto selects the best model for each task.",
                                     "Emin değilseniz Otomatik seçeneği sizin için en uygun modeli seçer."));
        const QColor accent = m_card.m_accent;
        m_pill->setLook(m_card.t("Active", "Aktif") + ": " + VornAIModelSelection::activeModelName(m_card.m_rows, config),
                        accent, withAlpha(accent, 0.14), withAlpha(accent, 0.35));
        m_pill->setMaximumWidth(280);

        discard(m_grid);
        m_grid = new QWidget;
        auto* grid = new QGridLayout(m_grid);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(8);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        const Selection picks = VornAIModelSelection::quickPicks(m_card.m_rows);
        int index = 0;
        const auto add = [&](const std::optional<VornUnifiedModelRowItem>& pick, std::string title, std::string badge,
                             QColor tint, std::string description) {
            if (!pick)
                return;
            const bool selected = VornAIModelSelection::isRowSelected(*pick, config);
            VornAIQuickPickLook look{std::move(title),
                                     selected ? VornAIChip{"✓ " + m_card.t("Selected", "Seçili"), G::success()}
                                              : VornAIChip{std::move(badge), tint},
                                     std::move(description), pick->displayName, selected};
            auto* tile = new VornAIQuickPickTile(std::move(look), accent);
            const VornUnifiedModelRowItem row = *pick;
            connect(tile, &QAbstractButton::clicked, &m_card, [this, row] { m_card.applySelection(row); });
            grid->addWidget(tile, index / 2, index % 2);
            ++index;
        };
        add(picks.automatic, m_card.t("Auto", "Otomatik"), m_card.t("Recommended", "Önerilen"), G::success(),
            m_card.t("Picks fast models for simple tasks and strong models for complex ones.",
                     "Basit işlerde hızlı, zor işlerde güçlü modeli sizin yerinize kendi seçer."));
        add(picks.fast, m_card.t("Fast & Economical", "Hızlı & Ekonomik"), m_card.t("Everyday", "Günlük"),
            G::accentCyan(),
            m_card.t("Great for summaries, quick answers, and everyday tasks.",
                     "Özetleme, hızlı yanıtlar ve günlük kullanım için ideal."));
        add(picks.capable, m_card.t("Most Capable", "En Güçlü"), m_card.t("Detailed", "Detaylı"), accent,
            m_card.t("Best for deep analysis, coding, and complex multi-step work.",
                     "Detaylı analiz, kodlama ve karmaşık görevler için."));
        const bool ready = picks.local && picks.local->isInstalledLocally;
        add(picks.local, m_card.t("Free (Local)", "Ücretsiz (Yerel)"),
            ready ? m_card.t("Ready on This Computer", "Bu Bilgisayarda Hazır") : m_card.t("Offline", "Çevrimdışı"),
            G::success(),
            ready ? m_card.t("Runs right on your computer with zero credits.",
                             "Kredi harcamadan doğrudan bilgisayarınızda çalışır.")
                  : m_card.t("Runs free on your computer when Ollama is open.",
                             "Ollama kuruluysa kredi harcamadan bilgisayarınızda ücretsiz çalışır."));
        m_grid->setVisible(index > 0);
        m_gridSlot->addWidget(m_grid);
    }

private:
    VornAIUnifiedSettingsCard& m_card;
    QLabel* m_title;
    QLabel* m_subtitle;
    VornAICapsuleLabel* m_pill;
    QVBoxLayout* m_gridSlot;
    QWidget* m_grid = nullptr;
};

// ---------------------------------------------------------------------------------------------
// 3. Every model, searchable. Typing rebuilds only the rows, so the field keeps focus and caret.

class VornAIUnifiedSettingsCard::ModelListSection final : public QWidget {
public:
    explicit ModelListSection(VornAIUnifiedSettingsCard& card) : m_card(card) {
        auto* stack = column(this, 10);
        auto* bar = new VornAIPanel(G::surface2(), 9, G::borderSubtle());
        auto* barRow = new QHBoxLayout(bar);
        barRow->setContentsMargins(10, 7, 10, 7);
        barRow->setSpacing(6);
        barRow->addWidget(new VornSymbolView("magnifyingglass", 12, G::textMuted()));
        m_search = new QLineEdit;
        m_search->setObjectName("modelSearchField");
        m_search->setFrame(false);
        m_search->setStyleSheet("QLineEdit { background: transparent; border: none; }");
        m_search->setFont(vornFont(12));
        QPalette palette = m_search->palette();
        palette.setColor(QPalette::Text, G::textPrimary());
        palette.setColor(QPalette::PlaceholderText, G::textMuted());
        m_search->setPalette(palette);
        connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) {
            m_card.m_uiState.searchQuery = text.toStdString();
            m_card.redraw();
        });
        barRow->addWidget(m_search, 1);
        m_clear = new VornAIClickRow([this] {
            m_card.m_uiState.searchQuery.clear();
            m_card.redraw();
        });
        m_clear->setObjectName("clearSearch");
        auto* clearRow = row(0);
        m_clear->setLayout(clearRow);
        clearRow->addWidget(new VornSymbolView("xmark.circle.fill", 12, G::textMuted()));
        barRow->addWidget(m_clear);
        stack->addWidget(bar);

        m_chipsHolder = new QWidget;
        m_chips = new VornFlowLayout(6, 6, m_chipsHolder);
        stack->addWidget(m_chipsHolder);

        m_empty = textLabel(G::textMuted(), vornFont(11.5));
        m_empty->setContentsMargins(0, 12, 0, 12);
        stack->addWidget(m_empty);
        m_scroll = new QScrollArea;
        m_scroll->setObjectName("modelRows");
        // Not a Tab stop of its own (it would show nothing); its controls are, and it scrolls to them.
        m_scroll->setFocusPolicy(Qt::NoFocus);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->setFixedHeight(160);
        m_scroll->viewport()->setAutoFillBackground(false);
        stack->addWidget(m_scroll);
    }

    QLineEdit* searchField() const { return m_search; }

    void sync(const VornAIConfig& config) {
        const VornLanguage language = m_card.language();
        VornAIUnifiedSettingsUIState& ui = m_card.m_uiState;
        setFieldText(m_search, ui.searchQuery);
        m_search->setPlaceholderText(q(m_card.t("Search models (ChatGPT, Claude, Gemini, free…)",
                                                "Model ara (ChatGPT, Claude, Gemini, ücretsiz…)")));
        m_clear->setVisible(!ui.searchQuery.empty());

        while (QLayoutItem* item = m_chips->takeAt(0)) {
            discard(item->widget());
            delete item;
        }
        for (VornAIModelFilterCategory category : allCases<VornAIModelFilterCategory>()) {
            auto* chip = new VornAIFilterChip(VornAIModelFilterCategories::title(category, language),
                                              category == ui.selectedCategory, m_card.m_accent);
            chip->setObjectName(QString::fromLatin1(rawValue(category).data(), static_cast<qsizetype>(rawValue(category).size())));
            connect(chip, &QAbstractButton::clicked, &m_card, [this, category] {
                m_card.m_uiState.selectedCategory = category;
                m_card.redraw();
            });
            m_chips->addWidget(chip);
        }

        auto* rows = new QWidget;
        auto* list = column(rows, 6);
        list->setContentsMargins(0, 2, 0, 2);
        int kept = 0;
        for (const VornUnifiedModelRowItem& item : m_card.m_rows) {
            if (!item.matches(ui.selectedCategory, ui.searchQuery))
                continue;
            auto* button = new VornAIModelRowButton(look(item, config, language), m_card.m_accent);
            connect(button, &QAbstractButton::clicked, &m_card, [this, item] { m_card.applySelection(item); });
            list->addWidget(button);
            ++kept;
        }
        list->addStretch(1);
        const int scrolled = m_scroll->verticalScrollBar()->value();
        discard(m_scroll->takeWidget());
        m_scroll->setWidget(rows);
        m_scroll->verticalScrollBar()->setValue(scrolled);
        m_scroll->setVisible(kept > 0);
        m_empty->setVisible(kept == 0);
        fitScrollHeight();
        setText(m_empty, m_card.t("No models match this filter.", "Bu filtreyle eşleşen model bulunamadı."));
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        fitScrollHeight();
    }

private:
    // As tall as the rows, between 160 and 260 points.
    void fitScrollHeight() {
        QWidget* rows = m_scroll->widget();
        if (rows == nullptr || rows->layout() == nullptr)
            return;
        const int room = std::max(this->width() - m_scroll->verticalScrollBar()->sizeHint().width(), 200);
        m_scroll->setFixedHeight(std::clamp(rows->layout()->heightForWidth(room), 160, 260));
    }

    VornAIModelRowLook look(const VornUnifiedModelRowItem& item, const VornAIConfig& config,
                            VornLanguage language) const {
        VornAIModelRowLook look;
        look.name = item.displayName;
        const QColor accent = m_card.m_accent;
        if (item.isManagedAutoRouter)
            look.badges.push_back({m_card.t("Recommended", "Önerilen"), accent});
        if (item.isInstalledLocally)
            look.badges.push_back({m_card.t("Ready on This Computer", "Bu Bilgisayarda Hazır"), G::success()});
        look.vendor = item.vendor;
        look.summary = item.summaryText;
        look.chips.push_back({VornAIModelSelection::priceTier(item, language),
                              item.isLocal ? G::success() : G::textSecondary()});
        if (const auto memory = VornAIModelSelection::memoryChip(item))
            look.chips.push_back({memory->text, memoryTint(memory->tint)});
        if (const auto capability = VornAIModelSelection::capabilityChip(item, language))
            look.chips.push_back({capability->text, capability->accent ? accent : G::textSecondary()});
        look.selected = VornAIModelSelection::isRowSelected(item, config);
        return look;
    }

    VornAIUnifiedSettingsCard& m_card;
    QLineEdit* m_search;
    VornAIClickRow* m_clear;
    QWidget* m_chipsHolder;
    VornFlowLayout* m_chips;
    QLabel* m_empty;
    QScrollArea* m_scroll;
};

// ---------------------------------------------------------------------------------------------
// 4. Provider tiles and the user's own key.

class VornAIUnifiedSettingsCard::OwnKeySection final : public QWidget {
public:
    explicit OwnKeySection(VornAIUnifiedSettingsCard& card) : m_card(card) {
        auto* stack = column(this, 11);
        auto* header = row(8);
        m_description = textLabel(G::textSecondary(), vornFont(11.5), true);
        header->addWidget(m_description, 1);
        if (m_card.m_onConnectBrisol) {
            m_brisol = new VornGlassButton;
            m_brisol->setSymbolName("bolt.fill");
            m_brisol->setLabelFont(vornFont(11.5, vornSemibold));
            connect(m_brisol, &QAbstractButton::clicked, this, [this] { m_card.m_onConnectBrisol(); });
            header->addWidget(m_brisol, 0, Qt::AlignTop);
        }
        stack->addLayout(header);

        auto* tiles = row(8);
        const std::pair<VornAIProvider, const char*> kinds[] = {{VornAIProvider::tessarineCredits, "sparkles"},
                                                               {VornAIProvider::openAI, "key.fill"},
                                                               {VornAIProvider::ollamaLocal, "desktopcomputer"}};
        for (const auto& [provider, symbol] : kinds) {
            auto* tile = new VornAIProviderTile(symbol, m_card.m_accent);
            tile->setObjectName(QString::fromLatin1(rawValue(provider).data(), static_cast<qsizetype>(rawValue(provider).size())));
            connect(tile, &QAbstractButton::clicked, &m_card, [this, provider = provider] { m_card.selectProvider(provider); });
            tiles->addWidget(tile, 1);
            m_tiles.push_back({provider, tile});
        }
        stack->addLayout(tiles);

        m_keyBlock = new QWidget;
        auto* key = column(m_keyBlock, 6);
        key->addWidget(vornAIDivider());
        auto* titleRow = row(6);
        m_keyTitle = textLabel(G::textSecondary(), vornFont(11.5, vornSemibold));
        titleRow->addWidget(m_keyTitle, 1);
        m_savedBadge = new QWidget;
        auto* badgeRow = row(4);
        m_savedBadge->setLayout(badgeRow);
        badgeRow->addWidget(new VornSymbolView("checkmark.shield.fill", 11, G::success()));
        m_savedText = textLabel(G::success(), vornFont(11, QFont::Medium));
        badgeRow->addWidget(m_savedText);
        titleRow->addWidget(m_savedBadge);
        key->addLayout(titleRow);
        auto* inputRow = row(8);
        m_keyField = new QLineEdit;
        m_keyField->setObjectName("apiKeyField");
        m_keyField->setEchoMode(QLineEdit::Password);
        m_keyField->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                                        Qt::ImhNoAutoUppercase);
        m_keyField->setContextMenuPolicy(Qt::NoContextMenu); // no copy, no reveal
        m_keyField->setDragEnabled(false);
        vornGlassInputField(*m_keyField, 9, 10, 7);
        connect(m_keyField, &QLineEdit::textChanged, this, [this] { syncSaveEnabled(); });
        inputRow->addWidget(m_keyField, 1);
        m_save = new VornPrimaryButton;
        m_save->setObjectName("saveKey");
        connect(m_save, &QAbstractButton::clicked, &m_card, [this] { m_card.saveKey(); });
        inputRow->addWidget(m_save);
        m_clearKey = new VornGlassButton;
        m_clearKey->setObjectName("clearKey");
        connect(m_clearKey, &QAbstractButton::clicked, &m_card, [this] { m_card.clearKey(); });
        inputRow->addWidget(m_clearKey);
        key->addLayout(inputRow);
        m_feedback = textLabel(G::success(), vornFont(11), true);
        m_feedback->setObjectName("apiKeyFeedback");
        key->addWidget(m_feedback);
        stack->addWidget(m_keyBlock);

        m_hint = new QWidget;
        auto* hintRow = row(6);
        m_hint->setLayout(hintRow);
        m_hintSymbol = new VornSymbolView("info.circle", 12, m_card.m_accent);
        m_hintText = textLabel(G::textSecondary(), vornFont(11.5), true);
        hintRow->addWidget(m_hintSymbol);
        hintRow->addWidget(m_hintText, 1);
        stack->addWidget(m_hint);
    }

    QLineEdit* keyField() const { return m_keyField; }

    void sync(const VornAIConfig& config) {
        const auto& c = m_card;
        setText(m_description, c.t("Choose whether to use Tessarine Credits, your own API key, or local Ollama.",
                                   "Tessarine kredisi yerine kendi API anahtarınızı veya yerel Ollama motorunu "
                                   "seçebilirsiniz."));
        if (m_brisol)
            m_brisol->setText(q(c.t("Connect Brisol", "Brisol Bağla")));
        const std::string portalHost =
            QUrl(q(VornCreditsAccountManager::defaultPortalURL())).host().toStdString();
        for (const auto& [provider, tile] : m_tiles) {
            const bool selected = config.provider == provider;
            switch (provider) {
            case VornAIProvider::tessarineCredits:
                tile->setLook(c.t("Tessarine Credits", "Tessarine Kredisi"), portalHost, selected);
                break;
            case VornAIProvider::openAI:
                tile->setLook(c.t("Own API Key", "Kendi Anahtarım"), c.t("OpenAI / Compatible", "OpenAI / Uyumlu"),
                              selected);
                break;
            case VornAIProvider::ollamaLocal:
                tile->setLook(c.t("Local Ollama", "Yerel Ollama"), c.t("Free · Offline", "Ücretsiz · Çevrimdışı"),
                              selected);
                break;
            }
        }

        m_keyBlock->setVisible(config.provider == VornAIProvider::openAI);
        setText(m_keyTitle, c.keyStoreWord("API Key (Linux keyring)", "API Anahtarı (Linux anahtarlığı)",
                                           "API Key (protected file)", "API Anahtarı (korumalı dosya)"));
        m_savedBadge->setVisible(c.m_hasSavedAPIKey);
        setText(m_savedText, c.t("Saved securely", "Güvenle kayıtlı"));
        m_keyField->setPlaceholderText(
            c.m_hasSavedAPIKey
                ? q(c.keyStoreWord("Saved in keyring — enter a new key to replace…",
                                   "Anahtarlıkta kayıtlı — değiştirmek için yeni anahtar girin…",
                                   "Saved in protected file — enter a new key to replace…",
                                   "Korumalı dosyada kayıtlı — değiştirmek için yeni anahtar girin…"))
                : q(c.t("sk-…", "sk-…")));
        m_save->setText(q(c.t("Save Key", "Kaydet")));
        syncSaveEnabled();
        m_clearKey->setText(q(c.t("Clear", "Temizle")));
        m_clearKey->setVisible(c.m_hasSavedAPIKey && static_cast<bool>(c.m_onClearAPIKey));
        const auto& feedback = c.m_uiState.apiKeyFeedback;
        m_feedback->setVisible(feedback.has_value());
        if (feedback) {
            setText(m_feedback, *feedback);
            vornSetLabelColor(m_feedback, c.m_uiState.apiKeyFeedbackIsFailure ? G::danger() : G::success());
        }

        m_hint->setVisible(config.provider == VornAIProvider::tessarineCredits);
        const bool signedIn = c.m_credits && c.m_credits->isSignedIn();
        m_hintSymbol->setSymbol(signedIn ? "checkmark.seal.fill" : "info.circle",
                                signedIn ? G::success() : m_card.m_accent);
        setText(m_hintText, signedIn ? c.t("Connected automatically with your Tessarine account.",
                                           "Tessarine hesabınızla otomatik olarak çalışır.")
                                     : c.t("Sign in to Tessarine above — no separate API key needed.",
                                           "Yukarıdan Tessarine hesabınıza giriş yapın — ayrıca API anahtarı "
                                           "gerekmez."));
    }

private:
    void syncSaveEnabled() {
        m_save->setEnabled(!VornUTF8::trimmed(m_keyField->text().toStdString()).empty());
    }

    VornAIUnifiedSettingsCard& m_card;
    QLabel* m_description;
    VornGlassButton* m_brisol = nullptr;
    std::vector<std::pair<VornAIProvider, VornAIProviderTile*>> m_tiles;
    QWidget* m_keyBlock;
    QLabel* m_keyTitle;
    QWidget* m_savedBadge;
    QLabel* m_savedText;
    QLineEdit* m_keyField;
    VornPrimaryButton* m_save;
    VornGlassButton* m_clearKey;
    QLabel* m_feedback;
    QWidget* m_hint;
    VornSymbolView* m_hintSymbol;
    QLabel* m_hintText;
};

// ---------------------------------------------------------------------------------------------
// 5. Catalogue sync and the manual endpoint.

class VornAIUnifiedSettingsCard::AdvancedSection final : public QWidget {
public:
    explicit AdvancedSection(VornAIUnifiedSettingsCard& card) : m_card(card) {
        auto* stack = column(this, 10);
        auto* status = row(8);
        m_status = textLabel(G::textSecondary(), vornFont(11));
        status->addWidget(m_status, 1);
        m_update = new VornGlassButton;
        m_update->setObjectName("updateModelList");
        m_update->setSymbolName("arrow.triangle.2.circlepath");
        connect(m_update, &QAbstractButton::clicked, this, [this] {
            if (m_card.m_catalog)
                m_card.m_catalog->refresh(true, true);
        });
        status->addWidget(m_update);
        stack->addLayout(status);
        stack->addWidget(vornAIDivider());
        m_heading = textLabel(G::textSecondary(), vornFont(11, vornSemibold));
        stack->addWidget(m_heading);
        const auto field = [&](QLabel*& caption, QLineEdit*& edit, const char* name, std::string VornAIConfig::* member) {
            auto* line = row(10);
            // Fixed width: a longer caption (Turkish) breaks onto a second line rather than being cut.
            caption = textLabel(G::textSecondary(), vornFont(11.5, QFont::Medium), true);
            caption->setFixedWidth(72);
            edit = new QLineEdit;
            edit->setObjectName(name);
            vornGlassInputField(*edit, 8, 9, 6);
            edit->setFont(vornFont(12, QFont::Normal, true));
            connect(edit, &QLineEdit::textEdited, this, [this, member](const QString& text) {
                VornAIConfig config = m_card.m_config.get();
                config.*member = text.toStdString();
                m_card.m_config.set(config);
                m_card.redraw();
            });
            line->addWidget(caption);
            line->addWidget(edit, 1);
            stack->addLayout(line);
        };
        field(m_endpointCaption, m_endpoint, "endpointField", &VornAIConfig::endpointURL);
        field(m_modelCaption, m_model, "modelField", &VornAIConfig::model);
    }

    QLineEdit* endpointField() const { return m_endpoint; }
    QLineEdit* modelField() const { return m_model; }

    void sync(const VornAIConfig& config) {
        const VornAIModelCatalogObservable* catalog = m_card.m_catalog;
        setText(m_status, VornAIModelSelection::catalogueStatusLine(
                              catalog ? catalog->document().catalogVersion : std::string(), m_card.m_rows.size(),
                              catalog ? catalog->discoveredLocalModels().size() : 0, m_card.language()));
        const bool syncing = catalog && catalog->isSyncing();
        m_update->setEnabled(!syncing && catalog);
        m_update->setSpinning(syncing);
        m_update->setText(q(m_card.t("Update Model List", "Model Listesini Güncelle")));
        setText(m_heading, m_card.t("Manual Endpoint & Model Override", "Manuel Uç Nokta & Model Ayarı"));
        setText(m_endpointCaption, m_card.t("Endpoint", "Uç Nokta"));
        setText(m_modelCaption, m_card.t("Model ID", "Model Kimliği"));
        setFieldText(m_endpoint, config.endpointURL);
        setFieldText(m_model, config.model);
        m_endpoint->setPlaceholderText(q(VornAIProviders::defaultEndpoint(config.provider)));
        m_model->setPlaceholderText(q(VornAIProviders::defaultModel(config.provider)));
    }

private:
    VornAIUnifiedSettingsCard& m_card;
    QLabel* m_status;
    VornGlassButton* m_update;
    QLabel* m_heading;
    QLabel* m_endpointCaption;
    QLabel* m_modelCaption;
    QLineEdit* m_endpoint;
    QLineEdit* m_model;
};

// ---------------------------------------------------------------------------------------------

VornAIUnifiedSettingsCard::VornAIUnifiedSettingsCard(VornAIConfigBinding config, bool hasSavedAPIKey,
                                                     SaveKey onSaveAPIKey, ClearKey onClearAPIKey,
                                                     std::function<void()> onConnectBrisol, QColor accentColor,
                                                     std::optional<VornLanguage> language,
                                                     VornCreditsAccountObservable* creditsStore,
                                                     VornAIModelCatalogObservable* catalogStore, QWidget* parent)
    : QWidget(parent), m_config(std::move(config)), m_hasSavedAPIKey(hasSavedAPIKey),
      m_onSaveAPIKey(std::move(onSaveAPIKey)), m_onClearAPIKey(std::move(onClearAPIKey)),
      m_onConnectBrisol(std::move(onConnectBrisol)), m_accent(accentColor), m_credits(creditsStore),
      m_catalog(catalogStore), m_uiState(language) {
    setMinimumWidth(narrowestWidth);
    auto* sections = column(this, 12);
    m_creditsSection = new CreditsSection(*this);
    m_quickPicks = new QuickPicksSection(*this);
    m_modelListFold = new Disclosure(*this, &VornAIUnifiedSettingsUIState::showAllModels, [this] {
        m_modelList = new ModelListSection(*this);
        return m_modelList;
    });
    m_ownKeyFold = new Disclosure(*this, &VornAIUnifiedSettingsUIState::showOwnKeySection, [this] {
        m_ownKey = new OwnKeySection(*this);
        return m_ownKey;
    });
    m_advancedFold = new Disclosure(*this, &VornAIUnifiedSettingsUIState::showAdvancedSettings, [this] {
        m_advanced = new AdvancedSection(*this);
        return m_advanced;
    });
    for (QWidget* section : {static_cast<QWidget*>(m_creditsSection), static_cast<QWidget*>(m_quickPicks),
                             static_cast<QWidget*>(m_modelListFold), static_cast<QWidget*>(m_ownKeyFold),
                             static_cast<QWidget*>(m_advancedFold)}) {
        sections->addWidget(section);
    }
    sections->addStretch(1);

    connect(&m_uiState, &VornLanguageAwareUIState::languageRevisionChanged, this, &VornAIUnifiedSettingsCard::redraw);
    if (m_credits)
        connect(m_credits, &VornCreditsAccountObservable::changed, this, &VornAIUnifiedSettingsCard::redraw);
    if (m_catalog) {
        for (auto signal : {&VornAIModelCatalogObservable::documentChanged,
                            &VornAIModelCatalogObservable::discoveredLocalModelsChanged,
                            &VornAIModelCatalogObservable::isSyncingChanged}) {
            connect(m_catalog, signal, this, &VornAIUnifiedSettingsCard::redraw);
        }
    }
    redraw();
}

VornAIUnifiedSettingsCard::~VornAIUnifiedSettingsCard() = default;

void VornAIUnifiedSettingsCard::setHasSavedAPIKey(bool saved) {
    m_hasSavedAPIKey = saved;
    redraw();
}

void VornAIUnifiedSettingsCard::setKeyStoredInFile(bool inFile) {
    m_keyInFile = inFile;
    redraw();
}

void VornAIUnifiedSettingsCard::configurationChanged() {
    redraw();
}

QLineEdit* VornAIUnifiedSettingsCard::searchField() const {
    return m_modelList ? m_modelList->searchField() : nullptr;
}

QLineEdit* VornAIUnifiedSettingsCard::apiKeyField() const {
    return m_ownKey ? m_ownKey->keyField() : nullptr;
}

QLineEdit* VornAIUnifiedSettingsCard::endpointField() const {
    return m_advanced ? m_advanced->endpointField() : nullptr;
}

QLineEdit* VornAIUnifiedSettingsCard::modelField() const {
    return m_advanced ? m_advanced->modelField() : nullptr;
}

std::string VornAIUnifiedSettingsCard::keyStoreWord(std::string_view keyringEN, std::string_view keyringTR,
                                                    std::string_view fileEN, std::string_view fileTR) const {
    return m_keyInFile ? t(fileEN, fileTR) : t(keyringEN, keyringTR);
}

std::string VornAIUnifiedSettingsCard::foldedChevron() const {
    return m_uiState.layoutDirection() == Qt::RightToLeft ? "chevron.left" : "chevron.right";
}

void VornAIUnifiedSettingsCard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_credits) {
        if (m_catalog)
            m_catalog->refresh(false, true);
        return;
    }
    // Leaving the screen ends this appearance: its catalogue step is then skipped.
    const int appearance = ++m_appearance;
    QPointer<VornAIUnifiedSettingsCard> self(this);
    m_credits->refreshIfStale(300).then(this, [self, appearance] {
        if (self && self->m_catalog && self->m_appearance == appearance && self->isVisible())
            self->m_catalog->refresh(false, true);
    });
}

void VornAIUnifiedSettingsCard::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    ++m_appearance;
}

void VornAIUnifiedSettingsCard::redraw() {
    if (m_redrawing)
        return;
    QScopedValueRollback guard(m_redrawing, true);
    // Tiles, rows and chips are rebuilt below; the one that had keyboard focus hands it to its
    // successor, so Space on a tile and the next Tab carry on from there.
    QPointer<QAbstractButton> focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    if (focused && !isAncestorOf(focused))
        focused = nullptr;
    const QMetaObject* focusedType = focused ? focused->metaObject() : nullptr;
    const QString focusedText = focused ? focused->text() : QString();
    setLayoutDirection(m_uiState.layoutDirection());
    const VornAIConfig config = m_config.get ? m_config.get() : VornAIConfig{};
    const VornLanguage lang = language();
    m_rows = m_catalog ? VornUnifiedCatalogBuilder::buildRows(m_catalog->document(), m_catalog->discoveredLocalModels(), lang)
                       : VornUnifiedCatalogBuilder::buildRows({}, {}, lang);
    m_creditsSection->sync();
    m_quickPicks->sync(config);
    m_modelListFold->sync(t("Browse & search all models (", "Tüm modelleri gör ve ara (") +
                          std::to_string(m_rows.size()) + t(" models)", " model)"));
    if (m_modelList && m_uiState.showAllModels) // a folded list is brought up to date when it unfolds
        m_modelList->sync(config);
    m_ownKeyFold->sync(t("Use my own API key / provider (Optional)",
                         "Kendi API anahtarımı kullanmak istiyorum (İsteğe bağlı)"));
    if (m_ownKey)
        m_ownKey->sync(config);
    m_advancedFold->sync(t("Advanced settings (Catalog sync & manual endpoint)",
                           "Gelişmiş ayarlar (Katalog güncelleme ve özel uç nokta)"));
    if (m_advanced)
        m_advanced->sync(config);
    vornChainTabStopsInLayoutOrder(*this);
    if (focusedType != nullptr && (!focused || QApplication::focusWidget() != focused))
        QMetaObject::invokeMethod(this, [this, focusedType, focusedText] { refocus(focusedType, focusedText); },
                                  Qt::QueuedConnection);
}

void VornAIUnifiedSettingsCard::refocus(const QMetaObject* type, const QString& text) {
    // Runs once the layouts have shown the new widgets. Hiding the old one moved focus on along
    // the chain, or dropped it; focus that has left the card stays where it went.
    QWidget* now = QApplication::focusWidget();
    if (now != nullptr && now != this && !isAncestorOf(now))
        return;
    for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
        if (button->metaObject() == type && button->text() == text && button->isVisible()) {
            button->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void VornAIUnifiedSettingsCard::applySelection(const VornUnifiedModelRowItem& row) {
    if (!m_config.set)
        return;
    static const VornAIModelCatalogDocument kEmpty;
    const VornAIConfig current = m_config.get ? m_config.get() : VornAIConfig{};
    m_config.set(VornAIModelSelection::applyModelSelection(row, current, m_catalog ? m_catalog->document() : kEmpty));
    redraw();
}

void VornAIUnifiedSettingsCard::selectProvider(VornAIProvider provider) {
    if (m_config.set)
        m_config.set(VornAIConfig::make(provider));
    m_uiState.apiKeyFeedback.reset();
    switch (provider) {
    case VornAIProvider::openAI: m_uiState.selectedCategory = VornAIModelFilterCategory::cloud; break;
    case VornAIProvider::tessarineCredits: m_uiState.selectedCategory = VornAIModelFilterCategory::tessarine; break;
    case VornAIProvider::ollamaLocal:
        m_uiState.selectedCategory = m_catalog && !m_catalog->discoveredLocalModels().empty()
                                         ? VornAIModelFilterCategory::installed
                                         : VornAIModelFilterCategory::local;
        break;
    }
    redraw();
}

void VornAIUnifiedSettingsCard::saveKey() {
    QLineEdit* field = apiKeyField();
    if (field == nullptr)
        return;
    std::string key(VornUTF8::trimmed(field->text().toStdString()));
    if (key.empty())
        return;
    const std::optional<std::string> failure = m_onSaveAPIKey ? m_onSaveAPIKey(key) : std::nullopt;
    wipe(key);
    if (failure) {
        // The typed key stays, so the user can put it right and try again.
        m_uiState.apiKeyFeedback = t("Could not save the API key: ", "API anahtarı kaydedilemedi: ") + *failure;
        m_uiState.apiKeyFeedbackIsFailure = true;
    } else {
        wipe(field);
        m_uiState.apiKeyFeedback = t("API key saved.", "API anahtarı kaydedildi.");
        m_uiState.apiKeyFeedbackIsFailure = false;
    }
    redraw();
}

void VornAIUnifiedSettingsCard::clearKey() {
    const std::optional<std::string> failure = m_onClearAPIKey ? m_onClearAPIKey() : std::nullopt;
    if (QLineEdit* field = apiKeyField())
        wipe(field);
    if (failure) {
        m_uiState.apiKeyFeedback = t("Could not remove the API key: ", "API anahtarı silinemedi: ") + *failure;
        m_uiState.apiKeyFeedbackIsFailure = true;
    } else {
        m_uiState.apiKeyFeedback = t("API key removed.", "API anahtarı silindi.");
        m_uiState.apiKeyFeedbackIsFailure = false;
    }
    redraw();
}
