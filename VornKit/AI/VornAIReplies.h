#pragma once
// Internal to VornKit/AI: the readers of model replies the client and the agent engine share.
// Each takes untrusted bytes or JSON and never throws on their shape.

#include <nlohmann/json_fwd.hpp>

#include <QByteArray>
#include <QByteArrayView>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace VornAIReplies {

/// The text of a whole (non-streamed) reply, trimmed: choices[0].message.content as text or as
/// parts, else message.content, else response. None when the object has none of them.
std::optional<std::string> nonStreamingContent(const nlohmann::json& reply);
/// The piece of an OpenAI-style stream chunk; may be empty.
std::string openAIStreamDelta(const nlohmann::json& chunk);
/// The piece of an Ollama stream line: message.content, else response; may be empty.
std::string ollamaStreamDelta(const nlohmann::json& line);

/// A JSON number, or a text that trimmed reads as one; none when not finite.
std::optional<double> finiteDouble(const nlohmann::json& value);
std::optional<double> finiteDouble(std::string_view text);

/// The first `count` grapheme clusters of UTF-8 `text`.
std::string prefixGraphemes(std::string_view text, std::size_t count);

/// The body as a JSON value; discarded (is_discarded) when it is not JSON.
nlohmann::json parseJSON(QByteArrayView bytes);

/// Cuts bytes into lines at "\n", "\r\n" or "\r"; a line is handed out only once it is whole, so
/// a character split across two pieces arrives in one line.
class LineReader {
public:
    /// Adds a piece and returns the lines it completed (empty lines included).
    std::vector<QByteArray> append(QByteArrayView piece);
    /// The unterminated rest, once the bytes have ended.
    QByteArray takeRest();

private:
    QByteArray m_buffer;
    bool m_afterCR = false; // the last byte was "\r": a "\n" first in the next piece belongs to it
};

} // namespace VornAIReplies
