#pragma once
// The brand mark: the suite mark alone, or an app's emblem, shown at 18 px and up beside the suite
// mark and a thin divider (the lockup).

#include "VornKit/Foundation/VornAppIdentity.h"

#include <QWidget>

#include <functional>
#include <optional>

class QPainter;

/// Whose mark to show: an app of the catalogue, the running app, or the suite mark alone.
struct VornBrandMarkStyle {
    enum class Kind { app, currentApp, tessaroSuite };
    Kind kind = Kind::tessaroSuite;
    VornAppIdentity identity{};

    static VornBrandMarkStyle app(VornAppIdentity identity) { return {Kind::app, identity}; }
    static VornBrandMarkStyle currentApp() { return {Kind::currentApp, {}}; }
    static VornBrandMarkStyle tessaroSuite() { return {Kind::tessaroSuite, {}}; }
};

class VornBrandMark final : public QWidget {
    Q_OBJECT
public:
    /// Tells which suite app this process is; VornAppIdentities::current by default.
    using CurrentAppResolver = std::function<std::optional<VornAppIdentity>()>;

    static constexpr double automaticLockupMinSize = 18;
    /// The side of the suite mark in a lockup: the smallest whole number ≥ size × 1.18.
    static double suiteMarkSize(double size);
    /// The suite mark's three pieces, filled with the base and sheen gradients, scaled into `rect`.
    static void paintSuiteMark(QPainter& painter, const QRectF& rect);

    /// `size` is the emblem's side (or the bare suite mark's); `showSuiteMark` unset lets the size decide.
    VornBrandMark(double size, VornBrandMarkStyle style, std::optional<bool> showSuiteMark = std::nullopt,
                  QWidget* parent = nullptr, CurrentAppResolver currentApp = {});

    bool rendersSuiteLockup() const;
    /// The app whose emblem is shown, or nothing when the bare suite mark is.
    std::optional<VornAppIdentity> shownApp() const;
    double markSize() const { return m_size; }

private:
    std::optional<VornAppIdentity> resolvedApp() const;

    double m_size;
    VornBrandMarkStyle m_style;
    std::optional<bool> m_showSuiteMark;
    CurrentAppResolver m_currentApp;
};
