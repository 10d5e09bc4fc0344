// Catalogue sync and the manual endpoint of the AI settings card.

#include "VornKit/Settings/VornAIUnifiedSettingsSections_p.h"

#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGlassInputField.h"
#include "VornKit/Design/VornTypography.h"
#include "VornKit/Settings/VornAIModelSelection.h"

#include <QAbstractButton>

using namespace VornAISettingsCardParts;
namespace G = VornGlassTokens;

// Creates the widgets once and leaves captions and field texts empty; sync() fills them on each
// redraw, so a language change reaches them too.
VornAIUnifiedSettingsCard::AdvancedSection::AdvancedSection(VornAIUnifiedSettingsCard& card)
    : m_card(card) {
    auto* stack = column(this, 10);
    auto* status = row(8);
    m_status = textLabel(G::textSecondary(), vornFont(11));
    status->addWidget(m_status, 1);
    m_update = new VornGlassButton;
    m_update->setObjectName("updateModelList");
    m_update->setSymbolName("arrow.triangle.2.circlepath");
    connect(m_update, &QAbstractButton::clicked, this, [this] {
        // sync() disables the button without a catalogue, but only at the next redraw; the store
        // can vanish before that, hence the check here.
        if (m_card.m_catalog)
            m_card.m_catalog->refresh(true, true);
    });
    status->addWidget(m_update);
    stack->addLayout(status);
    stack->addWidget(vornAIDivider());
    m_heading = textLabel(G::textSecondary(), vornFont(11, vornSemibold));
    stack->addWidget(m_heading);
    // Builds one caption and edit line and hands both widgets back through the reference
    // parameters. `member` picks the config string that the line edits. The connected lambda
    // outlives this constructor, so it captures only `this` and `member`, by value.
    const auto field = [&](QLabel*& caption, QLineEdit*& edit, const char* name, std::string VornAIConfig::* member) {
        auto* line = row(10);
        // Fixed width: a longer caption (Turkish) breaks onto a second line rather than being cut.
        caption = textLabel(G::textSecondary(), vornFont(11.5, QFont::Medium), true);
        caption->setFixedWidth(72);
        edit = new QLineEdit;
        edit->setObjectName(name);
        vornGlassInputField(*edit, 8, 9, 6);
        edit->setFont(vornFont(12, QFont::Normal, true));
        // textEdited fires for the user's typing but not for setText, so filling the field from
        // code does not write the configuration back.
        connect(edit, &QLineEdit::textEdited, this, [this, member](const QString& text) {
            // The binding is read and written whole, so each keystroke starts from the current
            // configuration and changes one string. Typing in modelField replaces config.model and
            // keeps the endpoint and provider.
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

void VornAIUnifiedSettingsCard::AdvancedSection::sync(const VornAIConfig& config) {
    const VornAIModelCatalogObservable* catalog = m_card.m_catalog;
    // Reads the rows that redraw() rebuilt just before. Without a catalogue the version is empty
    // and the local count is 0.
    setText(m_status, VornAIModelSelection::catalogueStatusLine(
                          catalog ? catalog->document().catalogVersion : std::string(), m_card.m_rows.size(),
                          catalog ? catalog->discoveredLocalModels().size() : 0, m_card.language()));
    const bool syncing = catalog && catalog->isSyncing();
    // Enabled only with a catalogue that is not syncing, so a running sync cannot be started again
    // from here.
    m_update->setEnabled(!syncing && catalog);
    m_update->setSpinning(syncing);
    m_update->setText(q(m_card.t("Update Model List", "Model Listesini Güncelle")));
    setText(m_heading, m_card.t("Manual Endpoint & Model Override", "Manuel Uç Nokta & Model Ayarı"));
    setText(m_endpointCaption, m_card.t("Endpoint", "Uç Nokta"));
    setText(m_modelCaption, m_card.t("Model ID", "Model Kimliği"));
    setFieldText(m_endpoint, config.endpointURL);
    setFieldText(m_model, config.model);
    // Qt shows a placeholder only while the field is empty, so the provider's default appears
    // there without being written to the configuration.
    m_endpoint->setPlaceholderText(q(VornAIProviders::defaultEndpoint(config.provider)));
    m_model->setPlaceholderText(q(VornAIProviders::defaultModel(config.provider)));
}
