#pragma once
// The version capsule of a header row: a click (or its accessibility action) opens the
// version-and-logs page in a window-modal dialog of at least 720 × 560; each opening builds a
// fresh page. The tooltip always names the build; the compact feedback button may follow the
// badge. Main thread only.

#include "VornKit/Chrome/VornVersionAndLogsView.h"

#include <QPointer>

#include <QDialog>

class VornVersionBadgeButton final : public QWidget {
    Q_OBJECT
public:
    /// Without a logger the page shows the process-wide logger of `appName`.
    VornVersionBadgeButton(std::string appName, VornAppVersion version, VornAppLogger* logger = nullptr,
                           VornProductPalette palette = VornProductPalette::deepIndigo,
                           VornLanguage language = VornLanguage::en, bool showBuild = false,
                           bool showFeedbackButton = true, QWidget* parent = nullptr);

    VornAppLogger& logger() const { return *m_logger; }
    VornVersionBadge* badge() const { return m_badge; }
    /// Opens the sheet (what a click does).
    void openSheet();
    /// The open sheet, or null.
    QDialog* sheet() const { return m_sheet; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::string m_appName;
    VornAppVersion m_version;
    VornAppLogger* m_logger;
    VornProductPalette m_palette;
    VornLanguage m_language;
    VornVersionBadge* m_badge;
    QPointer<QDialog> m_sheet;
};
