#pragma once
// How a view gets its gallery pages. Each area keeps its pages in gallery/pages/<area>.cpp and
// registers them with a file-scope VornGalleryRegistration; nothing else needs to change:
//
//   namespace {
//   std::unique_ptr<QWidget> buttonsPage(const VornGalleryContext& context) { ... }
//   const VornGalleryRegistration buttons{"design.buttons", {640, 360}, buttonsPage};
//   }
//
// The page widget is laid into a host that paints the theme's ground and carries the language's
// layout direction; texts come from context.text(en, tr).

#include "VornKit/Design/VornDesktopSettings.h"
#include "VornKit/Design/VornProductPalette.h"
#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/Runtime/VornScheduler.h"

#include <QShowEvent>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class QColor;
class QFont;
class QLabel;

/// What a page is built for.
struct VornGalleryContext {
    VornLanguage language = VornLanguage::en;
    VornProductPalette palette = VornProductPalette::deepIndigo;
    /// The moment time-driven pages show (--time), in seconds after they appear.
    double time = 0;
    /// A live window (--show): time-driven pages run on the real clock and the desktop's settings.
    bool live = false;

    /// The pair's text in the page's language (vornText).
    QString text(std::string_view en, std::string_view tr) const;
};

using VornGalleryBuilder = std::function<std::unique_ptr<QWidget>(const VornGalleryContext&)>;

struct VornGalleryPage {
    std::string name;        // "<area>.<page>", unique
    QSize size;              // the default picture size; --size overrides it
    VornGalleryBuilder build;
    std::set<std::string> expectedUnknownSymbols; // names the page shows unknown on purpose
};

/// Registers a page at start-up; define one per page at file scope.
struct VornGalleryRegistration {
    VornGalleryRegistration(std::string name, QSize size, VornGalleryBuilder build,
                            std::set<std::string> expectedUnknownSymbols = {});
};

namespace VornGallery {

/// Every registered page, sorted by name.
std::vector<const VornGalleryPage*> pages();
/// The page of that name, or null.
const VornGalleryPage* page(std::string_view name);
/// The page built for `context` inside its host (ground, layout direction), not yet shown.
std::unique_ptr<QWidget> makeHost(const VornGalleryPage& page, const VornGalleryContext& context);

/// A label of plain text in that font and colour.
QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color);
/// A section heading of a page (headline, textPrimary), plain text.
QLabel* heading(const QString& text);
/// A small note under a sample (caption, textMuted), plain text.
QLabel* note(const QString& text);

} // namespace VornGallery

// A page whose views run on the page's own manual clock and fake desktop settings, moved to the
// context's moment once they have appeared; a live page hands its views the system's instead.
class VornGalleryClockedPage final : public QWidget {
public:
    explicit VornGalleryClockedPage(const VornGalleryContext& context) : m_live(context.live), m_time(context.time) {}
    ~VornGalleryClockedPage() override {
        // The views go before the clock and settings they point at.
        qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    }

    VornScheduler* scheduler() { return m_live ? nullptr : &m_clock; }
    VornDesktopSettings* settings() { return m_live ? nullptr : &m_settings; }

protected:
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        if (!m_live && !m_moved) {
            m_moved = true;
            m_clock.advance(m_time);
        }
    }

private:
    bool m_live;
    double m_time;
    bool m_moved = false;
    VornManualScheduler m_clock;
    VornFakeDesktopSettings m_settings;
};
