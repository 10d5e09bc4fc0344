/*
 * Builds the page with an app's version, release history and recent log lines, as glass cards in
 * one scrolling column, with a header and close button only when a close callback is given. The
 * constructor makes the fixed parts and leaves two row layouts empty; each show event loads the
 * data, and the two show functions empty and refill those layouts. Changing the level, refreshing
 * and clearing end in the same refresh, and the list, the chosen segment and the copied text share
 * one minimum level. The version badge and a file manager that asks the desktop over D-Bus, with a
 * plain folder opening as its fallback, stand beside the page.
 */
#include "VornKit/Chrome/VornVersionAndLogsView.h"

#include "VornKit/Chrome/VornFeedbackButton.h"
#include "VornKit/Design/VornBrandMark.h"
#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGlassCard.h"
#include "VornKit/Design/VornGroundBackground.h"
#include "VornKit/Design/VornPlainLabel.h"
#include "VornKit/Design/VornShapes.h"
#include "VornKit/Design/VornSymbolView.h"
#include "VornKit/Design/VornSymbols.h"
#include "VornKit/Design/VornTypography.h"
#include "VornKit/Foundation/VornAppIdentity.h"
#include "VornKit/Foundation/VornAppLogger.h"
#include "VornKit/Localization/VornLocalizationStore.h"

#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

namespace G = VornGlassTokens;

// The length is passed along because a string view need not end in a null character.
QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A widget that fills a rounded rectangle behind its layout.
class RoundedBox final : public QWidget {
public:
    RoundedBox(QColor fill, double radius) : m_fill(std::move(fill)), m_radius(radius) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        vornFillRounded(painter, rect(), m_radius, m_fill);
    }

private:
    QColor m_fill;
    double m_radius;
};

// The row has no parent yet; the layout that it is added to gives it one and with that an owner.
QWidget* titled(const QString& title, const char* symbol, const QColor& color) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* icon = new VornSymbolView(symbol, 14, color);
    layout->addWidget(icon);
    layout->addWidget(vornPlainLabel(title, vornFont(VornTextStyle::headline), color));
    return row;
}

// Empties a layout whose items are widgets, as both row layouts here are: the widgets of a nested
// layout would survive. Deletion is immediate, so it must not run from a signal of a widget inside
// the rows.
void clearLayout(QLayout* layout) {
    // takeAt() hands the item over to the caller, so the item has to be deleted as well as its
    // widget.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

QColor levelColor(VornLogLevel level) {
    switch (level) {
    case VornLogLevel::debug: return G::textMuted();
    case VornLogLevel::info: return G::success();
    case VornLogLevel::warn: return G::warning();
    case VornLogLevel::error: return G::danger();
    }
    // Reached only by a value outside the four levels.
    return G::textMuted();
}

// One option of the level filter: the track's glass, brighter and outlined while chosen.
class LevelSegment final : public QAbstractButton {
public:
    explicit LevelSegment(const QString& title) {
        setText(title);
        // A click toggles the check mark by itself, and no button group keeps the segments
        // exclusive. The page sets all the marks again after each click.
        setCheckable(true);
        setFont(vornFont(VornTextStyle::caption, vornSemibold));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {50, 24}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The inset of 1 px keeps the chosen segment's fill clear of its neighbours and of the
        // widget's border.
        const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (isChecked()) {
            vornFillRounded(painter, area, 6, G::surface3());
            vornStrokeInside(painter, area, 6, G::borderStrong());
        } else if (underMouse()) {
            vornFillRounded(painter, area, 6, G::surface1());
        }
        painter.setPen(isChecked() ? G::textPrimary() : G::textSecondary());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

// A title and its controls on one line, or the controls under the title when the line is too
// narrow for both (the sheet's smallest width).
class AdaptiveHeaderRow final : public QWidget {
public:
    AdaptiveHeaderRow(QWidget* title, QWidget* controls) : m_title(title), m_controls(controls) {
        m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(8);
        m_layout->addWidget(title);
        m_layout->addStretch(1);
        m_layout->addWidget(controls, 0, Qt::AlignTrailing);
        // Ignoring the width hint lets the surrounding layout make the row narrower than title and
        // controls side by side. Otherwise their combined minimum would hold the row wide and the
        // switch below could not happen.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        // With hints of 180 and 420 the line needs 616 px, so a row 600 wide puts the controls
        // under the title. The sum comes from the two hints and not from the current direction, so
        // the row cannot flip back and forth at one width.
        const int needed = m_title->sizeHint().width() + m_controls->sizeHint().width() + 16;
        const auto direction = width() < needed ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
        // Setting a direction invalidates the layout, so it is done only on a real change.
        if (m_layout->direction() != direction) m_layout->setDirection(direction);
        QWidget::resizeEvent(event);
    }

private:
    QWidget* m_title;
    QWidget* m_controls;
    QBoxLayout* m_layout;
};

} // namespace

// MARK: Badge

VornVersionBadge::VornVersionBadge(VornAppVersion version, bool showBuild, QWidget* parent)
    : QWidget(parent), m_version(std::move(version)), m_showBuild(showBuild) {
    // The size hint measures with this font, and the fixed policy then holds the badge at that
    // size.
    setFont(vornFont(10, vornSemibold, true));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Version 1.2 with build 34 reads "v1.2 (34)", or "v1.2" without the build. Measuring and painting
// both call this, so the capsule fits its text.
QString VornVersionBadge::text() const {
    QString result = QStringLiteral("v") + q(m_version.shortVersion);
    if (m_showBuild) result += QStringLiteral(" (") + q(m_version.buildNumber) + QStringLiteral(")");
    return result;
}

QSize VornVersionBadge::sizeHint() const {
    const QFontMetricsF metrics(font());
    // 14 px leaves 7 on each side of the text. Rounding up keeps a fractional text width from
    // being cut off.
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + 14)),
            static_cast<int>(std::ceil(metrics.height() + 5))};
}

void VornVersionBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = rect();
    painter.fillPath(vornCapsule(capsule), G::surface2());
    // A radius of half the height makes both ends full half circles.
    vornStrokeInside(painter, capsule, capsule.height() / 2, G::borderSubtle());
    painter.setPen(G::textSecondary());
    painter.drawText(capsule, Qt::AlignCenter, text());
}

// MARK: File manager

bool VornDesktopFileManager::showItem(const std::filesystem::path& file) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // Fully encoded: a space or a non-ASCII letter in the path would make the URI invalid.
    call << QStringList{QUrl::fromLocalFile(QString::fromStdString(file.string())).toString(QUrl::FullyEncoded)}
         << QString();
    // The call blocks its thread for up to 3 seconds. An error reply, a missing service and a
    // timeout all come back as something other than a reply message and lead to the fallback
    // below.
    if (QDBusConnection::sessionBus().call(call, QDBus::Block, 3000).type() == QDBusMessage::ReplyMessage) return true;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file.parent_path().string())));
}

// Works like showItem, but the fallback opens the folder itself and not its parent.
bool VornDesktopFileManager::showFolder(const std::filesystem::path& folder) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowFolders"));
    // The URI is fully encoded for the same reason as in showItem.
    call << QStringList{QUrl::fromLocalFile(QString::fromStdString(folder.string())).toString(QUrl::FullyEncoded)}
         << QString();
    // Blocks for up to 3 seconds as well. If the fallback runs, its result is what the caller
    // gets.
    if (QDBusConnection::sessionBus().call(call, QDBus::Block, 3000).type() == QDBusMessage::ReplyMessage) return true;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder.string())));
}

// Cuts the time of day out of a timestamp: text that ends in "T12:34:56.789" gives "12:34:56".
// Without a T the first eight characters are used, and a shorter rest is taken whole, so no input
// reads past the end.
QString vornLogTimeText(std::string_view timestamp) {
    const std::size_t t = timestamp.find('T');
    const std::string_view rest = t == std::string_view::npos ? timestamp : timestamp.substr(t + 1);
    return q(rest.substr(0, std::min<std::size_t>(8, rest.size())));
}

// MARK: Page

VornVersionAndLogsView::VornVersionAndLogsView(VornVersionAndLogsOptions options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)) {
    setObjectName(QStringLiteral("vornVersionAndLogsView"));
    // A file manager that was set earlier stays in place; this one only fills the gap, so that
    // revealFolder has something to ask.
    if (!VornFileManager::shared()) VornFileManager::setShared(std::make_shared<VornDesktopFileManager>());
    auto* stack = new QStackedLayout(this);
    // The default mode shows only the current page, which would hide the ground behind the scroll
    // area.
    stack->setStackingMode(QStackedLayout::StackAll);
    auto* scroll = new QScrollArea;
    // The column follows the viewport's width, so long labels wrap there and no horizontal
    // scrolling is needed.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setAttribute(Qt::WA_TranslucentBackground);
    scroll->viewport()->setAutoFillBackground(false);
    auto* column = new QWidget;
    column->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(16);
    if (m_options.onClose) layout->addWidget(buildHeader());
    // The release and log cards create the row layouts and the copy button that later calls use
    // without a check, so all cards have to exist before the first show event.
    layout->addWidget(buildSummaryCard());
    layout->addWidget(buildReleaseCard());
    layout->addWidget(buildLogsCard());
    // Takes up spare height, so the cards stay at the top in their natural size.
    layout->addStretch(1);
    scroll->setWidget(column);
    stack->addWidget(scroll);
    // Only a closable page brings its own background and takes the focus; an embedded one leaves
    // both to its surroundings.
    if (m_options.onClose) {
        VornBackdropConfiguration backdrop;
        backdrop.palette = m_options.palette;
        auto* ground = new VornGroundBackground(backdrop);
        stack->addWidget(ground);
        ground->lower();
        // Lets the page hold the keyboard focus, which it needs for Escape to reach keyPressEvent.
        setFocusPolicy(Qt::StrongFocus);
    }
    // In this stacking mode the current widget is raised above the others, so the content lies
    // over the ground.
    stack->setCurrentWidget(scroll);
}

QString VornVersionAndLogsView::text(std::string_view en, std::string_view tr) const {
    return q(vornText(en, tr, m_options.language));
}

QWidget* VornVersionAndLogsView::buildHeader() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    const std::optional<VornAppIdentity> identity = VornAppIdentities::resolve(m_options.appName);
    // An app name that resolves to no identity gets the mark of the running app.
    layout->addWidget(new VornBrandMark(24, identity ? VornBrandMarkStyle::app(*identity) : VornBrandMarkStyle::currentApp()));
    layout->addWidget(vornPlainLabel(q(m_options.appName) + QStringLiteral(" · ") + text("Version & Logs", "Sürüm & Loglar"),
                            vornFont(16, QFont::Bold), QColor(Qt::white)));
    layout->addStretch(1);
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("vornVersionLogsClose"));
    close->setAutoRaise(true);
    close->setIcon(QIcon(VornSymbols::pixmap("xmark.circle.fill", 36, G::textSecondary(), 2.0)));
    close->setIconSize({18, 18});
    close->setCursor(Qt::PointingHandCursor);
    close->setAccessibleName(text("Close", "Kapat"));
    // Needs no check for an empty callback, because the header is built only when there is one.
    connect(close, &QToolButton::clicked, this, [this] { m_options.onClose(); });
    layout->addWidget(close);
    return row;
}

QWidget* VornVersionAndLogsView::buildSummaryCard() {
    auto* card = new VornGlassCard(16, 14);
    card->setObjectName(QStringLiteral("vornVersionSummary"));
    QVBoxLayout* layout = card->contentLayout();
    layout->setSpacing(10);
    const QColor accent = accentColor(m_options.palette);
    // Created without a parent; addLayout below passes it to the card's layout.
    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(titled(text("Version & Release Info", "Sürüm Bilgileri"), "tag.fill", accent));
    top->addStretch(1);
    top->addWidget(new VornVersionBadge(m_options.version, true));
    layout->addLayout(top);
    auto* description = vornPlainLabel(text("Application version details, full release changelog from initial release to latest, and runtime logs.",
                                   "Uygulama sürüm bilgileri, ilk sürümden son sürüme kadar tüm değişiklik geçmişi ve çalışma logları."),
                              vornFont(VornTextStyle::caption), G::textSecondary());
    description->setWordWrap(true);
    layout->addWidget(description);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(12);
    // Adds one "title: value" box to the row. It captures by reference, which is fine as it runs
    // only inside this method.
    const auto chip = [&](const QString& title, const QString& value) {
        auto* box = new RoundedBox(G::surface2(), 6);
        box->setObjectName(QStringLiteral("vornInfoChip"));
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(8, 4, 8, 4);
        row->setSpacing(4);
        row->addWidget(vornPlainLabel(title + QStringLiteral(":"), vornFont(VornTextStyle::caption2), G::textMuted()));
        row->addWidget(vornPlainLabel(value, vornFont(10, QFont::Bold, true), G::textPrimary()));
        chips->addWidget(box);
    };
    // For version 1.2 and build 34 the chips read "Version: v1.2" and "Build: #34".
    chip(text("Version", "Sürüm"), QStringLiteral("v") + q(m_options.version.shortVersion));
    chip(QStringLiteral("Build"), QStringLiteral("#") + q(m_options.version.buildNumber));
    chips->addStretch(1);
    chips->addWidget(new VornFeedbackButton(m_options.appName, m_options.version, VornFeedbackKind::feature,
                                            m_options.language, VornFeedbackButtonStyle::labeledPill, std::nullopt));
    // Read once while the card is built, so the label keeps this name even if the logger moves on
    // to another file. Only the name is shown, not the folder.
    const std::string fileName = m_options.logger->currentLogFileURL().filename().string();
    chips->addWidget(vornPlainLabel(q(fileName), vornFont(10, QFont::Normal, true), G::textMuted()));
    layout->addLayout(chips);
    return card;
}

QWidget* VornVersionAndLogsView::buildReleaseCard() {
    auto* card = new VornGlassCard(16, 14);
    card->setObjectName(QStringLiteral("vornReleaseHistory"));
    card->contentLayout()->setSpacing(12);
    card->contentLayout()->addWidget(titled(text("Release History (CHANGELOG)", "Sürüm Geçmişi (Değişiklik Logu)"),
                                            "clock.arrow.circlepath", G::textPrimary()));
    // Stays empty until showReleases fills it; the heading sits outside, so clearing the rows
    // leaves it alone.
    m_releaseRows = new QVBoxLayout;
    m_releaseRows->setSpacing(12);
    card->contentLayout()->addLayout(m_releaseRows);
    return card;
}

// Builds the log card's heading, level filter and buttons once. Only the rows below them are
// replaced when the entries change.
QWidget* VornVersionAndLogsView::buildLogsCard() {
    auto* card = new VornGlassCard(16, 14);
    card->setObjectName(QStringLiteral("vornRuntimeLogs"));
    card->contentLayout()->setSpacing(12);
    QWidget* heading = titled(text("Rotating Runtime Logs", "Uygulama Çalışma Logları"), "doc.text.magnifyingglass",
                            G::textPrimary());
    auto* controls = new QWidget;
    auto* top = new QHBoxLayout(controls);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(8);
    auto* filter = new RoundedBox(G::surface2(), 8);
    filter->setObjectName(QStringLiteral("vornLevelFilter"));
    filter->setFixedWidth(230);
    auto* segments = new QHBoxLayout(filter);
    segments->setContentsMargins(2, 2, 2, 2);
    segments->setSpacing(0);
    // The order has to follow the numeric order of the levels, since setMinimumLevel matches a
    // segment's index with the level's value. "All" is simply the lowest level, debug.
    const std::pair<QString, VornLogLevel> levels[] = {{text("All", "Tümü"), VornLogLevel::debug},
                                                       {QStringLiteral("INFO+"), VornLogLevel::info},
                                                       {QStringLiteral("WARN+"), VornLogLevel::warn},
                                                       {QStringLiteral("ERROR"), VornLogLevel::error}};
    for (const auto& [title, level] : levels) {
        auto* segment = new LevelSegment(title);
        // The first marks come from the member's initial value; from then on setMinimumLevel keeps
        // them right.
        segment->setChecked(level == m_selectedMinLevel);
        // The level is copied into the lambda, because the array it comes from is gone by the time
        // of a click.
        connect(segment, &QAbstractButton::clicked, this, [this, level = level] { setMinimumLevel(level); });
        // Equal stretch divides the track's fixed width evenly, whatever the length of the titles.
        segments->addWidget(segment, 1);
        m_levelButtons.push_back(segment);
    }
    top->addWidget(filter);
    auto* refreshButton = new VornGlassButton;
    refreshButton->setSymbolName("arrow.clockwise");
    refreshButton->setToolTip(text("Refresh logs", "Logları yenile"));
    // The button shows only a symbol, so its tooltip also serves as the name for screen readers.
    refreshButton->setAccessibleName(refreshButton->toolTip());
    connect(refreshButton, &QAbstractButton::clicked, this, &VornVersionAndLogsView::refresh);
    top->addWidget(refreshButton);
    // Makes one labelled button and connects it to a method of the page. The methods take no
    // argument, so the signal's checked flag is dropped.
    const auto button = [&](const QString& title, const char* symbol, void (VornVersionAndLogsView::*action)()) {
        auto* result = new VornGlassButton(title);
        result->setSymbolName(symbol);
        result->setFont(vornFont(VornTextStyle::caption));
        connect(result, &QAbstractButton::clicked, this, action);
        top->addWidget(result);
        return result;
    };
    // The only button kept in a member, since copying changes its label later.
    m_copyButton = button(text("Copy", "Kopyala"), "doc.on.doc", &VornVersionAndLogsView::copyLogs);
    m_copyButton->setObjectName(QStringLiteral("vornCopyLogs"));
    button(text("Folder", "Klasör"), "folder", &VornVersionAndLogsView::revealFolder);
    button(text("Clear", "Temizle"), "trash", &VornVersionAndLogsView::clearLogs);
    // Heading and controls have no parent until this row takes them into its layout.
    card->contentLayout()->addWidget(new AdaptiveHeaderRow(heading, controls));
    m_logRows = new QVBoxLayout;
    m_logRows->setSpacing(4);
    card->contentLayout()->addLayout(m_logRows);
    return card;
}

// Loads everything again each time the page appears, so releases and entries are current without a
// timer. Qt also sends this event when a minimised window comes back, and then the rows are
// rebuilt too.
void VornVersionAndLogsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    reloadAll();
    // Puts the focus on the page itself, so that Escape works without a click first.
    if (m_options.onClose) setFocus(Qt::OtherFocusReason);
}

void VornVersionAndLogsView::keyPressEvent(QKeyEvent* event) {
    if (m_options.onClose && event->key() == Qt::Key_Escape) {
        // The handler returns right after the callback and touches no member, as the callback may
        // take the page down.
        m_options.onClose();
        return;
    }
    // An embedded page passes Escape on like any other key, so a surrounding dialog can still
    // react to it.
    QWidget::keyPressEvent(event);
}

void VornVersionAndLogsView::reloadAll() {
    // A folder given in the options replaces the reader's default place to look.
    m_releases = m_options.resourcesFolder
                     ? VornReleaseLogReader::loadBundled(m_options.appName, *m_options.resourcesFolder)
                     : VornReleaseLogReader::loadBundled(m_options.appName);
    // The releases from the options appear only when the reader finds none; the two lists are
    // never merged.
    if (m_releases.empty()) m_releases = m_options.fallbackReleases;
    showReleases();
    refresh();
}

void VornVersionAndLogsView::setMinimumLevel(VornLogLevel level) {
    // Stored first, because refresh reads the level from this member.
    m_selectedMinLevel = level;
    // Every segment is set, not just the new one: a click on the chosen segment has just unchecked
    // it, and this checks it again. For warn, with the value 2, only the third segment ends up
    // checked.
    for (std::size_t index = 0; index < m_levelButtons.size(); ++index)
        m_levelButtons[index]->setChecked(static_cast<int>(index) == static_cast<int>(level));
    refresh();
}

// Fetches at most listLimit entries from the selected level up and replaces the rows. The releases
// stay as they are.
void VornVersionAndLogsView::refresh() {
    m_entries = m_options.logger->recentEntries(listLimit, m_selectedMinLevel);
    showEntries();
}

void VornVersionAndLogsView::copyLogs() {
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    // The text is exported from the logger again under its own limit and not built from the rows,
    // so it can differ in length from the list. The selected level applies to both.
    clipboard->setText(q(m_options.logger->exportPlainText(copyLimit, m_selectedMinLevel)));
    m_copiedToast = true;
    m_copyButton->setText(text("Copied", "Kopyalandı"));
}

void VornVersionAndLogsView::revealFolder() {
    // The local pointer keeps the manager alive during the call. Without a manager the button does
    // nothing.
    if (const std::shared_ptr<VornFileManager> manager = VornFileManager::shared())
        m_options.logger->revealInFinder(*manager);
}

void VornVersionAndLogsView::clearLogs() {
    m_options.logger->clear();
    // Reads the logger again instead of just emptying the list, so anything logged since the
    // clearing shows up.
    refresh();
}

void VornVersionAndLogsView::showReleases() {
    // The old rows go first, on the empty path too, so the message never stands below outdated
    // records.
    clearLayout(m_releaseRows);
    if (m_releases.empty()) {
        m_releaseRows->addWidget(vornPlainLabel(text("No release log records found for this build.",
                                            "Bu derleme için sürüm geçmişi kaydı bulunamadı."),
                                       vornFont(VornTextStyle::caption), G::textSecondary()));
        return;
    }
    const QColor accent = accentColor(m_options.palette);
    for (const VornReleaseLogRecord& record : m_releases) {
        auto* box = new RoundedBox(G::surface1(), 10);
        box->setObjectName(QStringLiteral("vornReleaseRow"));
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(10, 10, 10, 10);
        column->setSpacing(5);
        auto* head = new QHBoxLayout;
        head->setSpacing(8);
        head->addWidget(vornPlainLabel(QStringLiteral("v") + q(record.toVersion), vornFont(11, QFont::Bold, true), accent));
        // Only the build number goes through arg(); the record's own texts are appended
        // afterwards, so a percent sign in them is not taken for a placeholder.
        head->addWidget(vornPlainLabel(QStringLiteral("Build %1 · ").arg(record.toBuild) + q(record.bumpKind) + QStringLiteral("/") +
                                  q(record.section),
                              vornFont(10, QFont::Normal, true), G::textSecondary()));
        head->addStretch(1);
        // Keeps the first ten characters, the date part of an ISO timestamp. A shorter text is
        // used whole.
        head->addWidget(vornPlainLabel(q(std::string_view(record.timestamp).substr(0, std::min<std::size_t>(10, record.timestamp.size()))),
                              vornFont(10, QFont::Normal, true), G::textMuted()));
        column->addLayout(head);
        // A record without a summary gets no blank line; its details then follow the head
        // directly.
        if (const std::string summary = record.localizedSummary(m_options.language); !summary.empty()) {
            auto* line = vornPlainLabel(q(summary), vornFont(VornTextStyle::caption, QFont::Medium), G::textPrimary());
            line->setWordWrap(true);
            column->addWidget(line);
        }
        for (const std::string& detail : record.localizedDetails(m_options.language)) {
            auto* line = vornPlainLabel(QStringLiteral("• ") + q(detail), vornFont(VornTextStyle::caption2), G::textSecondary());
            line->setWordWrap(true);
            column->addWidget(line);
        }
        // The box is added once it is complete, and clearLayout later deletes it together with its
        // labels.
        m_releaseRows->addWidget(box);
    }
}

// Rebuilds the log rows from m_entries in the order the logger returned them. It fetches nothing,
// so m_entries has to be set before.
void VornVersionAndLogsView::showEntries() {
    clearLayout(m_logRows);
    if (m_entries.empty()) {
        auto* empty = vornPlainLabel(text("No runtime log entries match the filter yet.", "Filtreye uyan çalışma logu henüz yok."),
                            vornFont(VornTextStyle::caption), G::textSecondary());
        empty->setContentsMargins(0, 8, 0, 8);
        m_logRows->addWidget(empty);
        return;
    }
    // Both colours are the same for all rows, so they are worked out once before the loop.
    QColor category = accentColor(m_options.palette);
    category.setAlphaF(0.9f);
    QColor rowFill = G::surface1();
    // Scales the surface's own opacity, so 0.10 becomes 0.065 and the many log rows look fainter
    // than the release boxes.
    rowFill.setAlphaF(rowFill.alphaF() * 0.65f);
    for (const VornLogEntry& entry : m_entries) {
        auto* box = new RoundedBox(rowFill, 6);
        box->setObjectName(QStringLiteral("vornLogRow"));
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(6, 3, 6, 3);
        row->setSpacing(8);
        row->setAlignment(Qt::AlignTop);
        // Each row is a box with a layout of its own, so only fixed widths line the columns up.
        // With a margin of 6, widths of 66, 42 and 82 and three gaps of 8, the message starts at x
        // = 220 in every row.
        const auto fixed = [&](VornPlainLabel* cell, int width) {
            cell->setFixedWidth(width);
            cell->setLogicalAlignment(Qt::AlignLeading | Qt::AlignTop);
            row->addWidget(cell, 0, Qt::AlignTop);
        };
        // The order of these calls is the order of the columns: time, level, category.
        fixed(vornPlainLabel(vornLogTimeText(entry.timestamp), vornFont(10, QFont::Normal, true), G::textMuted()), 66);
        fixed(vornPlainLabel(q(label(entry.level)), vornFont(9.5, QFont::Bold, true), levelColor(entry.level)), 42);
        fixed(vornPlainLabel(QStringLiteral("[") + q(entry.category) + QStringLiteral("]"), vornFont(10, QFont::Normal, true), category), 82);
        auto* message = vornPlainLabel(q(entry.message), vornFont(11), G::textPrimary());
        // The message takes the remaining width and wraps there; the top alignment keeps the other
        // cells beside its first line.
        message->setWordWrap(true);
        // Text can be selected across one message only, as each is a label of its own. A refresh
        // deletes the rows and the selection with them.
        message->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        row->addWidget(message, 1, Qt::AlignTop);
        m_logRows->addWidget(box);
    }
}
