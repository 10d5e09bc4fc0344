/*
 * Turns the errno values and failure kinds that the store hands back into short phrases, each
 * given as an English and a Turkish text of which vornText gets both with the language.
 * ofFailedSave writes the opening words and appends the phrase of ofSave, and ofSave passes plain
 * errno values on to ofError, as ofListing does. The codes are read by context: the same ENOENT
 * has one phrase for a listing, another for the folder of a save and a third for its file. The
 * functions share no state and take the error as an argument, so a later system call cannot change
 * what is reported.
 */
#include "canvas-core/Store/CanvasStoreReasons.h"

#include "VornKit/Localization/VornLocalizationStore.h"

#include <cerrno>
#include <cstring>

namespace CanvasStoreReasons {

std::string ofError(int error, VornLanguage language) {
    switch (error) {
    case EACCES:
    case EPERM:
        return vornText("permission denied", "erişim izni yok", language);
    case ELOOP:
        return vornText("a loop of symbolic links", "sembolik bağ döngüsü", language);
    case ENOSPC:
        return vornText("no space left on the device", "aygıtta boş yer kalmadı", language);
    case EDQUOT:
        return vornText("the disk quota is used up", "disk kotası doldu", language);
    case EROFS:
        return vornText("the disk is read-only", "disk salt okunur", language);
    case EIO:
        return vornText("an input/output error on the device", "aygıtta giriş/çıkış hatası", language);
    default:
        // strerror takes its words from the process locale, not from `language`, so only the
        // prefix is sure to be in the language asked for.
        return vornText("error: ", "hata: ", language) + std::strerror(error);
    }
}

std::string ofListing(int error, VornLanguage language) {
    switch (error) {
    case ENOTDIR:
        return vornText("it is a file, not a folder", "bir dosya, klasör değil", language);
    // A folder that was not made yet is no listing error, which leaves the link without a target
    // as the one meaning of ENOENT here.
    case ENOENT:
        return vornText("it is a link to a folder that is not there", "var olmayan bir klasörü gösteren bir bağ",
                        language);
    default:
        return ofError(error, language);
    }
}

std::string ofSave(const CanvasSaveResult& result, Saved saved, VornLanguage language) {
    const bool board = saved == Saved::board;
    // The path is the folder only for CanvasSaveFailure::folder; for other failures it names the
    // file, so this text belongs in the folder case alone.
    const std::string folder = result.path.string();
    switch (result.failure) {
    case CanvasSaveFailure::none:
        return {};
    case CanvasSaveFailure::folder:
        // Both codes tell that something other than a folder holds a place in the path.
        if (result.error == ENOTDIR || result.error == EEXIST) {
            return vornText("a file stands where the folder " + folder + " goes",
                            folder + " klasörünün yerinde bir dosya var", language);
        }
        if (result.error == ENOENT) {
            return vornText("the folder " + folder + " is a link to a folder that is not there",
                            folder + " klasörü var olmayan bir klasörü gösteren bir bağ", language);
        }
        return vornText("the folder " + folder + " cannot be made: ", folder + " klasörü oluşturulamıyor: ",
                        language) +
               ofError(result.error, language);
    case CanvasSaveFailure::encode:
        return board ? vornText("the board cannot be written as JSON", "pano JSON olarak yazılamıyor", language)
                     : vornText("the settings cannot be written as JSON", "ayarlar JSON olarak yazılamıyor",
                                language);
    case CanvasSaveFailure::tooLarge: {
        // The limit comes from the result, as a store can be built with another one than the
        // default; 1 << 30 reads "1 GiB".
        const std::string limit = CanvasBoardStore::limitText(result.limit);
        return board ? vornText("the board is larger than the limit of " + limit,
                                "pano " + limit + " sınırından büyük", language)
                     : vornText("the settings are larger than the limit of " + limit,
                                "ayarlar " + limit + " sınırından büyük", language);
    }
    case CanvasSaveFailure::file:
        // The codes handled here have a narrower meaning for a file being written than in ofError;
        // the rest, such as ENOSPC, go there.
        switch (result.error) {
        case ENOENT:
            // The folder was there a moment before: what went is the file being written.
            return vornText("its temporary file was removed before the save ended",
                            "geçici dosyası kayıt bitmeden silindi", language);
        case EISDIR:
            return vornText("a folder stands in the place of its file", "dosyasının yerinde bir klasör var",
                            language);
        case EINVAL:
            return vornText("something that is not a file stands in its place",
                            "yerinde dosya olmayan bir şey var", language);
        default:
            return ofError(result.error, language);
        }
    }
    // Each named failure has returned above, so only a value outside the enum gets here.
    return {};
}

// Call it for a failed result only: with `none` the reason is empty and the message would end in a
// bare colon.
std::string ofFailedSave(const CanvasSaveResult& result, Saved saved, VornLanguage language) {
    const std::string what = saved == Saved::board
                                 ? vornText("Could not save the board to disk", "Pano diske kaydedilemedi", language)
                                 : vornText("Could not save the settings to disk", "Ayarlar diske kaydedilemedi",
                                            language);
    return what + ": " + ofSave(result, saved, language);
}

} // namespace CanvasStoreReasons
