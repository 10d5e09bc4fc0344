/*
 * Converts boards, settings, clipboard contents and their parts to and from JSON. Reading turns
 * text into a tree in `parseText`, then descends through the `read*` templates, which pick out
 * known keys, pass over others and throw `DecodeError` at the first fault. Writing descends
 * through the `write*` templates, which list the keys in order and drive a sink, so the tree, the
 * compact text and the dry run of `canWriteCompact` share one description of each record. A `Path`
 * on the stack follows both descents and becomes text only when something fails.
 */
#include "canvas-core/Model/CanvasJSON.h"

#include "VornKit/Foundation/VornEnum.h"
#include "VornKit/Foundation/VornJSONWriter.h"
#include "VornKit/Foundation/VornUTF8.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace CanvasJSON {

namespace {

// Faults of the text as a whole have no path, and the reason then stands alone, without a leading
// colon.
std::string joinedMessage(const std::string& path, const std::string& reason) {
    return path.empty() ? reason : path + ": " + reason;
}

// Gives the shortest text that reads back as the same double, which takes at most 24 characters.
// `to_chars` adds no terminator, so the end comes from `result.ptr`.
std::string numberText(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// ---------------------------------------------------------------------------------------------
// Reading

// The key path of the value being read, such as "nodes[2].frame.width", built only on failure
// from the chain of frames on the stack.
struct Path {
    // Points at the caller's `Path` on the stack, so a child must not outlive its parent. Null
    // marks the root, which stands for the whole value and adds nothing to the text.
    const Path* parent = nullptr;
    // A view: the key must outlive the path. The callers pass string literals.
    std::string_view key;
    std::size_t index = 0;
    bool isIndex = false;

    // Stores the address of this object, not a copy, which keeps descending free of allocation.
    [[nodiscard]] Path child(std::string_view childKey) const { return {this, childKey, 0, false}; }
    [[nodiscard]] Path element(std::size_t childIndex) const { return {this, {}, childIndex, true}; }

    [[nodiscard]] std::string text() const {
        std::vector<const Path*> chain;
        // Walks from the innermost step outwards and leaves out the root. For
        // `nodes[2].frame.width` the chain holds width, frame, 2, nodes, hence the reverse walk
        // below.
        for (const Path* p = this; p != nullptr && p->parent != nullptr; p = p->parent) {
            chain.push_back(p);
        }
        std::string out;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            if ((*it)->isIndex) {
                out += '[';
                // Room enough for a 64-bit index, which has at most 20 digits.
                char buffer[24];
                const auto result = std::to_chars(buffer, buffer + sizeof buffer, (*it)->index);
                out.append(buffer, result.ptr);
                out += ']';
            } else {
                // The dot separates a key from what precedes it, including an index: `nodes`, then
                // `[2]`, then `.frame`. A first key gets none.
                if (!out.empty()) {
                    out += '.';
                }
                out += (*it)->key;
            }
        }
        return out;
    }
};

// The one place where a reader's path is turned into text, so reading a sound document never pays
// for it. Since it throws, code after a failed check can rely on the check.
[[noreturn]] void fail(DecodeErrorCode code, const Path& path, const std::string& reason) {
    throw DecodeError(code, path.text(), reason);
}

// Numbers are tested first because the library keeps them under three types (signed, unsigned and
// floating), which a message should not tell apart.
template <typename J> std::string_view typeName(const J& value) {
    if (value.is_number()) {
        return "a number";
    }
    switch (value.type()) {
    case nlohmann::json::value_t::null:
        return "null";
    case nlohmann::json::value_t::object:
        return "an object";
    case nlohmann::json::value_t::array:
        return "an array";
    case nlohmann::json::value_t::string:
        return "a string";
    case nlohmann::json::value_t::boolean:
        return "a Boolean";
    default:
        return "an unsupported value";
    }
}

template <typename J>
[[noreturn]] void failType(const J& value, const Path& path, std::string_view expected) {
    fail(DecodeErrorCode::typeMismatch, path,
         "expected " + std::string(expected) + " but found " + std::string(typeName(value)));
}

// Null gets its own error code, so a caller can tell an empty value from one of the wrong type.
template <typename J> void requireObject(const J& value, const Path& path) {
    if (value.is_null()) {
        fail(DecodeErrorCode::valueNotFound, path, "expected an object but found null");
    }
    if (!value.is_object()) {
        failType(value, path, "an object");
    }
}

// The value under a required key of an object; missing and null both fail.
template <typename J> const J& require(const J& object, std::string_view key, const Path& path) {
    // Expects an object: callers run `requireObject` first, so that a value of another type is
    // reported as such and not as a missing key.
    const auto it = object.find(key);
    if (it == object.end()) {
        fail(DecodeErrorCode::keyNotFound, path.child(key), "the required key is missing");
    }
    if (it->is_null()) {
        fail(DecodeErrorCode::valueNotFound, path.child(key), "the required value is null");
    }
    // A reference into the tree, valid as long as the tree is; the readers copy what they keep.
    return *it;
}

template <typename J> std::string readString(const J& value, const Path& path) {
    if (!value.is_string()) {
        failType(value, path, "a string");
    }
    return value.template get<std::string>();
}

// Accepts just JSON's true and false; 0, 1 and "true" are type errors.
template <typename J> bool readBool(const J& value, const Path& path) {
    if (!value.is_boolean()) {
        failType(value, path, "true or false");
    }
    return value.template get<bool>();
}

template <typename J> double readDouble(const J& value, const Path& path) {
    // Whole numbers are welcome, so a zoom written as `1` reads as 1.0. Unsigned comes first
    // because `is_number_integer` is also true for unsigned values, and one above the signed range
    // would turn negative in the branch below. Beyond 2^53 the conversion may round.
    if (value.is_number_unsigned()) {
        return static_cast<double>(value.template get<std::uint64_t>());
    }
    if (value.is_number_integer()) {
        return static_cast<double>(value.template get<std::int64_t>());
    }
    if (!value.is_number_float()) {
        failType(value, path, "a number");
    }
    const double number = value.template get<double>();
    if (!std::isfinite(number)) {
        // It could never be written back, so every later save of the document would fail.
        fail(DecodeErrorCode::dataCorrupted, path, "the number is not finite");
    }
    return number;
}

// An integer within [low, high]. A number with a fractional part fails; an integral float such
// as 5.0 reads as 5.
template <typename J>
std::int64_t readInteger(const J& value, const Path& path, std::int64_t low, std::int64_t high,
                         std::string_view what) {
    // Calls `fail`, which throws, so the code after a range check runs only for values that passed
    // it.
    const auto outOfRange = [&](const std::string& shown) {
        fail(DecodeErrorCode::dataCorrupted, path, shown + " is out of range for " + std::string(what));
    };
    // Just the upper limit is tested, since an unsigned value cannot lie below a `low` of zero or
    // less. Both callers keep to that; a positive `low` would need a test here as well, and `high`
    // must not be negative for the cast.
    if (value.is_number_unsigned()) {
        const auto number = value.template get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(high)) {
            outOfRange(std::to_string(number));
        }
        return static_cast<std::int64_t>(number);
    }
    if (value.is_number_integer()) {
        const auto number = value.template get<std::int64_t>();
        if (number < low || number > high) {
            outOfRange(std::to_string(number));
        }
        return number;
    }
    if (!value.is_number_float()) {
        failType(value, path, "an integer");
    }
    const double number = value.template get<double>();
    if (!std::isfinite(number)) {
        fail(DecodeErrorCode::dataCorrupted, path, "the number is not finite");
    }
    // 5.5 stops here, while 5.0 and -2.0 go on.
    if (std::trunc(number) != number) {
        fail(DecodeErrorCode::dataCorrupted, path, numberText(number) + " is not an integer");
    }
    // 2^63 is the first double above the int64 range; every integral double below it converts exactly.
    constexpr double kTwoTo63 = 9223372036854775808.0;
    // Must come before the cast, because converting a double outside the int64 range is undefined.
    // The limits differ: -2^63 fits and passes, +2^63 does not.
    if (number < -kTwoTo63 || number >= kTwoTo63) {
        outOfRange(numberText(number));
    }
    const auto integer = static_cast<std::int64_t>(number);
    // The value now fits 64 bits, but the caller's range may be narrower: 4294967296.0 gets this
    // far for a colour and fails here.
    if (integer < low || integer > high) {
        outOfRange(numberText(number));
    }
    return integer;
}

// Accepts all 32 bits, so a value with bits above the 24 colour bits is kept as it is and not
// refused.
template <typename J> std::uint32_t readColor(const J& value, const Path& path) {
    return static_cast<std::uint32_t>(readInteger(value, path, 0, std::numeric_limits<std::uint32_t>::max(),
                                                  "a colour (0 ... 4294967295)"));
}

// The text must be a JSON string first, so a number reports a type error and a malformed id
// reports corrupted data with the text quoted.
template <typename J> VornUUID readUUID(const J& value, const Path& path) {
    const std::string text = readString(value, path);
    const auto uuid = VornUUID::parse(text);
    if (!uuid) {
        fail(DecodeErrorCode::dataCorrupted, path, "\"" + text + "\" is not a UUID");
    }
    return *uuid;
}

template <typename J> VornDate readDate(const J& value, const Path& path) {
    const std::string text = readString(value, path);
    const auto date = VornISO8601::parse(text);
    if (!date) {
        fail(DecodeErrorCode::dataCorrupted, path,
             "\"" + text + "\" is not an ISO-8601 date with whole seconds and a time zone");
    }
    return *date;
}

// Text that matches no enumerator fails the whole document; there is no fall back to a default,
// which would change the value unnoticed at the next save.
template <typename E, typename J> E readEnum(const J& value, const Path& path) {
    const std::string text = readString(value, path);
    const auto parsed = fromRawValue<E>(text);
    if (!parsed) {
        fail(DecodeErrorCode::dataCorrupted, path, "\"" + text + "\" is not one of the known values");
    }
    return *parsed;
}

// Reads the elements in order and stops at the first bad one, so a caller gets the complete list
// or an error that names the index, such as `nodes[2].kind`.
template <typename J, typename Element>
std::vector<Element> readArray(const J& value, const Path& path,
                               Element (*readElement)(const J&, const Path&)) {
    if (!value.is_array()) {
        failType(value, path, "an array");
    }
    std::vector<Element> out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        out.push_back(readElement(value[i], path.element(i)));
    }
    return out;
}

template <typename J> CanvasPoint readPoint(const J& value, const Path& path) {
    requireObject(value, path);
    CanvasPoint point;
    point.x = readDouble(require(value, "x", path), path.child("x"));
    point.y = readDouble(require(value, "y", path), path.child("y"));
    return point;
}

// Checks that the four numbers are finite and nothing more: a negative width or height passes
// through unchanged.
template <typename J> CanvasRect readRect(const J& value, const Path& path) {
    requireObject(value, path);
    CanvasRect rect;
    rect.x = readDouble(require(value, "x", path), path.child("x"));
    rect.y = readDouble(require(value, "y", path), path.child("y"));
    rect.width = readDouble(require(value, "width", path), path.child("width"));
    rect.height = readDouble(require(value, "height", path), path.child("height"));
    return rect;
}

template <typename J> CanvasViewport readViewport(const J& value, const Path& path) {
    requireObject(value, path);
    CanvasViewport viewport;
    viewport.offsetX = readDouble(require(value, "offsetX", path), path.child("offsetX"));
    viewport.offsetY = readDouble(require(value, "offsetY", path), path.child("offsetY"));
    viewport.zoom = readDouble(require(value, "zoom", path), path.child("zoom"));
    return viewport;
}

template <typename J> CanvasNode readNode(const J& value, const Path& path) {
    requireObject(value, path);
    // The explicit `const J&` matters: with a deduced return type the lambda would return copies,
    // including whole arrays of nodes or points. The key is named twice at each call because
    // `field` reports an absent value, while the reader reports a bad one.
    const auto field = [&](std::string_view key) -> const J& { return require(value, key, path); };
    CanvasNode node;
    node.id = readUUID(field("id"), path.child("id"));
    node.kind = readEnum<CanvasNodeKind>(field("kind"), path.child("kind"));
    node.frame = readRect(field("frame"), path.child("frame"));
    node.title = readString(field("title"), path.child("title"));
    node.subtitle = readString(field("subtitle"), path.child("subtitle"));
    node.fillHex = readColor(field("fillHex"), path.child("fillHex"));
    node.strokeHex = readColor(field("strokeHex"), path.child("strokeHex"));
    node.textHex = readColor(field("textHex"), path.child("textHex"));
    node.opacity = readDouble(field("opacity"), path.child("opacity"));
    node.cornerRadius = readDouble(field("cornerRadius"), path.child("cornerRadius"));
    node.strokeWidth = readDouble(field("strokeWidth"), path.child("strokeWidth"));
    node.fontSize = readDouble(field("fontSize"), path.child("fontSize"));
    // The limits are those of the type itself, so the range check refuses just numbers that do not
    // fit 64 bits.
    node.zIndex = readInteger(field("zIndex"), path.child("zIndex"), std::numeric_limits<std::int64_t>::min(),
                              std::numeric_limits<std::int64_t>::max(), "a 64-bit integer");
    node.points = readArray<J, CanvasPoint>(field("points"), path.child("points"), &readPoint<J>);
    // The one optional key: missing and null both mean absent.
    if (const auto it = value.find("mermaidID"); it != value.end() && !it->is_null()) {
        node.mermaidID = readString(*it, path.child("mermaidID"));
    }
    return node;
}

template <typename J> CanvasEdge readEdge(const J& value, const Path& path) {
    requireObject(value, path);
    const auto field = [&](std::string_view key) -> const J& { return require(value, key, path); };
    CanvasEdge edge;
    edge.id = readUUID(field("id"), path.child("id"));
    edge.sourceNodeID = readUUID(field("sourceNodeID"), path.child("sourceNodeID"));
    // Neither end is compared with the nodes: this reader sees one edge and not the board.
    edge.targetNodeID = readUUID(field("targetNodeID"), path.child("targetNodeID"));
    edge.sourceAnchor = readEnum<AnchorSide>(field("sourceAnchor"), path.child("sourceAnchor"));
    edge.targetAnchor = readEnum<AnchorSide>(field("targetAnchor"), path.child("targetAnchor"));
    edge.routing = readEnum<EdgeRouting>(field("routing"), path.child("routing"));
    edge.isDashed = readBool(field("isDashed"), path.child("isDashed"));
    edge.strokeHex = readColor(field("strokeHex"), path.child("strokeHex"));
    edge.strokeWidth = readDouble(field("strokeWidth"), path.child("strokeWidth"));
    edge.startArrow = readEnum<ArrowheadKind>(field("startArrow"), path.child("startArrow"));
    edge.endArrow = readEnum<ArrowheadKind>(field("endArrow"), path.child("endArrow"));
    edge.label = readString(field("label"), path.child("label"));
    return edge;
}

template <typename J> CanvasBoard readBoard(const J& value, const Path& path) {
    requireObject(value, path);
    const auto field = [&](std::string_view key) -> const J& { return require(value, key, path); };
    CanvasBoard board;
    // The order of these lines decides which fault is reported when there are several: with a bad
    // `id` and a bad node, the message names `id`.
    board.id = readUUID(field("id"), path.child("id"));
    board.title = readString(field("title"), path.child("title"));
    board.createdAt = readDate(field("createdAt"), path.child("createdAt"));
    board.updatedAt = readDate(field("updatedAt"), path.child("updatedAt"));
    board.theme = readEnum<CanvasBoardTheme>(field("theme"), path.child("theme"));
    board.gridStyle = readEnum<CanvasGridStyle>(field("gridStyle"), path.child("gridStyle"));
    board.nodes = readArray<J, CanvasNode>(field("nodes"), path.child("nodes"), &readNode<J>);
    board.edges = readArray<J, CanvasEdge>(field("edges"), path.child("edges"), &readEdge<J>);
    board.viewport = readViewport(field("viewport"), path.child("viewport"));
    board.sourceMermaid = readString(field("sourceMermaid"), path.child("sourceMermaid"));
    return board;
}

template <typename J> CanvasSettings readSettings(const J& value, const Path& path) {
    // All six keys are required. Settings text that lacks one, such as `hideDockIcon`, fails as a
    // whole instead of taking the default for that field.
    requireObject(value, path);
    const auto field = [&](std::string_view key) -> const J& { return require(value, key, path); };
    CanvasSettings settings;
    settings.defaultGridStyle =
        readEnum<CanvasGridStyle>(field("defaultGridStyle"), path.child("defaultGridStyle"));
    settings.defaultTheme = readEnum<CanvasBoardTheme>(field("defaultTheme"), path.child("defaultTheme"));
    settings.snapEnabled = readBool(field("snapEnabled"), path.child("snapEnabled"));
    settings.snapTolerance = readDouble(field("snapTolerance"), path.child("snapTolerance"));
    settings.hideDockIcon = readBool(field("hideDockIcon"), path.child("hideDockIcon"));
    settings.startInMenuBarOnly = readBool(field("startInMenuBarOnly"), path.child("startInMenuBarOnly"));
    return settings;
}

template <typename J> CanvasClipboardPayload readClipboardPayload(const J& value, const Path& path) {
    requireObject(value, path);
    CanvasClipboardPayload payload;
    // Uses the same element readers as a board, so copied nodes and edges obey the same rules as
    // saved ones.
    payload.nodes =
        readArray<J, CanvasNode>(require(value, "nodes", path), path.child("nodes"), &readNode<J>);
    payload.edges =
        readArray<J, CanvasEdge>(require(value, "edges", path), path.child("edges"), &readEdge<J>);
    return payload;
}

// Turns the library's exceptions into `DecodeError`, so callers have one type to catch. The two
// specific handlers must stay ahead of the one for `nlohmann::json::exception`, their base class,
// which would otherwise take everything.
nlohmann::json parseText(std::string_view text) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& error) {
        // Drop the library's "[json.exception.parse_error.101] " prefix.
        std::string message = error.what();
        if (const auto close = message.find("] ");
            message.starts_with("[json.exception") && close != std::string::npos) {
            // The 2 covers the bracket and the space, leaving the message to start with its first
            // word.
            message.erase(0, close + 2);
        }
        // The library quotes the whole token it stopped in, which may be most of the file.
        constexpr std::string_view kLastRead = "; last read: '";
        if (const auto quoted = message.find(kLastRead); quoted != std::string::npos && message.ends_with('\'')) {
            const std::size_t start = quoted + kLastRead.size();
            // The token is cut out without its closing quote, which goes back on after `printable`
            // has shortened it. The right-hand side is finished before the assignment, so the view
            // into `message` is still valid while it is read.
            message = message.substr(0, start) +
                      VornUTF8::printable(std::string_view(message).substr(start, message.size() - start - 1), 80) +
                      "'";
        }
        // The path stays empty because the fault lies in the text, before there are any keys to
        // name.
        throw DecodeError(DecodeErrorCode::invalidJSON, {}, "the text is not valid JSON (" + message + ")");
    } catch (const nlohmann::json::out_of_range&) {
        // The parser refuses numbers beyond the double range (such as 1e400) this way.
        throw DecodeError(DecodeErrorCode::dataCorrupted, {}, "a number is too large to be finite");
    } catch (const nlohmann::json::exception& error) {
        throw DecodeError(DecodeErrorCode::invalidJSON, {},
                          std::string("the text is not valid JSON (") + error.what() + ")");
    }
}

// ---------------------------------------------------------------------------------------------
// Writing
//
// Each record's keys are listed once, in the write* templates below, in field declaration order.
// The templates drive a sink: `TreeSink` builds the ordered_json that `encode` returns, `TextSink`
// appends the compact text that VornJSON::write would print for that tree, without building it.
// A sink takes beginObject/endObject, beginArray/endArray, key, and the scalar values string, uuid,
// number (finite), integer, unsignedInteger and boolean. Inside an object every value follows a key.

using OJ = nlohmann::ordered_json;

// Keeps a stack of the containers that are still open. A value goes into the innermost one, and
// closing a container takes it off the stack and puts it into its parent, or makes it the result
// when no parent is left.
class TreeSink {
public:
    // The deepest nesting is five (board, `nodes`, node, `points`, point), so the stack does not
    // have to grow.
    TreeSink() { m_stack.reserve(8); }

    void beginObject(std::size_t keyCount) {
        m_stack.push_back({OJ::object(), {}});
        // An ordered object stores its pairs in a vector, which is why it can reserve. The count
        // is a hint: a node without `mermaidID` fills 14 of its 15 places.
        m_stack.back().value.get_ref<OJ::object_t&>().reserve(keyCount);
    }
    void beginArray(std::size_t count) {
        m_stack.push_back({OJ::array(), {}});
        m_stack.back().value.get_ref<OJ::array_t&>().reserve(count);
    }
    void endObject() { close(); }
    void endArray() { close(); }

    // Keys are the literals of the write* templates, so a view of one outlives its value.
    void key(std::string_view name) { m_stack.back().key = name; }
    void string(std::string_view text) { put(OJ(std::string(text))); }
    void uuid(const VornUUID& id) { put(OJ(id.toString())); }
    // Chosen for a temporary `std::string`, which is moved into the tree; the strings of a record
    // bind to the view overload and are copied.
    void string(std::string&& text) { put(OJ(std::move(text))); }
    void number(double value) { put(OJ(value)); }
    void integer(std::int64_t value) { put(OJ(value)); }
    void unsignedInteger(std::uint64_t value) { put(OJ(value)); }
    void boolean(bool value) { put(OJ(value)); }

    // Meaningful once the outermost container is closed, as `m_root` is set only then. It moves
    // the tree out, so it is good for one call.
    OJ take() { return std::move(m_root); }

private:
    // An open container with the key that its next value will take; in an array the key is not
    // used.
    struct Frame {
        OJ value;
        std::string_view key;
    };

    void close() {
        // The value has to be moved out before `pop_back` destroys its frame; after that the
        // parent is on top and `put` adds the value there.
        OJ done = std::move(m_stack.back().value);
        m_stack.pop_back();
        put(std::move(done));
    }

    // The keys of a record are distinct, so each goes straight to the end of the object's
    // storage, skipping the search that `operator[]` does for every key.
    void put(OJ&& value) {
        // No open container means that this value is the whole document.
        if (m_stack.empty()) {
            m_root = std::move(value);
            return;
        }
        Frame& top = m_stack.back();
        if (top.value.is_object()) {
            // Appending does not look for an existing key, so writing the same key twice would
            // store both.
            top.value.get_ref<OJ::object_t&>().emplace_back(std::string(top.key), std::move(value));
        } else {
            top.value.get_ref<OJ::array_t&>().push_back(std::move(value));
        }
    }

    std::vector<Frame> m_stack;
    OJ m_root;
};

// Appends JSON text directly and remembers just whether a comma is due. For a point the steps are
// `{`, `"x":`, `1`, then `,"y":`, `2`, `}`: the comma appears because finishing the 1 made it due,
// and the key then clears it for the value that follows.
class TextSink {
public:
    // With `piece`, the text goes out in pieces of about kPieceBytes as it grows.
    explicit TextSink(std::string& out, const std::function<void(std::string_view)>* piece = nullptr)
        : m_out(out), m_piece(piece) {}

    void beginObject(std::size_t) {
        separate();
        m_out += '{';
        // Nothing has been written inside the new object yet, so its first key must not get a
        // comma.
        m_comma = false;
    }
    void beginArray(std::size_t) {
        separate();
        m_out += '[';
        m_comma = false;
    }
    void endObject() { close('}'); }
    void endArray() { close(']'); }

    // Keys are plain ASCII names that need no escape, so they go out as they are.
    void key(std::string_view name) {
        separate();
        m_out += '"';
        m_out += name;
        m_out += "\":";
        // Without this the value would be written as `"x":,1`, because the value calls `separate`
        // too.
        m_comma = false;
    }
    void string(std::string_view text) {
        separate();
        VornJSON::appendString(m_out, text);
        valueDone();
    }
    // Ids are hexadecimal digits and hyphens: nothing to escape.
    void uuid(const VornUUID& id) {
        separate();
        m_out += '"';
        id.appendTo(m_out);
        m_out += '"';
        valueDone();
    }
    void number(double value) {
        separate();
        VornJSON::appendNumber(m_out, value);
        valueDone();
    }
    void integer(std::int64_t value) {
        separate();
        VornJSON::appendInteger(m_out, value);
        valueDone();
    }
    void unsignedInteger(std::uint64_t value) {
        separate();
        VornJSON::appendInteger(m_out, value);
        valueDone();
    }
    void boolean(bool value) {
        separate();
        m_out += value ? "true" : "false";
        valueDone();
    }

    // Hands out what is left.
    void finish() {
        // Pieces go out on their own only at the size limit, so the tail stays in the buffer until
        // this call. An empty buffer is not handed out.
        if (m_piece != nullptr && !m_out.empty()) {
            (*m_piece)(m_out);
            m_out.clear();
        }
    }

private:
    // 65536 bytes. It is a threshold, not a maximum, as the size is tested after a value is
    // complete: one long text goes out in a single larger piece.
    static constexpr std::size_t kPieceBytes = std::size_t{64} << 10;

    // A comma goes before every key and element except the first of its object or array.
    void separate() {
        if (m_comma) {
            m_out += ',';
        }
    }
    void close(char bracket) {
        // A closed container is itself a finished value of its parent, so `valueDone` makes the
        // comma due there. That is why one flag is enough and no stack is needed.
        m_out += bracket;
        valueDone();
    }
    void valueDone() {
        m_comma = true;
        if (m_piece != nullptr && m_out.size() >= kPieceBytes) {
            (*m_piece)(m_out);
            // The buffer is emptied straight after the call, so the receiver must use or copy the
            // view before it returns.
            m_out.clear();
        }
    }

    // Borrowed from the caller, like the callback below; both must outlive the sink.
    std::string& m_out;
    const std::function<void(std::string_view)>* m_piece;
    bool m_comma = false;
};

// Checks what the text sink would refuse, writing nothing: text that is not UTF-8, by the test
// the string writer makes (numbers are checked before any sink sees them).
class CheckSink {
public:
    void beginObject(std::size_t) {}
    void beginArray(std::size_t) {}
    void endObject() {}
    void endArray() {}
    void key(std::string_view) {}
    void string(std::string_view text) {
        if (!VornUTF8::isValid(text)) {
            // The text of this exception goes nowhere: `canWriteCompact` catches it and answers
            // false.
            throw std::invalid_argument("text is not valid UTF-8");
        }
    }
    void uuid(const VornUUID&) {}
    void number(double) {}
    void integer(std::int64_t) {}
    void unsignedInteger(std::uint64_t) {}
    void boolean(bool) {}
};

// One object of a record: a key and its value per call.
template <typename Sink>
class RecordWriter {
public:
    // Opens the object at once, and `end` must be called to close it, since no destructor does.
    // The key count helps the tree reserve room; the other sinks ignore it.
    RecordWriter(Sink& sink, const Path& path, std::size_t keyCount) : m_sink(sink), m_path(path) {
        m_sink.beginObject(keyCount);
    }

    // Forwarding keeps a temporary string movable, so the tree takes it over without a copy.
    template <typename Text> void text(std::string_view key, Text&& value) {
        m_sink.key(key);
        m_sink.string(std::forward<Text>(value));
    }
    void id(std::string_view key, const VornUUID& value) {
        m_sink.key(key);
        m_sink.uuid(value);
    }
    void number(std::string_view key, double value) {
        // JSON has no form for NaN or infinity. The test sits here, ahead of the sinks, so all of
        // them refuse the same values, and the error names the key, such as `viewport.zoom`.
        if (!std::isfinite(value)) {
            throw EncodeError(m_path.child(key).text());
        }
        m_sink.key(key);
        m_sink.number(value);
    }
    void integer(std::string_view key, std::int64_t value) {
        m_sink.key(key);
        m_sink.integer(value);
    }
    void color(std::string_view key, std::uint32_t value) {
        m_sink.key(key);
        m_sink.unsignedInteger(value);
    }
    void flag(std::string_view key, bool value) {
        m_sink.key(key);
        m_sink.boolean(value);
    }
    /// The sink, ready for the value of `key`.
    Sink& member(std::string_view key) {
        m_sink.key(key);
        return m_sink;
    }
    void end() { m_sink.endObject(); }

private:
    Sink& m_sink;
    // A reference, often to a temporary in the caller's argument list, so the writer must stay
    // within the function that received the path.
    const Path& m_path;
};

// Shared by points, nodes and edges. An empty list still writes `[]`, which the reader needs,
// because it requires the key.
template <typename Sink, typename Record, typename WriteRecord>
void writeList(Sink& sink, const std::vector<Record>& records, const Path& path, WriteRecord writeRecord) {
    sink.beginArray(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        writeRecord(sink, records[i], path.element(i));
    }
    sink.endArray();
}

template <typename Sink> void writePoint(Sink& sink, const CanvasPoint& point, const Path& path) {
    RecordWriter<Sink> out(sink, path, 2);
    out.number("x", point.x);
    out.number("y", point.y);
    out.end();
}

template <typename Sink> void writeRect(Sink& sink, const CanvasRect& rect, const Path& path) {
    RecordWriter<Sink> out(sink, path, 4);
    out.number("x", rect.x);
    out.number("y", rect.y);
    out.number("width", rect.width);
    out.number("height", rect.height);
    out.end();
}

template <typename Sink> void writeViewport(Sink& sink, const CanvasViewport& viewport, const Path& path) {
    RecordWriter<Sink> out(sink, path, 3);
    out.number("offsetX", viewport.offsetX);
    out.number("offsetY", viewport.offsetY);
    out.number("zoom", viewport.zoom);
    out.end();
}

// The order of these calls is the key order in the output. A new key also needs a line in
// `readNode` and a higher count.
template <typename Sink> void writeNode(Sink& sink, const CanvasNode& node, const Path& path) {
    RecordWriter<Sink> out(sink, path, 15);
    out.id("id", node.id);
    out.text("kind", rawValue(node.kind));
    // `member` writes the key and hands back the sink, and `writeRect` then opens its own object
    // as the value. A call to `member` must be followed by exactly one value.
    writeRect(out.member("frame"), node.frame, path.child("frame"));
    out.text("title", node.title);
    out.text("subtitle", node.subtitle);
    out.color("fillHex", node.fillHex);
    out.color("strokeHex", node.strokeHex);
    out.color("textHex", node.textHex);
    out.number("opacity", node.opacity);
    out.number("cornerRadius", node.cornerRadius);
    out.number("strokeWidth", node.strokeWidth);
    out.number("fontSize", node.fontSize);
    out.integer("zIndex", node.zIndex);
    writeList(out.member("points"), node.points, path.child("points"), writePoint<Sink>);
    // Left out altogether when absent, not written as null; `readNode` takes a missing key as no
    // value, so the node comes back equal.
    if (node.mermaidID) {
        out.text("mermaidID", *node.mermaidID);
    }
    out.end();
}

// Writes the values as they stand, without the clamp of `CanvasEdge::make`, so a width below 1
// goes out unchanged.
template <typename Sink> void writeEdge(Sink& sink, const CanvasEdge& edge, const Path& path) {
    RecordWriter<Sink> out(sink, path, 12);
    out.id("id", edge.id);
    out.id("sourceNodeID", edge.sourceNodeID);
    out.id("targetNodeID", edge.targetNodeID);
    out.text("sourceAnchor", rawValue(edge.sourceAnchor));
    out.text("targetAnchor", rawValue(edge.targetAnchor));
    out.text("routing", rawValue(edge.routing));
    out.flag("isDashed", edge.isDashed);
    out.color("strokeHex", edge.strokeHex);
    out.number("strokeWidth", edge.strokeWidth);
    out.text("startArrow", rawValue(edge.startArrow));
    out.text("endArrow", rawValue(edge.endArrow));
    out.text("label", edge.label);
    out.end();
}

template <typename Sink> void writeBoard(Sink& sink, const CanvasBoard& board, const Path& path) {
    RecordWriter<Sink> out(sink, path, 10);
    out.id("id", board.id);
    out.text("title", board.title);
    out.text("createdAt", VornISO8601::format(board.createdAt));
    out.text("updatedAt", VornISO8601::format(board.updatedAt));
    out.text("theme", rawValue(board.theme));
    out.text("gridStyle", rawValue(board.gridStyle));
    // The same `Sink` is passed down as a template argument, so a nested record always takes the
    // same output form as the board around it.
    writeList(out.member("nodes"), board.nodes, path.child("nodes"), writeNode<Sink>);
    writeList(out.member("edges"), board.edges, path.child("edges"), writeEdge<Sink>);
    writeViewport(out.member("viewport"), board.viewport, path.child("viewport"));
    out.text("sourceMermaid", board.sourceMermaid);
    out.end();
}

// Each of these keys is required by `readSettings`, so they are written even when a value equals
// its default.
template <typename Sink> void writeSettings(Sink& sink, const CanvasSettings& settings, const Path& path) {
    RecordWriter<Sink> out(sink, path, 6);
    out.text("defaultGridStyle", rawValue(settings.defaultGridStyle));
    out.text("defaultTheme", rawValue(settings.defaultTheme));
    out.flag("snapEnabled", settings.snapEnabled);
    out.number("snapTolerance", settings.snapTolerance);
    out.flag("hideDockIcon", settings.hideDockIcon);
    out.flag("startInMenuBarOnly", settings.startInMenuBarOnly);
    out.end();
}

template <typename Sink>
void writeClipboardPayload(Sink& sink, const CanvasClipboardPayload& payload, const Path& path) {
    // Both keys are written even when nothing was copied, since `readClipboardPayload` requires
    // them.
    RecordWriter<Sink> out(sink, path, 2);
    writeList(out.member("nodes"), payload.nodes, path.child("nodes"), writeNode<Sink>);
    writeList(out.member("edges"), payload.edges, path.child("edges"), writeEdge<Sink>);
    out.end();
}

// Starts at the root path, so paths in errors begin at the record itself: `x` for a lone point,
// `frame.x` for a node.
template <typename Record> OJ tree(const Record& record, void (*write)(TreeSink&, const Record&, const Path&)) {
    TreeSink sink;
    write(sink, record, Path{});
    return sink.take();
}

// Room for the compact text of `board`, so that it is written without growing the string; escapes
// in the texts may still make it grow once.
std::size_t compactSizeHint(const CanvasBoard& board) {
    // The constants allow for keys, punctuation and numbers, and the texts add their own bytes. A
    // node with a 5-byte title, no subtitle or `mermaidID` and two points counts 448 + 5 + 2 * 56
    // = 565.
    std::size_t size = 512 + board.title.size() + board.sourceMermaid.size();
    for (const CanvasNode& node : board.nodes) {
        size += 448 + node.title.size() + node.subtitle.size() + 56 * node.points.size();
        if (node.mermaidID) {
            size += 16 + node.mermaidID->size();
        }
    }
    for (const CanvasEdge& edge : board.edges) {
        size += 352 + edge.label.size();
    }
    return size;
}

} // namespace

// The base class is initialised before the members, so the message is built from `path` before
// `m_path` takes the string over.
DecodeError::DecodeError(DecodeErrorCode code, std::string path, const std::string& reason)
    : std::runtime_error(joinedMessage(path, reason)), m_code(code), m_path(std::move(path)) {}

// Here too the message uses `path` first and the move comes last.
EncodeError::EncodeError(std::string path)
    : std::runtime_error(path + ": the number is not finite and has no JSON form"), m_path(std::move(path)) {}

// Like the overloads after it, throws `EncodeError` for a number that is not finite. The caller
// then gets no tree at all, as the sink is local to `tree`.
nlohmann::ordered_json encode(const CanvasPoint& point) {
    return tree(point, writePoint<TreeSink>);
}

nlohmann::ordered_json encode(const CanvasRect& rect) {
    return tree(rect, writeRect<TreeSink>);
}

nlohmann::ordered_json encode(const CanvasViewport& viewport) {
    return tree(viewport, writeViewport<TreeSink>);
}

nlohmann::ordered_json encode(const CanvasNode& node) {
    return tree(node, writeNode<TreeSink>);
}

nlohmann::ordered_json encode(const CanvasEdge& edge) {
    return tree(edge, writeEdge<TreeSink>);
}

// Copies the texts of the whole board into the tree; `writeCompact` avoids that where only text is
// wanted.
nlohmann::ordered_json encode(const CanvasBoard& board) {
    return tree(board, writeBoard<TreeSink>);
}

nlohmann::ordered_json encode(const CanvasSettings& settings) {
    return tree(settings, writeSettings<TreeSink>);
}

nlohmann::ordered_json encode(const CanvasClipboardPayload& payload) {
    return tree(payload, writeClipboardPayload<TreeSink>);
}

std::string writeCompact(const CanvasBoard& board) {
    std::string out;
    // One allocation up front instead of repeated growth while the board is written.
    out.reserve(compactSizeHint(board));
    TextSink sink(out);
    // If a value is refused, the exception leaves before `out` is returned, so no partial text
    // reaches the caller.
    writeBoard(sink, board, Path{});
    return out;
}

// Holds little more than one piece at a time, so no size is reserved. An exception may come after
// earlier pieces have been handed out; asking `canWriteCompact` first avoids a half-written
// result.
void writeCompact(const CanvasBoard& board, const std::function<void(std::string_view)>& piece) {
    std::string buffer;
    TextSink sink(buffer, &piece);
    writeBoard(sink, board, Path{});
    // Hands out the tail; a board shorter than the piece size goes out entirely here.
    sink.finish();
}

// Runs the real writer over a sink that keeps nothing, so it covers the same fields as
// `writeCompact`. It costs a full pass over the board, and any standard exception on the way
// counts as no.
bool canWriteCompact(const CanvasBoard& board) {
    try {
        CheckSink sink;
        writeBoard(sink, board, Path{});
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// An estimate and not a bound: escaped characters take more room than the bytes counted here.
std::size_t compactSizeEstimate(const CanvasBoard& board) {
    return compactSizeHint(board);
}

// Starts with an empty path, as do the decoders below, so errors are located relative to the value
// passed in and not to a document around it.
CanvasPoint decodePoint(const nlohmann::json& value) {
    return readPoint(value, Path{});
}

CanvasRect decodeRect(const nlohmann::json& value) {
    return readRect(value, Path{});
}

CanvasViewport decodeViewport(const nlohmann::json& value) {
    return readViewport(value, Path{});
}

CanvasNode decodeNode(const nlohmann::json& value) {
    return readNode(value, Path{});
}

CanvasEdge decodeEdge(const nlohmann::json& value) {
    return readEdge(value, Path{});
}

CanvasBoard decodeBoard(const nlohmann::json& value) {
    return readBoard(value, Path{});
}

CanvasSettings decodeSettings(const nlohmann::json& value) {
    return readSettings(value, Path{});
}

CanvasClipboardPayload decodeClipboardPayload(const nlohmann::json& value) {
    return readClipboardPayload(value, Path{});
}

// Lets the tree made by `encode` be read back without a detour through text. The readers are
// templates over the JSON type because of this second tree type.
CanvasBoard decodeBoard(const nlohmann::ordered_json& value) {
    return readBoard(value, Path{});
}

CanvasSettings decodeSettings(const nlohmann::ordered_json& value) {
    return readSettings(value, Path{});
}

CanvasBoard parseBoard(std::string_view text) {
    // The tree is a temporary that lives until the end of this statement, which is long enough, as
    // the returned board owns copies of its texts.
    return readBoard(parseText(text), Path{});
}

CanvasSettings parseSettings(std::string_view text) {
    return readSettings(parseText(text), Path{});
}

// Ids come back exactly as written; giving pasted nodes new ones is not done here.
CanvasClipboardPayload parseClipboardPayload(std::string_view text) {
    return readClipboardPayload(parseText(text), Path{});
}

} // namespace CanvasJSON
