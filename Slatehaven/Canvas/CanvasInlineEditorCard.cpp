/*
 * Floats a small editor for a node's title and subtitle over the canvas.
 * `CanvasInlineEditorPlacement::make` turns the node's frame on screen into a card width and
 * centre, and `place` turns those into whole-pixel widget geometry. `setContent` fills the fields
 * and the texts for a language, and `takeFocus` readies the title for typing. Typing goes out
 * through `titleEdited` and `subtitleEdited`, while the check mark, Save and Return ask for a
 * commit, and Cancel and Escape for a cancel. The card only reports these requests: it neither
 * stores the label nor hides itself.
 */
#include "Slatehaven/Canvas/CanvasInlineEditorCard.h"

#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGlassInputField.h"
#include "VornKit/Design/VornShapes.h"
#include "VornKit/Design/VornSymbolView.h"
#include "VornKit/Design/VornSymbols.h"
#include "VornKit/Design/VornTypography.h"
#include "VornKit/Localization/VornLocalizationStore.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// A borderless button showing only a symbol.
class SymbolButton final : public QAbstractButton {
public:
    SymbolButton(std::string symbol, QColor tint, QWidget* parent)
        : QAbstractButton(parent), m_symbol(std::move(symbol)), m_tint(std::move(tint)) {
        setFixedSize(18, 18);
        setCursor(Qt::ArrowCursor);
        // Taking no focus keeps the caret in the line edit while the button is clicked.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(isDown() ? 0.7 : 1);
        // One point in on each side leaves a 16 × 16 symbol in the 18 × 18 button.
        VornSymbols::paint(painter, QRectF(rect()).adjusted(1, 1, -1, -1), m_symbol, m_tint);
    }

private:
    std::string m_symbol;
    QColor m_tint;
};

} // namespace

// Works in the canvas's screen points and expects `screenFrame` in the same ones. The centre
// follows the node's centre until the card would come too near an edge.
CanvasInlineEditorPlacement CanvasInlineEditorPlacement::make(const CanvasRect& screenFrame, CanvasSize canvas) {
    CanvasInlineEditorPlacement placement;
    // A negative size counts as zero, so the centre falls back to the frame's own x and y.
    const double width = std::max(screenFrame.width, 0.0);
    const double height = std::max(screenFrame.height, 0.0);
    // 44 wider than the node, held within 220 ... 360: a node 100 wide gives 144 and so 220, one
    // 250 wide gives 294, one 400 wide gives 360. With 220 on a canvas 800 wide the centre stays
    // within 126 ... 674, which leaves 16 free at either side.
    placement.width = std::max(std::min(width + 44, 360.0), 220.0);
    const double cx = screenFrame.x + width / 2;
    const double cy = screenFrame.y + height / 2;
    // The left and top bounds win on a canvas too small for the card.
    placement.centre = {std::max(std::min(cx, canvas.width - placement.width / 2 - 16), placement.width / 2 + 16),
                        std::max(std::min(cy, canvas.height - 84), 84.0)};
    return placement;
}

CanvasInlineEditorCard::CanvasInlineEditorCard(QWidget* parent) : QFrame(parent) {
    // No background is filled in for the card, so the corners outside the rounded shape drawn in
    // `paintEvent` show what lies beneath.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(6);

    auto* header = new QHBoxLayout();
    header->setSpacing(6);
    m_symbol = new VornSymbolView("rectangle", static_cast<int>(vornPixelSize(VornTextStyle::caption)),
                                  accentColor(VornProductPalette::deepIndigo), this);
    m_header = new QLabel(this);
    m_header->setTextFormat(Qt::PlainText);
    m_header->setFont(vornFont(VornTextStyle::caption, vornSemibold));
    QPalette headerPalette = m_header->palette();
    headerPalette.setColor(QPalette::WindowText, VornGlassTokens::textSecondary());
    m_header->setPalette(headerPalette);
    m_check = new SymbolButton("checkmark.circle.fill", VornGlassTokens::success(), this);
    header->addWidget(m_symbol);
    header->addWidget(m_header);
    header->addStretch(1);
    header->addWidget(m_check);
    column->addLayout(header);

    m_title = new QLineEdit(this);
    vornGlassInputField(*m_title, 6, 8, 4);
    m_subtitle = new QLineEdit(this);
    vornGlassInputField(*m_subtitle, 6, 8, 4);
    m_subtitle->setFont(vornFont(VornTextStyle::caption));
    column->addWidget(m_title);
    column->addWidget(m_subtitle);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    m_cancel = new VornGlassButton(QString(), this);
    m_save = new VornPrimaryButton(QString(), this);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);

    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, static_cast<int>(0.45 * 255)));
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 8);
    setGraphicsEffect(shadow);

    // `textEdited` fires for the user's typing but not for `setText`, so `setContent` can fill the
    // fields without its text coming back as an edit.
    connect(m_title, &QLineEdit::textEdited, this, &CanvasInlineEditorCard::titleEdited);
    connect(m_subtitle, &QLineEdit::textEdited, this, &CanvasInlineEditorCard::subtitleEdited);
    // Both fields send their key presses through `eventFilter` first, which is how Return and
    // Escape are caught while a field has the focus.
    m_title->installEventFilter(this);
    m_subtitle->installEventFilter(this);
    connect(m_check, &QAbstractButton::clicked, this, &CanvasInlineEditorCard::commitRequested);
    connect(m_save, &QAbstractButton::clicked, this, &CanvasInlineEditorCard::commitRequested);
    connect(m_cancel, &QAbstractButton::clicked, this, &CanvasInlineEditorCard::cancelRequested);
    // Must come last, since it writes to the symbol, labels, fields and buttons made above. Until
    // then the header and both buttons have no text.
    setContent(CanvasNodeKind::rectangle, {}, {}, VornLanguage::en);
}

bool CanvasInlineEditorCard::eventFilter(QObject* watched, QEvent* event) {
    // A line edit passes Return on to its parents once it has reported it; here the Return that
    // saves the label is used up, so no shortcut of the window opens the editor straight again.
    if ((watched == m_title || watched == m_subtitle) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit commitRequested();
            return true;
        }
        // Escape is used up as well and goes no further than the card. Other keys fall through to
        // the field as usual.
        if (key == Qt::Key_Escape) {
            emit cancelRequested();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void CanvasInlineEditorCard::setContent(CanvasNodeKind kind, const std::string& title, const std::string& subtitle,
                                        VornLanguage language) {
    m_symbol->setSymbol(std::string(symbolName(kind)), accentColor(VornProductPalette::deepIndigo));
    m_header->setText(q(vornText("Edit Label", "Etiketi Düzenle", language)));
    m_title->setPlaceholderText(q(vornText("Title", "Başlık", language)));
    m_subtitle->setPlaceholderText(q(vornText("Subtitle (optional)", "Alt başlık (isteğe bağlı)", language)));
    m_cancel->setText(q(vornText("Cancel", "İptal", language)));
    m_save->setText(q(vornText("Save", "Kaydet", language)));
    // Setting the text moves the caret to the end and drops the selection and undo history.
    // Skipping equal text lets a caller send back what was just typed without disturbing the
    // caret.
    if (m_title->text() != q(title)) {
        m_title->setText(q(title));
    }
    if (m_subtitle->text() != q(subtitle)) {
        m_subtitle->setText(q(subtitle));
    }
}

void CanvasInlineEditorCard::place(const CanvasInlineEditorPlacement& placement) {
    const int width = static_cast<int>(std::lround(placement.width));
    // `heightForWidth` gives -1 when the layout's height does not depend on its width; the size
    // hint then decides.
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setFixedWidth(width);
    resize(width, height);
    // Centres on the rounded width the card really has. A centre x of 126 with a width of 220 puts
    // the left edge at 16.
    move(static_cast<int>(std::lround(placement.centre.x() - width / 2.0)),
         static_cast<int>(std::lround(placement.centre.y() - height / 2.0)));
}

void CanvasInlineEditorCard::takeFocus() {
    m_title->setFocus(Qt::OtherFocusReason);
    // With the whole title selected, the first key typed replaces it.
    m_title->selectAll();
}

void CanvasInlineEditorCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    vornFillRounded(painter, bounds, 12, vornColor(0x0F1739, 0.96));
    // 1.4 wide inside the edge.
    painter.setPen(QPen(vornColor(0x7CA4FF, 0.8), 1.4));
    painter.setBrush(Qt::NoBrush);
    // Half the 1.4 pen is 0.7, so moving the path in by that much keeps the stroke from being cut
    // off at the widget's edge. The radius shrinks alike, 12 - 0.7 = 11.3, to stay parallel to the
    // fill's corners.
    painter.drawPath(vornContinuousRoundedRect(bounds.adjusted(0.7, 0.7, -0.7, -0.7), 11.3));
}
