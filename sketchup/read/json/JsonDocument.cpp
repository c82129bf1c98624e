/*
 * Builds a compact read-only tree from a stream of parse events and reads it back through
 * JsonValue. JsonDocument forwards each event to JsonBuilder, which pushes one Node per scalar on
 * a stack. When a container ends, the builder moves its children into block storage that never
 * relocates, so nodes can hold raw addresses. Arrays of only floats become bare doubles, and
 * back-to-back arrays of them become one Rows node. Strings and interned keys live in shared text
 * buffers addressed by offset. Begin reuses the storage, so values of the previous document must
 * no longer be read.
 */
#include "sketchup/read/json/JsonDocument.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <limits>
#include <unordered_map>

namespace sk {

using Node = JsonValue::Node;
using Type = JsonValue::Type;

namespace {

// A tag keeps the type in its low 4 bits and the key in the other 28. The key is stored as its
// number plus one, so the largest number, 2^28 - 2, is stored as 2^28 - 1, the top of 28 bits.
constexpr std::uint32_t kMaxKeyNumber = (std::uint32_t{1} << 28) - 2;
// A Rows node's count keeps the row count in its low 28 bits and the row width in its top 4, hence
// at most 15 numbers per row.
constexpr std::uint32_t kMaxRows = (std::uint32_t{1} << 28) - 1;
constexpr std::uint32_t kMaxRowWidth = 15;

std::uint32_t Tag(Type type, std::uint32_t key) { return (key << 4) | static_cast<std::uint32_t>(type); }
std::uint32_t KeyOf(const Node& node) { return node.tag >> 4; }

// Array and object payloads are such addresses of block storage, turned back into pointers by At.
template <typename T>
std::uint64_t Address(const T* p)
{
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
}

template <typename T>
const T* At(std::uint64_t address)
{
    return reinterpret_cast<const T*>(static_cast<std::uintptr_t>(address));
}

} // namespace

// Storage that never moves what it handed out: large blocks, filled in turn.
template <typename T>
class JsonDocument::Blocks {
public:
    T* Take(std::size_t count)
    {
        // Zero items give null, which is what an empty array or object stores.
        if (count == 0) {
            return nullptr;
        }
        // For double (8 bytes) a block holds 32768 numbers, so arrays above 8192 get an allocation
        // of their own.
        if (count > kBlock / 4) {
            m_large.push_back(std::make_unique_for_overwrite<T[]>(count));
            return m_large.back().get();
        }
        // The room left in a block too full for the request stays unused; adjacent requests from
        // one block lie back to back, which IsRows relies on.
        if (m_blocks.empty() || kBlock - m_used < count) {
            m_blocks.push_back(std::make_unique_for_overwrite<T[]>(kBlock));
            m_used = 0;
        }
        T* taken = m_blocks.back().get() + m_used;
        m_used += count;
        return taken;
    }

private:
    // One value (a face) rarely needs more; larger arrays get their own.
    static constexpr std::size_t kBlock = (std::size_t{256} << 10) / sizeof(T);
    std::vector<std::unique_ptr<T[]>> m_blocks;
    std::vector<std::unique_ptr<T[]>> m_large;
    std::size_t m_used = 0;

public:
    // Back to empty, keeping the first block for the next value.
    void Rewind()
    {
        // Memory handed out before is either freed or will be overwritten, so no node or number of
        // an earlier document stays readable.
        m_large.clear();
        if (m_blocks.size() > 1) {
            m_blocks.resize(1);
        }
        m_used = 0;
    }
};

// Turns the reader's events into the tree: children collect on a stack and
// move into the blocks, side by side, when their container closes.
class JsonBuilder {
public:
    explicit JsonBuilder(JsonDocument& document) : m_document(document) {}

    void Begin()
    {
        m_stack.clear();
        m_frames.clear();
        m_pendingKey = 0;
        m_error.clear();
    }

    bool Null() { return Push(0, 0, Type::Null); }
    bool Boolean(bool value) { return Push(value ? 1u : 0u, 0, Type::Boolean); }
    bool Integer(std::int64_t value) { return Push(static_cast<std::uint64_t>(value), 0, Type::Integer); }
    bool Unsigned(std::uint64_t value) { return Push(value, 0, Type::Unsigned); }
    bool Float(double value) { return Push(std::bit_cast<std::uint64_t>(value), 0, Type::Float); }
    bool String(std::string_view value)
    {
        // The length is kept in the node's 32-bit count.
        if (value.size() > std::numeric_limits<std::uint32_t>::max()) {
            return Refuse("a string is too long");
        }
        // The node stores an offset, not a pointer, because appending may reallocate m_text.
        const std::uint64_t offset = m_document.m_text.size();
        m_document.m_text += value;
        return Push(offset, static_cast<std::uint32_t>(value.size()), Type::String);
    }

    bool StartObject() { return Open(Type::Object); }
    bool StartArray() { return Open(Type::Array); }
    bool End() { return Close(); }

    bool Key(std::string_view value)
    {
        // Each distinct key text gets the next number once. Neither Begin clears these, so numbers
        // and key texts carry over between documents.
        const auto [it, added] = m_keyNumbers.emplace(value, static_cast<std::uint32_t>(m_document.m_keys.size()));
        if (added) {
            if (m_document.m_keys.size() > kMaxKeyNumber) {
                return Refuse("too many different keys");
            }
            m_document.m_keys.emplace_back(m_document.m_keyText.size(), static_cast<std::uint32_t>(value.size()));
            m_document.m_keyText += value;
        }
        // The key waits here as number plus one, with 0 meaning no key, until the next Push or
        // Open gives it to that value.
        m_pendingKey = it->second + 1;
        return true;
    }

    // True only when every container has closed and exactly one top-level value remains; otherwise
    // Root gives a default node.
    bool Complete() const { return m_frames.empty() && m_stack.size() == 1; }
    const std::string& Error() const { return m_error; }
    const std::vector<Node>& Stack() const { return m_stack; }

private:
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    struct Frame {
        Type type;
        std::uint32_t key;
        std::size_t start;
    };

    bool Refuse(const std::string& why)
    {
        // Only the first reason is kept, so later failures don't hide the cause.
        if (m_error.empty()) {
            m_error = why;
        }
        return false;
    }

    bool Push(std::uint64_t payload, std::uint32_t count, Type type)
    {
        m_stack.push_back(Node{payload, count, Tag(type, m_pendingKey)});
        m_pendingKey = 0;
        return true;
    }

    bool Open(Type type)
    {
        m_frames.push_back({type, m_pendingKey, m_stack.size()});
        m_pendingKey = 0;
        return true;
    }

    bool Close()
    {
        // The children are the stack entries from frame.start on; they are replaced below by one
        // node carrying the container's own key.
        const Frame frame = m_frames.back();
        m_frames.pop_back();
        const std::size_t count = m_stack.size() - frame.start;
        if (count > std::numeric_limits<std::uint32_t>::max()) {
            return Refuse("too many values in one array or object");
        }
        const auto first = m_stack.begin() + static_cast<std::ptrdiff_t>(frame.start);
        Node node{0, static_cast<std::uint32_t>(count), Tag(frame.type, frame.key)};
        // Key numbers are compared rather than texts, since each text has exactly one number.
        if (frame.type == Type::Object && !UniqueKeys(frame.start)) {
            return Refuse("an object repeats a key");
        }
        // An array of only floats, whose elements carry no key, becomes Packed: its doubles are
        // copied to the number blocks and the Float nodes are dropped. An array that mixes in
        // integers or unsigned values stays ordinary.
        if (frame.type == Type::Array && count > 0 && AllOf(frame.start, Type::Float)) {
            double* numbers = m_document.m_numbers->Take(count);
            std::transform(first, m_stack.end(), numbers,
                           [](const Node& n) { return std::bit_cast<double>(n.payload); });
            node.payload = Address(numbers);
            node.tag = Tag(Type::Packed, frame.key);
        } else if (frame.type == Type::Array && count > 0 && IsRows(frame.start)) {
            node.payload = first->payload;
            node.count = static_cast<std::uint32_t>(count) | (first->count << 28);
            node.tag = Tag(Type::Rows, frame.key);
        } else {
            // Everything else, empty arrays and objects included, gets its child nodes copied side
            // by side into the node blocks.
            Node* children = m_document.m_nodes->Take(count);
            std::copy(first, m_stack.end(), children);
            node.payload = Address(children);
        }
        m_stack.resize(frame.start);
        m_stack.push_back(node);
        return true;
    }

    bool AllOf(std::size_t start, Type type) const
    {
        // Comparing the whole tag also requires that no element has a key.
        return std::all_of(m_stack.begin() + static_cast<std::ptrdiff_t>(start), m_stack.end(),
                           [type](const Node& n) { return n.tag == Tag(type, 0); });
    }

    // Packed arrays of one width whose numbers lie one after another.
    bool IsRows(std::size_t start) const
    {
        const std::size_t rows = m_stack.size() - start;
        const Node& first = m_stack[start];
        const std::uint32_t width = first.count;
        // Row counts must fit in 28 bits and widths in 4 bits; an empty first row leaves the array
        // as ordinary children.
        if (rows > kMaxRows || width == 0 || width > kMaxRowWidth || !AllOf(start, Type::Packed)) {
            return false;
        }
        for (std::size_t i = 1; i < rows; ++i) {
            const Node& row = m_stack[start + i];
            // Rows that landed in different blocks or in allocations of their own fail this check,
            // and the outer array stays ordinary.
            if (row.count != width || row.payload != first.payload + i * width * sizeof(double)) {
                return false;
            }
        }
        return true;
    }

    bool UniqueKeys(std::size_t start)
    {
        const std::size_t count = m_stack.size() - start;
        // Small objects are checked pair by pair; from 9 members on, the key numbers are sorted
        // and neighbours compared.
        if (count <= 8) {
            for (std::size_t i = start; i < m_stack.size(); ++i) {
                for (std::size_t j = i + 1; j < m_stack.size(); ++j) {
                    if (KeyOf(m_stack[i]) == KeyOf(m_stack[j])) {
                        return false;
                    }
                }
            }
            return true;
        }
        m_scratch.clear();
        for (std::size_t i = start; i < m_stack.size(); ++i) {
            m_scratch.push_back(KeyOf(m_stack[i]));
        }
        std::sort(m_scratch.begin(), m_scratch.end());
        return std::adjacent_find(m_scratch.begin(), m_scratch.end()) == m_scratch.end();
    }

    JsonDocument& m_document;
    std::vector<Node> m_stack;
    std::vector<Frame> m_frames;
    std::vector<std::uint32_t> m_scratch;
    // Transparent hashing with std::equal_to<> lets a string_view be looked up without building a
    // std::string.
    std::unordered_map<std::string, std::uint32_t, KeyHash, std::equal_to<>> m_keyNumbers;
    std::uint32_t m_pendingKey = 0;
    std::string m_error;
};

JsonDocument::JsonDocument()
    : m_nodes(std::make_unique<Blocks<Node>>()),
      m_numbers(std::make_unique<Blocks<double>>()),
      m_builder(std::make_unique<JsonBuilder>(*this))
{
}

JsonDocument::~JsonDocument() = default;

void JsonDocument::Begin()
{
    // Value text is cleared but key texts are kept, matching the builder's key numbers.
    m_nodes->Rewind();
    m_numbers->Rewind();
    m_text.clear();
    m_builder->Begin();
}

bool JsonDocument::Null() { return m_builder->Null(); }
bool JsonDocument::Boolean(bool value) { return m_builder->Boolean(value); }
bool JsonDocument::Integer(std::int64_t value) { return m_builder->Integer(value); }
bool JsonDocument::Unsigned(std::uint64_t value) { return m_builder->Unsigned(value); }
bool JsonDocument::Float(double value) { return m_builder->Float(value); }
bool JsonDocument::String(std::string_view value) { return m_builder->String(value); }
bool JsonDocument::Key(std::string_view key) { return m_builder->Key(key); }
bool JsonDocument::StartObject() { return m_builder->StartObject(); }
bool JsonDocument::StartArray() { return m_builder->StartArray(); }
bool JsonDocument::End() { return m_builder->End(); }
bool JsonDocument::Complete() const { return m_builder->Complete(); }
const std::string& JsonDocument::Error() const { return m_builder->Error(); }

JsonValue JsonDocument::Root() const
{
    // The one entry left on a complete stack is the root.
    return JsonValue(this, Complete() ? m_builder->Stack().front() : Node{});
}

std::size_t JsonValue::Size() const
{
    switch (Kind()) {
    case Type::Array:
    case Type::Object:
    case Type::Packed:
        return m_node.count;
    case Type::Rows:
        // Masks off the width held in the top 4 bits.
        return m_node.count & kMaxRows;
    default:
        return 0;
    }
}

JsonValue JsonValue::operator[](std::size_t i) const
{
    // i must be below Size(), and nothing checks it. Packed and Rows elements have no stored node,
    // so one is built here.
    switch (Kind()) {
    case Type::Packed:
        return JsonValue(m_document,
                         Node{std::bit_cast<std::uint64_t>(At<double>(m_node.payload)[i]), 0, Tag(Type::Float, 0)});
    case Type::Rows: {
        // Row i starts i * width doubles after the first: with width 3, row 1 begins 24 bytes in
        // and comes back as a Packed node of 3 numbers.
        const std::uint32_t width = m_node.count >> 28;
        return JsonValue(m_document,
                         Node{m_node.payload + i * width * sizeof(double), width, Tag(Type::Packed, 0)});
    }
    default:
        return JsonValue(m_document, At<Node>(m_node.payload)[i]);
    }
}

std::string_view JsonValue::KeyAt(std::size_t i) const
{
    if (!IsObject()) {
        return {};
    }
    const std::uint32_t key = KeyOf(At<Node>(m_node.payload)[i]);
    if (key == 0) {
        return {};
    }
    // Keys are numbered from 0 in m_keys, while the tag holds the number plus one.
    const auto& [offset, length] = m_document->m_keys[key - 1];
    return std::string_view(m_document->m_keyText).substr(offset, length);
}

std::optional<JsonValue> JsonValue::Find(std::string_view key) const
{
    if (!IsObject()) {
        return std::nullopt;
    }
    // A linear scan returns the first match; Close has already refused objects that repeat a key.
    for (std::size_t i = 0; i < m_node.count; ++i) {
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
        return static_cast<double>(static_cast<std::int64_t>(m_node.payload));
    case Type::Unsigned:
        return static_cast<double>(m_node.payload);
    case Type::Float:
        return std::bit_cast<double>(m_node.payload);
    default:
        return 0.0;
    }
}

std::int64_t JsonValue::AsInteger() const
{
    switch (Kind()) {
    case Type::Integer:
        return static_cast<std::int64_t>(m_node.payload);
    case Type::Unsigned:
        // Unsigned values above INT64_MAX clamp to it, and Float values give 0 rather than a
        // truncated number.
        return m_node.payload > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                   ? std::numeric_limits<std::int64_t>::max()
                   : static_cast<std::int64_t>(m_node.payload);
    default:
        return 0;
    }
}

// Only a Boolean true gives true; any other type, even a nonzero number, gives false.
bool JsonValue::AsBoolean() const { return Kind() == Type::Boolean && m_node.payload != 0; }

std::string_view JsonValue::AsString() const
{
    if (!IsString()) {
        return {};
    }
    // The view points into m_text and lasts only until that text changes, since a later String may
    // reallocate it and Begin clears it.
    return std::string_view(m_document->m_text).substr(m_node.payload, m_node.count);
}

} // namespace sk
