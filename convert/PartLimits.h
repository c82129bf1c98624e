// A part record counts its shapes and its child parts in 16 bits. Levels with
// more (a terrain of many faces in one group, a site of many instances) are
// spread over extra child parts instead of failing the save.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class ZVFrame;

namespace k2x {

// Shapes, and child parts, one part record can count.
inline constexpr std::size_t kMaxPartEntries = 0xFFFF;

// The name of a part's extra part `number` (2, 3, ...): "House (2)". An
// unnamed part counts as "新規パーツ", the name it is written with; a name
// too long for a record is cut so that the number still fits.
std::u16string ExtraPartName(std::u16string_view name, std::size_t number);

// Every part of the tree that holds more shapes or child parts than its
// record can count keeps the first ones and hands the rest, in order, to
// extra child parts added after its own children. Parts within the counts
// are left exactly as they are.
void FitPartsToRecords(ZVFrame& root);

} // namespace k2x
