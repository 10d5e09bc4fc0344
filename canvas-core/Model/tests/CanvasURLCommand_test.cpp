/*
 * Covers the two steps that turn outside text into a canvas command: resolving a template slug,
 * and parsing a slatehaven URL into a new, template, mermaid or open command. Small builders wrap
 * each expected command in an optional, so a table row compares directly with the parser's result.
 * An empty optional means the input was refused, which is different from a command that carries no
 * title or board.
 */
#include "canvas-core/Model/CanvasTemplateKind.h"
#include "canvas-core/Model/CanvasURLCommand.h"

#include <gtest/gtest.h>

namespace {

using Command = CanvasURLCommand;

std::optional<Command> newBoard(std::optional<std::string> title = std::nullopt) {
    return Command{Command::NewBoard{std::move(title)}};
}

std::optional<Command> fromTemplate(CanvasTemplateKind kind) {
    return Command{Command::Template{kind}};
}

std::optional<Command> mermaid(std::string code) {
    return Command{Command::Mermaid{std::move(code)}};
}

std::optional<Command> open(std::optional<VornUUID> board = std::nullopt) {
    // With no argument this is still a command, one to open without naming a board, and must not
    // be confused with a refused URL.
    return Command{Command::Open{board}};
}

} // namespace

TEST(CanvasTemplateKind, FromSlugNormalisesTheSpelling) {
    using K = CanvasTemplateKind;
    struct Case {
        const char* slug;
        std::optional<K> expected;
    };
    // Hyphens and underscores are dropped wherever they stand, so "m-o_c-k-u-p" reads as "mockup",
    // and "--" leaves nothing to match. Short aliases such as "erd", "micro" and "flow" resolve
    // beside the full names. When adding escaped bytes, note that a hex escape swallows every hex
    // digit that follows it.
    const Case cases[] = {
        {"  Mind-Map \n", K::mindMap},
        {"USER_AUTH", K::userAuth},
        {"ERD", K::databaseER},
        {"databaseER", K::databaseER},
        {"database-er", K::databaseER},
        {"saasWireframe", K::saasWireframe},
        {"micro", K::microservices},
        {"flow", K::userAuth},
        {"m-o_c-k-u-p", K::saasWireframe},
        {"\xE2\x80\x83schema\xC2\xA0", K::databaseER}, // Unicode blanks are trimmed too
        {"MOC\xE2\x84\xAAUP", K::saasWireframe},       // the Kelvin sign lower-cases to k
        {"mind map", std::nullopt},                    // the inner blank stays
        {"ui", std::nullopt},
        {"", std::nullopt},
        {" \t\n", std::nullopt},
        {"--", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slug);
        EXPECT_EQ(canvasTemplateKindFromSlug(c.slug), c.expected);
    }
    for (const auto kind : allCases<K>()) {
        // Each raw value must also work as a slug, including those with capitals such as
        // "databaseER". The strict raw lookup below accepts that one spelling alone.
        EXPECT_EQ(canvasTemplateKindFromSlug(rawValue(kind)), kind);
    }
    EXPECT_EQ(fromRawValue<K>("databaseER"), K::databaseER);
    EXPECT_FALSE(fromRawValue<K>("databaseer"));
    EXPECT_EQ(symbolName(K::saasWireframe), "macwindow.on.rectangle");
}

TEST(CanvasURLCommand, ParseTable) {
    const auto board = VornUUID::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    struct Case {
        const char* url;
        std::optional<Command> expected;
    };
    // The first title item decides even when it has no value, so a later "Second" is not used. For
    // templates the path wins over the name item, and empty path segments are skipped. A broken
    // escape such as "50%" stays literal. An empty host means open, and user, port and letter case
    // do not affect which command is chosen. An unusable board id still opens, just without a
    // board, whereas an unknown template or blank Mermaid code refuses the whole URL.
    const Case cases[] = {
        {"slatehaven://new?title=%20Roadmap%20", newBoard("Roadmap")},
        {"slatehaven://new?title=%20%20", newBoard()},
        {"slatehaven://new", newBoard()},
        {"slatehaven://new?title&title=Second", newBoard()},
        {"slatehaven://new?title=&title=Second", newBoard()},
        {"slatehaven://new?other=1&Title=First&title=Second", newBoard("First")},
        {"SLATEHAVEN://NEW?TITLE=X", newBoard("X")},
        {"slatehaven://new?title=a+b%2Bc", newBoard("a+b+c")}, // "+" is not a blank
        {"slatehaven://new?title=%C3%9Cr%C3%BCn%20%26%20Plan", newBoard("Ürün & Plan")},
        {"slatehaven://new?title=50%", newBoard("50%")},
        {"slatehaven://new?title=x=y", newBoard("x=y")},
        {"slatehaven://new?title=%FF", newBoard()}, // not UTF-8: no query items
        {"slatehaven://new#title=X", newBoard()},
        {"slatehaven://template/erd", fromTemplate(CanvasTemplateKind::databaseER)},
        {"slatehaven://template?name=erd", fromTemplate(CanvasTemplateKind::databaseER)},
        {"slatehaven://template/erd?name=flow", fromTemplate(CanvasTemplateKind::databaseER)},
        {"slatehaven://template//mind-map/", fromTemplate(CanvasTemplateKind::mindMap)},
        {"slatehaven://template/user%5Fauth", fromTemplate(CanvasTemplateKind::userAuth)},
        {"slatehaven://template", std::nullopt},
        {"slatehaven://template/ufo", std::nullopt},
        {"slatehaven://template?name", std::nullopt},
        {"slatehaven://mermaid?code=", std::nullopt},
        {"slatehaven://mermaid", std::nullopt},
        {"slatehaven://mermaid?code=%20%20", std::nullopt},
        {"slatehaven://mermaid?code=%0A%0Agraph%20TD%0A%20%20A--%3EB%0A%0A", mermaid("graph TD\n  A-->B")},
        {"slatehaven://open?board=e621e1f8-c36c-495a-93fc-0c247a3e6e5f", open(board)},
        {"slatehaven://open?board=E621E1F8-C36C-495A-93FC-0C247A3E6E5F", open(board)},
        {"slatehaven://open?board=nope", open()},
        {"slatehaven://open", open()},
        {"slatehaven://", open()},
        {"slatehaven:", open()},
        {"slatehaven://?board=E621E1F8-C36C-495A-93FC-0C247A3E6E5F", open(board)},
        {"slatehaven://user@Open:8080?board=E621E1F8-C36C-495A-93FC-0C247A3E6E5F", open(board)},
        {"slatehaven://settings", std::nullopt},
        {"https://new?title=X", std::nullopt},
        {"slatehavenx://new", std::nullopt},
        {"//new?title=X", std::nullopt},
        {"new", std::nullopt},
        {"", std::nullopt},
        {"1slatehaven://new", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Both sides are optionals, so a refused URL matches a row expecting std::nullopt.
        EXPECT_EQ(Command::parse(c.url), c.expected);
    }
}
