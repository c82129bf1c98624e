// The program run as a process with the real converter library beside it.
#include "ProgramRun.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <dlfcn.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

int ExitStatusOf(std::int32_t result)
{
    return static_cast<int>(static_cast<std::uint8_t>(result));
}

bool ConverterHasEntryPoint()
{
    void* library = ::dlopen(TRIVCONV_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    const bool found = library && ::dlsym(library, "K2X_Convert");
    if (library) {
        ::dlclose(library);
    }
    return found;
}

// The bundled example model, if the project has one yet.
fs::path ExampleModel()
{
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(EXAMPLE_MODEL_DIR, error)) {
        const std::string extension = entry.path().extension().string();
        if (extension == ".skp" || extension == ".json") {
            return entry.path();
        }
    }
    return {};
}

class TrivaneConversion : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ConverterHasEntryPoint()) {
            GTEST_SKIP() << "the converter library has no K2X_Convert yet";
        }
        fs::create_directories(m_work);
        fs::create_directories(m_temp);
    }

    ProgramOutput Run(const std::vector<std::string>& arguments)
    {
        return RunProgram(TRIVANE_PROGRAM, arguments, m_work,
                          {{"TMPDIR", m_temp.string()}, {"LD_LIBRARY_PATH", std::nullopt}});
    }

    ScratchFolder m_scratch;
    fs::path m_work = m_scratch.Path() / "work";
    fs::path m_temp = m_scratch.Path() / "temp";
};

TEST_F(TrivaneConversion, MissingModelEndsWith995AndWritesNothing)
{
    const fs::path output = m_work / "out.zvs";
    const ProgramOutput run = Run({(m_work / "missing.skp").string(), (m_temp / "").string(), output.string()});
    EXPECT_EQ(run.exitStatus, ExitStatusOf(-995));
    EXPECT_NE(run.err.find("trivane: -995: the model cannot be loaded"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(output));
}

TEST_F(TrivaneConversion, MissingOutputFolderEndsWith994AndWritesNothing)
{
    const fs::path model = ExampleModel();
    if (model.empty()) {
        GTEST_SKIP() << "no example model yet";
    }
    const fs::path output = m_work / "no such folder" / "out.zvs";
    const ProgramOutput run = Run({model.string(), (m_temp / "").string(), output.string()});
    EXPECT_EQ(run.exitStatus, ExitStatusOf(-994));
    EXPECT_NE(run.err.find("trivane: -994: "), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(output.parent_path()));
    EXPECT_TRUE(fs::is_empty(m_work));
}

} // namespace
