/*
 * Checks how the save and open dialogs are configured without ever running them: mode, type
 * filters, suffix, suggested name and starting folder. Each test first makes sure that the one
 * shared QApplication exists, since widgets cannot be built without it.
 */
#include "Slatehaven/Studio/CanvasFilePanels.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// QApplication keeps references to argc and argv, so both are static like the application itself,
// which is built on the first call and reused afterwards. The offscreen platform needs no display.
void ensureWidgets() {
    static int argc = 3;
    static char arg0[] = "panels-tests", arg1[] = "-platform", arg2[] = "offscreen";
    static char* argv[] = {arg0, arg1, arg2, nullptr};
    static QApplication app(argc, argv);
}

} // namespace

TEST(CanvasFilePanels, SaveDialogCarriesTypeSuffixAndSuggestedName) {
    ensureWidgets();
    const auto dialog = CanvasFilePanels::makeSaveDialog("image/png", "Roadmap@2x.png", nullptr);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->mimeTypeFilters(), QStringList{"image/png"});
    EXPECT_EQ(dialog->defaultSuffix(), "png");
    ASSERT_EQ(dialog->selectedFiles().size(), 1);
    // The given name already ends in .png, and the default suffix must not be added a second time.
    EXPECT_TRUE(dialog->selectedFiles().constFirst().endsWith("/Roadmap@2x.png"));
}

TEST(CanvasFilePanels, OpenDialogTakesOneExistingFileOfTheTypes) {
    ensureWidgets();
    const auto dialog = CanvasFilePanels::makeOpenDialog({"application/json", "image/svg+xml"}, nullptr);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog->mimeTypeFilters(), (QStringList{"application/json", "image/svg+xml"}));
}

// Both dialogs start in the documents folder, or home without one, never in the working folder.
TEST(CanvasFilePanels, DialogsStartInDocumentsOrHome) {
    ensureWidgets();
    const QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toUtf8());
    // Points into the temporary home as well, so that a documents folder configured in the real
    // user's settings is not picked up.
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    const QString documents = home.path() + "/Documents";
    // The order matters: the first pass needs a home without Documents, and the folder made in the
    // second pass stays.
    for (const bool withDocuments : {false, true}) {
        if (withDocuments) {
            ASSERT_TRUE(QDir().mkpath(documents));
        }
        // Canonical paths are compared because the temporary folder may be reached through a
        // symbolic link.
        const QString expected = QDir(withDocuments ? documents : home.path()).canonicalPath();
        const auto save = CanvasFilePanels::makeSaveDialog("image/png", "Board.png", nullptr);
        const auto open = CanvasFilePanels::makeOpenDialog({"application/json"}, nullptr);
        EXPECT_EQ(save->directory().canonicalPath(), expected) << withDocuments;
        EXPECT_EQ(open->directory().canonicalPath(), expected) << withDocuments;
        EXPECT_EQ(save->selectedFiles().value(0), expected + "/Board.png") << withDocuments;
    }
    qputenv("HOME", oldHome);
    qputenv("XDG_CONFIG_HOME", oldConfig);
}
