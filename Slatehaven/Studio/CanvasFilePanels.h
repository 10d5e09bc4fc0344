#pragma once
// The studio's open and save panels on QFileDialog, filtered by MIME type. The dialogs are built
// apart from running them, so their settings can be checked without a person to answer them.

#include "Slatehaven/ViewModel/CanvasFilePanelPort.h"

#include <memory>

class QFileDialog;
class QWidget;

class CanvasFilePanels final : public CanvasFilePanelPort {
public:
    /// Panels shown over `parent` (none: free-standing).
    explicit CanvasFilePanels(QWidget* parent = nullptr) : m_parent(parent) {}

    std::optional<std::filesystem::path> openFile(const std::vector<std::string>& mimeTypes) override;
    std::optional<std::filesystem::path> saveFile(const std::string& mimeType,
                                                  const std::string& suggestedName) override;

    /// An open dialog for one existing file of the types.
    static std::unique_ptr<QFileDialog> makeOpenDialog(const std::vector<std::string>& mimeTypes,
                                                       QWidget* parent);
    /// A save dialog for the type, its preferred suffix as default and `suggestedName` proposed.
    static std::unique_ptr<QFileDialog> makeSaveDialog(const std::string& mimeType,
                                                       const std::string& suggestedName, QWidget* parent);

private:
    QWidget* m_parent;
};
