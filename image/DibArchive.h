// The serialisation channel handed to CDib::Serialize: a file and a direction.
#pragma once

#include "image/DibFile.h"

namespace image {

class DibArchive {
public:
    DibArchive(DibFile& file, bool loading) : m_file(file), m_loading(loading) {}

    bool IsLoading() const { return m_loading; }
    DibFile& GetFile() { return m_file; }
    void Flush() { m_file.Flush(); }

private:
    DibFile& m_file;
    bool m_loading;
};

} // namespace image
