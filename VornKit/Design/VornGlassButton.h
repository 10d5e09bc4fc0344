#pragma once
// The suite's two button looks as real buttons: the translucent glass button for ordinary and
// toggle actions, and the light primary button for the main action. The rounded shape is the
// hit area; the label is one line (symbol, then text), elided when squeezed.

#include <QAbstractButton>
#include <QColor>
#include <QFont>

#include <string>

class QVariantAnimation;

class VornGlassButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit VornGlassButton(const QString& text = {}, QWidget* parent = nullptr);

    /// Active buttons fill with surface3 and stroke with borderStrong (a toggle that is on).
    bool isActive() const { return m_active; }
    void setActive(bool active);
    /// A symbol (VornSymbols name) before the text; empty for none.
    void setSymbolName(std::string name);
    /// While on, a spinning progress indicator stands in the label in the symbol's place.
    void setSpinning(bool spinning);
    bool isSpinning() const { return m_spin != nullptr; }
    /// The colour of the label's text and symbol (textPrimary when not set), e.g. danger.
    void setTint(const QColor& tint);
    /// The label's font (12.5 pt medium when not set), e.g. smaller so a long label fits a narrow segment.
    const QFont& labelFont() const { return m_font; }
    void setLabelFont(const QFont& font);
    /// Side padding of the label (11 when not set); narrow segments use less.
    void setHorizontalPadding(double padding);
    /// Room the label may use inside this button at the given width.
    double labelWidthFor(double buttonWidth) const { return buttonWidth - 2 * m_padX; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    bool m_active = false;
    QColor m_tint;
    std::string m_symbol;
    QFont m_font;
    double m_padX = 11;
    QVariantAnimation* m_spin = nullptr;
};

class VornPrimaryButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit VornPrimaryButton(const QString& text = {}, QWidget* parent = nullptr);

    /// A symbol (VornSymbols name) before the text; empty for none.
    void setSymbolName(std::string name);
    /// While on, a spinning progress indicator stands in the label in the symbol's place.
    void setSpinning(bool spinning);
    bool isSpinning() const { return m_spin != nullptr; }
    /// The current scale of the press animation: 1 at rest, 0.98 fully pressed.
    double pressScale() const { return m_scale; }
    /// The 120 ms ease-out animation between the two scales.
    QVariantAnimation& pressAnimation() { return *m_animation; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void animateTo(double scale);

    std::string m_symbol;
    QFont m_font;
    double m_scale = 1.0;
    QVariantAnimation* m_animation;
    QVariantAnimation* m_spin = nullptr;
};
