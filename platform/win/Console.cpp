// Console lines of a Windows process. A console shows the UTF-16 text as it
// is; a redirected stream gets it in the console's code page (Shift_JIS, 932,
// on a Japanese system), or in the system's code page when the process has
// no console. A process with neither (a GUI program started from Explorer)
// writes nothing. Line ends become CR LF, as a text-mode stream writes them.
#include "platform/Console.h"

#include "platform/win/Windows.h"

#include <string>

namespace platform {

namespace {

std::u16string WithCrLf(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size() + 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) {
            out += u'\r';
        }
        out += text[i];
    }
    return out;
}

void WriteTo(DWORD stream, std::u16string_view text)
{
    const HANDLE handle = ::GetStdHandle(stream);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || text.empty()) {
        return;
    }
    const std::u16string line = WithCrLf(text);
    const auto* units = reinterpret_cast<const wchar_t*>(line.data());
    const int count = static_cast<int>(line.size());
    DWORD mode = 0;
    DWORD written = 0;
    if (::GetFileType(handle) == FILE_TYPE_CHAR && ::GetConsoleMode(handle, &mode)) {
        ::WriteConsoleW(handle, units, static_cast<DWORD>(count), &written, nullptr);
        return;
    }
    UINT codePage = ::GetConsoleOutputCP();
    if (codePage == 0) {
        codePage = ::GetACP();
    }
    const int size = ::WideCharToMultiByte(codePage, 0, units, count, nullptr, 0, nullptr, nullptr);
    if (size <= 0) {
        return;
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(codePage, 0, units, count, bytes.data(), size, nullptr, nullptr);
    ::WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

} // namespace

void WriteConsole(std::u16string_view text)
{
    WriteTo(STD_OUTPUT_HANDLE, text);
}

void WriteErrorLine(std::u16string_view text)
{
    std::u16string line(text);
    line += u'\n';
    WriteTo(STD_ERROR_HANDLE, line);
}

} // namespace platform
