// The start-up baseline: a plain Qt program that reads every board file of the studio's folder,
// lists the titles newest first and draws the newest board (its nodes as labelled rounded
// rectangles, its edges as lines) beside the list, in a window of the studio's size.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QPainter>
#include <QStandardPaths>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// Loads every readable board file into memory, sorts the boards by their update stamp, and shows
// the titles in a list beside a drawing of the first one. Everything is read before the window is
// shown, so the time to the first paint includes all the file reading and parsing. The view keeps
// the board as raw JSON and interprets it anew on each paint.
struct Board {
    QString title;
    QString updatedAt;
    QJsonObject json;
};

class BoardView final : public QWidget {
public:
    explicit BoardView(QJsonObject board) : m_board(std::move(board)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), QColor(0x10, 0x18, 0x30));
        // Frames are gathered by node ID before anything is drawn, because edges name their ends
        // only by ID. An ID without a node yields an empty rectangle, whose centre is (0, 0).
        QHash<QString, QRectF> frames;
        for (const QJsonValue& value : m_board.value("nodes").toArray()) {
            const QJsonObject node = value.toObject();
            const QJsonObject frame = node.value("frame").toObject();
            frames.insert(node.value("id").toString(), QRectF(frame.value("x").toDouble(), frame.value("y").toDouble(),
                                                            frame.value("width").toDouble(),
                                                            frame.value("height").toDouble()));
        }
        painter.setPen(QPen(QColor(0x7C, 0xA4, 0xFF), 2));
        for (const QJsonValue& value : m_board.value("edges").toArray()) {
            const QJsonObject edge = value.toObject();
            const QRectF from = frames.value(edge.value("sourceNodeID").toString());
            const QRectF to = frames.value(edge.value("targetNodeID").toString());
            painter.drawLine(from.center(), to.center());
        }
        // Nodes come after the edges so that their filled shapes cover the lines, which run from
        // centre to centre.
        for (const QJsonValue& value : m_board.value("nodes").toArray()) {
            const QJsonObject node = value.toObject();
            const QRectF frame = frames.value(node.value("id").toString());
            // Set again for each node, since the title below leaves the pen white.
            painter.setPen(QPen(QColor(0x7C, 0xA4, 0xFF), 1.5));
            painter.setBrush(QColor(0x1C, 0x28, 0x50));
            painter.drawRoundedRect(frame, 12, 12);
            painter.setPen(Qt::white);
            painter.drawText(frame, Qt::AlignCenter, node.value("title").toString());
        }
    }

private:
    QJsonObject m_board;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // On Linux this location follows XDG_DATA_HOME, so the environment the program is started with
    // decides which boards it reads.
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Tessarine/Slatehaven/Boards";
    std::vector<Board> boards;
    for (const QFileInfo& entry : QDir(folder).entryInfoList({"*.slatehaven.json"}, QDir::Files)) {
        QFile file(entry.filePath());
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        // Content that does not parse gives an empty object, so such a file still adds a row, with
        // an empty title, and sorts last.
        const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
        boards.push_back({json.value("title").toString(), json.value("updatedAt").toString(), json});
    }
    // Compares the stamps as text, so newest first holds as long as their stored form sorts in
    // time order.
    std::sort(boards.begin(), boards.end(), [](const Board& a, const Board& b) { return a.updatedAt > b.updatedAt; });

    QWidget window;
    auto* row = new QHBoxLayout(&window);
    row->setContentsMargins(0, 0, 0, 0);
    auto* list = new QListWidget;
    list->setFixedWidth(250);
    for (const Board& board : boards) {
        list->addItem(board.title);
    }
    row->addWidget(list);
    // With no boards the view gets an empty object and paints just its background.
    row->addWidget(new BoardView(boards.empty() ? QJsonObject() : boards.front().json), 1);
    window.resize(1380, 860);
    window.show();
    return app.exec();
}
