/*
 * Asks the user for one file to open or save and hands back its path, or nothing when no file was
 * chosen. A builder sets up the dialog, with the MIME types turned into Qt strings for its filter,
 * and chosenFile then runs it and converts the answer. Nothing carries over between calls except
 * the parent widget, since a dialog lasts for one question.
 */
#include "Slatehaven/Studio/CanvasFilePanels.h"

#include <QDir>
#include <QFileDialog>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QStringList>

namespace {

QStringList mimeList(const std::vector<std::string>& types) {
    QStringList list;
    for (const std::string& type : types) {
        list << QString::fromStdString(type);
    }
    return list;
}

// The one file a finished dialog names, or empty when it was cancelled.
std::optional<std::filesystem::path> chosenFile(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    const QString file = dialog.selectedFiles().constFirst();
    if (file.isEmpty()) {
        return std::nullopt;
    }
    return std::filesystem::path(file.toStdString());
}

// The user's documents folder, or home without one. Left alone, the dialog opens in the working
// folder, which for a studio started from a terminal is wherever that terminal stood.
QString startFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The empty check has to come first: QDir with an empty path means the working folder, which
    // exists, so the test would pass with no folder named.
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

} // namespace

std::unique_ptr<QFileDialog> CanvasFilePanels::makeOpenDialog(const std::vector<std::string>& mimeTypes,
                                                              QWidget* parent) {
    // The parent would also delete the dialog, but destroying it through the unique_ptr first
    // detaches it, so it is freed once.
    auto dialog = std::make_unique<QFileDialog>(parent);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setDirectory(startFolder());
    dialog->setMimeTypeFilters(mimeList(mimeTypes));
    return dialog;
}

std::unique_ptr<QFileDialog> CanvasFilePanels::makeSaveDialog(const std::string& mimeType,
                                                              const std::string& suggestedName,
                                                              QWidget* parent) {
    auto dialog = std::make_unique<QFileDialog>(parent);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDirectory(startFolder());
    const QString type = QString::fromStdString(mimeType);
    dialog->setMimeTypeFilters({type});
    // For image/png the suffix is png, so a typed "board" comes back as "board.png". An unknown
    // type yields an empty suffix, and names then stay as typed.
    dialog->setDefaultSuffix(QMimeDatabase().mimeTypeForName(type).preferredSuffix());
    dialog->selectFile(QString::fromStdString(suggestedName));
    return dialog;
}

std::optional<std::filesystem::path> CanvasFilePanels::openFile(const std::vector<std::string>& mimeTypes) {
    // The temporary dialog lives until the whole expression ends, so it outlasts chosenFile, which
    // returns a path of its own.
    return chosenFile(*makeOpenDialog(mimeTypes, m_parent));
}

std::optional<std::filesystem::path> CanvasFilePanels::saveFile(const std::string& mimeType,
                                                                const std::string& suggestedName) {
    return chosenFile(*makeSaveDialog(mimeType, suggestedName, m_parent));
}
