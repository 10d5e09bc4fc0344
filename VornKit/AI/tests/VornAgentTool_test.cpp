/*
 * Checks the value type that carries tool arguments and the parsers that turn a model's reply into
 * calls. Values convert to a tagged JSON form that names their kind and to plain JSON, and both
 * must read back equal. Calls come either from the reply's native list or from JSON in its text,
 * and a short summary of a call is what gets shown. Most checks are tables whose failures print
 * the row's input.
 */
#include "VornKit/AI/VornAgentTool.h"

#include <gtest/gtest.h>

#include <cmath>

using nlohmann::json;
using Value = AnySendableValue;
using Storage = AnySendableValue::Storage;

namespace {

TEST(AgentToolValues, OwnJSONFormAndPlainJSON) {
    const Value nested(Storage(Value::Object{{"list", Value(Storage(Value::Array{Value(Storage(1.5)), Value()}))},
                                             {"on", Value(Storage(true))},
                                             {"text", Value("a")}}));
    EXPECT_EQ(Value().toJSON(), json::parse(R"({"null":{}})"));
    EXPECT_EQ(Value("x").toJSON(), json::parse(R"({"string":{"_0":"x"}})"));
    EXPECT_EQ(Value::fromJSON(nested.toJSON()), nested);
    EXPECT_EQ(nested.toFoundation(), json::parse(R"({"list":[1.5,null],"on":true,"text":"a"})"));
    EXPECT_EQ(Value::fromFoundation(nested.toFoundation()), nested);
    // Numbers are held as doubles, so the JSON integer 3 equals the value 3.0.
    EXPECT_EQ(Value::fromFoundation(json(3)), Value(Storage(3.0)));
    // NaN differs from itself, as in ordinary floating-point comparison, so a value holding it
    // doesn't equal its own copy.
    EXPECT_NE(Value(Storage(std::nan(""))), Value(Storage(std::nan(""))));

    // Exactly one known tag is required. Two known tags, an unknown one alone and a non-object all
    // give the same message.
    for (const char* text : {R"({"string":{"_0":"a"},"number":{"_0":1}})", R"({"other":{}})", "[]"}) {
        try {
            Value::fromJSON(json::parse(text));
            ADD_FAILURE() << text;
        } catch (const AnySendableValueDecodingError& error) {
            EXPECT_STREQ(error.what(), "Invalid number of keys found, expected one.");
        }
    }
    // An unknown key beside a known tag is ignored, so "x" doesn't count towards the one.
    EXPECT_EQ(Value::fromJSON(json::parse(R"({"bool":{"_0":false},"x":1})")), Value(Storage(false)));
    // The tag is right but its payload isn't: a wrong type, no "_0", or a bad element inside an
    // array.
    for (const char* text : {R"({"string":{"_0":1}})", R"({"number":{}})", R"({"array":{"_0":[{"x":{}}]}})"}) {
        EXPECT_THROW(Value::fromJSON(json::parse(text)), AnySendableValueDecodingError) << text;
    }
}

TEST(AgentToolValues, ScalarReadings) {
    // Text, integer and flag are read separately. 2.5 truncates to 2, and 1e30 has no integer
    // because it doesn't fit 64 bits. A number gives no flag, not even 1.0, while the string "1"
    // reads as true and other strings such as "+42" as false. A leading space stops the integer
    // reading, and the string one above the 64-bit maximum gives none.
    const struct {
        Value value;
        std::optional<std::string> text;
        std::optional<std::int64_t> integer;
        std::optional<bool> flag;
    } cases[] = {
        {Value(Storage(3.0)), "3", 3, std::nullopt},
        {Value(Storage(2.5)), "2.5", 2, std::nullopt},
        {Value(Storage(-12.0)), "-12", -12, std::nullopt},
        {Value(Storage(1e30)), "1e+30", std::nullopt, std::nullopt},
        {Value(Storage(1.0)), "1", 1, std::nullopt},
        {Value("Yes"), "Yes", std::nullopt, true},
        {Value("no"), "no", std::nullopt, false},
        {Value(" 42"), " 42", std::nullopt, false},
        {Value("+42"), "+42", 42, false},
        {Value("-9223372036854775808"), "-9223372036854775808", INT64_MIN, false},
        {Value("9223372036854775808"), "9223372036854775808", std::nullopt, false},
        {Value("1"), "1", 1, true},
        {Value(Storage(true)), "true", std::nullopt, true},
        {Value(), std::nullopt, std::nullopt, std::nullopt},
        {Value(Storage(Value::Array{})), std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& row : cases) {
        const std::string shown = row.value.toJSON().dump();
        EXPECT_EQ(row.value.stringValue(), row.text) << shown;
        EXPECT_EQ(row.value.intValue(), row.integer) << shown;
        EXPECT_EQ(row.value.boolValue(), row.flag) << shown;
    }
}

// Arguments may come as JSON text or as an object. Unparsable text still yields the call, with no
// arguments, while an entry without a function yields none, so four entries make three calls.
TEST(AgentToolParsers, NativeCallsOfBothDialects) {
    const json message = json::parse(R"({"tool_calls":[
        {"id":"c1","type":"function","function":{"name":"open","arguments":"{\"url\":\"https://a\"}"}},
        {"function":{"name":"click","arguments":{"ref":"e3"}}},
        {"id":"c3","function":{"name":"scroll","arguments":"{broken"}},
        {"id":"c4","type":"function"}]})");
    const VornAgentTools::NativeCalls parsed = VornAgentTools::parseNativeToolCalls(message);
    ASSERT_EQ(parsed.calls.size(), 3u);
    EXPECT_EQ(parsed.calls[0], (VornAgentToolCall{"c1", "open", {{"url", Value("https://a")}}}));
    EXPECT_EQ(parsed.calls[1].arguments, (VornAgentArguments{{"ref", Value("e3")}}));
    EXPECT_EQ(parsed.calls[1].id.size(), 36u) << "a fresh UUID";
    EXPECT_TRUE(parsed.calls[2].arguments.empty());
    EXPECT_EQ(parsed.rawList, message["tool_calls"]) << "entries without a call stay in the raw list";
    // A list holding no objects gives an empty raw list.
    EXPECT_TRUE(VornAgentTools::parseNativeToolCalls(json::parse(R"({"tool_calls":[1]})")).rawList.empty());
    EXPECT_TRUE(VornAgentTools::parseNativeToolCalls(json::parse(R"({"content":"x"})")).calls.empty());
}

TEST(AgentToolParsers, CallsWrittenInTheText) {
    // The fence tag must be lower-case. When the fenced block is broken, the valid JSON after it
    // isn't tried. A blank tool name or a "name" key gives no call, and arguments that aren't an
    // object count as none.
    const struct {
        const char* text;
        std::optional<std::string> name;
        std::size_t arguments;
    } cases[] = {
        {"I will click.\n```json\n{\"tool\":\" click \",\"arguments\":{\"ref\":\"e1\"}}\n```", "click", 1},
        {"  {\"tool\":\"scroll\"}  ", "scroll", 0},
        {"```JSON\n{\"tool\":\"click\"}\n```", std::nullopt, 0},
        {"```json\n{broken \"tool\"}\n``` {\"tool\":\"click\"}", std::nullopt, 0},
        {"{\"name\":\"click\"}", std::nullopt, 0},
        {"{\"tool\":\"  \"}", std::nullopt, 0},
        {"{\"tool\":\"x\",\"arguments\":[1]}", "x", 0},
    };
    for (const auto& row : cases) {
        const std::optional<VornAgentToolCall> call = VornAgentTools::parseFallbackJSONToolCall(row.text);
        EXPECT_EQ(call ? std::optional<std::string>(call->name) : std::nullopt, row.name) << row.text;
        if (call) {
            EXPECT_EQ(call->arguments.size(), row.arguments) << row.text;
        }
    }
}

TEST(AgentToolParsers, SummaryMasksSecretsAndCutsLongValues) {
    const auto summary = [](VornAgentArguments arguments) {
        return VornAgentTools::summarizeCall({"id", "fill", std::move(arguments)});
    };
    EXPECT_EQ(summary({}), "fill");
    EXPECT_EQ(summary({{"text", Value("hello")}, {"ref", Value("e3")}}), "fill(ref=e3, text=hello)");
    // Arguments are sorted by name and cut to two, so c is dropped though it was given first.
    EXPECT_EQ(summary({{"c", Value("3")}, {"a", Value("1")}, {"b", Value("2")}}), "fill(a=1, b=2)");
    // The match ignores case and finds the word inside a longer name, so the value is masked for
    // userPassword as well as APIKEY.
    for (const char* key : {"userPassword", "apiToken", "api_key", "X-Api-Key", "Authorization", "sessionCookie",
                            "clientSecret", "credentials", "APIKEY"}) {
        EXPECT_EQ(summary({{key, Value("hunter2")}}), std::string("fill(") + key + "=••••)") << key;
    }
    // A bare "key" is the key to press, so it must stay readable.
    EXPECT_EQ(summary({{"key", Value("Enter")}}), "fill(key=Enter)");
    // Values are cut at 36 characters: 40 become 36 and an ellipsis, while exactly 36 stay whole.
    EXPECT_EQ(summary({{"text", Value(std::string(40, 'a').c_str())}}), "fill(text=" + std::string(36, 'a') + "…)");
    EXPECT_EQ(summary({{"text", Value(std::string(36, 'a').c_str())}}), "fill(text=" + std::string(36, 'a') + ")");
    EXPECT_EQ(summary({{"n", Value(Storage(3.0))}, {"x", Value(Storage(2.5))}}), "fill(n=3, x=2.5)");
    // A list has no short text form, so just the ellipsis stands for it.
    EXPECT_EQ(summary({{"list", Value(Storage(Value::Array{}))}}), "fill(list=…)");

    const VornAgentToolDefinition tool{"click", "Clicks", {}};
    EXPECT_EQ(tool.toOpenAIDictionary(),
              json::parse(R"({"type":"function","function":{"name":"click","description":"Clicks","parameters":{}}})"));
}

} // namespace
