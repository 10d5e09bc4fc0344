#pragma once
// A symbol as a widget: draws a VornSymbols name at a fixed size and tint, at the pixel ratio of
// whatever screen it is painted on. For rows that pair a symbol with a label.

#include <QColor>
#include <QWidget>

#include <string>

class VornSymbolView final : public QWidget {
    Q_OBJECT
public:
    VornSymbolView(std::string name, int pixels, QColor tint, QWidget* parent = nullptr);

    const std::string& name() const { return m_name; }
    const QColor& tint() const { return m_tint; }
    void setSymbol(std::string name, QColor tint);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string m_name;
    QColor m_tint;
};
