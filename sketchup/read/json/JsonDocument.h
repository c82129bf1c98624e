// A compact read-only JSON tree for large model files. nlohmann-json reads
// the text (events, no tree of its own), from memory or straight from an open
// file; the values land in a few large blocks in which every array's and
// object's children lie side by side. A node takes 16 bytes; an array of
// fractional numbers is kept as plain doubles, and an array of such arrays of
// one width (a loop of points) as one run of doubles, so that the tree of a
// 100 MB model stays near the size of the model built from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sk {

class JsonDocument;

// A value inside a JsonDocument; valid while the document lives.
class JsonValue {
public:
    // Packed: an array of fractional numbers held as doubles. Rows: an array
    // of Packed arrays of one width, held as one run of doubles.
    enum class Type : std::uint8_t { Null, Boolean, Integer, Unsigned, Float, String, Array, Object, Packed, Rows };
    struct Node {
        std::uint64_t payload = 0;  // number bits, string offset, or address of the children
        std::uint32_t count = 0;    // string length or number of children (Rows: width in the top bits)
        std::uint32_t tag = 0;      // object members: (key number + 1) << 4; the type in the low 4 bits
    };

    bool IsObject() const { return Kind() == Type::Object; }
    bool IsArray() const { return Kind() == Type::Array || Kind() == Type::Packed || Kind() == Type::Rows; }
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
    JsonValue(const JsonDocument* document, const Node& node) : m_document(document), m_node(node) {}
    Type Kind() const { return static_cast<Type>(m_node.tag & 0xFu); }

    const JsonDocument* m_document;
    Node m_node;
};

class JsonDocument {
public:
    JsonDocument();
    ~JsonDocument();
    JsonDocument(const JsonDocument&) = delete;
    JsonDocument& operator=(const JsonDocument&) = delete;

    // Reads the text; on failure returns false with one line in `error`.
    // Objects with a repeated key are refused.
    bool Parse(const char* begin, const char* end, std::string& error);
    // The same for the rest of an open file, read in pieces. More than
    // maxBytes, or a read error, sets readFailed.
    bool Parse(std::FILE* file, std::uint64_t maxBytes, std::string& error, bool& readFailed);
    JsonValue Root() const;

private:
    friend class JsonValue;
    friend class JsonBuilder;
    template <typename T>
    class Blocks;

    template <typename Input>
    bool ParseInput(Input first, Input last, std::string& error);
    void Clear();

    std::unique_ptr<Blocks<JsonValue::Node>> m_nodes;
    std::unique_ptr<Blocks<double>> m_numbers;
    std::optional<JsonValue::Node> m_root;
    std::string m_text;                                           // strings and keys
    std::vector<std::pair<std::uint64_t, std::uint32_t>> m_keys;  // offset, length in m_text
};

} // namespace sk
