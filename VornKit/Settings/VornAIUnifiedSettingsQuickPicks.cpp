// The quick picks of the AI settings card.

#include "VornKit/Settings/VornAIUnifiedSettingsSections_p.h"

#include "VornKit/Design/VornGlassCard.h"
#include "VornKit/Design/VornTypography.h"
#include "VornKit/Settings/VornAIModelSelection.h"

#include <QAbstractButton>
#include <QGridLayout>

using namespace VornAISettingsCardParts;
namespace G = VornGlassTokens;
using Selection = VornAIModelSelection::QuickPicks;

// Offers up to four suggested models as tiles, with a pill above them naming the active one. The
// constructor builds only the heading and the pill. sync() asks quickPicks() for suggestions from
// the card's rows, drops the old grid and fills a new one, two tiles to a line. A click passes the
// tile's model to the card's applySelection().
VornAIUnifiedSettingsCard::QuickPicksSection::QuickPicksSection(VornAIUnifiedSettingsCard& card)
    : m_card(card) {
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

// Heading and pill are updated in place, while the grid is made anew on each call, because both
// the set of tiles and the selected one can change.
void VornAIUnifiedSettingsCard::QuickPicksSection::sync(const VornAIConfig& config) {
    setText(m_title, m_card.t("2. Quick Model Selection", "2. Hızlı Model Seçimi"));
    setText(m_subtitle, m_card.t("Not sure which to pick? Auto selects the best model for each task.",
                                 "Emin değilseniz Otomatik seçeneği sizin için en uygun modeli seçer."));
    const QColor accent = m_card.m_accent;
    // withAlpha() scales the accent's own alpha: for an opaque accent the second colour gets 14
    // percent and the third 35 percent.
    m_pill->setLook(m_card.t("Active", "Aktif") + ": " + VornAIModelSelection::activeModelName(m_card.m_rows, config),
                    accent, withAlpha(accent, 0.14), withAlpha(accent, 0.35));
    // Keeps a long model name from taking the width that the title and subtitle need.
    m_pill->setMaximumWidth(280);

    // Null on the first call, which discard() accepts. Later the old grid is only hidden now and
    // deleted afterwards, since a click on one of its tiles may have led here.
    discard(m_grid);
    m_grid = new QWidget;
    auto* grid = new QGridLayout(m_grid);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    // Equal stretch for both columns shares spare width evenly between them.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    const Selection picks = VornAIModelSelection::quickPicks(m_card.m_rows);
    // Counts the tiles placed so far, not the calls to add().
    int index = 0;
    const auto add = [&](const std::optional<VornUnifiedModelRowItem>& pick, std::string title, std::string badge,
                         QColor tint, std::string description) {
        // A missing pick leaves no gap, as index does not move on. Without a fast model, the
        // capable one takes row 0, column 1 and the local one row 1, column 0.
        if (!pick)
            return;
        const bool selected = VornAIModelSelection::isRowSelected(*pick, config);
        // On the selected tile the "Selected" chip replaces the badge, so a tile carries one or
        // the other.
        VornAIQuickPickLook look{std::move(title),
                                 selected ? VornAIChip{"✓ " + m_card.t("Selected", "Seçili"), G::success()}
                                          : VornAIChip{std::move(badge), tint},
                                 std::move(description), pick->displayName, selected};
        auto* tile = new VornAIQuickPickTile(std::move(look), accent);
        // Copied for the lambda, because picks ends with this call while the tile can be clicked
        // long after.
        const VornUnifiedModelRowItem row = *pick;
        connect(tile, &QAbstractButton::clicked, &m_card, [this, row] { m_card.applySelection(row); });
        // Fills line by line: index 0 and 1 go to row 0, index 2 and 3 to row 1.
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
    // False without a local pick as well. The texts chosen by it are then still built, but add()
    // returns before using them.
    const bool ready = picks.local && picks.local->isInstalledLocally;
    add(picks.local, m_card.t("Free (Local)", "Ücretsiz (Yerel)"),
        ready ? m_card.t("Ready on This Computer", "Bu Bilgisayarda Hazır") : m_card.t("Offline", "Çevrimdışı"),
        G::success(),
        ready ? m_card.t("Runs right on your computer with zero credits.",
                         "Kredi harcamadan doğrudan bilgisayarınızda çalışır.")
              : m_card.t("Runs free on your computer when Ollama is open.",
                         "Ollama kuruluysa kredi harcamadan bilgisayarınızda ücretsiz çalışır."));
    // With no suggestion at all, the empty grid is hidden.
    m_grid->setVisible(index > 0);
    m_gridSlot->addWidget(m_grid);
}
