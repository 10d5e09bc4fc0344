// The real clipboard port on an X server: another process must read back exactly what it set.
// Runs on a virtual X server on the xcb platform.

#include "Slatehaven/ViewModel/CanvasClipboardPort.h"
#include "VornKit/Localization/tests/VornLocalizationTestSupport.h"

#include <QBuffer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

// Built on the first call and kept until the process ends. argc and argv are static too, because
// QGuiApplication holds on to them for its whole life.
QGuiApplication& app() {
    static int argc = 1;
    static char arg0[] = "clipboard-x11-tests";
    static char* argv[] = {arg0, nullptr};
    static QGuiApplication instance(argc, argv);
    return instance;
}

// Runs the reader while this process's event loop serves the clipboard; its output, or empty.
std::optional<std::string> readInOtherProcess(const char* what) {
    VornTest::TemporaryFolder temp;
    const std::string out = (temp.path() / "out.bin").string();
    QProcess reader;
    QEventLoop loop;
    // Either signal ends the wait: a program that cannot be started reports errorOccurred and
    // never finished.
    QObject::connect(&reader, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&reader, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    reader.start(QStringLiteral(CLIPBOARD_READER), {QString::fromLatin1(what), QString::fromStdString(out)});
    // X11 clipboard data stays with its owner and is handed over on request, so this process must
    // keep handling events while the reader runs. A blocking wait would leave the reader without
    // an answer.
    loop.exec();
    // Still running here means that the 20 seconds ran out, so the reader is killed and reaped
    // before the QProcess is destroyed.
    if (reader.state() != QProcess::NotRunning) {
        reader.kill();
        reader.waitForFinished();
        return std::nullopt;
    }
    if (reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0) {
        return std::nullopt;
    }
    std::ifstream in(out, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(CanvasSystemClipboardX11, AnotherProcessReadsBackTextAndPNGBytes) {
    app();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    CanvasSystemClipboard clipboard;

    // The line break, the quotes and the non-ASCII letter all have to survive the trip through
    // UTF-8.
    const std::string text = "flowchart TD\n    A[\"Başla\"] --> B";
    clipboard.writeText(text);
    EXPECT_EQ(clipboard.readText(), text);
    EXPECT_EQ(readInOtherProcess("text"), text);

    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(QColor(20, 120, 220, 200));
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    // PNG data contains zero bytes, so the string is built with an explicit length.
    const std::string png(encoded.constData(), static_cast<std::size_t>(encoded.size()));
    clipboard.writePNG(png);
    EXPECT_EQ(readInOtherProcess("png"), png) << "the bytes go out unchanged";
}
