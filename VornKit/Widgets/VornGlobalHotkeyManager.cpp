/*
 * Offers system-wide shortcuts by grabbing keys on the X11 root window. Registration translates
 * the key and modifiers to X terms, grabs them and stores the action in m_grabs. A native event
 * filter then feeds key events to handleKey, which finds the matching grab, tells new presses from
 * repeats and queues the action on the Qt event loop. m_grabs is shared by registration, removal,
 * event handling and the queued runs without a lock, so these belong on the application's thread.
 */
#include "VornKit/Widgets/VornGlobalHotkeyManager.h"

#include "VornKit/Localization/VornLocalizationStore.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QObject>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <vector>

namespace {

// Key numbers by physical position (ANSI layout) to evdev codes.
constexpr std::array<std::pair<std::uint32_t, std::uint8_t>, 80> kKeyTable{{
    {0x00, 30},  {0x01, 31},  {0x02, 32},  {0x03, 33},  {0x04, 35},  {0x05, 34},  {0x06, 44},  {0x07, 45},
    {0x08, 46},  {0x09, 47},  {0x0A, 86},  {0x0B, 48},  {0x0C, 16},  {0x0D, 17},  {0x0E, 18},  {0x0F, 19},
    {0x10, 21},  {0x11, 20},  {0x12, 2},   {0x13, 3},   {0x14, 4},   {0x15, 5},   {0x16, 7},   {0x17, 6},
    {0x18, 13},  {0x19, 10},  {0x1A, 8},   {0x1B, 12},  {0x1C, 9},   {0x1D, 11},  {0x1E, 27},  {0x1F, 24},
    {0x20, 22},  {0x21, 26},  {0x22, 23},  {0x23, 25},  {0x24, 28},  {0x25, 38},  {0x26, 36},  {0x27, 40},
    {0x28, 37},  {0x29, 39},  {0x2A, 43},  {0x2B, 51},  {0x2C, 53},  {0x2D, 49},  {0x2E, 50},  {0x2F, 52},
    {0x30, 15},  {0x31, 57},  {0x32, 41},  {0x33, 14},  {0x35, 1},   {0x60, 63},  {0x61, 64},  {0x62, 65},
    {0x63, 61},  {0x64, 66},  {0x65, 67},  {0x67, 87},  {0x69, 183}, {0x6B, 184}, {0x6D, 68},  {0x6F, 88},
    {0x71, 185}, {0x73, 102}, {0x74, 104}, {0x75, 111}, {0x76, 62},  {0x77, 107}, {0x78, 60},  {0x79, 109},
    {0x7A, 59},  {0x7B, 105}, {0x7C, 106}, {0x7D, 108}, {0x7E, 103}, {0x4C, 96},  {0x47, 69},  {0x72, 110},
}};

constexpr std::uint16_t kLock = XCB_MOD_MASK_LOCK;
constexpr std::uint16_t kNumLock = XCB_MOD_MASK_2;
// The modifiers that tell chords apart. Lock and Num Lock are left out, so handleKey ignores them,
// as it does the mouse button bits in the state.
constexpr std::uint16_t kChordMask = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

std::uint16_t x11Modifiers(std::uint32_t carbon) {
    std::uint16_t mask = 0;
    if (carbon & VornHotkeyDescriptor::commandFlag) mask |= XCB_MOD_MASK_4; // Super
    if (carbon & VornHotkeyDescriptor::shiftFlag) mask |= XCB_MOD_MASK_SHIFT;
    if (carbon & VornHotkeyDescriptor::optionFlag) mask |= XCB_MOD_MASK_1; // Alt
    if (carbon & VornHotkeyDescriptor::controlFlag) mask |= XCB_MOD_MASK_CONTROL;
    return mask;
}

// Either variable is enough; an empty WAYLAND_DISPLAY counts as unset.
bool waylandSession() {
    const char* type = std::getenv("XDG_SESSION_TYPE");
    const char* display = std::getenv("WAYLAND_DISPLAY");
    return (type && std::string_view(type) == "wayland") || (display && *display);
}

// Null without a QGuiApplication or when Qt is not running on its X11 platform, so callers have to
// check.
xcb_connection_t* x11Connection() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t* connection) {
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

// X matches a grab's modifiers exactly, so a chord is grabbed four times, once for each
// combination of Caps Lock and Num Lock. Registering and ungrabbing must walk the same list, or
// grabs would be left behind.
constexpr std::array<std::uint16_t, 4> kLockVariants{0, kLock, kNumLock, kLock | kNumLock};

} // namespace

class VornGlobalHotkeyManager::Filter final : public QAbstractNativeEventFilter {
public:
    explicit Filter(VornGlobalHotkeyManager& owner) : m_owner(owner) {}
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        // Other platforms pass different structures through `message`, so the type name is checked
        // before the cast.
        if (eventType != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit only marks events sent by a client, so it is masked off before comparing.
        const auto type = event->response_type & 0x7F;
        if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return false;
        // Press and release events share one xcb layout, so this cast serves both.
        const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
        return m_owner.handleKey(key->detail, key->state, key->time, type == XCB_KEY_PRESS);
    }

private:
    VornGlobalHotkeyManager& m_owner;
};

VornGlobalHotkeyManager::VornGlobalHotkeyManager()
    : m_filter(std::make_unique<Filter>(*this)), m_context(std::make_unique<QObject>()) {
    // Without an application object at this point no filter is installed, so the manager has to be
    // created after it to receive keys.
    if (auto* app = QCoreApplication::instance()) app->installNativeEventFilter(m_filter.get());
}

VornGlobalHotkeyManager::~VornGlobalHotkeyManager() {
    unregisterAll();
    if (auto* app = QCoreApplication::instance()) app->removeNativeEventFilter(m_filter.get());
}

// X keycodes are evdev codes plus 8: 0x00 maps to 30 and gives 38. The largest evdev code in the
// table, 185, gives 193, which still fits the byte. The table is not fully in key order, so it is
// scanned from the start.
std::optional<std::uint8_t> VornGlobalHotkeyManager::x11KeyCode(std::uint32_t keyCode) {
    for (const auto& [number, evdev] : kKeyTable)
        if (number == keyCode) return static_cast<std::uint8_t>(evdev + 8);
    return std::nullopt;
}

std::optional<std::uint32_t> VornGlobalHotkeyManager::registerHotkey(const VornHotkeyDescriptor& descriptor,
                                                                     std::function<void()> action) {
    // Taken before the checks, so a refused registration uses up an id too and the ids in use may
    // have gaps.
    const std::uint32_t id = m_nextID++;
    auto refuse = [this](std::string text) -> std::optional<std::uint32_t> {
        m_lastRefusal = std::move(text);
        return std::nullopt;
    };
    // Under Wayland an X grab, even through XWayland, fires only while our own window has focus.
    xcb_connection_t* connection = waylandSession() ? nullptr : x11Connection();
    if (!connection)
        return refuse(vornText("Global shortcuts need an X11 session; this session offers no system-wide key grab.",
                               "Genel kısayollar X11 oturumu gerektirir; bu oturum sistem genelinde tuş yakalamaya izin vermez."));
    const auto keycode = x11KeyCode(descriptor.keyCode);
    if (!keycode)
        return refuse(vornText("This key cannot be a global shortcut.", "Bu tuş genel kısayol olamaz."));
    const std::uint16_t modifiers = x11Modifiers(descriptor.carbonModifiers);
    // X lets the same client grab a chord again without an error, so a duplicate has to be caught
    // here. Otherwise removing one registration would release the keys of both.
    for (const auto& [number, grab] : m_grabs)
        if (grab.keycode == *keycode && grab.modifiers == modifiers)
            return refuse(vornText("This shortcut is already in use by this app.",
                                   "Bu kısayolu bu uygulama zaten kullanıyor."));

    const xcb_window_t root = rootWindow(connection);
    std::vector<xcb_void_cookie_t> cookies;
    for (const std::uint16_t variant : kLockVariants)
        cookies.push_back(xcb_grab_key_checked(connection, 1, root, modifiers | variant, *keycode,
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    bool taken = false;
    for (const auto cookie : cookies) {
        // The loop goes on after an error so that each one is collected and freed. A single
        // refused variant refuses the whole chord, which would otherwise work only in some lock
        // states.
        if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
            taken = true;
            std::free(error);
        }
    }
    Grab grab;
    grab.keycode = *keycode;
    grab.modifiers = modifiers;
    grab.action = std::move(action);
    if (taken) {
        ungrab(grab); // the variants we did get
        return refuse(vornText("Another program already uses this shortcut.", "Bu kısayolu başka bir program kullanıyor."));
    }
    m_grabs.emplace(id, std::move(grab));
    m_lastRefusal.clear();
    return id;
}

void VornGlobalHotkeyManager::ungrab(const Grab& grab) {
    xcb_connection_t* connection = x11Connection();
    if (!connection) return;
    const xcb_window_t root = rootWindow(connection);
    for (const std::uint16_t variant : kLockVariants)
        xcb_ungrab_key(connection, grab.keycode, root, grab.modifiers | variant);
    // The ungrab requests are only buffered until now; the flush sends them without waiting for
    // later traffic.
    xcb_flush(connection);
}

void VornGlobalHotkeyManager::unregister(std::uint32_t id) {
    const auto found = m_grabs.find(id);
    if (found == m_grabs.end()) return;
    ungrab(found->second);
    m_grabs.erase(found);
}

void VornGlobalHotkeyManager::unregisterAll() {
    for (const auto& [id, grab] : m_grabs) ungrab(grab);
    m_grabs.clear();
}

bool VornGlobalHotkeyManager::handleKey(std::uint8_t keycode, std::uint16_t state, std::uint32_t time, bool press) {
    // With Num Lock on, Ctrl+Shift arrives as 4 + 1 + 16 = 21; masked with kChordMask (77) it
    // becomes 5, the value x11Modifiers gives for that chord.
    const std::uint16_t chord = state & kChordMask;
    for (auto& [id, grab] : m_grabs) {
        if (grab.keycode != keycode) continue;
        if (!press) {
            // A release ends the press whatever modifiers are still down.
            const bool wasDown = grab.down;
            grab.down = false;
            grab.releaseTime = time;
            if (wasDown) return true;
            // Another grab may use the same key with other modifiers, so the search goes on to
            // find the one that was down.
            continue;
        }
        if (grab.modifiers != chord) continue;
        // A held key repeats presses, each after a release of the same moment unless the server
        // reports repeats as presses alone.
        const bool repeat = grab.down || (grab.releaseTime && *grab.releaseTime == time);
        // Set for repeats too, because the release just before may have cleared it. A release and
        // a press both stamped 5000 are one hold and run nothing; a press at 5200 after that
        // release runs the action again.
        grab.down = true;
        if (repeat) return true;
        // Run after the event has been handled; an unregister in between drops the run.
        QMetaObject::invokeMethod(
            m_context.get(),
            [this, number = id] {
                // The lookup by id avoids keeping a reference into m_grabs across the delay. With
                // m_context as the receiver, Qt drops runs still queued when the manager is
                // destroyed, so `this` is valid here.
                if (const auto found = m_grabs.find(number); found != m_grabs.end() && found->second.action)
                    found->second.action();
            },
            Qt::QueuedConnection);
        return true;
    }
    return false;
}
