#pragma once
// The port that opens addresses in the user's default browser. Addresses come from the gateway,
// and the desktop launches whatever handler a scheme has, so only https, or http on loopback, is
// ever handed over.

#include <QUrl>

class VornURLOpener {
public:
    virtual ~VornURLOpener() = default;

    /// Opens a permitted address; false (and nothing opened) for any other.
    bool openPermitted(const QUrl& url);

    /// The desktop's opener, or the one a test put in its place.
    static VornURLOpener& shared();
    /// Makes shared() return `replacement` (nullptr restores the desktop's); for tests.
    static void setSharedReplacement(VornURLOpener* replacement);

protected:
    /// Hands the address to the desktop (or a recorder).
    virtual bool open(const QUrl& url) = 0;
};

/// QDesktopServices::openUrl: xdg-open on Linux.
class VornDesktopURLOpener final : public VornURLOpener {
protected:
    bool open(const QUrl& url) override;
};
