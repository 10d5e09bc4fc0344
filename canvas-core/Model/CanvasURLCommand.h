#pragma once
// The parsed form of a `slatehaven://` automation URL.

#include "VornKit/Foundation/VornUUID.h"
#include "canvas-core/Model/CanvasTemplateKind.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>

struct CanvasURLCommand {
    /// Make a new blank board, titled when a title is given.
    struct NewBoard {
        std::optional<std::string> title;
        bool operator==(const NewBoard&) const = default;
    };
    /// Make a new board from a template.
    struct Template {
        CanvasTemplateKind kind = CanvasTemplateKind::microservices;
        bool operator==(const Template&) const = default;
    };
    /// Make a new board from Mermaid text; `code` is never empty.
    struct Mermaid {
        std::string code;
        bool operator==(const Mermaid&) const = default;
    };
    /// Select the board of that id when one is given.
    struct Open {
        std::optional<VornUUID> boardID;
        bool operator==(const Open&) const = default;
    };

    std::variant<NewBoard, Template, Mermaid, Open> command;

    /// The command of a URL, or empty when it is not one: the scheme must be "slatehaven" in any
    /// letter case; the host ("new", "template", "mermaid", "open" or none, any letter case)
    /// picks the command. Never throws.
    static std::optional<CanvasURLCommand> parse(std::string_view url);

    bool operator==(const CanvasURLCommand&) const = default;
};
