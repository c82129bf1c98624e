// The one failure type inside the .skp reader: a message plus the offset it
// refers to. It never leaves ReadSkp, which turns it into the error line.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace sk::skp {

class SkpError : public std::runtime_error {
public:
    SkpError(const std::string& what, std::size_t offset) : std::runtime_error(what), offset_(offset) {}
    std::size_t offset() const { return offset_; }

private:
    std::size_t offset_;
};

} // namespace sk::skp
