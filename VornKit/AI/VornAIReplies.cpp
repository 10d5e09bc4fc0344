/*
 * Pulls text and numbers out of model replies that may have an unexpected shape, and cuts a
 * streamed body into lines. The content readers share small lookup helpers that give a null
 * pointer instead of throwing, so each reader tries one known layout after another and ends with
 * an empty result. LineReader is the one part that keeps state between calls: append is fed the
 * pieces in order, and takeRest collects what is left at the end.
 */
#include "VornKit/AI/VornAIReplies.h"

#include "VornKit/Foundation/VornUTF8.h"

#include <nlohmann/json.hpp>

#include <QString>
#include <QTextBoundaryFinder>

#include <charconv>
#include <cmath>

using nlohmann::json;

namespace {

// The returned pointer, like those of the helpers below, points into the caller's JSON and is
// valid only as long as that value is.
const json* member(const json& object, const char* key) {
    if (!object.is_object()) {
        return nullptr;
    }
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

const std::string* stringMember(const json& object, const char* key) {
    const json* value = member(object, key);
    return value != nullptr && value->is_string() ? value->get_ptr<const std::string*>() : nullptr;
}

// The entry itself may be of another type than object; member answers null for that, so callers
// can chain on.
const json* firstChoice(const json& reply) {
    const json* choices = member(reply, "choices");
    if (choices == nullptr || !choices->is_array() || choices->empty()) {
        return nullptr;
    }
    return &(*choices)[0];
}

// The "text" strings of content parts, joined by `separator`.
std::string joinedPartTexts(const json& parts, std::string_view separator) {
    std::string joined;
    bool first = true;
    // Parts without a text string are skipped and add no separator: texts "a" and "b" around an
    // image part give "a\nb" with a newline as separator.
    for (const json& part : parts) {
        if (const std::string* text = stringMember(part, "text")) {
            if (!first) {
                joined += separator;
            }
            joined += *text;
            first = false;
        }
    }
    return joined;
}

} // namespace

namespace VornAIReplies {

// A string under choices[0] wins even when it is empty, while parts that join to nothing fall
// through to the later layouts.
std::optional<std::string> nonStreamingContent(const json& reply) {
    const auto trimmed = [](const std::string& text) { return std::string(VornUTF8::trimmed(text)); };
    if (const json* choice = firstChoice(reply)) {
        if (const json* message = member(*choice, "message"); message != nullptr && message->is_object()) {
            if (const json* content = member(*message, "content")) {
                if (content->is_string()) {
                    return trimmed(content->get<std::string>());
                }
                if (content->is_array()) {
                    if (const std::string joined = joinedPartTexts(*content, "\n"); !joined.empty()) {
                        return trimmed(joined);
                    }
                }
            }
        }
    }
    if (const json* message = member(reply, "message"); message != nullptr && message->is_object()) {
        if (const std::string* content = stringMember(*message, "content")) {
            return trimmed(*content);
        }
    }
    if (const std::string* response = stringMember(reply, "response")) {
        return trimmed(*response);
    }
    return std::nullopt;
}

std::string openAIStreamDelta(const json& chunk) {
    const json* choice = firstChoice(chunk);
    if (choice == nullptr || !choice->is_object()) {
        return {};
    }
    if (const json* delta = member(*choice, "delta"); delta != nullptr && delta->is_object()) {
        if (const json* content = member(*delta, "content")) {
            if (content->is_string()) {
                return content->get<std::string>();
            }
            // Parts are joined without a separator here, since a stream's pieces continue one
            // another and a newline would land inside the text.
            if (content->is_array()) {
                return joinedPartTexts(*content, "");
            }
        }
    }
    // Without usable delta content, a full message or a plain "text" on the choice is taken
    // instead.
    if (const json* message = member(*choice, "message"); message != nullptr && message->is_object()) {
        if (const std::string* content = stringMember(*message, "content")) {
            return *content;
        }
    }
    if (const std::string* text = stringMember(*choice, "text")) {
        return *text;
    }
    return {};
}

std::string ollamaStreamDelta(const json& line) {
    if (const json* message = member(line, "message"); message != nullptr && message->is_object()) {
        if (const std::string* content = stringMember(*message, "content")) {
            return *content;
        }
    }
    if (const std::string* response = stringMember(line, "response")) {
        return *response;
    }
    return {};
}

std::optional<double> finiteDouble(std::string_view text) {
    text = VornUTF8::trimmed(text);
    // std::from_chars accepts a minus but no leading plus, so one plus is removed by hand. The
    // second check keeps "+-5" from then reading as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
            return std::nullopt;
        }
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed, so "12abc" fails on the end pointer. "1e999" fails on the
    // error code, and "inf", which from_chars does parse, fails on isfinite.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> finiteDouble(const json& value) {
    if (value.is_number()) {
        const double number = value.get<double>();
        return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
    }
    if (value.is_string()) {
        return finiteDouble(std::string_view(value.get_ref<const std::string&>()));
    }
    return std::nullopt;
}

std::string prefixGraphemes(std::string_view text, std::size_t count) {
    if (text.size() <= count) {
        return std::string(text); // never more clusters than bytes
    }
    const QString whole = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, whole);
    // Boundaries count UTF-16 units of the QString, not bytes of the input, so the cut is made on
    // the QString and converted back afterwards.
    qsizetype end = 0;
    for (std::size_t taken = 0; taken < count; ++taken) {
        const qsizetype next = finder.toNextBoundary();
        // The finder gives -1 past the last boundary: the text has fewer clusters than asked for
        // and is returned whole.
        if (next < 0) {
            return whole.toStdString();
        }
        end = next;
    }
    return whole.left(end).toStdString();
}

json parseJSON(QByteArrayView bytes) {
    // The last argument turns exceptions off, which makes a syntax error come back as a discarded
    // value.
    return json::parse(bytes.begin(), bytes.end(), nullptr, false);
}

// Pieces "ab" and "c\nd" give no line, then "abc", with "d" kept in the buffer. Working on bytes
// is sound for UTF-8, where neither break byte occurs inside a longer character.
std::vector<QByteArray> LineReader::append(QByteArrayView piece) {
    std::vector<QByteArray> lines;
    qsizetype start = 0;
    // Pieces "a\r" and "\nb" hold one break: the line "a" went out with the first, so the newline
    // is skipped here instead of producing an empty line.
    if (m_afterCR && !piece.isEmpty() && piece.front() == '\n') {
        start = 1;
    }
    m_afterCR = false;
    for (qsizetype i = start; i < piece.size(); ++i) {
        const char byte = piece[i];
        if (byte != '\n' && byte != '\r') {
            continue;
        }
        m_buffer.append(piece.sliced(start, i - start));
        // The exchange hands out the line and leaves the buffer empty for the next one.
        lines.push_back(std::exchange(m_buffer, {}));
        if (byte == '\r') {
            if (i + 1 < piece.size()) {
                if (piece[i + 1] == '\n') {
                    ++i;
                }
            } else {
                m_afterCR = true;
            }
        }
        start = i + 1;
    }
    m_buffer.append(piece.sliced(start));
    return lines;
}

// Clears both parts of the state, so the reader can start on another body.
QByteArray LineReader::takeRest() {
    m_afterCR = false;
    return std::exchange(m_buffer, {});
}

} // namespace VornAIReplies
