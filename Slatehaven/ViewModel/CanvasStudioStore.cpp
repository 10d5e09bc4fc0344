/*
 * Answers the disk store's less direct questions: whether any file still holds a board, and which
 * boards exist, using the scan begun at start-up if there is one.
 */
#include "Slatehaven/ViewModel/CanvasStudioStore.h"

#include <system_error>

bool CanvasStudioDiskStore::hasBoardFile(const VornUUID& id) const {
    std::error_code error;
    // symlink_status does not follow links, so a link whose target is gone still counts as a file.
    if (std::filesystem::exists(std::filesystem::symlink_status(m_store.boardFileURL(id), error))) {
        return true;
    }
    // Another file of the folder may hold the id too; only asked after a failed delete.
    for (const CanvasBoard& board : m_store.loadAllBoards()) {
        if (board.id == id) {
            return true;
        }
    }
    return false;
}

std::future<CanvasBoardLibraryScan> CanvasStudioDiskStore::startLoadingBoards(CanvasBoardStore store) {
    // The thread owns its store by move, so it does not depend on the caller's object.
    return std::async(std::launch::async, [store = std::move(store)] { return store.scanBoards(); });
}

CanvasBoardLibraryScan CanvasStudioDiskStore::scanBoards() const {
    // get() empties the future, so this branch serves one call and later scans read the folder
    // again.
    if (m_readAhead.valid()) {
        return m_readAhead.get();
    }
    return m_store.scanBoards();
}
