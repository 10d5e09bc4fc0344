#pragma once
// The desktop's file manager, as the kit asks it to show files. The kit itself has no way to talk
// to it: the app's Qt layer registers an implementation (over D-Bus) at start-up, and tests
// register a fake. Nothing here ever runs a shell command.

#include <filesystem>
#include <memory>

class VornFileManager {
public:
    virtual ~VornFileManager() = default;

    /// Opens a file manager window on the file's folder with the file selected; false on failure.
    virtual bool showItem(const std::filesystem::path& file) = 0;
    /// Opens a file manager window on the folder; false on failure.
    virtual bool showFolder(const std::filesystem::path& folder) = 0;

    /// The process's file manager, or nullptr when none was registered.
    static std::shared_ptr<VornFileManager> shared();
    /// Registers the process's file manager; nullptr removes it.
    static void setShared(std::shared_ptr<VornFileManager> fileManager);
};
