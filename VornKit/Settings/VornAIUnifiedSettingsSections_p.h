/*
 * Gives the sections one common shape: each is a widget nested in the card class, keeps a
 * reference to the card and reads its state through it. A constructor builds the lasting widgets,
 * and sync() brings them in line with the current state, so it is meant to be called again after
 * each change. The helpers support that cycle: row() and column() for building, setText() and
 * setFieldText() for updates that leave equal text alone, and discard() for replacing content from
 * within its own click.
 */
#pragma once
// Internal to the AI settings card: its five sections, each in a file of its own, and the small
// layout helpers they share.

#include "VornKit/Settings/VornAIUnifiedSettingsCard.h"

#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornPlainLabel.h"
#include "VornKit/Settings/VornAISettingsWidgets_p.h"
#include "VornKit/Settings/VornCreditsLabel_p.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>
#include <string>
#include <utility>
#include <vector>

// Only pointers to these classes are used here, so their headers are needed just in the source
// files that call them.
class QScrollArea;
class VornAppBudgetEditorBlock;
class VornAppBudgetSummaryBlock;
class VornCreditsAuthBlock;
class VornFlowLayout;
class VornGlassButton;
class VornPrimaryButton;
class VornSymbolView;

namespace VornAISettingsCardParts {

// fromStdString() reads the bytes as UTF-8, which the Turkish texts and symbols in the sections
// rely on.
inline QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// Scales the alpha the colour already has instead of replacing it: 0.16 on an opaque colour gives
// 0.16, on a half-transparent one 0.08.
inline QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(color.alphaF() * alpha));
    return color;
}

// Plain text, aligned to the leading edge of the layout direction.
inline QLabel* textLabel(const QColor& color, const QFont& font, bool wraps = false) {
    return vornPlainLabel({}, font, color, wraps);
}

// Compares first, so a sync that changes nothing does not touch the label.
inline void setText(QLabel* label, const std::string& text) {
    const QString wanted = q(text);
    if (label->text() != wanted)
        label->setText(wanted);
}

// The comparison matters more here than for a label: QLineEdit::setText() moves the caret to the
// end and drops selection and undo history, which would disturb someone who is typing.
inline void setFieldText(QLineEdit* field, const std::string& text) {
    const QString wanted = q(text);
    if (field->text() != wanted)
        field->setText(wanted);
}

// Old content goes later: a click inside it may be what asked for the new one.
inline void discard(QWidget* widget) {
    // Hidden at once, so old and new content do not show side by side, and deleted when control is
    // back in the event loop. Null is accepted. The caller's pointer is not cleared, so it has to
    // be reset or overwritten there.
    if (widget != nullptr) {
        widget->hide();
        widget->deleteLater();
    }
}

// The layout has no parent yet. The caller must add it to another layout or set it on a widget,
// which then owns it.
inline QHBoxLayout* row(int spacing) {
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Installs the layout on the owner right away. A widget holds only one layout, so call this once
// per owner.
inline QVBoxLayout* column(QWidget* owner, int spacing) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace VornAISettingsCardParts

// 1. The credits account.

class VornAIUnifiedSettingsCard::CreditsSection final : public QWidget {
public:
    explicit CreditsSection(VornAIUnifiedSettingsCard& card);
    void sync();

private:
    // Plain pointers into the connected body. The widget tree owns what they point to, so
    // destroying this struct deletes nothing; the body has to be discarded separately.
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
        // Null while the editor is folded; syncConnected() goes by this to create or discard it.
        VornAppBudgetEditorBlock* editor;
    };
    void syncConnected(VornCreditsAccountObservable& store);
    std::unique_ptr<Connected> buildConnected();
    void syncSignIn();

    VornAIUnifiedSettingsCard& m_card;
    QVBoxLayout* m_stack;
    VornAIStatusDot* m_dot;
    QLabel* m_title;
    VornGlassButton* m_refresh;
    VornCreditsSpinner* m_refreshing;
    VornAICapsuleLabel* m_notConnected;
    // Holds the connected or the sign-in body; a discarded one may linger here, hidden, until it
    // is deleted.
    QVBoxLayout* m_bodySlot;
    // Set only while the connected body is in use, and never together with m_signIn once a sync
    // has finished.
    std::unique_ptr<Connected> m_connected;
    // Null unless the sign-in body is in use. The two pointers below may be used only while this
    // one is set.
    QWidget* m_signIn = nullptr;
    QLabel* m_intro = nullptr;
    VornCreditsAuthBlock* m_auth = nullptr;
    VornAIPanel* m_banner;
    QLabel* m_bannerText;
};

// 2. Quick picks.

class VornAIUnifiedSettingsCard::QuickPicksSection final : public QWidget {
public:
    explicit QuickPicksSection(VornAIUnifiedSettingsCard& card);
    void sync(const VornAIConfig& config);

private:
    VornAIUnifiedSettingsCard& m_card;
    QLabel* m_title;
    QLabel* m_subtitle;
    VornAICapsuleLabel* m_pill;
    // The content layout of the glass card itself, so the grid is added below the header.
    QVBoxLayout* m_gridSlot;
    // Replaced on every sync(). It has to start as null because the first sync() already discards
    // it.
    QWidget* m_grid = nullptr;
};

// 3. Every model, searchable. Typing rebuilds only the rows, so the field keeps focus and caret.

class VornAIUnifiedSettingsCard::ModelListSection final : public QWidget {
public:
    explicit ModelListSection(VornAIUnifiedSettingsCard& card);

    QLineEdit* searchField() const { return m_search; }
    void sync(const VornAIConfig& config);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // As tall as the rows, between 160 and 260 points.
    void fitScrollHeight();
    // Builds the description of one row without changing the section; sync() calls it for each
    // item that passes the filter.
    VornAIModelRowLook look(const VornUnifiedModelRowItem& item, const VornAIConfig& config,
                            VornLanguage language) const;

    VornAIUnifiedSettingsCard& m_card;
    QLineEdit* m_search;
    VornAIClickRow* m_clear;
    QWidget* m_chipsHolder;
    VornFlowLayout* m_chips;
    QLabel* m_empty;
    QScrollArea* m_scroll;
};

// 4. Provider tiles and the user's own key.

class VornAIUnifiedSettingsCard::OwnKeySection final : public QWidget {
public:
    explicit OwnKeySection(VornAIUnifiedSettingsCard& card);

    QLineEdit* keyField() const { return m_keyField; }
    void sync(const VornAIConfig& config);

private:
    // Runs on each change of the key field and at each sync().
    void syncSaveEnabled();

    VornAIUnifiedSettingsCard& m_card;
    QLabel* m_description;
    // Stays null when the card has no callback for it, so test it before use.
    VornGlassButton* m_brisol = nullptr;
    // Filled once in the constructor; sync() walks the pairs to give each tile its look.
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

// 5. Catalogue sync and the manual endpoint.

class VornAIUnifiedSettingsCard::AdvancedSection final : public QWidget {
public:
    explicit AdvancedSection(VornAIUnifiedSettingsCard& card);

    QLineEdit* endpointField() const { return m_endpoint; }
    QLineEdit* modelField() const { return m_model; }
    void sync(const VornAIConfig& config);

private:
    // A reference, as in the other sections, so the card must outlive the section.
    VornAIUnifiedSettingsCard& m_card;
    QLabel* m_status;
    VornGlassButton* m_update;
    QLabel* m_heading;
    QLabel* m_endpointCaption;
    QLabel* m_modelCaption;
    QLineEdit* m_endpoint;
    QLineEdit* m_model;
};
