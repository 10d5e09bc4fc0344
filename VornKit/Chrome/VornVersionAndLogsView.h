#pragma once
// The "Version & Logs" page: a column of three glass cards (the running version, the app's release
// history, the newest lines of its runtime log with a level filter, refresh, copy, folder and
// clear). Embedded it shows the cards alone; with a close callback it is a sheet with the
// backdrop, a header row and Escape. Log and release texts are shown as plain text, as written.
// Main thread only.

#include "VornKit/Design/VornProductPalette.h"
#include "VornKit/Foundation/VornAppVersion.h"
#include "VornKit/Foundation/VornFileManager.h"
#include "VornKit/Foundation/VornLogEntry.h"
#include "VornKit/Foundation/VornLogLevel.h"
#include "VornKit/Foundation/VornReleaseLog.h"
#include "VornKit/Localization/VornLanguage.h"

#include <QScrollArea>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QLabel;
class QVBoxLayout;
class VornAppLogger;
class VornGlassButton;

/// "v1.0.0" or, with the build, "v1.0.0 (100)", in a small capsule.
class VornVersionBadge : public QWidget {
    Q_OBJECT
public:
    VornVersionBadge(VornAppVersion version, bool showBuild, QWidget* parent = nullptr);
    QString text() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VornAppVersion m_version;
    bool m_showBuild;
};

/// The desktop's file manager over org.freedesktop.FileManager1, else the folder opened by URL.
class VornDesktopFileManager final : public VornFileManager {
public:
    bool showItem(const std::filesystem::path& file) override;
    bool showFolder(const std::filesystem::path& folder) override;
};

/// The clock time of a log stamp: up to 8 characters after its first "T", else its first 8.
QString vornLogTimeText(std::string_view timestamp);

struct VornVersionAndLogsOptions {
    std::string appName;
    VornAppVersion version;
    VornAppLogger* logger = nullptr; // required
    VornProductPalette palette = VornProductPalette::deepIndigo;
    VornLanguage language = VornLanguage::en;
    std::vector<VornReleaseLogRecord> fallbackReleases{};
    std::function<void()> onClose{}; // present: shown as a sheet
    /// Where the release log lies; the app's resources when empty.
    std::optional<std::filesystem::path> resourcesFolder{};
};

class VornVersionAndLogsView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int listLimit = 120;
    static constexpr int copyLimit = 250;

    explicit VornVersionAndLogsView(VornVersionAndLogsOptions options, QWidget* parent = nullptr);

    void reloadAll();
    void setMinimumLevel(VornLogLevel level);
    void refresh();
    void copyLogs();
    void revealFolder();
    void clearLogs();

    VornLogLevel minimumLevel() const { return m_selectedMinLevel; }
    const std::vector<VornLogEntry>& entries() const { return m_entries; }
    const std::vector<VornReleaseLogRecord>& releases() const { return m_releases; }
    bool copiedToast() const { return m_copiedToast; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString text(std::string_view en, std::string_view tr) const;
    QWidget* buildHeader();
    QWidget* buildSummaryCard();
    QWidget* buildReleaseCard();
    QWidget* buildLogsCard();
    void showReleases();
    void showEntries();

    VornVersionAndLogsOptions m_options;
    VornLogLevel m_selectedMinLevel = VornLogLevel::debug;
    std::vector<VornLogEntry> m_entries;
    std::vector<VornReleaseLogRecord> m_releases;
    bool m_copiedToast = false;

    QVBoxLayout* m_releaseRows = nullptr;
    QVBoxLayout* m_logRows = nullptr;
    VornGlassButton* m_copyButton = nullptr;
    std::vector<QAbstractButton*> m_levelButtons;
};
