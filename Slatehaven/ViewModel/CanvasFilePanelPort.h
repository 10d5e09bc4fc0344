#pragma once
// The open and save panels as the studio view model uses them. Types are MIME names
// ("application/json", "image/svg+xml", "image/png", "application/pdf").

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class CanvasFilePanelPort {
public:
    virtual ~CanvasFilePanelPort() = default;

    /// One existing file of the given types chosen by the user; empty when cancelled.
    virtual std::optional<std::filesystem::path> openFile(const std::vector<std::string>& mimeTypes) = 0;
    /// A path to save to, proposed as `suggestedName`; empty when cancelled.
    virtual std::optional<std::filesystem::path> saveFile(const std::string& mimeType,
                                                          const std::string& suggestedName) = 0;
};
