/*
 * Creates a fresh folder on construction and deletes it recursively on destruction.
 */
#include "ScratchFolder.h"

#include "FreshFolder.h"

#include <system_error>

ScratchFolder::ScratchFolder()
{
    m_path = test_support::MakeFreshFolder("trivane-frontend-");
}

ScratchFolder::~ScratchFolder()
{
    // Removal errors are swallowed, so the destructor never throws.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}
