// Primitive encodings through both streams, the file stream's buffering and
// error reporting, and the two string classes.
#include "ScriptTestSupport.h"

#include "script/MemoryStream.h"
#include "script/ZVFileStream.h"
#include "script/ZVString.h"
#include "script/ZVStringA.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <numeric>

using namespace script_test;

namespace {

// One write call to run on a fresh stream, the count that call must return and the exact bytes it
// must leave behind; `name` only labels failure messages.
struct EncodingCase {
    const char* name;
    std::function<int(ZVStream&)> write;
    // Every case sets this equal to the size of `expected`, so the returned count is checked to be
    // the number of bytes written.
    int width;
    Bytes expected;
};

const char16_t kAb[] = u"ab";
const std::uint8_t kThree[] = {1, 2, 3};

// The expected bytes are little-endian throughout. Strings are a 16-bit count of UTF-16 units
// followed by those units. Passing 0xFFFF as the length makes the stream measure "ab" (count 2),
// while a length of 1 writes only 'a'. Blocks are a 32-bit size followed by the bytes, and a null
// pointer or negative size writes only a zero size.
std::vector<EncodingCase> EncodingCases()
{
    return {
        {"null string, length 5", [](ZVStream& s) { return s.WriteString(nullptr, 5); }, 2, {0x00, 0x00}},
        {"measured string", [](ZVStream& s) { return s.WriteString(kAb, 0xFFFF); }, 6, {0x02, 0x00, 0x61, 0x00, 0x62, 0x00}},
        {"string of given length", [](ZVStream& s) { return s.WriteString(kAb, 1); }, 4, {0x01, 0x00, 0x61, 0x00}},
        {"tag", [](ZVStream& s) { return s.WriteTag('S', 'H', 'A', 'P'); }, 4, {0x53, 0x48, 0x41, 0x50}},
        {"int16 -2", [](ZVStream& s) { return s.WriteInt16(-2); }, 2, {0xFE, 0xFF}},
        {"uint16 65534", [](ZVStream& s) { return s.WriteUInt16(65534); }, 2, {0xFE, 0xFF}},
        {"float 1", [](ZVStream& s) { return s.WriteFloat(1.0f); }, 4, {0x00, 0x00, 0x80, 0x3F}},
        {"double 1", [](ZVStream& s) { return s.WriteDouble(1.0); }, 8, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {"int32 -2", [](ZVStream& s) { return s.WriteInt32(-2); }, 4, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"uint32", [](ZVStream& s) { return s.WriteUInt32(0x01020304); }, 4, {0x04, 0x03, 0x02, 0x01}},
        {"uint8", [](ZVStream& s) { return s.WriteUInt8(0xAB); }, 1, {0xAB}},
        {"int8 char", [](ZVStream& s) { return s.WriteInt8('Y'); }, 1, {0x59}},
        {"empty block", [](ZVStream& s) { return s.WriteBlock(kThree, 0); }, 4, {0, 0, 0, 0}},
        {"block", [](ZVStream& s) { return s.WriteBlock(kThree, 3); }, 7, {3, 0, 0, 0, 1, 2, 3}},
        // Safe forms: a block that cannot be read is written empty.
        {"null block with size", [](ZVStream& s) { return s.WriteBlock(nullptr, 5); }, 4, {0, 0, 0, 0}},
        {"negative block size", [](ZVStream& s) { return s.WriteBlock(kThree, -1); }, 4, {0, 0, 0, 0}},
    };
}

// Each case gets its own MemoryStream, so bytes from an earlier case cannot show up in a later
// one; failures print the bytes in hex.
TEST(StreamEncoding, MemoryStreamWritesEachPrimitive)
{
    for (const EncodingCase& c : EncodingCases()) {
        MemoryStream stream;
        EXPECT_EQ(c.write(stream), c.width) << c.name;
        EXPECT_EQ(stream.Bytes(), c.expected) << c.name << ": " << Hex(stream.Bytes());
    }
}

// Every case reuses enc.bin, so the exact-bytes check also needs Open(path, 0) to start the file
// empty. The inner scope ends the stream before the file is read back.
TEST(StreamEncoding, FileStreamWritesTheSameBytes)
{
    test_support::ScratchFolder dir;
    for (const EncodingCase& c : EncodingCases()) {
        const std::u16string path = dir.U16("enc.bin");
        {
            ZVFileStream stream;
            ASSERT_TRUE(stream.Open(path.c_str(), 0));
            EXPECT_EQ(c.write(stream), c.width) << c.name;
            EXPECT_TRUE(stream.IsGood());
            EXPECT_TRUE(stream.Close());
        }
        EXPECT_EQ(ReadFileBytes(dir.Path() / "enc.bin"), c.expected) << c.name;
    }
}

// 70000 units cannot fit a 16-bit count. The expected result is a count of 0xFFFF and exactly
// 65535 units: 2 + 2 × 65535 = 131072 bytes, with the extra text dropped.
TEST(StreamEncoding, MeasuredStringLongerThanACountStopsAt65535Units)
{
    const std::u16string text(70000, u'x');
    MemoryStream stream;
    stream.WriteString(text.c_str(), ZVStream::kMeasure);
    ASSERT_EQ(stream.Bytes().size(), 2u + 2u * 65535u);
    EXPECT_EQ(stream.Bytes()[0], 0xFF);
    EXPECT_EQ(stream.Bytes()[1], 0xFF);
}

// A failed Open leaves the stream neither open nor good, a null path also fails, and Close on a
// stream that never opened returns false. The type getters still answer on such a stream.
TEST(FileStream, OpenInMissingFolderFails)
{
    test_support::ScratchFolder dir;
    ZVFileStream stream;
    const std::u16string path = dir.U16("missing/file.zvs");
    EXPECT_FALSE(stream.Open(path.c_str(), 0));
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_FALSE(stream.IsGood());
    EXPECT_FALSE(stream.Open(nullptr, 0));
    EXPECT_FALSE(stream.Close());
    EXPECT_EQ(stream.GetType(), 1);
    EXPECT_EQ(stream.GetFileType(), 1);
}

// Opening a second file without Close must write out the first. first.bin holds only the four tag
// bytes, and second.bin holds 7 as two little-endian bytes.
TEST(FileStream, SecondOpenClosesAndKeepsTheFirstFile)
{
    test_support::ScratchFolder dir;
    const std::u16string first = dir.U16("first.bin");
    const std::u16string second = dir.U16("second.bin");
    {
        ZVFileStream stream;
        ASSERT_TRUE(stream.Open(first.c_str(), 0));
        stream.WriteTag('A', 'B', 'C', 'D');
        ASSERT_TRUE(stream.Open(second.c_str(), 0));
        stream.WriteUInt16(7);
        // The destructor closes the second file.
    }
    EXPECT_EQ(ReadFileBytes(dir.Path() / "first.bin"), (Bytes{'A', 'B', 'C', 'D'}));
    EXPECT_EQ(ReadFileBytes(dir.Path() / "second.bin"), (Bytes{7, 0}));
}

// The block alone is 123 bytes larger than the buffer, so at least one flush happens mid-write.
// iota over uint8_t wraps from 255 to 0, giving a repeating 0..255 pattern where misordered chunks
// show up. ByteBuilder records the same writes in the same order.
TEST(FileStream, WritesAcrossTheBufferBoundaryInOrder)
{
    test_support::ScratchFolder dir;
    const std::u16string path = dir.U16("big.bin");
    Bytes block(ZVFileStream::kBufferSize + 123);
    std::iota(block.begin(), block.end(), std::uint8_t{0});
    ByteBuilder expected;
    {
        ZVFileStream stream;
        ASSERT_TRUE(stream.Open(path.c_str(), 0));
        for (std::uint32_t i = 0; i < 40000; ++i) {
            stream.WriteUInt32(i);
            expected.U32(i);
        }
        stream.WriteBlock(block.data(), static_cast<std::int32_t>(block.size()));
        expected.U32(static_cast<std::uint32_t>(block.size())).Append(block);
        stream.WriteUInt8(9);
        expected.U8(9);
        ASSERT_TRUE(stream.Close());
    }
    EXPECT_EQ(ReadFileBytes(dir.Path() / "big.bin"), expected.Get());
}

// On Linux every write to /dev/full fails because the device is full. (kBufferSize / 8 + 1000)
// doubles of 8 bytes each is kBufferSize + 8000 bytes, so a flush fails before Close, and IsGood
// must already be false.
TEST(FileStream, FullDeviceIsReportedByIsGoodOrClose)
{
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    ZVFileStream stream;
    ASSERT_TRUE(stream.Open(u"/dev/full", 0));
    for (std::size_t i = 0; i < ZVFileStream::kBufferSize / 8 + 1000; ++i) {
        stream.WriteDouble(1.0);
    }
    // More than a buffer's worth went out.
    EXPECT_FALSE(stream.IsGood());
    EXPECT_FALSE(stream.Close());
}

// One byte stays in the buffer, so the write error can only appear when Close flushes it.
TEST(FileStream, SmallWriteToFullDeviceFailsAtClose)
{
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    ZVFileStream stream;
    ASSERT_TRUE(stream.Open(u"/dev/full", 0));
    stream.WriteUInt8(1);
    EXPECT_FALSE(stream.Close());
}

// A default string still owns a buffer holding just the terminator, so callers may read
// GetBuffer() without a null check.
TEST(ZVStringTest, NewStringIsEmptyWithBuffer)
{
    ZVString s;
    ASSERT_NE(s.GetBuffer(), nullptr);
    EXPECT_EQ(s.GetBuffer()[0], u'\0');
    EXPECT_EQ(s.GetLength(), 0u);
}

// The copy must get its own buffer. Self-assignment through Assign and through operator= must keep
// the text. Assigning from its own buffer at offset 3 − 2 = 1 must give "bc", so Assign has to
// read the source before it replaces the buffer.
TEST(ZVStringTest, AssignCopiesAndSelfAssignKeeps)
{
    ZVString s(u"abc");
    ZVString copy(s);
    EXPECT_EQ(copy.View(), u"abc");
    EXPECT_NE(copy.GetBuffer(), s.GetBuffer());
    s.Assign(s);
    EXPECT_EQ(s.View(), u"abc");
    ZVString& self = s;
    s = self;
    EXPECT_EQ(s.View(), u"abc");
    // A pointer into the string's own text.
    s.Assign(s.GetBuffer() + (s.GetLength() - 2));
    EXPECT_EQ(s.View(), u"bc");
}

// Assigning null empties the string but keeps a non-null buffer, as for a new string.
TEST(ZVStringTest, AssignNullEmpties)
{
    ZVString s(u"abc");
    s.Assign(static_cast<const char16_t*>(nullptr));
    ASSERT_NE(s.GetBuffer(), nullptr);
    EXPECT_EQ(s.GetLength(), 0u);
}

// The narrow string is held to the same rules: it measures its text, copies it on Assign, and
// becomes empty on null.
TEST(ZVStringATest, BehavesLikeTheWideString)
{
    ZVStringA s("POLY");
    EXPECT_EQ(s.GetLength(), 4u);
    ZVStringA t;
    t.Assign(s);
    EXPECT_EQ(t.View(), "POLY");
    t.Assign(static_cast<const char*>(nullptr));
    EXPECT_EQ(t.GetLength(), 0u);
}

} // namespace
