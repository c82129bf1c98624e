#include "script/FaceTable.h"

#include <cstdint>
#include <stdexcept>

namespace script {

void FaceTable::Add(std::span<const std::uint16_t> vertexIndices, std::span<const std::uint16_t> normalIndices,
                    std::uint8_t edgeMask)
{
    if (vertexIndices.size() > UINT32_MAX || normalIndices.size() > UINT32_MAX ||
        m_indices.size() > UINT32_MAX) {
        throw std::length_error("face too large");
    }
    const Entry entry{static_cast<std::uint32_t>(m_indices.size()), static_cast<std::uint32_t>(vertexIndices.size()),
                      static_cast<std::uint32_t>(normalIndices.size()), edgeMask};
    m_indices.insert(m_indices.end(), vertexIndices.begin(), vertexIndices.end());
    m_indices.insert(m_indices.end(), normalIndices.begin(), normalIndices.end());
    m_entries.push_back(entry);
}

void FaceTable::Reserve(std::size_t faces, std::size_t indices)
{
    m_entries.reserve(m_entries.size() + faces);
    m_indices.reserve(m_indices.size() + indices);
}

void FaceTable::Clear()
{
    m_entries.clear();
    m_indices.clear();
}

} // namespace script
