#pragma once
// Starting the studio at login, as a port over the kit's autostart entry.

class CanvasLoginItemPort {
public:
    virtual ~CanvasLoginItemPort() = default;

    /// The state on disk now.
    virtual bool isEnabled() const = 0;
    /// Registers or removes the login item; false when that failed.
    virtual bool setEnabled(bool enabled) = 0;
};

/// The kit's XDG autostart entry for the running program.
class CanvasSystemLoginItem final : public CanvasLoginItemPort {
public:
    bool isEnabled() const override;
    bool setEnabled(bool enabled) override;
};
