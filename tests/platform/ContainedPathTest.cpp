// Files a model names relative to its folder: found inside it, refused
// outside it, also through links.
#include "ScratchFolder.h"
#include "platform/ContainedPath.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One row of a table: the folder and relative name handed to ResolveInside, and the Containment
// expected back. `what` labels a failing row through SCOPED_TRACE.
struct ContainedCase {
    const char* what;
    std::u16string folder; // below the scratch folder
    std::u16string relative;
    platform::Containment where;
    std::u16string path = {}; // below the scratch folder, when Inside
};

// A model folder with files in and above it.
class ContainedPathTest : public ::testing::Test {
protected:
    // Makes scratch/model/tex with one file in the model folder, one in its subfolder and one in
    // the scratch folder above it. Every row then has either a real target or a real neighbour
    // outside the model folder.
    void SetUp() override
    {
        fs::create_directories(m_scratch.Path() / "model" / "tex");
        for (const char* name : {"model/tex/brick.png", "model/wall.png", "secret.png"}) {
            ASSERT_TRUE(platform::WriteWholeFile(In(name), "x", 1));
        }
    }

    // A path below the scratch folder, given with "/".
    std::u16string In(std::u16string_view below) const
    {
        // The scratch path is turned into UTF-16 and every '/' is then swapped for the platform
        // separator, so "model/tex" becomes model\tex on Windows and stays as it is on Linux.
        std::u16string path = platform::FromNativePath(m_scratch.Path().native()) + u"/";
        path += below;
        for (char16_t& unit : path) {
            unit = unit == u'/' ? static_cast<char16_t>(fs::path::preferred_separator) : unit;
        }
        return path;
    }
    // Narrow overload for the ASCII literals in SetUp: each byte becomes one unit.
    std::u16string In(const char* below) const { return In(std::u16string(below, below + std::strlen(below))); }

    void Check(const std::vector<ContainedCase>& cases) const
    {
        for (const ContainedCase& c : cases) {
            SCOPED_TRACE(c.what);
            // An Inside result must be absolute and already lexically normal, with no "." or ".."
            // left in it. fs::equivalent then compares the files themselves rather than their
            // spellings, which is why the other-case row on Windows can pass.
            const platform::ContainedPath found = platform::ResolveInside(In(c.folder), c.relative);
            EXPECT_EQ(found.where, c.where);
            if (c.where == platform::Containment::Inside) {
                // The resolved path, with no step left to resolve, of that very file.
                const fs::path resolved(found.path);
                EXPECT_TRUE(resolved.is_absolute());
                EXPECT_EQ(resolved.lexically_normal(), resolved);
                EXPECT_TRUE(fs::equivalent(resolved, fs::path(In(c.path))));
            }
        }
    }

    test_support::ScratchFolder m_scratch;
};

// A ".." that comes back inside is accepted. ".", an empty name and a missing folder all count as
// Missing. On Windows, a device name or an absolute path on another drive is Missing rather than
// Outside.
TEST_F(ContainedPathTest, FindsFilesInsideAndRefusesTheRest)
{
    Check({
        {"file beside the model", u"model", u"wall.png", platform::Containment::Inside, u"model/wall.png"},
        {"file in a subfolder", u"model", u"tex/brick.png", platform::Containment::Inside, u"model/tex/brick.png"},
        {"way out and back in", u"model", u"tex/../wall.png", platform::Containment::Inside, u"model/wall.png"},
        {"file above the folder", u"model", u"../secret.png", platform::Containment::Outside},
        {"missing file", u"model", u"none.png", platform::Containment::Missing},
        {"the folder itself", u"model", u".", platform::Containment::Missing},
        {"nothing named", u"model", u"", platform::Containment::Missing},
        {"missing folder", u"gone", u"wall.png", platform::Containment::Missing},
#if defined(_WIN32)
        {"backslashes", u"model", u"tex\\brick.png", platform::Containment::Inside, u"model/tex/brick.png"},
        {"other case", u"model", u"TEX/Brick.PNG", platform::Containment::Inside, u"model/tex/brick.png"},
        {"a device name", u"model", u"NUL", platform::Containment::Missing},
        {"another drive's path", u"model", u"C:\\Windows\\win.ini", platform::Containment::Missing},
#endif
    });
}

TEST_F(ContainedPathTest, FollowsLinksBeforeItDecides)
{
    std::error_code error;
    // The link "up" leads from inside the model folder back to the scratch folder. "up/secret.png"
    // leaves the folder only once the link is followed, and "up/model/wall.png" goes out and comes
    // back in.
    fs::create_directory_symlink(m_scratch.Path(), m_scratch.Path() / "model" / "up", error);
    // The error_code overload keeps a refused link from throwing. is_symlink also catches a call
    // that reports success without making a link.
    if (error || !fs::is_symlink(m_scratch.Path() / "model" / "up")) {
        GTEST_SKIP() << "cannot make a link to a folder here (Windows asks for the right to, Wine does not make them)";
    }
    Check({
        {"link out of the folder", u"model", u"up/secret.png", platform::Containment::Outside},
        {"link out and back in", u"model", u"up/model/wall.png", platform::Containment::Inside, u"model/wall.png"},
    });
}

} // namespace
