// Pages of the feedback views: the sheet (new, with attachments and an error, sending), its
// receipt card and the two feedback buttons.

#include "gallery/VornGalleryPage.h"

#include "VornKit/Chrome/VornFeedbackButton.h"
#include "VornKit/Chrome/VornFeedbackSheet.h"
#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornDesktopSettings.h"
#include "VornKit/Runtime/VornScheduler.h"

#include <QApplication>
#include <QBuffer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPromise>
#include <QVBoxLayout>

#include <memory>

namespace {

const VornAppVersion sampleVersion{"1.1.0", "42"};

// A small made-up screenshot: a gradient with a few shapes, the same bytes on every run.
QByteArray samplePicture(int seed) {
    // The seed alone varies the picture. Seed 2 gives hues 140 and 280 and a box from x = 84 to
    // 224, still inside the 320 pixel width. The modulo keeps the hue within the range QColor
    // accepts for larger seeds.
    QImage image(320, 200, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 320, 200);
    gradient.setColorAt(0, QColor::fromHsv((seed * 70) % 360, 150, 200));
    gradient.setColorAt(1, QColor::fromHsv((seed * 70 + 140) % 360, 180, 90));
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor(255, 255, 255, 180));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(24 + seed * 30, 30, 140, 80), 12, 12);
    // Ends painting before the image is read for saving, as the painter would otherwise stay
    // active on it until the function returns.
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The sheet on the page's own clock and settings, or the system's in a live window.
class SheetPage final : public QWidget {
public:
    explicit SheetPage(const VornGalleryContext& context) : m_live(context.live) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    // Deletes the sheets while m_clock and m_settings still exist. Left to the QWidget destructor,
    // they would go after those members and hold dangling pointers during their own teardown.
    ~SheetPage() override { qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly)); }

    // The page owns the sheet through its parent; the returned pointer is for setting up state and
    // must not be deleted by the caller.
    VornFeedbackSheet* addSheet(const VornGalleryContext& context, VornFeedbackSheetState::Services services) {
        VornFeedbackSheetOptions options;
        options.palette = context.palette;
        // Outside a live window the sheet gets the page's own clock, which nothing here advances,
        // and an opener that ignores the URL unless the caller brought one. In a live window these
        // options keep their defaults.
        if (!m_live) {
            options.scheduler = &m_clock;
            options.desktopSettings = &m_settings;
            if (!services.opener) {
                services.opener = [](const QUrl&) {};
            }
        }
        options.services = std::move(services);
        VornFeedbackSheetState::Inputs inputs{"Slatehaven", sampleVersion, context.language, std::nullopt};
        auto* sheet = new VornFeedbackSheet(inputs, m_live ? std::function<void()>([] { QApplication::quit(); })
                                                           : std::function<void()>([] {}),
                                            options, this);
        layout()->addWidget(sheet);
        return sheet;
    }

private:
    bool m_live;
    // Passed to the sheets by address, so sheets on one page share a single clock and a single
    // settings object.
    VornManualScheduler m_clock;
    VornFakeDesktopSettings m_settings;
};

std::unique_ptr<QWidget> sheetPage(const VornGalleryContext& context) {
    auto page = std::make_unique<SheetPage>(context);
    page->addSheet(context, {});
    return page;
}

// Three pictures pasted, then an image too large for the limit.
std::unique_ptr<QWidget> attachmentsPage(const VornGalleryContext& context) {
    auto page = std::make_unique<SheetPage>(context);
    // Shared because copying the services copies the callback too; with a plain captured int, each
    // copy would count on its own.
    auto next = std::make_shared<int>(0);
    VornFeedbackSheetState::Services services;
    services.clipboard = [next]() -> std::optional<VornFeedbackScreenshot> {
        const int index = (*next)++;
        // Indexes 0 to 2 yield real PNGs. Index 3 yields 6 MiB (6,291,456 bytes) of filler that is
        // no valid image, though it is still labelled image/png.
        QByteArray data = index < 3 ? samplePicture(index) : QByteArray(6 * 1024 * 1024, 'x');
        // The index supplies the twelfth digit of the last UUID group, so it has to stay a single
        // digit: 10 would make the group too long, and the parse result is dereferenced unchecked.
        return VornFeedbackScreenshot{*VornUUID::parse("00000000-0000-4000-8000-00000000000" + std::to_string(index)),
                                      "clipboard-" + std::to_string(index) + ".png", "image/png", std::move(data)};
    };
    VornFeedbackSheet* sheet = page->addSheet(context, services);
    VornFeedbackSheetState& state = sheet->state();
    state.setKind(VornFeedbackKind::bug);
    state.setEmail(QStringLiteral("ada@example.com"));
    state.setSubject(context.text("Export hides the last column", "Dışa aktarma son sütunu gizliyor"));
    state.setMessage(context.text("Exporting a board with four columns to PNG leaves the fourth one out.",
                                  "Dört sütunlu bir panoyu PNG olarak dışa aktarınca dördüncüsü çıkmıyor."));
    for (int i = 0; i < 4; ++i) {
        state.pasteFromClipboard();
    }
    return page;
}

std::unique_ptr<QWidget> sendingPage(const VornGalleryContext& context) {
    auto page = std::make_unique<SheetPage>(context);
    // Held by shared pointer because QPromise cannot be copied while std::function needs a
    // copyable callable. It also keeps the promise alive with the callback: a QPromise destroyed
    // before finishing cancels its future, which would end the sending state.
    auto pending = std::make_shared<QPromise<VornFeedbackReceipt>>();
    VornFeedbackSheetState::Services services;
    services.submitter = [pending](const VornFeedbackSubmission&) {
        pending->start();
        return pending->future(); // never answers: the sheet stays sending
    };
    VornFeedbackSheet* sheet = page->addSheet(context, services);
    VornFeedbackSheetState& state = sheet->state();
    state.setEmail(QStringLiteral("ada@example.com"));
    state.setSenderName(QStringLiteral("Ada"));
    state.setSubject(context.text("Snap to grid", "Izgaraya yapıştır"));
    state.setMessage(context.text("A way to snap shapes to a grid while dragging would help a lot.",
                                  "Sürüklerken şekilleri ızgaraya yapıştırmak çok işe yarardı."));
    // Submitting comes last, so the fields are filled in before the sheet goes into sending.
    state.submitFeedback();
    return page;
}

std::unique_ptr<QWidget> receiptPage(const VornGalleryContext& context) {
    auto page = std::make_unique<SheetPage>(context);
    // Puts two sheets side by side in the page's row layout: one answered with an empty body, one
    // with a reference code and three attachments.
    for (const std::int64_t count : {0, 3}) {
        VornFeedbackSheetState::Services services;
        // The language is copied into the callback, so it does not depend on the context still
        // existing when the callback runs.
        services.submitter = [count, language = context.language](const VornFeedbackSubmission&) {
            QPromise<VornFeedbackReceipt> promise;
            promise.start();
            promise.addResult(VornFeedbackService::readReply(
                200, count == 0 ? QByteArray() : QByteArray(R"({"reference_code":"FB-2026-0042","attachments_count":3})"), 0,
                language));
            // The result is added and the promise finished before the future is handed out, so the
            // local promise can go out of scope: the future shares the stored result.
            promise.finish();
            return promise.future();
        };
        page->addSheet(context, services)->state().submitFeedback();
    }
    return page;
}

std::unique_ptr<QWidget> buttonsPage(const VornGalleryContext& context) {
    auto page = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(page.get());
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(10);
    // A live page passes an empty opener; otherwise a click reaches a function that drops the URL,
    // so no browser starts.
    const VornFeedbackService::UrlOpener opener =
        context.live ? VornFeedbackService::UrlOpener() : VornFeedbackService::UrlOpener([](const QUrl&) {});
    for (const auto style : {VornFeedbackButtonStyle::compactIcon, VornFeedbackButtonStyle::labeledPill}) {
        layout->addWidget(VornGallery::heading(style == VornFeedbackButtonStyle::compactIcon
                                                   ? context.text("Compact icon", "Simge")
                                                   : context.text("Labelled pill", "Etiketli hap")));
        auto* row = new QHBoxLayout;
        row->addWidget(new VornFeedbackButton("Slatehaven", sampleVersion, VornFeedbackKind::feature, context.language,
                                              style, std::nullopt, nullptr, opener));
        row->addStretch(1);
        // Until this call the row has no parent widget, and neither has the button in it; adding
        // the row gives both to the page. The stretch before it takes the spare width, leaving the
        // button at the left.
        layout->addLayout(row);
        layout->addWidget(VornGallery::note(context.text("Opens the feedback page in the browser",
                                                         "Geri bildirim sayfasını tarayıcıda açar")));
    }
    layout->addStretch(1);
    return page;
}

// These are namespace-scope objects, so their constructors run during static initialisation. They
// receive the page functions as pointers, which matters because no widget may be created before
// the QApplication exists.
const VornGalleryRegistration sheet{"feedback.sheet", {620, 860}, sheetPage};
const VornGalleryRegistration attachments{"feedback.sheet-attachments", {620, 1000}, attachmentsPage};
const VornGalleryRegistration sending{"feedback.sheet-sending", {620, 860}, sendingPage};
// Wider than the other pages because its two sheets share the width, about 600 each.
const VornGalleryRegistration receipt{"feedback.receipt", {1200, 600}, receiptPage};
const VornGalleryRegistration buttons{"feedback.buttons", {420, 260}, buttonsPage};

} // namespace
