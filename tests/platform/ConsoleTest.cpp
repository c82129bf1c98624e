// Console lines on Windows: a redirected stream gets them in the console's
// code page, so a Japanese system (932) sees Shift_JIS, with CR LF line ends.
#include "platform/Console.h"

#include <gtest/gtest.h>

#include "platform/win/Windows.h"

#include <string>
#include <vector>

namespace {

// Standard output redirected into a file of its own.
class RedirectedOutput {
public:
    RedirectedOutput() : m_oldOut(::GetStdHandle(STD_OUTPUT_HANDLE))
    {
        wchar_t temp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, temp);
        m_path = std::wstring(temp) + L"trivane-console-" + std::to_wstring(::GetCurrentProcessId()) + L".txt";
        m_file = ::CreateFileW(m_path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        ::SetStdHandle(STD_OUTPUT_HANDLE, m_file);
    }
    ~RedirectedOutput()
    {
        ::SetStdHandle(STD_OUTPUT_HANDLE, m_oldOut);
        ::CloseHandle(m_file);
    }
    bool Opened() const { return m_file != INVALID_HANDLE_VALUE; }

    std::string Bytes() const
    {
        std::string bytes(4096, '\0');
        DWORD got = 0;
        ::SetFilePointer(m_file, 0, nullptr, FILE_BEGIN);
        ::ReadFile(m_file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
        bytes.resize(got);
        return bytes;
    }

private:
    HANDLE m_oldOut;
    std::wstring m_path;
    HANDLE m_file = INVALID_HANDLE_VALUE;
};

// The bytes each code page gives for the texture message.
std::string TextureMessageIn(UINT page)
{
    switch (page) {
    case 932: // Shift_JIS
        return "\x83\x65\x83\x4E\x83\x58\x83\x60\x83\x83\x82\xAA\x8E\xE6\x93\xBE\x82\xC5\x82\xAB\x82\xDC\x82\xB9"
               "\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81\x42\r\n";
    case 65001:
        return "\xE3\x83\x86\xE3\x82\xAF\xE3\x82\xB9\xE3\x83\x81\xE3\x83\xA3\xE3\x81\x8C\xE5\x8F\x96\xE5\xBE\x97"
               "\xE3\x81\xA7\xE3\x81\x8D\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93\xE3\x81\xA7\xE3\x81\x97\xE3\x81\x9F"
               "\xE3\x80\x82\r\n";
    case 1252:
    case 437:
        return std::string(17, '?') + "\r\n";
    default:
        return {};
    }
}

// With a console, each code page set on it in turn; without one (a program
// started with its streams redirected), the system's code page: ctest runs
// this once more under a Japanese locale, where Wine's is 932.
TEST(Console, RedirectedLinesComeInTheConsolesCodePage)
{
    const UINT consolePage = ::GetConsoleOutputCP();
    std::vector<UINT> pages;
    if (consolePage != 0 && ::SetConsoleOutputCP(932)) {
        pages = {932, 65001, 1252};
    } else {
        pages = {::GetACP()};
    }
    for (const UINT page : pages) {
        const std::string expected = TextureMessageIn(page);
        if (expected.empty()) {
            GTEST_SKIP() << "no bytes known for code page " << page;
        }
        if (consolePage != 0) {
            ASSERT_TRUE(::SetConsoleOutputCP(page));
        }
        RedirectedOutput output;
        ASSERT_TRUE(output.Opened());
        platform::WriteConsole(u"Please input Data");
        platform::WriteConsole(u"テクスチャが取得できませんでした。\n");
        EXPECT_EQ(output.Bytes(), "Please input Data" + expected) << "code page " << page;
    }
}

} // namespace
