#pragma once
// What the desktop tells a program about how it may draw: the animations switch and the title bar's
// double-click action from the desktop portal's settings, whether the screens sleep (logind) or
// the screen saver runs, and whether the power profile saves power. One object per process reads
// them over D-Bus and follows their changes; tests use VornFakeDesktopSettings. Main thread only.

#include <QObject>
#include <QString>

class VornDesktopSettings : public QObject {
    Q_OBJECT
public:
    /// The value of "action-double-click-titlebar" when the desktop gives none.
    static inline const QString defaultDoubleClickAction = QStringLiteral("toggle-maximize");

    /// "enable-animations" of org.gnome.desktop.interface; true without a portal.
    bool animationsEnabled() const { return m_animationsEnabled; }
    /// "action-double-click-titlebar" of org.gnome.desktop.wm.preferences ("toggle-maximize",
    /// "minimize", "none", …).
    QString titlebarDoubleClickAction() const { return m_doubleClickAction; }
    /// Between logind's PrepareForSleep(true) and PrepareForSleep(false).
    bool screensAsleep() const { return m_screensAsleep; }
    /// While org.freedesktop.ScreenSaver reports itself active.
    bool screenSaverActive() const { return m_screenSaverActive; }
    /// The active power profile is "power-saver".
    bool powerSaver() const { return m_powerSaver; }

    /// The process's reader, connected to the session and system buses on first use.
    static VornDesktopSettings& system();

signals:
    /// Any of the values above changed.
    void changed();

protected:
    VornDesktopSettings() = default;

    void setAnimationsEnabled(bool value) { assign(m_animationsEnabled, value); }
    void setTitlebarDoubleClickAction(const QString& value) { assign(m_doubleClickAction, value); }
    void setScreensAsleep(bool value) { assign(m_screensAsleep, value); }
    void setScreenSaverActive(bool value) { assign(m_screenSaverActive, value); }
    void setPowerSaver(bool value) { assign(m_powerSaver, value); }

private:
    template <typename T> void assign(T& field, const T& value) {
        if (field != value) {
            field = value;
            emit changed();
        }
    }

    bool m_animationsEnabled = true;
    QString m_doubleClickAction = defaultDoubleClickAction;
    bool m_screensAsleep = false;
    bool m_screenSaverActive = false;
    bool m_powerSaver = false;
};

/// Settings a test sets by hand; each setter emits changed() when the value differs.
class VornFakeDesktopSettings final : public VornDesktopSettings {
    Q_OBJECT
public:
    VornFakeDesktopSettings() = default;
    using VornDesktopSettings::setAnimationsEnabled;
    using VornDesktopSettings::setPowerSaver;
    using VornDesktopSettings::setScreenSaverActive;
    using VornDesktopSettings::setScreensAsleep;
    using VornDesktopSettings::setTitlebarDoubleClickAction;
};
