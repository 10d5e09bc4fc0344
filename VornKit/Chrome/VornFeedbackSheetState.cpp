/*
 * Holds the state behind a feedback form: the chosen kind, the typed fields, the attached
 * pictures, the current error and hint, and the receipt of a finished send. Setters and actions
 * change that state, then emit a signal so that listeners can read it again. The clipboard, the
 * file picker and the sending itself are reached through replaceable service functions. Pictures
 * from the clipboard and from disk end in the same append step, which keeps the picture and
 * thumbnail lists matched index for index. A submission works on a copy of the state and later
 * leaves either a receipt or an error.
 */
#include "VornKit/Chrome/VornFeedbackSheetState.h"

#include "VornKit/Localization/VornLocalizationStore.h"
#include "VornKit/Network/VornHttpSession.h"

#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>

#include <algorithm>

namespace {

constexpr double kThumbnailScale = 2; // decoded at twice the size, sharp on dense screens

// The picture scaled to fill the thumbnail frame and cut to it; null when it does not decode.
QImage decodeThumbnail(const QByteArray& data) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize full = reader.size();
    const QSize frame(static_cast<int>(VornFeedbackSheetState::thumbnailWidth * kThumbnailScale),
                      static_cast<int>(VornFeedbackSheetState::thumbnailHeight * kThumbnailScale));
    // Formats that cannot report a size or scale while decoding skip this and are read in full.
    // With a frame of 200 × 100, say, a 4000 × 1000 picture is decoded at 800 × 200, which leaves
    // the smooth scaling below some detail to work with.
    if (full.isValid() && !full.isEmpty() && reader.supportsOption(QImageIOHandler::ScaledSize) &&
        (full.width() > frame.width() * 2 || full.height() > frame.height() * 2)) {
        // Large pictures are decoded straight to a size near the frame.
        reader.setScaledSize(full.scaled(frame * 2, Qt::KeepAspectRatioByExpanding));
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        return {};
    }
    // Expanding makes the picture cover the frame, so one side may stick out and is cut equally at
    // both ends. In the same example 800 × 200 becomes 400 × 100, and the copy starts at x = 100.
    const QImage filled = image.scaled(frame, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QImage thumbnail = filled.copy((filled.width() - frame.width()) / 2, (filled.height() - frame.height()) / 2,
                                   frame.width(), frame.height());
    // The ratio makes the doubled pixels lay out at the plain thumbnail size; without it the
    // picture would be drawn twice as large.
    thumbnail.setDevicePixelRatio(kThumbnailScale);
    return thumbnail;
}

} // namespace

// Fills in each of these three services the caller left empty, so the actions below call them
// without checking. The opener gets no default here and is passed on as it came.
VornFeedbackSheetState::VornFeedbackSheetState(Inputs inputs, Services services, QObject* parent)
    : QObject(parent), m_inputs(std::move(inputs)), m_services(std::move(services)) {
    if (!m_services.clipboard) {
        m_services.clipboard = [] { return VornFeedbackService::readScreenshotFromPasteboard(); };
    }
    if (!m_services.picker) {
        m_services.picker = &VornFeedbackSheetState::pickWithDialog;
    }
    if (!m_services.submitter) {
        m_services.submitter = [](const VornFeedbackSubmission& submission) {
            return VornFeedbackService::submit(submission, VornHttpSession::shared());
        };
    }
}

QString VornFeedbackSheetState::text(std::string_view en, std::string_view tr) const {
    return QString::fromStdString(vornText(en, tr, m_inputs.language));
}

// A null image can mean an unknown id or an attached picture that did not decode.
QImage VornFeedbackSheetState::thumbnail(const VornUUID& id) const {
    for (std::size_t i = 0; i < m_screenshots.size(); ++i) {
        if (m_screenshots[i].id == id) {
            return m_thumbnails[i];
        }
    }
    return {};
}

void VornFeedbackSheetState::setKind(VornFeedbackKind kind) {
    if (kind != m_kind) {
        m_kind = kind;
        emit kindChanged();
    }
}

namespace {
// Reports whether the value really changed, so that writing the same text back emits nothing and a
// two-way binding with an input field cannot loop.
bool assign(QString& field, const QString& value) {
    if (field == value) {
        return false;
    }
    field = value;
    return true;
}
} // namespace

void VornFeedbackSheetState::setEmail(const QString& text) {
    if (assign(m_email, text)) {
        emit fieldsChanged();
    }
}
void VornFeedbackSheetState::setSenderName(const QString& text) {
    if (assign(m_senderName, text)) {
        emit fieldsChanged();
    }
}
void VornFeedbackSheetState::setSubject(const QString& text) {
    if (assign(m_subject, text)) {
        emit fieldsChanged();
    }
}
void VornFeedbackSheetState::setMessage(const QString& text) {
    if (assign(m_message, text)) {
        emit fieldsChanged();
    }
}

// Silent when nothing changes. Actions that clear the error first therefore signal again even if
// the same message returns.
void VornFeedbackSheetState::setError(std::optional<QString> error) {
    if (error != m_error) {
        m_error = std::move(error);
        emit errorChanged();
    }
}

void VornFeedbackSheetState::setHint(std::optional<QString> hint) {
    if (hint != m_hint) {
        m_hint = std::move(hint);
        emit statusHintChanged();
    }
}

void VornFeedbackSheetState::append(VornFeedbackScreenshot screenshot) {
    // The thumbnail must be decoded before the move on the next line empties the screenshot. An
    // undecodable picture still adds a null entry, since skipping it would shift later thumbnails
    // onto the wrong pictures.
    m_thumbnails.push_back(decodeThumbnail(screenshot.data));
    m_screenshots.push_back(std::move(screenshot));
    emit screenshotsChanged();
}

namespace {
QString describe(const VornFeedbackError& error) { return QString::fromStdString(error.errorDescription()); }
} // namespace

void VornFeedbackSheetState::pasteFromClipboard() {
    setError(std::nullopt);
    // The limit is checked before the clipboard is read, so a full list costs no image work.
    if (m_screenshots.size() >= static_cast<std::size_t>(VornFeedbackService::maxScreenshots)) {
        setError(describe(VornFeedbackError::tooManyScreenshots(VornFeedbackService::maxScreenshots)));
        return;
    }
    std::optional<VornFeedbackScreenshot> shot = m_services.clipboard();
    // An empty clipboard is a hint, not an error, and leaves the list as it was.
    if (!shot) {
        setHint(text("No image found on the clipboard right now. Take a screenshot first, then click Paste.",
                     "Panoda görsel bulunamadı. Önce ekran görüntüsü alıp ardından Panodan Yapıştır'a tıklayın."));
        return;
    }
    if (shot->data.size() > VornFeedbackService::maxScreenshotBytes) {
        setError(describe(VornFeedbackError::screenshotTooLarge(5)));
        return;
    }
    append(std::move(*shot));
    setHint(text("Screenshot pasted from clipboard.", "Panodaki ekran görüntüsü eklendi."));
}

// Judges by the last suffix alone, ignoring case, and does not look at the contents:
// "shot.final.JPG" gives image/jpeg. A missing or unknown suffix falls back to image/png.
std::string VornFeedbackSheetState::mimeTypeForFileName(const QString& fileName) {
    const QString extension = QFileInfo(fileName).suffix().toLower();
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg")) {
        return "image/jpeg";
    }
    if (extension == QLatin1String("webp")) {
        return "image/webp";
    }
    if (extension == QLatin1String("gif")) {
        return "image/gif";
    }
    return "image/png";
}

std::optional<QStringList> VornFeedbackSheetState::pickWithDialog() {
    QFileDialog dialog;
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilter(QStringLiteral("Images (*.png *.jpg *.jpeg *.webp *.gif)"));
    // Cancelling gives no value, which the caller treats as nothing to add.
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.selectedFiles();
}

void VornFeedbackSheetState::pickScreenshotsFromDisk() {
    setError(std::nullopt);
    const std::optional<QStringList> paths = m_services.picker();
    if (paths) {
        addScreenshotFiles(*paths);
    }
}

// Adds files in order until the limit. With one place left and three good files, the first is
// added, the second sets the error and the third is not looked at. An oversized file is only
// skipped, and its error stays even if later files succeed.
void VornFeedbackSheetState::addScreenshotFiles(const QStringList& paths) {
    for (const QString& path : paths) {
        if (m_screenshots.size() >= static_cast<std::size_t>(VornFeedbackService::maxScreenshots)) {
            setError(describe(VornFeedbackError::tooManyScreenshots(VornFeedbackService::maxScreenshots)));
            return;
        }
        // The size is known before reading: a huge file is refused without loading it.
        const QFileInfo info(path);
        if (info.exists() && info.size() > VornFeedbackService::maxScreenshotBytes) {
            setError(describe(VornFeedbackError::screenshotTooLarge(5)));
            continue;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        // Reading one byte past the limit bounds memory and still tells the cases apart: a file
        // exactly at the limit passes, a longer one yields limit + 1 bytes and is refused below.
        QByteArray data = file.read(VornFeedbackService::maxScreenshotBytes + 1);
        // A read that failed midway may have returned some bytes; they are dropped so that no
        // truncated picture is attached.
        if (file.error() != QFileDevice::NoError) {
            continue;
        }
        if (data.isEmpty()) {
            continue;
        }
        if (data.size() > VornFeedbackService::maxScreenshotBytes) { // grew since it was measured
            setError(describe(VornFeedbackError::screenshotTooLarge(5)));
            continue;
        }
        append(VornFeedbackScreenshot{VornUUID::random(), info.fileName().toStdString(),
                                      mimeTypeForFileName(info.fileName()), std::move(data)});
    }
}

void VornFeedbackSheetState::removeScreenshot(const VornUUID& id) {
    bool removed = false;
    // Walking backwards keeps the indexes still to be visited valid after an erase. Both lists
    // lose the same index, which keeps them paired.
    for (std::size_t i = m_screenshots.size(); i-- > 0;) {
        if (m_screenshots[i].id == id) {
            m_screenshots.erase(m_screenshots.begin() + static_cast<std::ptrdiff_t>(i));
            m_thumbnails.erase(m_thumbnails.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
        }
    }
    if (removed) {
        emit screenshotsChanged();
    }
}

// Passes on the app, version, kind and language, but neither the typed text nor the screenshots.
void VornFeedbackSheetState::openInBrowser() const {
    VornFeedbackService::openInBrowser(m_inputs.appName, m_inputs.version, m_kind, m_inputs.language,
                                       m_inputs.baseURL, m_services.opener);
}

void VornFeedbackSheetState::submitFeedback() {
    setError(std::nullopt);
    m_submitting = true;
    emit submittingChanged();
    // The snapshot holds copies, so edits made while the request runs do not alter what is sent.
    const VornFeedbackSubmission snapshot{m_inputs.appName,
                                          m_inputs.version,
                                          m_kind,
                                          m_email.toStdString(),
                                          m_senderName.toStdString(),
                                          m_subject.toStdString(),
                                          m_message.toStdString(),
                                          m_screenshots,
                                          m_inputs.language,
                                          m_inputs.baseURL};
    // The answer is dropped when the sheet's state is gone by then.
    QPointer<VornFeedbackSheetState> self(this);
    // Giving this object as context runs the continuation in its thread, where changing state and
    // emitting signals is in order. Taking the future instead of its value lets a failure be
    // caught inside.
    m_services.submitter(snapshot).then(this, [self](QFuture<VornFeedbackReceipt> done) {
        if (!self) {
            return;
        }
        std::optional<VornFeedbackReceipt> receipt;
        std::optional<QString> failure;
        try {
            // Asking for the result rethrows an exception stored in the future. A feedback error
            // keeps its own description, anything else becomes a general network failure.
            receipt = done.result();
        } catch (const VornFeedbackError& error) {
            failure = describe(error);
        } catch (...) {
            failure = describe(VornFeedbackError::networkFailure("", "Request failed"));
        }
        // The busy flag drops before the outcome is published, so listeners to the receipt or
        // error see the form idle. After a failure the fields and screenshots remain for another
        // try.
        self->m_submitting = false;
        emit self->submittingChanged();
        if (receipt) {
            self->m_receipt = std::move(receipt);
            emit self->receiptChanged();
        } else {
            self->setError(failure);
        }
    });
}

// Keeps the email, sender name and kind for the next message. Everything but the error is cleared
// before the first signal, so no listener sees a half-reset form or lists of different length.
void VornFeedbackSheetState::startOver() {
    m_receipt.reset();
    m_subject.clear();
    m_message.clear();
    m_screenshots.clear();
    m_thumbnails.clear();
    emit receiptChanged();
    emit fieldsChanged();
    emit screenshotsChanged();
    setError(std::nullopt);
}
