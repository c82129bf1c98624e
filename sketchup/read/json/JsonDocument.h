// A compact read-only JSON tree of one value (a face, a material) of a model
// file, built from a reader's events and rebuilt for the next value in the
// same storage. The values land in a few large blocks in which every array's
// and object's children lie side by side. A node takes 16 bytes; an array of
// fractional numbers is kept as plain doubles, and an array of such arrays of
// one width (a loop of points) as one run of doubles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sk {

class JsonDocument;
class JsonBuilder;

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

    // Starts a new value, dropping the previous one (its storage is kept).
    void Begin();
    // The value's events in the text's order. On false the value is refused
    // (a repeated key, sizes beyond the tree's) and Error() says why.
    bool Null();
    bool Boolean(bool value);
    bool Integer(std::int64_t value);
    bool Unsigned(std::uint64_t value);
    bool Float(double value);
    bool String(std::string_view value);
    bool Key(std::string_view key);
    bool StartObject();
    bool StartArray();
    bool End();
    // Whether the value is whole (its last container closed).
    bool Complete() const;
    const std::string& Error() const;
    JsonValue Root() const;

private:
    friend class JsonValue;
    friend class JsonBuilder;
    template <typename T>
    class Blocks;

    std::unique_ptr<Blocks<JsonValue::Node>> m_nodes;
    std::unique_ptr<Blocks<double>> m_numbers;
    std::unique_ptr<JsonBuilder> m_builder;
    std::string m_text;                                           // strings of the value
    std::string m_keyText;                                        // keys, kept from value to value
    std::vector<std::pair<std::uint64_t, std::uint32_t>> m_keys;  // offset, length in m_keyText
};

} // namespace sk
