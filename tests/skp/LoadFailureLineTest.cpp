// A file the reader refuses ends the program with -995, and the error stream
// says in one line what was met, where, and which version saved the file.
#include "ProgramRun.h"
#include "SkpTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Runs the program with three arguments: the model path, the temp subfolder, and out.zvs inside
// the test folder. Appending an empty component to folder / "temp" makes that argument end in a
// separator.
ProgramOutput RunTrivane(const fs::path& folder, const fs::path& model)
{
    return RunProgram(TRIVANE_PROGRAM, {Utf8Of(model), Utf8Of(folder / "temp" / ""), Utf8Of(folder / "out.zvs")}, folder,
                      {}, Quoting::PlainQuotes);
}

// Looks for the version digits stored as UTF-16LE, where each ASCII character is followed by a
// zero byte. For "{17." the bytes are '{',0,'1',0,'7',0,'.',0, so bytes i+2 and i+4 hold the two
// digits. Passing u'3', u'1' turns them into "{31.". Only the first match is changed, and bytes
// with no match come back unchanged.
std::vector<std::uint8_t> WithVersion(std::vector<std::uint8_t> bytes, char16_t major0, char16_t major1)
{
    // The version string "{17." follows the model string; its two digits are replaced.
    for (std::size_t i = 0; i + 6 <= bytes.size(); ++i) {
        // The bound i + 6 <= size keeps i + 5 in range. The model string ahead of the version
        // contains no '{', so the first '{' with zeros at the odd offsets is the version.
        if (bytes[i] == '{' && bytes[i + 1] == 0 && bytes[i + 3] == 0 && bytes[i + 5] == 0) {
            bytes[i + 2] = static_cast<std::uint8_t>(major0);
            bytes[i + 4] = static_cast<std::uint8_t>(major1);
            break;
        }
    }
    return bytes;
}

// Never grows the file: a size past the end returns all the bytes.
std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> bytes, std::size_t size)
{
    bytes.resize(std::min(bytes.size(), size));
    return bytes;
}

TEST(LoadFailureLine, NamesWhatWasMetWhereAndTheVersion)
{
    SKP_FIXTURE_OR_SKIP(legacy, "openskp_synthetic_chair_and_table_v17.skp");
    SKP_FIXTURE_OR_SKIP(modern, "openskp_su_file_v25.skp");
    // The process id in the folder name keeps parallel runs apart. remove_all first clears
    // anything left by an earlier run with the same id.
    const fs::path folder = fs::temp_directory_path() / ("skp_failure_line_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "temp");

    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
        std::vector<std::string> mentions;
    };
    // Each case is a file the reader must refuse, plus the phrases its error line must contain.
    // The first is a legacy file cut at 20000 bytes; the second keeps only the first 100 bytes of
    // a file in the ZIP container.
    const std::vector<Case> cases = {
        {"cut.skp", {legacy.begin(), legacy.begin() + 20000}, {"offset 20000", "SketchUp 2017"}},
        {"zip.skp", {modern.begin(), modern.begin() + 100}, {"ZIP", "offset", "SketchUp 2025"}},
        // The layout follows the file's version map, so a later stamp alone still reads: cut it too.
        {"future.skp", Cut(WithVersion(legacy, u'3', u'1'), 20000), {"offset", "SketchUp 2031", "does not know"}},
    };
    for (const Case& c : cases) {
        {
            // The inner scope closes the stream, so the bytes are flushed before the program opens
            // the file.
            std::ofstream out(folder / c.name, std::ios::binary);
            out.write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
        }
        const ProgramOutput run = RunTrivane(folder, folder / c.name);
        EXPECT_EQ(run.exitStatus, ExpectedExitStatus(-995)) << c.name;
        EXPECT_NE(run.err.find("trivane: -995"), std::string::npos) << run.err;
        const std::size_t line = run.err.find("cannot open the model: ");
        ASSERT_NE(line, std::string::npos) << run.err;
        // Takes the text from "cannot open the model: " up to the line end. If no kLineEnd
        // follows, find gives npos and substr takes the rest of the stream.
        const std::string reason = run.err.substr(line, run.err.find(kLineEnd, line) - line);
        EXPECT_NE(reason.find(c.name), std::string::npos) << reason;
        for (const std::string& mention : c.mentions) {
            EXPECT_NE(reason.find(mention), std::string::npos) << c.name << ": " << reason;
        }
        // A refused model must leave no output file behind.
        EXPECT_FALSE(fs::exists(folder / "out.zvs"));
    }
    fs::remove_all(folder);
}

} // namespace
