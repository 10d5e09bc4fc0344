#pragma once
// System-wide key combinations on X11: each registration grabs its chord on the root window and runs
// its action on the main thread, after the event that carried the press has been handled.

#include "VornKit/Widgets/VornHotkeyDescriptor.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class VornGlobalHotkeyManager {
public:
    /// Call on the main thread, after the QGuiApplication exists.
    VornGlobalHotkeyManager();
    /// Releases every grab and stops listening; no press reaches a released manager.
    ~VornGlobalHotkeyManager();
    VornGlobalHotkeyManager(const VornGlobalHotkeyManager&) = delete;
    VornGlobalHotkeyManager& operator=(const VornGlobalHotkeyManager&) = delete;

    /// Grabs the chord and returns its number, or empty when it cannot be had (lastRefusal() says
    /// why). A refusal uses up its number too.
    std::optional<std::uint32_t> registerHotkey(const VornHotkeyDescriptor& descriptor, std::function<void()> action);
    /// Releases one registration; an unknown number does nothing.
    void unregister(std::uint32_t id);
    void unregisterAll();
    /// Why the last registration was refused, in the UI language; empty after a success.
    const std::string& lastRefusal() const { return m_lastRefusal; }

    /// The X key code of a key number (evdev code + 8), or empty for a key outside the table.
    static std::optional<std::uint8_t> x11KeyCode(std::uint32_t keyCode);

private:
    class Filter;
    struct Grab {
        std::uint8_t keycode = 0;
        std::uint16_t modifiers = 0;
        std::function<void()> action;
        bool down = false; // the chord runs once per press, however long it is held
        std::optional<std::uint32_t> releaseTime;
    };

    void ungrab(const Grab& grab);
    bool handleKey(std::uint8_t keycode, std::uint16_t state, std::uint32_t time, bool press);

    std::uint32_t m_nextID = 1;
    std::map<std::uint32_t, Grab> m_grabs;
    std::string m_lastRefusal;
    std::unique_ptr<Filter> m_filter;
    std::unique_ptr<class QObject> m_context; // queued actions die with it
};
