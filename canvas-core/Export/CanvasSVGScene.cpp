#include "canvas-core/Export/CanvasSVGScene.h"

#include "canvas-core/Export/CanvasExportEngine.h"
#include "canvas-core/Export/CanvasExportText.h"
#include "canvas-core/Export/CanvasSVGFormat.h"
#include "canvas-core/Model/CanvasJSON.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace CanvasSVGScene {

namespace {

// The JSON text in the pieces its writer hands out, from the writer's thread to the encoder's. It
// never makes the writer wait, so the encoder may stop early without leaving it stuck.
class PieceQueue {
public:
    void push(std::string_view piece) {
        const std::lock_guard lock(m_mutex);
        m_pieces.emplace_back(piece);
        m_ready.notify_one();
    }
    void close(std::exception_ptr error = nullptr) {
        const std::lock_guard lock(m_mutex);
        m_closed = true;
        m_error = std::move(error);
        m_ready.notify_one();
    }
    // The next piece, or nothing once the writer is done and every piece was taken.
    std::optional<std::string> pop() {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [this] { return !m_pieces.empty() || m_closed; });
        if (m_pieces.empty()) {
            return std::nullopt;
        }
        std::string piece = std::move(m_pieces.front());
        m_pieces.pop_front();
        return piece;
    }
    std::exception_ptr error() {
        const std::lock_guard lock(m_mutex);
        return m_error;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::string> m_pieces;
    bool m_closed = false;
    std::exception_ptr m_error;
};

} // namespace

bool append(std::string& out, const CanvasBoard& board, const std::function<bool()>& spill,
            const std::function<bool()>& encodable) {
    const std::size_t mark = out.size();
    out.append(kOpenTag);
    CanvasSVGFormat::Base64Appender base64(out);
    bool taken = false;
    bool sound = true;
    // The JSON is written on a thread of its own while this one encodes what it has written.
    PieceQueue queue;
    {
        const auto write = [&] {
            try {
                CanvasJSON::writeCompact(board, [&](std::string_view piece) { queue.push(piece); });
                queue.close();
            } catch (...) {
                queue.close(std::current_exception());
            }
        };
        std::jthread writer;
        try {
            writer = std::jthread(write);
        } catch (const std::system_error&) {
            write(); // no thread to be had: the pieces wait in the queue
        }
        // Asked while the writer is at work already: what goes out cannot be taken back.
        sound = !encodable || encodable();
        while (std::optional<std::string> piece = queue.pop()) {
            base64.add(*piece);
            if (sound) {
                taken = spill() || taken;
            }
        }
    }
    if (const std::exception_ptr error = queue.error()) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception&) {
            if (taken) {
                throw; // what went out cannot be taken back
            }
            // A number that is not finite or text that is not UTF-8: the export goes on without a scene.
            out.resize(mark);
            return false;
        }
    }
    if (!sound) {
        out.resize(mark);
        return false;
    }
    base64.finish();
    out.append(kCloseTag);
    return true;
}

std::size_t sizeEstimate(const CanvasBoard& board) {
    return kOpenTag.size() + (CanvasJSON::compactSizeEstimate(board) + 2) / 3 * 4 + kCloseTag.size();
}

} // namespace CanvasSVGScene

namespace CanvasExportEngine {

std::optional<CanvasBoard> extractEmbeddedBoard(std::string_view svg) {
    const std::size_t open = svg.find(CanvasSVGScene::kOpenTag);
    if (open == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t begin = open + CanvasSVGScene::kOpenTag.size();
    const std::size_t close = svg.find(CanvasSVGScene::kCloseTag, begin);
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<std::string> bytes =
        CanvasSVGFormat::base64Decode(CanvasExportText::trimmed(svg.substr(begin, close - begin)));
    if (!bytes) {
        return std::nullopt;
    }
    try {
        return CanvasJSON::parseBoard(*bytes);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool hasEmbeddedScene(std::string_view svg) { return svg.find(CanvasSVGScene::kOpenTag) != std::string_view::npos; }

} // namespace CanvasExportEngine
