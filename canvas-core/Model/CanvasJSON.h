#pragma once
// The JSON form of the document records: the content of board and settings files and the scene
// the SVG export embeds.
//
// Writing yields objects whose keys are in field declaration order; how they reach text (sorted
// and indented for the store, compact for the SVG scene) is the caller's choice of writer.
// Reading is strict: every key is required (a node's `mermaidID` may be missing or null), types,
// integer ranges and enum raw values (case-sensitive) must match, dates must be whole-second
// ISO-8601 with "Z" or a numeric offset, and the first problem fails the whole document.
// Decoded values are stored exactly as read: no defaults, no clamps. Unknown keys are ignored.

#include "canvas-core/Model/CanvasBoard.h"
#include "canvas-core/Model/CanvasClipboardPayload.h"
#include "canvas-core/Model/CanvasEdge.h"
#include "canvas-core/Model/CanvasNode.h"
#include "canvas-core/Model/CanvasPoint.h"
#include "canvas-core/Model/CanvasRect.h"
#include "canvas-core/Model/CanvasSettings.h"
#include "canvas-core/Model/CanvasViewport.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace CanvasJSON {

/// Why a document failed to decode.
enum class DecodeErrorCode {
    /// The text is not JSON at all.
    invalidJSON,
    /// A required key is missing.
    keyNotFound,
    /// A required key holds null.
    valueNotFound,
    /// A value has the wrong JSON type.
    typeMismatch,
    /// A value of the right type is unacceptable: fraction or out of range, unknown raw value,
    /// bad UUID or date, a number that is not finite.
    dataCorrupted,
};

/// Thrown by every decode function. `what()` is a readable reason naming the key path,
/// e.g. `nodes[2].subtitle: the required key is missing`.
class DecodeError : public std::runtime_error {
public:
    DecodeError(DecodeErrorCode code, std::string path, const std::string& reason);
    [[nodiscard]] DecodeErrorCode code() const { return m_code; }
    /// Where the problem is, such as "nodes[2].frame.width"; empty for the document itself.
    [[nodiscard]] const std::string& path() const { return m_path; }

private:
    DecodeErrorCode m_code;
    std::string m_path;
};

/// Thrown by encoding when a record holds a floating-point value that is not finite, which JSON
/// cannot express; nothing is produced.
class EncodeError : public std::runtime_error {
public:
    explicit EncodeError(std::string path);
    /// The field that held the value, such as "nodes[0].opacity".
    [[nodiscard]] const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// Writing. Every field is written, empty texts and lists included; a node's `mermaidID` is left
// out entirely when absent. Values go out as they are in memory.
nlohmann::ordered_json encode(const CanvasPoint& point);
nlohmann::ordered_json encode(const CanvasRect& rect);
nlohmann::ordered_json encode(const CanvasViewport& viewport);
nlohmann::ordered_json encode(const CanvasNode& node);
nlohmann::ordered_json encode(const CanvasEdge& edge);
nlohmann::ordered_json encode(const CanvasBoard& board);
nlohmann::ordered_json encode(const CanvasSettings& settings);
/// {"nodes": [...], "edges": [...]}.
nlohmann::ordered_json encode(const CanvasClipboardPayload& payload);

/// The compact text of `encode(board)` as VornJSON::write prints it with default options, byte for
/// byte, written straight into one string without building the tree (the SVG scene). Throws
/// EncodeError for a number that is not finite and std::invalid_argument for text that is not
/// valid UTF-8, whichever comes first in the document.
std::string writeCompact(const CanvasBoard& board);

/// The same text handed to `piece` in order, a few tens of kilobytes at a time, so that it need
/// not be held whole. Throws as above, possibly after some pieces went out.
void writeCompact(const CanvasBoard& board, const std::function<void(std::string_view)>& piece);

/// Whether writeCompact(board) succeeds, found without writing the text.
bool canWriteCompact(const CanvasBoard& board);

/// A size the compact text of `board` rarely passes, for reserving room ahead.
std::size_t compactSizeEstimate(const CanvasBoard& board);

// Reading from a parsed value; throws DecodeError.
CanvasPoint decodePoint(const nlohmann::json& value);
CanvasRect decodeRect(const nlohmann::json& value);
CanvasViewport decodeViewport(const nlohmann::json& value);
CanvasNode decodeNode(const nlohmann::json& value);
CanvasEdge decodeEdge(const nlohmann::json& value);
CanvasBoard decodeBoard(const nlohmann::json& value);
CanvasSettings decodeSettings(const nlohmann::json& value);
CanvasClipboardPayload decodeClipboardPayload(const nlohmann::json& value);

// The same for values held in insertion order.
CanvasBoard decodeBoard(const nlohmann::ordered_json& value);
CanvasSettings decodeSettings(const nlohmann::ordered_json& value);

// Reading from JSON text (UTF-8); text that is not JSON throws DecodeError with `invalidJSON`.
// (Named apart from the decode functions: a string converts to a JSON value as well.)
CanvasBoard parseBoard(std::string_view text);
CanvasSettings parseSettings(std::string_view text);
CanvasClipboardPayload parseClipboardPayload(std::string_view text);

} // namespace CanvasJSON
