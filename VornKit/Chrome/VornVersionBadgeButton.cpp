/*
 * Wraps a version badge so that a click on it opens the version page. The constructor installs
 * this widget as an event filter on the badge, eventFilter turns a left release inside it into
 * openSheet, and openSheet puts a new page into a dialog that deletes itself on close. m_sheet
 * guards against a second dialog and turns null by itself once the dialog is destroyed, which lets
 * the next click build another.
 */
#include "VornKit/Chrome/VornVersionBadgeButton.h"

#include "VornKit/Chrome/VornFeedbackButton.h"
#include "VornKit/Foundation/VornAppLogger.h"
#include "VornKit/Localization/VornLocalizationStore.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

// The logger and the badge are built from m_appName and m_version, not from the moved-from
// parameters, so those two members must stay declared before them. Adding the badge to the layout
// makes it a child of this widget.
VornVersionBadgeButton::VornVersionBadgeButton(std::string appName, VornAppVersion version, VornAppLogger* logger,
                                               VornProductPalette palette, VornLanguage language, bool showBuild,
                                               bool showFeedbackButton, QWidget* parent)
    : QWidget(parent), m_appName(std::move(appName)), m_version(std::move(version)),
      m_logger(logger ? logger : &VornAppLogger::shared(m_appName)), m_palette(palette), m_language(language),
      m_badge(new VornVersionBadge(m_version, showBuild)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    layout->addWidget(m_badge);
    m_badge->setCursor(Qt::PointingHandCursor);
    m_badge->setFocusPolicy(Qt::NoFocus);
    m_badge->setAccessibleName(QString::fromStdString(vornText("Version", "Sürüm", language)));
    const std::string build = m_version.shortVersion + " (" + m_version.buildNumber + ")";
    m_badge->setToolTip(QString::fromStdString(vornText("Version " + build + " — Click to view Release History & Logs",
                                                        "Sürüm " + build + " — Sürüm Geçmişi ve Logları görmek için tıklayın",
                                                        language)));
    m_badge->installEventFilter(this);
    if (showFeedbackButton)
        layout->addWidget(new VornFeedbackButton(m_appName, m_version, VornFeedbackKind::feature, language,
                                                 VornFeedbackButtonStyle::compactIcon, std::nullopt));
}

bool VornVersionBadgeButton::eventFilter(QObject* watched, QEvent* event) {
    // After a press on the badge the release arrives here even when the pointer has left it, so
    // the rect check lets a user cancel by dragging away.
    if (watched == m_badge && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        m_badge->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        openSheet();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void VornVersionBadgeButton::openSheet() {
    if (m_sheet) return;
    auto* dialog = new QDialog(window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinimumSize(720, 560);
    dialog->setWindowTitle(QString::fromStdString(m_appName + " · " + vornText("Version & Logs", "Sürüm & Loglar", m_language)));
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    // The page keeps this callback, so it holds a guarded pointer: a call after the dialog is gone
    // does nothing.
    QPointer<QDialog> guard = dialog;
    layout->addWidget(new VornVersionAndLogsView({.appName = m_appName, .version = m_version, .logger = m_logger,
                                                  .palette = m_palette, .language = m_language,
                                                  .onClose = [guard] { if (guard) guard->close(); }}));
    m_sheet = dialog;
    dialog->open();
}
