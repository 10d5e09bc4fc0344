/*
 * Guards one process-wide pointer with a mutex; both are function-local statics built on first
 * use, and a reader gets its own copy, so a replaced object lives on while held.
 */
#include "VornKit/Foundation/VornFileManager.h"

#include <mutex>

namespace {

std::mutex& registryMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<VornFileManager>& registered() {
    static std::shared_ptr<VornFileManager> fileManager;
    return fileManager;
}

} // namespace

std::shared_ptr<VornFileManager> VornFileManager::shared() {
    std::lock_guard lock(registryMutex());
    return registered();
}

void VornFileManager::setShared(std::shared_ptr<VornFileManager> fileManager) {
    std::lock_guard lock(registryMutex());
    registered() = std::move(fileManager);
}
