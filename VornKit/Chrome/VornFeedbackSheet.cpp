/*
 * Builds the feedback form and keeps it in step with a state object that holds the values. User
 * actions call the state, the state emits a change signal, and a refresh method copies the new
 * value back into the widgets, so handlers do not update the view themselves. Two faces share one
 * scrolling column: the composer with its cards, and the receipt shown after a successful send.
 * The widgets must exist before the first refresh, so the constructor builds everything, then
 * connects, then refreshes. The small painted controls at the top serve only this sheet.
 */
#include "VornKit/Chrome/VornFeedbackSheet.h"

#include "VornKit/Design/VornBrandMark.h"
#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGlassCard.h"
#include "VornKit/Design/VornGlassInputField.h"
#include "VornKit/Design/VornGroundBackground.h"
#include "VornKit/Design/VornPlainLabel.h"
#include "VornKit/Design/VornShapes.h"
#include "VornKit/Design/VornStyle.h"
#include "VornKit/Design/VornSymbolView.h"
#include "VornKit/Design/VornSymbols.h"
#include "VornKit/Design/VornTypography.h"
#include "VornKit/Localization/VornLocalizationStore.h"
#include "VornKit/Runtime/VornScheduler.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace {

namespace G = VornGlassTokens;

// The explicit length allows for views that do not end in a zero byte.
QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Returned without a parent: the caller has to place it in a layout or a scroll area, which then
// takes ownership.
QWidget* transparentWidget() {
    auto* widget = new QWidget;
    widget->setAttribute(Qt::WA_TranslucentBackground);
    return widget;
}

// A button of one feedback kind: its symbol, its title, a rounded fill and outline.
class KindButton final : public QAbstractButton {
public:
    // The title is also stored as the button's text, which sizeHint() and paintEvent() read back,
    // although the painting is done by hand.
    KindButton(VornFeedbackKind kind, QString title, QColor accent)
        : m_kind(kind), m_accent(std::move(accent)) {
        setText(title);
        setAccessibleName(title);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    VornFeedbackKind kind() const { return m_kind; }
    void setSelected(bool selected) {
        // Selecting the kind already chosen causes no repaint.
        if (selected != m_selected) {
            m_selected = selected;
            update();
        }
    }
    bool selected() const { return m_selected; }
    QSize sizeHint() const override {
        // Measured in the heavier selected font whatever the current state, so selecting a button
        // does not change its size and shift the grid.
        const QFontMetricsF metrics(font(true));
        // Width is two margins of 10, the 13-wide icon, a gap of 8 and the title, rounded up: a
        // title of 60.4 gives 101.4, so 102. Rounding down could cut the text.
        return QSize(static_cast<int>(std::ceil(20 + 13 + 8 + metrics.horizontalAdvance(text()))),
                     static_cast<int>(std::ceil(16 + std::max(metrics.height(), 13.0))));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame = rect();
        vornFillRounded(painter, frame, 10, m_selected ? G::surface3() : G::surface1());
        QColor outline = m_accent;
        outline.setAlphaF(0.85f);
        vornStrokeInside(painter, frame, 10, m_selected ? outline : G::borderSubtle());
        const bool rtl = isRightToLeft();
        const double icon = 13;
        // The icon sits 10 from the leading edge, which is the right one in right-to-left layouts.
        // At a width of 200 it starts at 10, or at 177 when mirrored.
        const double x = rtl ? frame.right() - 10 - icon : frame.left() + 10;
        VornSymbols::paint(painter, QRectF(x, frame.center().y() - icon / 2, icon, icon),
                           VornFeedbackKinds::symbolName(m_kind), m_selected ? m_accent : G::textSecondary());
        // The text takes what the icon leaves. At a width of 200 it runs from 31 to 190, or from
        // 10 to 169 when mirrored, so it is 159 wide both ways.
        const QRectF textRect = rtl ? QRectF(frame.left() + 10, 0, x - 8 - frame.left() - 10, height())
                                    : QRectF(x + icon + 8, 0, frame.right() - 10 - (x + icon + 8), height());
        painter.setFont(font(m_selected));
        painter.setPen(Qt::white);
        // A narrow window can make the button smaller than its hint, so the title is shortened
        // with an ellipsis to the width that is left.
        painter.drawText(textRect, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::TextSingleLine,
                         QFontMetricsF(painter.font()).elidedText(text(), Qt::ElideRight, textRect.width()));
    }

private:
    // Hides QWidget::font() inside this class, so measuring and painting both use the style chosen
    // here and not the widget's own font.
    static QFont font(bool selected) {
        return vornFont(VornTextStyle::caption, selected ? vornSemibold : QFont::Medium);
    }
    VornFeedbackKind m_kind;
    QColor m_accent;
    bool m_selected = false;
};

// The accent-filled main action, with a turning ring while it is busy.
class AccentButton final : public QAbstractButton {
public:
    // The scheduler is kept as a reference and has to outlive the button.
    AccentButton(QString text, QColor accent, VornScheduler& scheduler)
        : m_accent(std::move(accent)), m_scheduler(scheduler) {
        setText(text);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    ~AccentButton() override { m_tick.cancel(); }
    void setBusy(bool busy) {
        m_busy = busy;
        // Cancelled before a new start, so calling this twice with true does not leave two timer
        // chains running side by side.
        m_tick.cancel();
        if (busy) {
            turn();
        }
        // The ring makes the hint 18 wider, so the surrounding layout has to ask for the size
        // again.
        updateGeometry();
        update();
    }
    bool busy() const { return m_busy; }
    QSize sizeHint() const override {
        const QFontMetricsF metrics(labelFont());
        // The ring takes 12 and its gap 6. A label 80 wide gives 28 + 80 = 108 when idle and 126
        // when busy. paintEvent() uses the same numbers, so they must be changed together.
        const double spinner = m_busy ? 12 + 6 : 0;
        return QSize(static_cast<int>(std::ceil(28 + spinner + metrics.horizontalAdvance(text()))),
                     static_cast<int>(std::ceil(14 + metrics.height())));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = m_accent;
        if (isDown()) {
            fill = fill.darker(115);
        }
        if (!isEnabled()) {
            fill.setAlphaF(0.55f);
        }
        vornFillRounded(painter, rect(), 8, fill);
        const QFontMetricsF metrics(labelFont());
        const double textWidth = metrics.horizontalAdvance(text());
        const double spinner = m_busy ? 12 : 0;
        const double gap = m_busy ? 6 : 0;
        const double total = spinner + gap + textWidth;
        const bool rtl = isRightToLeft();
        // Ring, gap and label are centred as one group. In a busy button 126 wide with an 80-wide
        // label the group is 98 wide and starts at 14; the label then starts at 32. In
        // right-to-left layouts the label starts at 14 and the ring follows it at 100.
        double x = (width() - total) / 2;
        const QColor ink = isEnabled() ? QColor(Qt::white) : QColor::fromRgbF(1, 1, 1, 0.8f);
        if (m_busy) {
            const QRectF ring(rtl ? x + total - spinner : x, (height() - spinner) / 2, spinner, spinner);
            painter.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap));
            // drawArc() counts in sixteenths of a degree. The angle comes from the clock and not
            // from a frame counter, so a late tick does not slow the ring: a time of 2.25 gives
            // 810, which wraps to 90 degrees, or 1440 units. The minus sign below makes it turn
            // clockwise, since positive angles run the other way.
            const int start = static_cast<int>(std::fmod(m_scheduler.now() * 360, 360.0) * 16);
            painter.drawArc(ring.adjusted(1, 1, -1, -1), -start, 270 * 16);
            if (!rtl) {
                x += spinner + gap;
            }
        }
        painter.setFont(labelFont());
        painter.setPen(ink);
        // The extra pixel leaves room when the drawn text comes out a fraction wider than
        // measured.
        painter.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                         text());
    }

private:
    static QFont labelFont() { return vornFont(VornTextStyle::callout, vornSemibold); }
    // Repaints and books one further tick, so the animation is a chain of single timers that ends
    // once m_busy is false. The handle in m_tick is replaced each time, which lets setBusy() and
    // the destructor cancel the pending one.
    void turn() {
        update();
        QPointer<AccentButton> self(this);
        m_tick = m_scheduler.after(1.0 / 30, [self] {
            // The guarded pointer turns null when the button is destroyed, so a late callback does
            // not touch it.
            if (self && self->m_busy) {
                self->turn();
            }
        });
    }
    QColor m_accent;
    VornScheduler& m_scheduler;
    bool m_busy = false;
    VornScheduledTask m_tick;
};

// A panel drawn as a rounded fill, optionally outlined, around its layout.
class RoundedPanel final : public QWidget {
public:
    // Without a border colour only the fill is painted. The panel paints nothing else; its content
    // comes from a layout the caller installs.
    RoundedPanel(double radius, QColor fill, std::optional<QColor> border = std::nullopt)
        : m_radius(radius), m_fill(std::move(fill)), m_border(std::move(border)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        vornFillRounded(painter, rect(), m_radius, m_fill);
        if (m_border) {
            vornStrokeInside(painter, rect(), m_radius, *m_border);
        }
    }

private:
    double m_radius;
    QColor m_fill;
    std::optional<QColor> m_border;
};

// A screenshot's picture, clipped to a rounded 112 × 68 frame.
class Thumbnail final : public QWidget {
public:
    explicit Thumbnail(QImage image) : m_image(std::move(image)) {
        setFixedSize(VornFeedbackSheetState::thumbnailWidth, VornFeedbackSheetState::thumbnailHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Clipping before drawing is what rounds the picture's corners.
        painter.setClipPath(vornContinuousRoundedRect(rect(), 8));
        // Stretches the image to the frame without keeping its proportions, so a picture of
        // another shape would look distorted.
        painter.drawImage(QRectF(rect()), m_image);
    }

private:
    QImage m_image;
};

// A plain symbol button (close, remove).
class SymbolButton final : public QAbstractButton {
public:
    // The button shows no text, so the same wording serves as tooltip and as the name for screen
    // readers.
    SymbolButton(std::string symbol, double pixels, QColor tint, QString accessibleText)
        : m_symbol(std::move(symbol)), m_pixels(pixels), m_tint(std::move(tint)) {
        setAccessibleName(accessibleText);
        setToolTip(accessibleText);
        setCursor(Qt::PointingHandCursor);
        // Leaves 2 pixels around the symbol on each side, matching the offset in paintEvent(): a
        // symbol of 18 gives a button of 22.
        setFixedSize(static_cast<int>(std::ceil(pixels + 4)), static_cast<int>(std::ceil(pixels + 4)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setOpacity(isDown() ? 0.6 : 1.0);
        VornSymbols::paint(painter, QRectF(2, 2, m_pixels, m_pixels), m_symbol, m_tint);
    }

private:
    std::string m_symbol;
    double m_pixels;
    QColor m_tint;
};

// Installs the layout on the owner as well as returning it. A widget can hold only one layout, so
// this may be called once per owner.
QVBoxLayout* column(QWidget* owner, int spacing) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QFont captionSemibold() { return vornFont(VornTextStyle::caption, vornSemibold); }

} // namespace

// Members are initialised in the order the class declares them, not the order written here. That
// order matters: options.services has to be read before options is moved away, and m_accent reads
// the palette from m_options, which must be filled by then.
VornFeedbackSheet::VornFeedbackSheet(VornFeedbackSheetState::Inputs inputs, std::function<void()> onClose,
                                     Options options, QWidget* parent)
    : QWidget(parent), m_state(new VornFeedbackSheetState(std::move(inputs), options.services, this)),
      m_onClose(std::move(onClose)), m_options(std::move(options)), m_accent(accentColor(m_options.palette)) {
    setLayoutDirection(vornLayoutDirection(m_state->inputs().language));
    setMinimumSize(560, 540);

    VornBackdropConfiguration backdrop;
    backdrop.palette = m_options.palette;
    // Backdrop and scroll area are plain children in no layout. lower() keeps the backdrop behind
    // the rest, and resizeEvent() gives both their size.
    m_backdrop = new VornGroundBackground(backdrop, this, m_options.scheduler, m_options.desktopSettings);
    m_backdrop->lower();

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setAttribute(Qt::WA_TranslucentBackground);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* content = transparentWidget();
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(16);
    stack->addWidget(buildHeader());
    m_composer = buildComposer();
    stack->addWidget(m_composer);
    // Created empty; rebuildReceipt() fills it through m_receiptLayout when there is a receipt,
    // and refreshFace() shows either this holder or the composer.
    m_receiptHolder = transparentWidget();
    m_receiptHolder->setObjectName(QStringLiteral("receipt"));
    m_receiptLayout = column(m_receiptHolder, 0);
    stack->addWidget(m_receiptHolder);
    stack->addStretch(1);
    m_scroll->setWidget(content);
    content->setAutoFillBackground(false); // setWidget turns it on; the backdrop shows through

    // Without a close callback there is nothing to call, so the shortcut, the header's close
    // button and the receipt's Done button are all left out.
    if (m_onClose) {
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        // Lets Escape work while the focus is in a field inside the sheet, and not when it is
        // elsewhere in the window.
        escape->setContext(Qt::WidgetWithChildrenShortcut);
        connect(escape, &QShortcut::activated, this, [this] { m_onClose(); });
    }

    connect(m_state, &VornFeedbackSheetState::kindChanged, this, &VornFeedbackSheet::refreshKinds);
    connect(m_state, &VornFeedbackSheetState::fieldsChanged, this, &VornFeedbackSheet::refreshFields);
    connect(m_state, &VornFeedbackSheetState::screenshotsChanged, this, &VornFeedbackSheet::rebuildThumbnails);
    connect(m_state, &VornFeedbackSheetState::errorChanged, this, &VornFeedbackSheet::refreshError);
    connect(m_state, &VornFeedbackSheetState::statusHintChanged, this, &VornFeedbackSheet::refreshHint);
    connect(m_state, &VornFeedbackSheetState::submittingChanged, this, &VornFeedbackSheet::refreshSubmitting);
    connect(m_state, &VornFeedbackSheetState::receiptChanged, this, &VornFeedbackSheet::refreshFace);
    // Signals only report later changes, so the state's starting values are brought in by hand.
    // This has to come last, since these methods use the banner, hint, thumbnail and receipt
    // widgets built above.
    refreshKinds();
    refreshError();
    refreshHint();
    rebuildThumbnails();
    refreshFace();
}

VornFeedbackSheet::~VornFeedbackSheet() = default;

// Uses the language given to the sheet, not the application's current one, so the form stays in a
// single language.
QString VornFeedbackSheet::text(std::string_view en, std::string_view tr) const {
    return QString::fromStdString(vornText(en, tr, m_state->inputs().language));
}

// Looks a widget up by its object name and gives null when there is none. The names set while
// building are therefore relied on and must stay as they are; for a name used several times, such
// as "tile", only one match is returned.
QWidget* VornFeedbackSheet::part(const QString& name) const { return findChild<QWidget*>(name); }

void VornFeedbackSheet::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_backdrop->setGeometry(rect());
    m_scroll->setGeometry(rect());
}

void VornFeedbackSheet::keyPressEvent(QKeyEvent* event) {
    // Escape reaches here when no shortcut took it (the window is not the active one).
    if (m_onClose && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        m_onClose();
        return;
    }
    QWidget::keyPressEvent(event);
}

QWidget* VornFeedbackSheet::buildHeader() {
    auto* header = transparentWidget();
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->setAlignment(Qt::AlignTop);
    const std::string& appName = m_state->inputs().appName;
    const std::optional<VornAppIdentity> identity = VornAppIdentities::resolve(appName);
    // An app name that resolves to no known identity falls back to the mark of the running app.
    auto* mark = new VornBrandMark(28, identity ? VornBrandMarkStyle::app(*identity) : VornBrandMarkStyle::currentApp());
    row->addWidget(mark, 0, Qt::AlignTop);
    auto* titles = transparentWidget();
    auto* titleColumn = column(titles, 4);
    titleColumn->addWidget(vornPlainLabel(text("We continuously improve our programs by listening to you",
                                          "Sizi dinleyerek programlarımızı sürekli geliştiriyoruz"),
                                     vornFont(16, QFont::Bold), Qt::white, true));
    // The app name opens the sentence in Turkish and stands in the middle of it otherwise, so each
    // branch joins its own pieces around the name.
    const QString subtitle =
        m_state->inputs().language == VornLanguage::tr
            ? qs(appName) + text("", " içinde bir hata mı gördünüz, özellik öneriniz ya da yeni bir program fikriniz mi "
                                     "var? E-postanız ve ekran görüntüsüyle bize yazın.")
            : text("Spotted a bug in ", "") + qs(appName) +
                  text(", have a feature wish, or a new app idea? Share your email and an optional screenshot.", "");
    titleColumn->addWidget(vornPlainLabel(subtitle, vornFont(VornTextStyle::caption), G::textSecondary(), true));
    row->addWidget(titles, 1);
    if (m_onClose) {
        auto* close = new SymbolButton("xmark.circle.fill", 18, G::textSecondary(), text("Close", "Kapat"));
        close->setObjectName(QStringLiteral("close"));
        connect(close, &QAbstractButton::clicked, this, [this] { m_onClose(); });
        row->addWidget(close, 0, Qt::AlignTop);
    }
    return header;
}

QWidget* VornFeedbackSheet::buildComposer() {
    auto* composer = transparentWidget();
    auto* layout = column(composer, 14);
    layout->addWidget(buildKindCard());
    layout->addWidget(buildFieldsCard());
    layout->addWidget(buildScreenshotsCard());

    // The banner is built once with an empty text; refreshError() fills it and decides whether it
    // is seen.
    m_banner = new RoundedPanel(10, vornColor(0xFF647C, 0.22));
    m_banner->setObjectName(QStringLiteral("banner"));
    auto* bannerRow = new QHBoxLayout(m_banner);
    bannerRow->setContentsMargins(10, 10, 10, 10);
    bannerRow->setSpacing(8);
    bannerRow->addWidget(new VornSymbolView("exclamationmark.triangle.fill", 13, G::warning()), 0, Qt::AlignVCenter);
    m_bannerText = vornPlainLabel({}, vornFont(VornTextStyle::caption), Qt::white, true);
    bannerRow->addWidget(m_bannerText, 1);
    layout->addWidget(m_banner);

    layout->addWidget(buildFooter());
    return composer;
}

QWidget* VornFeedbackSheet::buildKindCard() {
    auto* card = new VornGlassCard(14, 14);
    QVBoxLayout* layout = card->contentLayout();
    layout->setSpacing(10);
    layout->addWidget(vornPlainLabel(text("What is this about?", "Konu türü"), captionSemibold(), G::textSecondary()));
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(8);
    grid->setHorizontalSpacing(8);
    int index = 0;
    for (const VornFeedbackKind kind : allCases<VornFeedbackKind>()) {
        auto* button = new KindButton(kind, QString::fromStdString(VornFeedbackKinds::title(kind, m_state->inputs().language)),
                                      m_accent);
        button->setObjectName(QStringLiteral("kind.") + qs(rawValue(kind)));
        // A click only tells the state. The highlight moves when kindChanged reaches
        // refreshKinds(), so it shows the state's kind even when that changes by another way.
        connect(button, &QAbstractButton::clicked, this, [this, kind] { m_state->setKind(kind); });
        // Fills two columns row by row: index 2 goes to row 1, column 0, and index 3 to row 1,
        // column 1.
        grid->addWidget(button, index / 2, index % 2);
        // Stored as a plain widget and cast back to KindButton in refreshKinds() without a check,
        // so nothing else may be put in this list.
        m_kindButtons.push_back(button);
        ++index;
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    return card;
}

QWidget* VornFeedbackSheet::buildFieldsCard() {
    auto* card = new VornGlassCard(14, 14);
    QVBoxLayout* layout = card->contentLayout();
    layout->setSpacing(12);
    // Puts a caption above a control and returns the holder, which becomes the control's parent
    // through its layout.
    const auto field = [&](const QString& label, QWidget* control) {
        auto* holder = transparentWidget();
        auto* col = column(holder, 4);
        col->addWidget(vornPlainLabel(label, captionSemibold(), G::textSecondary()));
        col->addWidget(control);
        return holder;
    };
    // The name becomes the object name by which part() finds the field.
    const auto line = [&](const char* name, const QString& placeholder) {
        auto* edit = new QLineEdit;
        edit->setObjectName(QString::fromLatin1(name));
        edit->setPlaceholderText(placeholder);
        vornGlassInputField(*edit, 7, 8, 5);
        return edit;
    };
    m_email = line("email", text("you@example.com", "siz@ornek.com"));
    m_name = line("name", text("Optional", "Opsiyonel"));
    m_subject = line("subject", text("Summarize in one line…", "Konuyu tek cümlede özetleyin…"));
    auto* pair = new QHBoxLayout;
    pair->setSpacing(10);
    pair->addWidget(field(text("Your Email *", "E-posta Adresiniz *"), m_email), 1);
    pair->addWidget(field(text("Name (optional)", "Adınız (opsiyonel)"), m_name), 1);
    layout->addLayout(pair);
    layout->addWidget(field(text("Short Title *", "Kısa Başlık *"), m_subject));

    auto* editorPanel = new RoundedPanel(8, G::surface1(), G::borderSubtle());
    auto* editorLayout = column(editorPanel, 0);
    editorLayout->setContentsMargins(6, 6, 6, 6);
    m_message = new QPlainTextEdit;
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setFrameShape(QFrame::NoFrame);
    m_message->setFont(vornFont(13));
    // The panel adds a margin of 6 above and below, so 93 for the editor makes the whole box at
    // least 105 high.
    m_message->setMinimumHeight(105 - 12);
    m_message->viewport()->setAutoFillBackground(false);
    m_message->setAttribute(Qt::WA_TranslucentBackground);
    m_message->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: rgba(255,255,255,245); }"));
    editorLayout->addWidget(m_message);
    layout->addWidget(field(text("Details *", "Detaylar / Fikriniz *"), editorPanel));

    // textEdited fires for typing but not for setText(), so values written by refreshFields() are
    // not sent back to the state.
    connect(m_email, &QLineEdit::textEdited, m_state, &VornFeedbackSheetState::setEmail);
    connect(m_name, &QLineEdit::textEdited, m_state, &VornFeedbackSheetState::setSenderName);
    connect(m_subject, &QLineEdit::textEdited, m_state, &VornFeedbackSheetState::setSubject);
    // The multi-line editor has no signal for user edits alone: textChanged also fires after
    // setPlainText(). The comparison in refreshFields() is what stops the two from calling each
    // other endlessly.
    connect(m_message, &QPlainTextEdit::textChanged, this, [this] { m_state->setMessage(m_message->toPlainText()); });
    return card;
}

QWidget* VornFeedbackSheet::buildScreenshotsCard() {
    auto* card = new VornGlassCard(14, 14);
    QVBoxLayout* layout = card->contentLayout();
    layout->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->addWidget(new VornSymbolView("photo.on.rectangle.angled", 12, Qt::white), 0, Qt::AlignVCenter);
    header->addWidget(vornPlainLabel(text("Screenshots (optional, up to 5)", "Ekran Görüntüleri (opsiyonel, en fazla 5)"),
                                captionSemibold(), Qt::white));
    header->addStretch(1);
    auto* paste = new VornGlassButton(text("Paste Clipboard", "Panodan Yapıştır"));
    paste->setObjectName(QStringLiteral("paste"));
    paste->setSymbolName("doc.on.clipboard");
    auto* choose = new VornGlassButton(text("Choose Image…", "Görsel Seç…"));
    choose->setObjectName(QStringLiteral("choose"));
    choose->setSymbolName("plus.circle");
    header->addWidget(paste);
    header->addWidget(choose);
    // Both buttons only ask the state. New pictures come back through screenshotsChanged and
    // rebuildThumbnails(), and a hint through refreshHint().
    connect(paste, &QAbstractButton::clicked, m_state, &VornFeedbackSheetState::pasteFromClipboard);
    connect(choose, &QAbstractButton::clicked, m_state, &VornFeedbackSheetState::pickScreenshotsFromDisk);
    layout->addLayout(header);

    m_hint = vornPlainLabel({}, vornFont(VornTextStyle::caption2), G::textSecondary(), true);
    m_hint->setObjectName(QStringLiteral("hint"));
    layout->addWidget(m_hint);

    auto* strip = new QScrollArea;
    strip->setObjectName(QStringLiteral("thumbnails"));
    strip->setFrameShape(QFrame::NoFrame);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setWidgetResizable(true);
    strip->viewport()->setAutoFillBackground(false);
    strip->setAttribute(Qt::WA_TranslucentBackground);
    strip->horizontalScrollBar()->setFixedHeight(0); // scrolls without showing a bar
    // This row stays for the life of the sheet; only its content is replaced when the pictures
    // change.
    m_thumbnailRow = transparentWidget();
    strip->setWidget(m_thumbnailRow);
    m_thumbnailRow->setAutoFillBackground(false);
    m_thumbnailStrip = strip;
    layout->addWidget(strip);
    return card;
}

QWidget* VornFeedbackSheet::buildFooter() {
    auto* footer = transparentWidget();
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* browser = new VornGlassButton(text("Open in Browser", "Tarayıcıda Aç"));
    browser->setObjectName(QStringLiteral("browser"));
    browser->setSymbolName("safari");
    connect(browser, &QAbstractButton::clicked, this, [this] { m_state->openInBrowser(); });
    row->addWidget(browser);
    row->addStretch(1);
    const VornFeedbackSheetState::Inputs& inputs = m_state->inputs();
    auto* version = vornPlainLabel(qs(inputs.appName) + QStringLiteral(" v") + qs(inputs.version.shortVersion),
                              vornFont(VornTextStyle::caption2, QFont::Normal, true), G::textMuted());
    version->setObjectName(QStringLiteral("version"));
    row->addWidget(version);
    // The system scheduler stands in when the options name none. AccentButton keeps a reference,
    // so a scheduler passed in has to outlive the sheet.
    VornScheduler& scheduler = m_options.scheduler != nullptr ? *m_options.scheduler : VornScheduler::system();
    auto* send = new AccentButton(text("Send Feedback", "Geri Bildirimi Gönder"), m_accent, scheduler);
    send->setObjectName(QStringLiteral("send"));
    connect(send, &QAbstractButton::clicked, m_state, &VornFeedbackSheetState::submitFeedback);
    // Kept under its base type and cast back to AccentButton in refreshSubmitting(), so it must go
    // on pointing to that class.
    m_send = send;
    row->addWidget(send);
    return footer;
}

void VornFeedbackSheet::refreshKinds() {
    for (QWidget* widget : m_kindButtons) {
        auto* button = static_cast<KindButton*>(widget);
        button->setSelected(button->kind() == m_state->kind());
    }
}

// Writes a field only when it differs from the state. While the user types, the state holds the
// same text already, and setting it again would throw the cursor to the end and clear the undo
// history.
void VornFeedbackSheet::refreshFields() {
    const auto sync = [](QLineEdit* edit, const QString& value) {
        if (edit->text() != value) {
            edit->setText(value);
        }
    };
    sync(m_email, m_state->email());
    sync(m_name, m_state->senderName());
    sync(m_subject, m_state->subject());
    if (m_message->toPlainText() != m_state->message()) {
        m_message->setPlainText(m_state->message());
    }
}

void VornFeedbackSheet::refreshError() {
    const std::optional<QString>& error = m_state->errorMessage();
    m_bannerText->setText(error.value_or(QString()));
    // An absent error hides the whole banner, so it takes no room in the layout.
    m_banner->setVisible(error.has_value());
}

void VornFeedbackSheet::refreshHint() {
    const std::optional<QString>& hint = m_state->statusHint();
    m_hint->setText(hint.value_or(QString()));
    m_hint->setVisible(hint.has_value());
}

// Disabling the button while a submission is running keeps a second click from starting another
// one. The text is changed along with the busy flag because both affect the button's width.
void VornFeedbackSheet::refreshSubmitting() {
    auto* send = static_cast<AccentButton*>(m_send);
    const bool submitting = m_state->isSubmitting();
    send->setText(submitting ? text("Sending…", "Gönderiliyor…") : text("Send Feedback", "Geri Bildirimi Gönder"));
    send->setEnabled(!submitting);
    send->setBusy(submitting);
}

void VornFeedbackSheet::rebuildThumbnails() {
    // The old layout has to go first, since a widget that still has one does not accept another.
    // Deleting it leaves the tiles alive as children of the row, so they are deleted next.
    delete m_thumbnailRow->layout();
    // Direct children only: deleting a tile deletes what is inside it, and a full search would
    // list those inner widgets too and delete them twice.
    qDeleteAll(m_thumbnailRow->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    auto* row = new QHBoxLayout(m_thumbnailRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    for (const VornFeedbackScreenshot& shot : m_state->screenshots()) {
        auto* tile = new RoundedPanel(10, G::surface1());
        tile->setObjectName(QStringLiteral("tile"));
        // The 112-wide picture plus a margin of 6 on each side.
        tile->setFixedWidth(124);
        auto* col = column(tile, 4);
        col->setContentsMargins(6, 6, 6, 6);
        const QImage picture = m_state->thumbnail(shot.id);
        // A screenshot without a thumbnail still gets a tile with its size and remove button, so
        // it can be taken out again.
        if (!picture.isNull()) {
            col->addWidget(new Thumbnail(picture));
        }
        auto* sizeRow = new QHBoxLayout;
        sizeRow->setSpacing(4);
        auto* size = vornPlainLabel(qs(shot.formattedSize()), vornFont(VornTextStyle::caption2, QFont::Normal, true),
                               G::textMuted());
        sizeRow->addWidget(size);
        sizeRow->addStretch(1);
        auto* remove = new SymbolButton("xmark.circle.fill", 11, G::danger(),
                                        text("Remove", "Kaldır") + QStringLiteral(" ") + qs(shot.filename));
        remove->setObjectName(QStringLiteral("remove"));
        // Copied because shot refers to an entry in the state's list, which may have changed or
        // gone by the time the button is clicked.
        const VornUUID id = shot.id;
        connect(remove, &QAbstractButton::clicked, m_state, [this, id] { m_state->removeScreenshot(id); });
        sizeRow->addWidget(remove);
        col->addLayout(sizeRow);
        row->addWidget(tile, 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
    // Hidden when there are no screenshots, so no empty band is left in the card.
    m_thumbnailStrip->setVisible(!m_state->screenshots().empty());
    const bool pictures = std::any_of(m_state->screenshots().begin(), m_state->screenshots().end(),
                                      [this](const VornFeedbackScreenshot& s) { return !m_state->thumbnail(s.id).isNull(); });
    // Adds up a tile's margins of 6, the picture, the gap of 4 and an 18-high size row: 6 + 68 + 4
    // + 18 + 6 = 102. When no screenshot has a picture, the strip shrinks to 6 + 18 + 6 = 30. One
    // picture is enough for the full height.
    m_thumbnailStrip->setFixedHeight(pictures ? 6 + VornFeedbackSheetState::thumbnailHeight + 4 + 18 + 6 : 6 + 18 + 6);
}

// Empties the holder and builds a new card from the state's receipt, so a second submission does
// not add to the first one's card. Without a receipt the holder stays empty.
void VornFeedbackSheet::rebuildReceipt() {
    while (QLayoutItem* item = m_receiptLayout->takeAt(0)) {
        // takeAt() hands the item over but the item does not own its widget, so both are deleted,
        // the widget first because it is reached through the item.
        delete item->widget();
        delete item;
    }
    const std::optional<VornFeedbackReceipt>& receipt = m_state->receipt();
    if (!receipt) {
        return;
    }
    auto* card = new VornGlassCard(20, 14);
    QVBoxLayout* layout = card->contentLayout();
    layout->setSpacing(12);
    auto* thanks = new QHBoxLayout;
    thanks->setSpacing(8);
    thanks->addWidget(new VornSymbolView("checkmark.seal.fill", 22, G::success()), 0, Qt::AlignVCenter);
    thanks->addWidget(vornPlainLabel(text("Thank you for sharing!", "Zaman ayırıp yazdığınız için teşekkürler!"),
                                vornFont(VornTextStyle::headline), Qt::white, true),
                      1);
    layout->addLayout(thanks);
    auto* message = vornPlainLabel(qs(receipt->message), vornFont(VornTextStyle::callout), G::textSecondary(), true);
    message->setObjectName(QStringLiteral("receiptMessage"));
    layout->addWidget(message);
    auto* reference = new QHBoxLayout;
    reference->setSpacing(10);
    auto* badge = new RoundedPanel(8, G::surface2());
    auto* badgeLayout = column(badge, 0);
    badgeLayout->setContentsMargins(10, 5, 10, 5);
    auto* code = vornPlainLabel(text("Reference", "Takip Kodu") + QStringLiteral(": ") + qs(receipt->referenceCode),
                           vornFont(VornTextStyle::caption, QFont::Bold, true), Qt::white);
    code->setObjectName(QStringLiteral("reference"));
    // Lets the user mark and copy the reference code.
    code->setTextInteractionFlags(Qt::TextSelectableByMouse);
    badgeLayout->addWidget(code);
    reference->addWidget(badge);
    // Zero is not worth showing, and readReply() passes on a negative count from the server
    // unchanged, so both are left out here.
    if (receipt->attachmentsCount >= 1) {
        auto* count = vornPlainLabel(QString::fromUtf8("\U0001F4F7 ") + QString::number(receipt->attachmentsCount),
                                vornFont(VornTextStyle::caption), G::textSecondary());
        count->setObjectName(QStringLiteral("attachments"));
        reference->addWidget(count);
    }
    reference->addStretch(1);
    layout->addLayout(reference);
    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(0, 4, 0, 0);
    auto* another = new VornGlassButton(text("Send Another Note", "Yeni Bildirim Gönder"));
    another->setObjectName(QStringLiteral("another"));
    // Only resets the state; the form returns when receiptChanged leads to refreshFace().
    connect(another, &QAbstractButton::clicked, m_state, &VornFeedbackSheetState::startOver);
    actions->addWidget(another);
    actions->addStretch(1);
    if (m_onClose) {
        VornScheduler& scheduler = m_options.scheduler != nullptr ? *m_options.scheduler : VornScheduler::system();
        auto* done = new AccentButton(text("Done", "Tamam"), m_accent, scheduler);
        done->setObjectName(QStringLiteral("done"));
        connect(done, &QAbstractButton::clicked, this, [this] { m_onClose(); });
        actions->addWidget(done);
    }
    layout->addLayout(actions);
    m_receiptLayout->addWidget(card);
}

// The receipt is rebuilt before the faces are switched, so the card is complete when it appears.
// The composer is hidden, not destroyed, which keeps the pointers to its fields usable by the
// other refresh methods while the receipt is showing.
void VornFeedbackSheet::refreshFace() {
    rebuildReceipt();
    const bool showReceipt = m_state->receipt().has_value();
    m_composer->setVisible(!showReceipt);
    m_receiptHolder->setVisible(showReceipt);
}
