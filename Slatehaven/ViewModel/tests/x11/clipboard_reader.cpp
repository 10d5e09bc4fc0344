// Test helper: prints what another process put on the X11 clipboard.
//   clipboard_reader text|png <out-file>
// Writes the clipboard's plain text (UTF-8) or its image/png bytes to the file; exit 1 when the
// clipboard holds neither.

#include <QByteArray>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>

#include <cstring>

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (data == nullptr) {
        return 1;
    }
    QByteArray bytes;
    if (std::strcmp(argv[1], "text") == 0) {
        if (!data->hasText()) {
            return 1;
        }
        bytes = data->text().toUtf8();
    } else {
        bytes = data->data(QStringLiteral("image/png"));
        if (bytes.isEmpty()) {
            return 1;
        }
    }
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
        return 1;
    }
    return 0;
}
