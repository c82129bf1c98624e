// A compact read-only JSON tree for large model files. nlohmann-json reads
// the text (events, no tree of its own); the values land in one flat arena in
// which every array's and object's children lie side by side. That keeps a
// 100 MB model file to a few large allocations instead of millions of small
// ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sk {

class JsonDocument;

// A value inside a JsonDocument; valid while the document lives.
class JsonValue {
public:
    struct Node;
    enum class Type : std::uint8_t { Null, Boolean, Integer, Unsigned, Float, String, Array, Object };

    bool IsObject() const { return Kind() == Type::Object; }
    bool IsArray() const { return Kind() == Type::Array; }
    bool IsString() const { return Kind() == Type::String; }
    bool IsBoolean() const { return Kind() == Type::Boolean; }
    bool IsNumber() const { return Kind() == Type::Integer || Kind() == Type::Unsigned || Kind() == Type::Float; }
    bool IsInteger() const { return Kind() == Type::Integer || Kind() == Type::Unsigned; }

    // Children of an array or object; 0 for anything else.
    std::size_t Size() const;
    // The i-th child (i < Size()).
    JsonValue operator[](std::size_t i) const;
    // The key of an object's i-th child.
    std::string_view KeyAt(std::size_t i) const;
    // An object's member by key.
    std::optional<JsonValue> Find(std::string_view key) const;

    double AsDouble() const;
    // Whole numbers beyond the signed range read as its end.
    std::int64_t AsInteger() const;
    bool AsBoolean() const;
    std::string_view AsString() const;

private:
    friend class JsonDocument;
    JsonValue(const JsonDocument* document, const Node* node) : m_document(document), m_node(node) {}
    Type Kind() const;

    const JsonDocument* m_document;
    const Node* m_node;
};

class JsonDocument {
public:
    // Reads the text; on failure returns false with one line in `error`.
    // Objects with a repeated key are refused.
    bool Parse(const char* begin, const char* end, std::string& error);
    JsonValue Root() const;

private:
    friend class JsonValue;
    friend class JsonBuilder;
    std::vector<JsonValue::Node> m_nodes;
    std::vector<JsonValue::Node> m_root;
    std::string m_text;                                    // strings and keys
    std::vector<std::pair<std::uint64_t, std::uint32_t>> m_keys;  // offset, length in m_text
};

struct JsonValue::Node {
    std::uint64_t payload = 0;  // number bits, string offset, or first child
    std::uint32_t count = 0;    // string length or number of children
    std::uint32_t key = 0;      // object members: key number + 1; 0 otherwise
    Type type = Type::Null;
};

} // namespace sk
