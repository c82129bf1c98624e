// Inputs the fuzzers found troublesome; every reader must refuse them cleanly.
#include "TestImages.h"

#include "image/Bmp24.h"
#include "image/ConvertTextureImage.h"
#include "image/Dib.h"
#include "image/DibFile.h"
#include "image/PngCodec.h"
#include "platform/MessageReporter.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace image {
namespace {

// Drops every message, so the many refusals do not fill the test log.
void Quiet(std::u16string_view) {}

TEST(FuzzFindings, EveryReaderRefusesThem)
{
    const std::filesystem::path folder(IMAGE_TEST_DATA);
    const auto previous = platform::SetMessageHandler(Quiet);
    test::ScratchFolder scratch;
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().filename().string());
        const test::Bytes bytes = test::ReadBytes(entry.path());
        EXPECT_FALSE(ReadPngToDib(bytes));
        MemoryDibFile file(bytes);
        CDib dib;
        EXPECT_FALSE(dib.ReadFromFile(file));
        Bmp24 bitmap;
        // Every reader must refuse each file. For ConvertTextureImage both 0 and -800 count as
        // success, so neither may appear, and no output file may be left.
        EXPECT_NE(ReadBmp24(test::ToU16(entry.path()), bitmap), 0);
        const std::int32_t result = ConvertTextureImage(test::ToU16(entry.path()), scratch.U16("out.bmp"));
        EXPECT_TRUE(result != 0 && result != -800) << result;
        EXPECT_FALSE(std::filesystem::exists(scratch.Path("out.bmp")));
        ++count;
    }
    platform::SetMessageHandler(previous);
    // The count must be positive, so an empty or misplaced data folder cannot pass unnoticed.
    EXPECT_GT(count, 0);
}

} // namespace
} // namespace image
