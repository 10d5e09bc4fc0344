#include "canvas-core/Model/CanvasURLCommand.h"

#include "VornKit/Foundation/VornASCII.h"
#include "VornKit/Foundation/VornUTF8.h"
#include "canvas-core/Model/CanvasText_p.h"

#include <vector>

namespace {

// One query item. A name without "=" has no value, which is not the same as an empty value.
struct QueryItem {
    std::string name;
    std::optional<std::string> value;
};

// The parts of a URL after RFC 3986's generic split, host, path segments and query decoded.
struct SplitURL {
    std::string scheme;
    std::string host;
    std::vector<std::string> pathComponents;
    std::vector<QueryItem> queryItems;
};

bool isAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// "%XX" becomes its byte; a "%" not followed by two hex digits stays as it is. "+" is data,
// not a blank: that rule belongs to HTML forms, not to URLs. Empty when the bytes are not UTF-8.
std::optional<std::string> percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = VornASCII::hexDigitValue(text[i + 1]);
            const int low = VornASCII::hexDigitValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    if (!VornUTF8::isValid(out)) {
        return std::nullopt;
    }
    return out;
}

// The host of an authority "[userinfo@]host[:port]".
std::string_view hostOf(std::string_view authority) {
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        return close == std::string_view::npos ? authority : authority.substr(0, close + 1);
    }
    if (const auto colon = authority.find(':'); colon != std::string_view::npos) {
        authority = authority.substr(0, colon);
    }
    return authority;
}

std::optional<std::vector<QueryItem>> splitQuery(std::string_view query) {
    std::vector<QueryItem> items;
    if (query.empty()) {
        return items;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t end = std::min(query.find('&', start), query.size());
        const std::string_view item = query.substr(start, end - start);
        const std::size_t equals = item.find('=');
        auto name = percentDecoded(item.substr(0, equals));
        if (!name) {
            return std::nullopt;
        }
        QueryItem parsed{std::move(*name), std::nullopt};
        if (equals != std::string_view::npos) {
            parsed.value = percentDecoded(item.substr(equals + 1));
            if (!parsed.value) {
                return std::nullopt;
            }
        }
        items.push_back(std::move(parsed));
        if (end == query.size()) {
            break;
        }
        start = end + 1;
    }
    return items;
}

// RFC 3986: scheme ":" ["//" authority] path ["?" query] ["#" fragment]. Characters a strict
// parser would refuse (blanks, non-ASCII) are taken as data, as the desktop hands such URLs
// over when a person types them. Empty when there is no scheme or the host or path does not
// decode to UTF-8.
std::optional<SplitURL> splitURL(std::string_view url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 || !isAlpha(url[0])) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < colon; ++i) {
        const char c = url[i];
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') {
            return std::nullopt;
        }
    }
    SplitURL split;
    split.scheme = VornASCII::lowered(url.substr(0, colon));
    std::string_view rest = url.substr(colon + 1);
    if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
        rest = rest.substr(0, hash);
    }
    std::string_view query;
    bool hasQuery = false;
    if (const auto question = rest.find('?'); question != std::string_view::npos) {
        query = rest.substr(question + 1);
        rest = rest.substr(0, question);
        hasQuery = true;
    }
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const std::size_t slash = std::min(rest.find('/'), rest.size());
        auto host = percentDecoded(hostOf(rest.substr(0, slash)));
        if (!host) {
            return std::nullopt;
        }
        split.host = CanvasText::lowercased(*host);
        rest.remove_prefix(slash);
    }
    std::size_t start = 0;
    while (start <= rest.size()) {
        const std::size_t end = std::min(rest.find('/', start), rest.size());
        if (end > start) {
            auto component = percentDecoded(rest.substr(start, end - start));
            if (!component) {
                return std::nullopt;
            }
            split.pathComponents.push_back(std::move(*component));
        }
        start = end + 1;
    }
    if (hasQuery) {
        // A query that cannot be decoded gives no items rather than failing the URL.
        split.queryItems = splitQuery(query).value_or(std::vector<QueryItem>{});
    }
    return split;
}

// The value of the first item whose name matches ignoring case; that item having no value ends
// the search, so a later item of the same name is never looked at.
std::optional<std::string> queryValue(const SplitURL& url, std::string_view name) {
    for (const auto& item : url.queryItems) {
        if (VornASCII::equalsIgnoringCase(item.name, name)) {
            return item.value;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<CanvasURLCommand> CanvasURLCommand::parse(std::string_view url) {
    const auto split = splitURL(url);
    if (!split || split->scheme != "slatehaven") {
        return std::nullopt;
    }
    const std::string& host = split->host;
    if (host == "new") {
        const auto title = queryValue(*split, "title");
        const std::string_view trimmedTitle = title ? VornUTF8::trimmed(*title) : std::string_view();
        if (trimmedTitle.empty()) {
            return CanvasURLCommand{NewBoard{}};
        }
        return CanvasURLCommand{NewBoard{std::string(trimmedTitle)}};
    }
    if (host == "template") {
        std::string slug;
        if (!split->pathComponents.empty()) {
            slug = split->pathComponents.front();
        } else if (auto name = queryValue(*split, "name")) {
            slug = std::move(*name);
        }
        const auto kind = canvasTemplateKindFromSlug(slug);
        if (!kind) {
            return std::nullopt;
        }
        return CanvasURLCommand{Template{*kind}};
    }
    if (host == "mermaid") {
        const auto code = queryValue(*split, "code");
        if (!code) {
            return std::nullopt;
        }
        const std::string_view trimmedCode = VornUTF8::trimmed(*code);
        if (trimmedCode.empty()) {
            return std::nullopt;
        }
        return CanvasURLCommand{Mermaid{std::string(trimmedCode)}};
    }
    if (host == "open" || host.empty()) {
        const auto board = queryValue(*split, "board");
        return CanvasURLCommand{Open{board ? VornUUID::parse(*board) : std::nullopt}};
    }
    return std::nullopt;
}
