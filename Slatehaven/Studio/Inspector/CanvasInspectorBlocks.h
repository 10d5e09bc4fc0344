#pragma once
// Small painted pieces every inspector section is made of: the group caption, a colour chip of
// a swatch grid and an icon-only command button.

#include "VornKit/Localization/VornLanguage.h"

#include <QAbstractButton>
#include <QLabel>

#include <cstdint>
#include <string>
#include <string_view>

/// The caption heading a group: 10 px bold in textMuted.
QLabel* makeInspectorCaption(std::string_view en, std::string_view tr, VornLanguage language,
                             QWidget* parent = nullptr);

/// One colour chip: 22 high, as wide as its cell, a ring drawn inside its edge: 2 px solid white
/// when selected (with a dark ink line inside it on light chips), else 1 px at 24 % (white, or
/// dark ink on light chips). Only the low 24 bits of the colour count.
class CanvasSwatchButton final : public QAbstractButton {
    Q_OBJECT

public:
    CanvasSwatchButton(std::uint32_t hex, bool selected, QWidget* parent = nullptr);

    std::uint32_t hex() const { return m_hex; }
    bool isMarked() const { return m_selected; }
    void setMarked(bool selected);

    QSize sizeHint() const override { return {28, 22}; }
    QSize minimumSizeHint() const override { return {12, 22}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::uint32_t m_hex;
    bool m_selected;
};

/// An icon-only button filling its share of a row, at least 26 high, with a verbatim tooltip.
class CanvasIconActionButton final : public QAbstractButton {
    Q_OBJECT

public:
    CanvasIconActionButton(std::string symbol, const std::string& help, QWidget* parent = nullptr);

    const std::string& symbol() const { return m_symbol; }

    QSize sizeHint() const override { return {36, 26}; }
    QSize minimumSizeHint() const override { return {20, 26}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string m_symbol;
};
