#pragma once
// The studio's tray icon: a tooltip naming the active board and the board count, a popover of
// quick actions on a left click and a six-item menu on a right click. Main thread only.

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>

class CanvasStudioViewModel;
class QMenu;
#include <QSystemTrayIcon>
class VornFloatingPanelController;

class MenuBarCanvasController final : public QObject {
    Q_OBJECT
public:
    MenuBarCanvasController(CanvasStudioViewModel& viewModel, std::function<void()> onOpenStudio,
                            QObject* parent = nullptr);
    ~MenuBarCanvasController() override;

    /// Closes the popover, drops the subscriptions and removes the icon.
    void tearDown();

    /// "Slatehaven · <active board> (<count> boards)" in the view model's language.
    std::string tooltip() const;
    QSystemTrayIcon* statusItem() const { return m_statusItem; }
    VornFloatingPanelController& popover() { return *m_popover; }
    /// The right-click menu, built again on every opening.
    QMenu* contextMenu() const { return m_contextMenu.get(); }
    /// A left click on the icon: toggles the popover.
    void handleStatusButtonClick();

private:
    void ensureStatusItem();
    void renderStatusItem();
    void rebuildContextMenu();
    void openStudio();

    CanvasStudioViewModel& m_viewModel;
    std::function<void()> m_onOpenStudio;
    QPointer<QSystemTrayIcon> m_statusItem;
    std::unique_ptr<VornFloatingPanelController> m_popover;
    std::unique_ptr<QMenu> m_contextMenu;
    std::vector<QMetaObject::Connection> m_cancellables;
};
