/*
 * Checks the wording of save failure reasons: a table pairs each save result and the thing being
 * saved with the exact English and Turkish text, and one loop asks ofSave for both.
 */
#include "canvas-core/Store/CanvasStoreReasons.h"

#include <gtest/gtest.h>

#include <cerrno>

// The reasons that follow "Could not save … to disk:", in both languages.
TEST(CanvasStoreReasons, ASaveFailureSaysWhyInEnglishAndTurkish) {
    using CanvasStoreReasons::Saved;
    struct Case {
        CanvasSaveResult result;
        Saved saved;
        const char* en;
        const char* tr;
    };
    // The error number alone does not settle the wording. ENOENT on the file means the temporary
    // file went away, while ENOENT on the folder means a link with no target. A tooLarge result
    // has 0 as its error and carries the size limit instead.
    const Case cases[] = {
        {{CanvasSaveFailure::file, ENOSPC, "b.json"}, Saved::board, "no space left on the device",
         "aygıtta boş yer kalmadı"},
        {{CanvasSaveFailure::tooLarge, 0, "b.json", CanvasBoardStore::defaultMaxFileBytes}, Saved::board,
         "the board is larger than the limit of 1 GiB", "pano 1 GiB sınırından büyük"},
        {{CanvasSaveFailure::tooLarge, 0, "s.json", CanvasBoardStore::defaultMaxFileBytes}, Saved::settings,
         "the settings are larger than the limit of 1 GiB", "ayarlar 1 GiB sınırından büyük"},
        {{CanvasSaveFailure::file, ENOENT, "b.json"}, Saved::board,
         "its temporary file was removed before the save ended", "geçici dosyası kayıt bitmeden silindi"},
        {{CanvasSaveFailure::folder, ENOENT, "/m/Boards"}, Saved::board,
         "the folder /m/Boards is a link to a folder that is not there",
         "/m/Boards klasörü var olmayan bir klasörü gösteren bir bağ"},
        {{CanvasSaveFailure::folder, EACCES, "/m/Boards"}, Saved::board,
         "the folder /m/Boards cannot be made: permission denied", "/m/Boards klasörü oluşturulamıyor: erişim izni yok"},
        {{CanvasSaveFailure::file, EROFS, "s.json"}, Saved::settings, "the disk is read-only", "disk salt okunur"},
    };
    for (const Case& c : cases) {
        // Both checks sit in one loop, so the English text is what tells which row failed.
        SCOPED_TRACE(c.en);
        EXPECT_EQ(CanvasStoreReasons::ofSave(c.result, c.saved, VornLanguage::en), c.en);
        EXPECT_EQ(CanvasStoreReasons::ofSave(c.result, c.saved, VornLanguage::tr), c.tr);
    }
}
