#pragma once
// The state of one feedback sheet and its actions: the kind, the four fields, the attachments
// (each decoded once into its thumbnail), the one error banner, the paste hint, the submission in
// flight and the receipt. The clipboard, the file picker and the submission are injectable.
// Main thread only.

#include "VornKit/Chrome/VornFeedbackService.h"

#include <QFuture>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class VornHttpSession;

class VornFeedbackSheetState final : public QObject {
    Q_OBJECT
public:
    /// The clipboard's image, or nothing.
    using ClipboardReader = std::function<std::optional<VornFeedbackScreenshot>()>;
    /// The files chosen, in order; nothing when the user cancelled.
    using FilePicker = std::function<std::optional<QStringList>()>;
    /// Sends a snapshot of the sheet; the future ends on the main thread.
    using Submitter = std::function<QFuture<VornFeedbackReceipt>(const VornFeedbackSubmission&)>;

    /// What the host gives the sheet.
    struct Inputs {
        std::string appName;
        VornAppVersion version;
        VornLanguage language = VornLanguage::en;
        std::optional<std::string> baseURL;
    };

    /// Where the sheet reaches the system; each empty member takes the real one.
    struct Services {
        ClipboardReader clipboard;
        FilePicker picker;
        Submitter submitter;
        VornFeedbackService::UrlOpener opener;
    };

    /// The side of the thumbnail a screenshot is decoded into, in logical pixels.
    static constexpr int thumbnailWidth = 112;
    static constexpr int thumbnailHeight = 68;

    VornFeedbackSheetState(Inputs inputs, Services services = {}, QObject* parent = nullptr);

    const Inputs& inputs() const { return m_inputs; }
    VornFeedbackKind kind() const { return m_kind; }
    const QString& email() const { return m_email; }
    const QString& senderName() const { return m_senderName; }
    const QString& subject() const { return m_subject; }
    const QString& message() const { return m_message; }
    const std::vector<VornFeedbackScreenshot>& screenshots() const { return m_screenshots; }
    /// The screenshot's thumbnail (null when its data is no picture).
    QImage thumbnail(const VornUUID& id) const;
    bool isSubmitting() const { return m_submitting; }
    const std::optional<QString>& errorMessage() const { return m_error; }
    const std::optional<QString>& statusHint() const { return m_hint; }
    const std::optional<VornFeedbackReceipt>& receipt() const { return m_receipt; }

    void setKind(VornFeedbackKind kind);
    void setEmail(const QString& text);
    void setSenderName(const QString& text);
    void setSubject(const QString& text);
    void setMessage(const QString& text);

    void pasteFromClipboard();
    void pickScreenshotsFromDisk();
    /// Adds the files at `paths` in order, as a pick does.
    void addScreenshotFiles(const QStringList& paths);
    void removeScreenshot(const VornUUID& id);
    void openInBrowser() const;
    void submitFeedback();
    /// A new note after a receipt: kind, e-mail, name and hint stay.
    void startOver();

    /// "image/jpeg" for .jpg/.jpeg, "image/webp", "image/gif", else "image/png" (any case).
    static std::string mimeTypeForFileName(const QString& fileName);
    /// The picker the sheet uses by default: a modal QFileDialog for PNG, JPEG, WebP and GIF.
    static std::optional<QStringList> pickWithDialog();

signals:
    void kindChanged();
    void fieldsChanged();
    void screenshotsChanged();
    void submittingChanged();
    void errorChanged();
    void statusHintChanged();
    void receiptChanged();

private:
    void setError(std::optional<QString> error);
    void setHint(std::optional<QString> hint);
    void append(VornFeedbackScreenshot screenshot);
    QString text(std::string_view en, std::string_view tr) const;

    Inputs m_inputs;
    Services m_services;
    VornFeedbackKind m_kind = VornFeedbackKind::feature;
    QString m_email;
    QString m_senderName;
    QString m_subject;
    QString m_message;
    std::vector<VornFeedbackScreenshot> m_screenshots;
    std::vector<QImage> m_thumbnails; // beside m_screenshots, same order
    bool m_submitting = false;
    std::optional<QString> m_error;
    std::optional<QString> m_hint;
    std::optional<VornFeedbackReceipt> m_receipt;
};
