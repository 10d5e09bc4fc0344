#include "Slatehaven/Studio/CanvasFilePanels.h"

#include <QApplication>
#include <QFileDialog>

#include <gtest/gtest.h>

namespace {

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
    EXPECT_TRUE(dialog->selectedFiles().constFirst().endsWith("/Roadmap@2x.png"));
}

TEST(CanvasFilePanels, OpenDialogTakesOneExistingFileOfTheTypes) {
    ensureWidgets();
    const auto dialog = CanvasFilePanels::makeOpenDialog({"application/json", "image/svg+xml"}, nullptr);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog->mimeTypeFilters(), (QStringList{"application/json", "image/svg+xml"}));
}
