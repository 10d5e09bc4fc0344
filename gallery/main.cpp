// vorn-gallery: renders any registered view page offscreen to a PNG, lists the pages, shows one in
// a live window, or checks that every page draws something in every gallery language.

#include "gallery/VornGalleryPage.h"

#include "VornKit/Design/VornStyle.h"
#include "VornKit/Design/VornSymbols.h"
#include "VornKit/Design/VornWidgetSnapshot.h"
#include "VornKit/Foundation/VornAtomicFile.h"
#include "VornKit/Foundation/VornDefaults.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QWidget>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr VornLanguage checkedLanguages[] = {VornLanguage::en, VornLanguage::tr, VornLanguage::ar};

constexpr const char* usage =
    "usage: vorn-gallery --page NAME [--lang en|tr|ar] [--size WxH] [--time SECONDS] --out FILE.png\n"
    "       vorn-gallery --show NAME [--lang en|tr|ar] [--size WxH]\n"
    "       vorn-gallery --list\n"
    "       vorn-gallery --check\n";

// What parse fills in. mode is the mode flag without its dashes and stays empty until one is seen;
// an empty size means the page's own default.
struct Options {
    std::string mode; // page, show, list, check
    std::string page;
    VornLanguage language = VornLanguage::en;
    std::optional<QSize> size;
    double time = 0;
    std::string out;
};

// Status 2 stands for a command line that cannot be served, an unknown page included; a failed
// check or a failed write gives 1.
int fail(const std::string& message) {
    std::fprintf(stderr, "vorn-gallery: %s\n%s", message.c_str(), usage);
    return 2;
}

// from_chars stops at the first character that is no digit, so both end pointers are compared as
// well as the error codes: "800x600" gives 800 and 600, while "800x600px" stops short of the end
// and is refused. Each side must lie between 1 and 8192; "x600" fails because its first number is
// empty.
std::optional<QSize> parseSize(std::string_view text) {
    const auto x = text.find('x');
    if (x == std::string_view::npos) {
        return std::nullopt;
    }
    int w = 0;
    int h = 0;
    const auto [wEnd, wErr] = std::from_chars(text.data(), text.data() + x, w);
    const auto [hEnd, hErr] = std::from_chars(text.data() + x + 1, text.data() + text.size(), h);
    if (wErr != std::errc() || hErr != std::errc() || wEnd != text.data() + x ||
        hEnd != text.data() + text.size() || w < 1 || h < 1 || w > 8192 || h > 8192) {
        return std::nullopt;
    }
    return QSize(w, h);
}

// Returns an error message, or nothing when the arguments are sound.
std::optional<std::string> parse(int argc, char** argv, Options& options) {
    // A flag that needs a value but comes last fails its hasValue test and is reported as an
    // unexpected argument. When several mode flags are given the last one wins, so "--page a
    // --list" lists.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--list" || arg == "--check") {
            options.mode = arg.substr(2);
        } else if ((arg == "--page" || arg == "--show") && hasValue) {
            options.mode = arg.substr(2);
            options.page = argv[++i];
        } else if (arg == "--lang" && hasValue) {
            const auto language = fromRawValue<VornLanguage>(argv[++i]);
            if (!language) {
                return "unknown language " + std::string(argv[i]);
            }
            options.language = *language;
        } else if (arg == "--size" && hasValue) {
            options.size = parseSize(argv[++i]);
            if (!options.size) {
                return "--size takes WxH, for example 800x600";
            }
        } else if (arg == "--time" && hasValue) {
            const std::string_view text = argv[++i];
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), options.time);
            // Written as !(time >= 0) rather than time < 0 so that NaN, which from_chars reads
            // from "nan", is refused together with negative numbers.
            if (error != std::errc() || end != text.data() + text.size() || !(options.time >= 0) ||
                options.time > 86400) {
                return "--time takes seconds from 0 to 86400, for example 4 or 2.5";
            }
        } else if (arg == "--out" && hasValue) {
            options.out = argv[++i];
        } else {
            return "unexpected argument " + std::string(arg);
        }
    }
    if (options.mode.empty()) {
        return "nothing to do";
    }
    if (options.mode == "page" && options.out.empty()) {
        return "--page needs --out FILE.png";
    }
    return std::nullopt;
}

const VornGalleryPage* findPage(const std::string& name) {
    const VornGalleryPage* page = VornGallery::page(name);
    if (page == nullptr) {
        std::fprintf(stderr, "vorn-gallery: no page named %s (see --list)\n", name.c_str());
    }
    return page;
}

// live stays false here, so a clocked page runs on its manual clock and shows the requested moment
// instead of depending on real time. The host only has to last until the snapshot is taken.
QImage render(const VornGalleryPage& page, VornLanguage language, std::optional<QSize> size, double time = 0) {
    const std::unique_ptr<QWidget> host = VornGallery::makeHost(page, {.language = language, .time = time});
    return vornSnapshot(*host, size.value_or(page.size));
}

// Every page in every checked language: it must draw something, and ask for no symbol it does
// not show unknown on purpose.
int check() {
    int failures = 0;
    for (const VornGalleryPage* page : VornGallery::pages()) {
        for (const VornLanguage language : checkedLanguages) {
            // Clears names left over from earlier drawing, so that the set taken after the render
            // belongs to this page and language alone.
            VornSymbols::takeUnknownNames();
            const QImage image = render(*page, language, std::nullopt);
            const std::set<std::string> unknown = VornSymbols::takeUnknownNames();
            const std::string where = page->name + " (" + std::string(rawValue(language)) + ")";
            if (vornIsBlank(image)) {
                std::fprintf(stderr, "FAIL %s: blank image\n", where.c_str());
                ++failures;
            }
            for (const std::string& name : unknown) {
                if (!page->expectedUnknownSymbols.contains(name)) {
                    std::fprintf(stderr, "FAIL %s: unknown symbol \"%s\"\n", where.c_str(), name.c_str());
                    ++failures;
                }
            }
            // The opposite test: a name listed as expected must really turn up, in each checked
            // language, or the list has gone stale and could hide a later mistake.
            for (const std::string& name : page->expectedUnknownSymbols) {
                if (!unknown.contains(name)) {
                    std::fprintf(stderr, "FAIL %s: expected unknown symbol \"%s\" was not drawn\n", where.c_str(),
                                 name.c_str());
                    ++failures;
                }
            }
        }
    }
    // One page can add several failures per language, for example a blank image plus each expected
    // symbol that was not drawn, so this number is not a count of broken pages.
    std::printf("%zu pages checked in %zu languages, %d failures\n", VornGallery::pages().size(),
                std::size(checkedLanguages), failures);
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (const auto error = parse(argc, argv, options)) {
        return fail(*error);
    }
    // Must happen before QApplication is constructed, since that is when Qt picks its platform
    // plugin. A platform already set in the environment is kept, and --show stays on the desktop's
    // own.
    if (options.mode != "show" && std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0); // pictures need no display
    }
    QApplication app(argc, argv);
    VornStyle::apply(app);
    // Pages switch languages and settings as they draw; none of that is the user's.
    const VornScopedMemoryDefaults settings;

    if (options.mode == "list") {
        for (const VornGalleryPage* page : VornGallery::pages()) {
            std::printf("%s\n", page->name.c_str());
        }
        return 0;
    }
    if (options.mode == "check") {
        return check();
    }
    // findPage has already printed its message, so this returns the status directly instead of
    // going through fail and printing the usage too.
    const VornGalleryPage* page = findPage(options.page);
    if (page == nullptr) {
        return 2;
    }
    if (options.mode == "show") {
        const std::unique_ptr<QWidget> host =
            VornGallery::makeHost(*page, {.language = options.language, .time = options.time, .live = true});
        // makeHost has already applied the page's default size, so only an explicit --size needs a
        // resize.
        if (options.size) {
            host->resize(*options.size);
        }
        host->show();
        return app.exec();
    }
    const QImage image = render(*page, options.language, options.size, options.time);
    // The picture is encoded in memory first. If the encoding fails, the || below stops before the
    // write, and the output file is not touched.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    std::string error;
    if (!image.save(&buffer, "PNG") ||
        !VornAtomicFile::write(
            options.out, std::string_view(png.constData(), static_cast<std::size_t>(png.size())),
            VornAtomicFile::Links::writeThrough, &error, 0644, VornAtomicFile::Durability::noFlush)) {
        std::fprintf(stderr, "vorn-gallery: could not write %s: %s\n", options.out.c_str(), error.c_str());
        return 1;
    }
    return 0;
}
