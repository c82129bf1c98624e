/*
 * Finds a list that holds itself, directly or through other lists, by walking lists 0 to lists-1
 * depth first with an explicit stack of frames. The caller supplies the children through the two
 * callbacks, and the first edge that leads back into the current path is returned.
 */
#include "sketchup/model/NestingCycle.h"

#include <cstdint>
#include <vector>

namespace sk {

std::optional<NestingCycle> FindNestingCycle(std::size_t lists,
                                             const std::function<std::size_t(std::size_t)>& children,
                                             const std::function<std::size_t(std::size_t, std::size_t)>& child)
{
    // A list is open while it is on the path being walked, so reaching an open list again closes a
    // cycle; a done list was fully walked without one and is not entered again.
    enum : std::uint8_t { kUnseen, kOpen, kDone };
    std::vector<std::uint8_t> state(lists, kUnseen);
    struct Frame {
        std::size_t list;
        std::size_t next;
    };
    std::vector<Frame> stack;
    for (std::size_t root = 0; root < lists; ++root) {
        if (state[root] != kUnseen) {
            continue;
        }
        state[root] = kOpen;
        stack.push_back({root, 0});
        while (!stack.empty()) {
            Frame& frame = stack.back();
            if (frame.next == children(frame.list)) {
                state[frame.list] = kDone;
                stack.pop_back();
                continue;
            }
            const std::size_t position = frame.next++;
            const std::size_t next = child(frame.list, position);
            if (state[next] == kOpen) {
                // Example: list 0 holds 1 and list 1 holds 0. Root 0 opens, its child 1 opens, and
                // 1's child 0 is still open, giving {1, 0, 0}.
                return NestingCycle{frame.list, position, next};
            }
            if (state[next] == kUnseen) {
                state[next] = kOpen;
                stack.push_back({next, 0});
            }
        }
    }
    return std::nullopt;
}

} // namespace sk
