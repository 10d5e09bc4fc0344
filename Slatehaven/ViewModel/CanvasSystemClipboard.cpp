/*
 * Carries text as UTF-8, and images as ready PNG bytes, between the studio and Qt's system
 * clipboard.
 */
#include "Slatehaven/ViewModel/CanvasClipboardPort.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QString>

std::optional<std::string> CanvasSystemClipboard::readText() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (data == nullptr || !data->hasText()) {
        return std::nullopt;
    }
    return data->text().toStdString();
}

void CanvasSystemClipboard::writeText(std::string_view text) {
    // The size goes along because a string_view need not end in a null byte.
    QGuiApplication::clipboard()->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                                          QClipboard::Clipboard);
}

void CanvasSystemClipboard::writePNG(std::string_view pngBytes) {
    // As raw bytes rather than a QImage, which Qt would decode and encode again.
    auto* data = new QMimeData;
    // QByteArray copies the bytes, so the caller's buffer may go once this returns.
    data->setData(QStringLiteral("image/png"),
                  QByteArray(pngBytes.data(), static_cast<qsizetype>(pngBytes.size())));
    // The clipboard takes ownership of `data`, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}
