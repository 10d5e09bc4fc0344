#pragma once
// A short confirmation or error in a dark capsule: a check-mark circle in `success` or a warning
// triangle in `warning`, then the message as plain text. The banner never takes clicks (they reach
// what lies below), and its soft shadow is a blurred capsule made once per size, so a moving
// backdrop behind it costs no blur per frame. Showing, hiding and timing are the caller's.

#include <QImage>
#include <QWidget>

class QLabel;
class VornSymbolView;

class VornToastBanner final : public QWidget {
    Q_OBJECT
public:
    VornToastBanner(const QString& message, bool isError, QWidget* parent = nullptr);

    void setMessage(const QString& message, bool isError);
    QString message() const;
    bool isError() const { return m_isError; }
    /// Where the capsule sits inside the widget; the rest is room for the shadow.
    QRect capsuleRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshIcon();

    bool m_isError;
    VornSymbolView* m_icon;
    QLabel* m_text;
    QImage m_shadow;      // the blurred capsule for m_shadowSize
    QSize m_shadowSize;
};
