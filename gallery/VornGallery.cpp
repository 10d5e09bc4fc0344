/*
 * Keeps the gallery's pages in one map sorted by name and builds a page into its host widget.
 * Registration objects at file scope fill the map before main runs; lookups then hand out pointers
 * into it, and makeHost calls the page's builder and lays the result over the theme's gradient.
 * Nothing here removes an entry, so those pointers hold as long as the map does.
 */
#include "gallery/VornGalleryPage.h"

#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornPlainLabel.h"
#include "VornKit/Design/VornStyle.h"
#include "VornKit/Design/VornTypography.h"
#include "VornKit/Localization/VornLocalizationStore.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

// Built on first use, so registrations in other source files may run in any order at start-up. The
// transparent std::less<> lets find take a string_view without making a std::string.
std::map<std::string, VornGalleryPage, std::less<>>& registry() {
    static std::map<std::string, VornGalleryPage, std::less<>> pages;
    return pages;
}

// The theme's diagonal ground, flat enough that pixel probes over it stay predictable.
class GroundHost final : public QWidget {
public:
    explicit GroundHost(VornProductPalette palette) : m_stops(groundStops(palette)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, m_stops.topLeft);
        gradient.setColorAt(0.5, m_stops.middle);
        gradient.setColorAt(1, m_stops.bottomRight);
        painter.fillRect(rect(), gradient);
    }

private:
    VornGroundStops m_stops;
};

} // namespace

QString VornGalleryContext::text(std::string_view en, std::string_view tr) const {
    return QString::fromStdString(vornText(en, tr, language));
}

VornGalleryRegistration::VornGalleryRegistration(std::string name, QSize size, VornGalleryBuilder build,
                                                 std::set<std::string> expectedUnknownSymbols) {
    // emplace would silently keep the first page of a name and drop the second, so a duplicate
    // ends the program at start-up instead.
    if (registry().contains(name)) {
        std::fprintf(stderr, "vorn-gallery: page %s registered twice\n", name.c_str());
        std::abort();
    }
    // The page takes a copy of the name, because the next line still needs the original for the
    // key.
    VornGalleryPage page{name, size, std::move(build), std::move(expectedUnknownSymbols)};
    registry().emplace(std::move(name), std::move(page));
}

std::vector<const VornGalleryPage*> VornGallery::pages() {
    std::vector<const VornGalleryPage*> out;
    for (const auto& entry : registry()) {
        out.push_back(&entry.second);
    }
    return out;
}

const VornGalleryPage* VornGallery::page(std::string_view name) {
    const auto found = registry().find(name);
    return found == registry().end() ? nullptr : &found->second;
}

std::unique_ptr<QWidget> VornGallery::makeHost(const VornGalleryPage& page, const VornGalleryContext& context) {
    auto host = std::make_unique<GroundHost>(context.palette);
    host->setLayoutDirection(vornLayoutDirection(context.language));
    host->setWindowTitle(QString::fromStdString(page.name));
    auto* layout = new QVBoxLayout(host.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // release gives up ownership only as the layout takes the widget: it becomes a child of the
    // host and is deleted with it.
    layout->addWidget(page.build(context).release());
    host->resize(page.size);
    return host;
}

QLabel* VornGallery::plainLabel(const QString& text, const QFont& font, const QColor& color) {
    return vornPlainLabel(text, font, color);
}

QLabel* VornGallery::heading(const QString& text) {
    return plainLabel(text, vornFont(VornTextStyle::headline), VornGlassTokens::textPrimary());
}

QLabel* VornGallery::note(const QString& text) {
    return plainLabel(text, vornFont(VornTextStyle::caption), VornGlassTokens::textMuted());
}
