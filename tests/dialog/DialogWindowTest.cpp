// Trivane.exe started without parameters, its dialog driven as a user would:
// the dialog's look read back control by control, paths typed, Convert and
// Close pressed, message boxes read and answered. Runs where windows can be
// made (under Wine: with a display, e.g. xvfb-run). The language expected is
// the one the system picks; TRIVANE_DIALOG_LANGUAGE=ja insists on Japanese.
#include "ChildProcess.h"
#include "ProcessStart.h"
#include "ScratchFolder.h"
#include "frontend/DialogResource.h"
#include "frontend/DialogTexts.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Utf8(std::wstring_view text)
{
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring Wide(std::u16string_view text)
{
    return std::wstring(text.begin(), text.end());
}

fs::path BuildFolder()
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return fs::path(std::wstring(path, length)).parent_path();
}

std::wstring WindowText(HWND window)
{
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring ClassName(HWND window)
{
    wchar_t name[256] = {};
    return std::wstring(name, static_cast<std::size_t>(::GetClassNameW(window, name, 256)));
}

std::vector<HWND> Children(HWND parent)
{
    std::vector<HWND> children;
    for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    return children;
}

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The language whose texts the dialog must show.
DialogLanguage ExpectedLanguage()
{
    return PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_JAPANESE ? DialogLanguage::Japanese
                                                                           : DialogLanguage::English;
}

struct DialogSearch {
    DWORD processId;
    HWND owner; // the dialog's owner: none for the main dialog
    const wchar_t* caption; // null: any
    HWND found;
};

BOOL CALLBACK NoteDialog(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<DialogSearch*>(data);
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    if (process == search->processId && ::IsWindowVisible(window) && ClassName(window) == L"#32770" &&
        ::GetWindow(window, GW_OWNER) == search->owner &&
        (!search->caption || WindowText(window) == search->caption)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// Trivane.exe without parameters, ended by force if a test leaves it open.
class TrivaneDialog : public testing::Test {
protected:
    void SetUp() override
    {
        if (!CanMakeWindows()) {
            GTEST_SKIP() << "no window can be made in this session (no display): run under xvfb-run";
        }
        const char* insisted = std::getenv("TRIVANE_DIALOG_LANGUAGE");
        if (insisted && std::string(insisted) == "ja") {
            ASSERT_EQ(ExpectedLanguage(), DialogLanguage::Japanese) << "the system's language is not Japanese";
        }
        m_texts = &DialogTextsFor(ExpectedLanguage());
        const fs::path program = BuildFolder() / L"Trivane.exe";
        std::wstring line = L"\"" + program.wstring() + L"\"";
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        ASSERT_TRUE(test_support::StartProcess(program.c_str(), line, false, 0, nullptr, BuildFolder().c_str(), startup,
                                               m_process));
        m_dialog = WaitForDialog(nullptr, nullptr);
        ASSERT_NE(m_dialog, nullptr) << "the dialog opens";
        // Shown, but maybe not done with its start: let it settle first.
        ::WaitForInputIdle(m_process.hProcess, 30000);
    }

    void TearDown() override
    {
        if (m_process.hProcess) {
            if (::WaitForSingleObject(m_process.hProcess, 0) != WAIT_OBJECT_0) {
                ::TerminateProcess(m_process.hProcess, 1);
                ::WaitForSingleObject(m_process.hProcess, INFINITE);
            }
            ::CloseHandle(m_process.hThread);
            ::CloseHandle(m_process.hProcess);
        }
    }

    // A visible dialog of the program with this owner (and caption), once it appears.
    HWND WaitForDialog(HWND owner, const wchar_t* caption) const
    {
        const ULONGLONG deadline = ::GetTickCount64() + 30000;
        do {
            DialogSearch search = {m_process.dwProcessId, owner, caption, nullptr};
            ::EnumWindows(NoteDialog, reinterpret_cast<LPARAM>(&search));
            if (search.found) {
                return search.found;
            }
            ::Sleep(50);
        } while (::GetTickCount64() < deadline);
        return nullptr;
    }

    static bool WaitUntilGone(HWND window)
    {
        const ULONGLONG deadline = ::GetTickCount64() + 30000;
        while (::IsWindow(window)) {
            if (::GetTickCount64() > deadline) {
                return false;
            }
            ::Sleep(50);
        }
        return true;
    }

    // Clicks a button of a window that may be busy: the click is posted, as
    // the button itself would tell its dialog.
    static void Press(HWND dialog, int id)
    {
        ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
    }

    void Type(int id, const std::wstring& text) const
    {
        ::SendMessageW(::GetDlgItem(m_dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }

    // An edit control's text, asked of the control itself (another process's
    // window answers GetWindowTextW with its caption, not what was typed).
    std::wstring FieldText(int id) const
    {
        wchar_t text[1024] = {};
        const LRESULT length =
            ::SendMessageW(::GetDlgItem(m_dialog, id), WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text));
        return std::wstring(text, static_cast<std::size_t>(length));
    }

    // Presses Convert, and answers the message box that follows; its text.
    std::wstring Convert() const
    {
        Press(m_dialog, IDOK);
        return AnswerMessageBox([](HWND box) { Press(box, IDOK); });
    }

    // Reads the message box that Convert opened, checks its look and closes
    // it with `answer`; its text.
    template <class Answer>
    std::wstring AnswerMessageBox(Answer answer) const
    {
        const HWND box = WaitForDialog(m_dialog, L"Trivane");
        if (!box) {
            ADD_FAILURE() << "no message box after Convert";
            return {};
        }
        std::wstring text;
        int buttons = 0;
        for (HWND control : Children(box)) {
            const std::wstring kind = ClassName(control);
            if (kind == L"Button" && ::IsWindowVisible(control)) {
                ++buttons;
                EXPECT_EQ(::GetDlgCtrlID(control), IDOK) << "the message box's button is OK";
            } else if (kind == L"Static") {
                EXPECT_EQ(::SendMessageW(control, STM_GETICON, 0, 0), 0) << "the message box shows no icon";
                text += WindowText(control);
            }
        }
        EXPECT_EQ(buttons, 1) << "the message box has one button";
        answer(box);
        EXPECT_TRUE(WaitUntilGone(box)) << "OK closes the message box";
        return text;
    }

    // Presses Close; the program then ends with 0.
    void CloseAndExpectExitCode0()
    {
        Press(m_dialog, IDCANCEL);
        ExpectEndedWith0("Close");
    }

    void ExpectEndedWith0(const char* how)
    {
        ASSERT_EQ(::WaitForSingleObject(m_process.hProcess, 30000), WAIT_OBJECT_0) << how << " ends the program";
        DWORD exitCode = 1;
        ::GetExitCodeProcess(m_process.hProcess, &exitCode);
        EXPECT_EQ(exitCode, 0u);
    }

    const DialogTexts* m_texts = nullptr;
    test_support::ScratchFolder m_root{"trivane-dialog-"};
    PROCESS_INFORMATION m_process = {};
    HWND m_dialog = nullptr;
};

// A key pressed and let go, as the keyboard would: it goes to the window
// with the focus.
void Key(WORD key)
{
    INPUT input[2] = {};
    input[0].type = INPUT_KEYBOARD;
    input[0].ki.wVk = key;
    input[1] = input[0];
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ::SendInput(2, input, sizeof(INPUT));
}

INT_PTR CALLBACK IgnoreMessages(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

struct ExpectedControl {
    int id;
    const wchar_t* windowClass;
    std::u16string_view text;
    RECT units; // left, top, width, height in dialog units
};

TEST_F(TrivaneDialog, LooksAsItsTemplateSays)
{
    EXPECT_EQ(Utf8(WindowText(m_dialog)), Utf8(Wide(m_texts->caption)));
    const LONG style = ::GetWindowLongW(m_dialog, GWL_STYLE);
    EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
    EXPECT_EQ(style & WS_SYSMENU, 0) << "no close box in the caption";
    EXPECT_NE(::GetWindowLongW(m_dialog, GWL_EXSTYLE) & WS_EX_APPWINDOW, 0) << "a taskbar button";
    GUITHREADINFO thread = {};
    thread.cbSize = sizeof(thread);
    ASSERT_TRUE(::GetGUIThreadInfo(m_process.dwThreadId, &thread));
    EXPECT_EQ(thread.hwndFocus, ::GetDlgItem(m_dialog, IDOK)) << "the focus is on Convert";

    // Dialog units of another process's dialog cannot be mapped here; a
    // twin made from the program's own template has the same font.
    const HMODULE program = ::LoadLibraryExW((BuildFolder() / L"Trivane.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(program, nullptr);
    const HWND twin = ::CreateDialogParamW(program, MAKEINTRESOURCEW(IDD_TRIVANE_DIALOG), nullptr, IgnoreMessages, 0);
    ASSERT_NE(twin, nullptr);
    const auto mapDialogRect = [twin](RECT rect) {
        ::MapDialogRect(twin, &rect);
        return rect;
    };
    const RECT client = mapDialogRect({0, 0, 281, 119});
    RECT actual{};
    ::GetClientRect(m_dialog, &actual);
    EXPECT_EQ(actual.right, client.right);
    EXPECT_EQ(actual.bottom, client.bottom);

    const ExpectedControl expected[] = {
        {IDOK, L"Button", m_texts->convert, {170, 98, 50, 14}},
        {IDCANCEL, L"Button", m_texts->close, {224, 98, 50, 14}},
        {-1, L"Static", m_texts->loadLabel, {8, 9, 202, 8}},
        {IDC_SKP_PATH, L"Edit", u"", {24, 24, 208, 12}},
        {IDC_BROWSE, L"Button", m_texts->browse, {237, 23, 37, 14}},
        {-1, L"Static", m_texts->saveLabel, {8, 55, 161, 8}},
        {IDC_ZVS_PATH, L"Edit", u"", {24, 70, 208, 12}},
    };
    const std::vector<HWND> controls = Children(m_dialog);
    ASSERT_EQ(controls.size(), std::size(expected));
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const ExpectedControl& want = expected[i];
        SCOPED_TRACE("control " + std::to_string(i));
        EXPECT_EQ(static_cast<WORD>(::GetDlgCtrlID(controls[i])), static_cast<WORD>(want.id));
        EXPECT_EQ(Utf8(ClassName(controls[i])), Utf8(want.windowClass));
        EXPECT_EQ(Utf8(WindowText(controls[i])), Utf8(Wide(want.text)));
        // Position and size are mapped each on its own, as the dialog places its controls.
        const RECT units = mapDialogRect(want.units);
        RECT placed{};
        ::GetWindowRect(controls[i], &placed);
        ::MapWindowPoints(nullptr, m_dialog, reinterpret_cast<POINT*>(&placed), 2);
        EXPECT_EQ(placed.left, units.left);
        EXPECT_EQ(placed.top, units.top);
        EXPECT_EQ(placed.right - placed.left, units.right);
        EXPECT_EQ(placed.bottom - placed.top, units.bottom);
    }
    ::DestroyWindow(twin);
    ::FreeLibrary(program);
    CloseAndExpectExitCode0();
}

TEST_F(TrivaneDialog, ConvertsAsOftenAsPressedAndEndsWith0)
{
    const fs::path model = m_root.Path() / L"model" / L"house.json";
    fs::create_directories(model.parent_path());
    for (const wchar_t* file : {L"house.json", L"brick.png"}) {
        fs::copy_file(BuildFolder() / TRIVANE_EXAMPLE_MODEL_DIR / file, model.parent_path() / file);
    }
    const std::wstring succeeded = Wide(m_texts->convertSucceeded);
    const std::wstring failed = Wide(m_texts->convertFailed);

    // Both fields empty: nothing to convert.
    EXPECT_EQ(Utf8(Convert()), Utf8(failed));

    Type(IDC_SKP_PATH, model.wstring());
    const fs::path first = m_root.Path() / L"out 1.zvs";
    Type(IDC_ZVS_PATH, first.wstring());
    EXPECT_EQ(Utf8(Convert()), Utf8(succeeded));
    ASSERT_TRUE(fs::is_regular_file(first));

    // The dialog stays open: a second conversion to another typed name.
    const fs::path second = m_root.Path() / L"out 2.zvs";
    Type(IDC_ZVS_PATH, second.wstring());
    EXPECT_EQ(Utf8(Convert()), Utf8(succeeded));
    ASSERT_TRUE(fs::is_regular_file(second));
    EXPECT_EQ(ReadBytes(second), ReadBytes(first));
    EXPECT_GT(fs::file_size(first), 0u);

    // A model that is not there fails, and the dialog still stays.
    Type(IDC_SKP_PATH, (m_root.Path() / L"missing.skp").wstring());
    EXPECT_EQ(Utf8(Convert()), Utf8(failed));
    CloseAndExpectExitCode0();
}

// Wine answers some messages only within the process that owns the window.
bool UnderWine()
{
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}

TEST_F(TrivaneDialog, ShowsTheProgramsIcon)
{
    if (UnderWine()) {
        CloseAndExpectExitCode0();
        GTEST_SKIP() << "Wine does not pass WM_GETICON or WM_QUERYDRAGICON to another process";
    }
    // The program's icon in the caption and the task bar, and for dragging
    // the minimised window.
    const LRESULT big = ::SendMessageW(m_dialog, WM_GETICON, ICON_BIG, 0);
    EXPECT_NE(big, 0);
    EXPECT_NE(::SendMessageW(m_dialog, WM_GETICON, ICON_SMALL, 0), 0);
    EXPECT_EQ(::SendMessageW(m_dialog, WM_QUERYDRAGICON, 0, 0), big);
    CloseAndExpectExitCode0();
}

TEST_F(TrivaneDialog, EnterConvertsAndEscapeCloses)
{
    ::SetForegroundWindow(m_dialog);
    // Enter in a field presses Convert, the default button; with nothing to
    // convert the message is the failure's, and Enter answers it.
    ::SendMessageW(m_dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(::GetDlgItem(m_dialog, IDC_SKP_PATH)), TRUE);
    Key(VK_RETURN);
    EXPECT_EQ(Utf8(AnswerMessageBox([](HWND) { Key(VK_RETURN); })), Utf8(Wide(m_texts->convertFailed)));

    // Escape ends the program as Close does.
    Key(VK_ESCAPE);
    ExpectEndedWith0("Escape");
}

TEST_F(TrivaneDialog, BrowseOpensTheFileDialogWithItsTitle)
{
    Type(IDC_SKP_PATH, L"typed.skp");
    Press(m_dialog, IDC_BROWSE);
    const std::wstring title = Wide(m_texts->fileTitle);
    const HWND files = WaitForDialog(nullptr, title.c_str());
    ASSERT_NE(files, nullptr) << "a file dialog titled " << Utf8(title);
    // Cancelled, it changes nothing.
    Press(files, IDCANCEL);
    EXPECT_TRUE(WaitUntilGone(files));
    EXPECT_EQ(Utf8(FieldText(IDC_SKP_PATH)), "typed.skp");
    CloseAndExpectExitCode0();
}

} // namespace
