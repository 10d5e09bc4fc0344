#pragma once
// The in-app feedback form over the animated backdrop: a header with the brand mark, then either
// the composer (kind grid, fields, screenshots, error banner, footer) or, after a successful
// send, the receipt card. At least 560 × 540; mirrored for right-to-left languages.

#include "VornKit/Chrome/VornFeedbackSheetState.h"
#include "VornKit/Design/VornProductPalette.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;
class VornDesktopSettings;
class VornGroundBackground;
class VornScheduler;

struct VornFeedbackSheetOptions {
    VornProductPalette palette = VornProductPalette::deepIndigo;
    VornFeedbackSheetState::Services services;
    VornScheduler* scheduler = nullptr;             // the system's when null
    VornDesktopSettings* desktopSettings = nullptr; // the system's when null
};

class VornFeedbackSheet final : public QWidget {
    Q_OBJECT
public:
    using Options = VornFeedbackSheetOptions;

    /// Without `onClose` the sheet has no close button, no Escape shortcut and no "Done".
    VornFeedbackSheet(VornFeedbackSheetState::Inputs inputs, std::function<void()> onClose, Options options = {},
                      QWidget* parent = nullptr);
    ~VornFeedbackSheet() override;

    VornFeedbackSheetState& state() { return *m_state; }
    /// The widget named for tests and the gallery ("send", "close", "paste", "choose", "browser",
    /// "done", "another", "email", "name", "subject", "message", "banner", "hint", "receipt", …).
    QWidget* part(const QString& name) const;

    QSize minimumSizeHint() const override { return {560, 540}; }
    QSize sizeHint() const override { return {620, 720}; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildComposer();
    QWidget* buildKindCard();
    QWidget* buildFieldsCard();
    QWidget* buildScreenshotsCard();
    QWidget* buildFooter();
    void rebuildReceipt();
    void rebuildThumbnails();
    void refreshFace();
    void refreshKinds();
    void refreshFields();
    void refreshError();
    void refreshHint();
    void refreshSubmitting();
    QString text(std::string_view en, std::string_view tr) const;

    VornFeedbackSheetState* m_state;
    std::function<void()> m_onClose;
    Options m_options;
    QColor m_accent;
    VornGroundBackground* m_backdrop = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_composer = nullptr;
    QWidget* m_receiptHolder = nullptr;
    QVBoxLayout* m_receiptLayout = nullptr;
    QWidget* m_thumbnailStrip = nullptr;
    QWidget* m_thumbnailRow = nullptr;
    QLabel* m_hint = nullptr;
    QWidget* m_banner = nullptr;
    QLabel* m_bannerText = nullptr;
    QLineEdit* m_email = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_subject = nullptr;
    QPlainTextEdit* m_message = nullptr;
    std::vector<QWidget*> m_kindButtons;
    QWidget* m_send = nullptr;
};
