/*
 * Parses JSON through nlohmann's event interface into JsonDocument's flat arrays. Scalars go onto
 * a builder stack. Each closing container moves its children contiguously to the end of m_nodes
 * and leaves one node on the stack that records where they start and how many there are. The
 * single node left at the end becomes the root. Strings and keys share one text buffer; key texts
 * are interned, so each distinct text is stored once and referred to by number. JsonValue reads
 * nodes, keys and text back through its document pointer.
 */
#include "sketchup/JsonDocument.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <bit>
#include <limits>
#include <unordered_map>

namespace sk {

using Node = JsonValue::Node;

// Turns the reader's events into the arena: children collect on a stack and
// move into the arena, side by side, when their container closes.
class JsonBuilder : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit JsonBuilder(JsonDocument& document) : m_document(document) {}

    // A default Node is Null with a zero payload and no key until Push sets one.
    bool null() override { return Push(Node{}); }
    bool boolean(bool value) override { return Push(Node{value ? 1u : 0u, 0, 0, JsonValue::Type::Boolean}); }
    bool number_integer(number_integer_t value) override
    {
        // The signed value keeps its two's-complement bits, which AsInteger casts back; -1 is
        // stored as all ones.
        return Push(Node{static_cast<std::uint64_t>(value), 0, 0, JsonValue::Type::Integer});
    }
    bool number_unsigned(number_unsigned_t value) override
    {
        return Push(Node{value, 0, 0, JsonValue::Type::Unsigned});
    }
    bool number_float(number_float_t value, const string_t&) override
    {
        // The double's bit pattern is kept unchanged; AsDouble restores it with bit_cast.
        return Push(Node{std::bit_cast<std::uint64_t>(value), 0, 0, JsonValue::Type::Float});
    }
    bool string(string_t& value) override
    {
        // The payload is the offset where the string will start in m_text, taken before the
        // append.
        Node node{m_document.m_text.size(), static_cast<std::uint32_t>(value.size()), 0, JsonValue::Type::String};
        if (value.size() > std::numeric_limits<std::uint32_t>::max()) {
            return Refuse("a string is too long");
        }
        m_document.m_text += value;
        return Push(node);
    }
    bool binary(binary_t&) override { return Refuse("binary values are not JSON"); }

    // The size hint is not used; children are counted when the container closes.
    bool start_object(std::size_t) override { return Open(JsonValue::Type::Object); }
    bool start_array(std::size_t) override { return Open(JsonValue::Type::Array); }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }

    bool key(string_t& value) override
    {
        // Equal key texts get the same number. For example, keys "a", "b", "a" get numbers 0, 1,
        // 0, and only "a" and "b" are appended to m_text.
        const auto [it, added] = m_keyNumbers.emplace(value, static_cast<std::uint32_t>(m_document.m_keys.size()));
        if (added) {
            m_document.m_keys.emplace_back(m_document.m_text.size(), static_cast<std::uint32_t>(value.size()));
            m_document.m_text += value;
        }
        // The number is stored plus one so that 0 can mean no key. The next pushed or opened value
        // takes it, so array elements keep 0.
        m_pendingKey = it->second + 1;
        return true;
    }

    // Records the library's message; returning false ends the parse.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override
    {
        return Refuse(e.what());
    }

    const std::string& Error() const { return m_error; }

private:
    // One open container: its type, the key it was opened under, and the stack index where its
    // children begin.
    struct Frame {
        JsonValue::Type type;
        std::uint32_t key;
        std::size_t start;
    };

    // Keeps only the first reason, so a later refusal does not overwrite the cause.
    bool Refuse(const std::string& why)
    {
        if (m_error.empty()) {
            m_error = why;
        }
        return false;
    }

    // Each value consumes the pending key, so a key applies to exactly one value.
    bool Push(Node node)
    {
        node.key = m_pendingKey;
        m_pendingKey = 0;
        m_stack.push_back(node);
        return true;
    }

    bool Open(JsonValue::Type type)
    {
        // The container's own key is taken now, because its members set m_pendingKey again before
        // it closes.
        m_frames.push_back({type, m_pendingKey, m_stack.size()});
        m_pendingKey = 0;
        return true;
    }

    bool Close()
    {
        // The library pairs start and end events, so the innermost open frame is the one closing.
        const Frame frame = m_frames.back();
        m_frames.pop_back();
        const std::size_t count = m_stack.size() - frame.start;
        if (count > std::numeric_limits<std::uint32_t>::max()) {
            return Refuse("too many values in one array or object");
        }
        if (frame.type == JsonValue::Type::Object && !UniqueKeys(frame.start)) {
            return Refuse("an object repeats a key");
        }
        // The payload is the index at which the children are about to be appended. If m_nodes
        // holds 5 nodes and 3 children close, they land at 5 to 7 and the node reads payload 5,
        // count 3.
        Node node{m_document.m_nodes.size(), static_cast<std::uint32_t>(count), frame.key, frame.type};
        m_document.m_nodes.insert(m_document.m_nodes.end(), m_stack.begin() + static_cast<std::ptrdiff_t>(frame.start),
                                  m_stack.end());
        // The children leave the stack and their parent takes their place, so the stack holds only
        // the finished values of containers that are still open.
        m_stack.resize(frame.start);
        m_stack.push_back(node);
        return true;
    }

    // Compares key numbers, which are equal exactly when the texts are, thanks to interning. Up to
    // 8 members are compared pairwise; larger objects are sorted in a scratch copy and checked for
    // equal neighbours.
    bool UniqueKeys(std::size_t start)
    {
        const std::size_t count = m_stack.size() - start;
        if (count <= 8) {
            for (std::size_t i = start; i < m_stack.size(); ++i) {
                for (std::size_t j = i + 1; j < m_stack.size(); ++j) {
                    if (m_stack[i].key == m_stack[j].key) {
                        return false;
                    }
                }
            }
            return true;
        }
        m_scratch.clear();
        for (std::size_t i = start; i < m_stack.size(); ++i) {
            m_scratch.push_back(m_stack[i].key);
        }
        std::sort(m_scratch.begin(), m_scratch.end());
        return std::adjacent_find(m_scratch.begin(), m_scratch.end()) == m_scratch.end();
    }

    JsonDocument& m_document;
    std::vector<Node> m_stack;
    std::vector<Frame> m_frames;
    std::vector<std::uint32_t> m_scratch;
    std::unordered_map<std::string, std::uint32_t> m_keyNumbers;
    std::uint32_t m_pendingKey = 0;
    std::string m_error;

public:
    std::vector<Node>& Stack() { return m_stack; }
};

// Clears all four containers first, so a document can be parsed again and a failure leaves an
// empty root.
bool JsonDocument::Parse(const char* begin, const char* end, std::string& error)
{
    m_nodes.clear();
    m_root.clear();
    m_text.clear();
    m_keys.clear();
    JsonBuilder builder(*this);
    // The final true makes the parse strict, so content after the top-level value is an error.
    const bool ok = nlohmann::json::sax_parse(begin, end, &builder, nlohmann::json::input_format_t::json, true);
    // A complete parse of one value leaves exactly one node on the stack; any other count is
    // reported as failure.
    if (!ok || builder.Stack().size() != 1) {
        error = builder.Error().empty() ? "not valid JSON" : builder.Error();
        return false;
    }
    // The root lives in its own one-element vector because m_nodes holds only children.
    m_root = std::move(builder.Stack());
    return true;
}

// Before a successful parse the root has no node and reads as Null.
JsonValue JsonDocument::Root() const { return JsonValue(this, m_root.empty() ? nullptr : &m_root.front()); }

JsonValue::Type JsonValue::Kind() const { return m_node == nullptr ? Type::Null : m_node->type; }

std::size_t JsonValue::Size() const { return IsArray() || IsObject() ? m_node->count : 0; }

// There is no bounds check; the value must be an array or object and i must be below Size().
JsonValue JsonValue::operator[](std::size_t i) const
{
    return JsonValue(m_document, &m_document->m_nodes[m_node->payload + i]);
}

std::string_view JsonValue::KeyAt(std::size_t i) const
{
    const Node& child = m_document->m_nodes[m_node->payload + i];
    // Array elements have key 0 and give an empty view.
    if (child.key == 0) {
        return {};
    }
    const auto& [offset, length] = m_document->m_keys[child.key - 1];
    return std::string_view(m_document->m_text).substr(offset, length);
}

// Scans the members in order; since Parse refuses repeated keys, at most one member matches.
std::optional<JsonValue> JsonValue::Find(std::string_view key) const
{
    if (!IsObject()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < m_node->count; ++i) {
        if (KeyAt(i) == key) {
            return (*this)[i];
        }
    }
    return std::nullopt;
}

double JsonValue::AsDouble() const
{
    switch (Kind()) {
    case Type::Integer:
        // The stored bits are read as signed before conversion, undoing the cast in
        // number_integer.
        return static_cast<double>(static_cast<std::int64_t>(m_node->payload));
    case Type::Unsigned:
        return static_cast<double>(m_node->payload);
    case Type::Float:
        return std::bit_cast<double>(m_node->payload);
    default:
        return 0.0;
    }
}

std::int64_t JsonValue::AsInteger() const
{
    switch (Kind()) {
    case Type::Integer:
        return static_cast<std::int64_t>(m_node->payload);
    case Type::Unsigned:
        // Values above the signed maximum clamp to it; 2^64 - 1 gives 9223372036854775807.
        return m_node->payload > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                   ? std::numeric_limits<std::int64_t>::max()
                   : static_cast<std::int64_t>(m_node->payload);
    default:
        return 0;
    }
}

// Non-boolean values read as false.
bool JsonValue::AsBoolean() const { return Kind() == Type::Boolean && m_node->payload != 0; }

std::string_view JsonValue::AsString() const
{
    if (!IsString()) {
        return {};
    }
    return std::string_view(m_document->m_text).substr(m_node->payload, m_node->count);
}

} // namespace sk
