/*
 * Puts the shared conversion-dialog logic into a Win32 modal dialog built from the
 * IDD_TRIVANE_DIALOG template. RunConversionDialog starts common controls and COM, creates a
 * TrivaneDlg on its stack and passes its address as the dialog's creation parameter. DialogProc
 * stores that pointer in the window and forwards messages to Handle, which turns button clicks
 * into the logic's OnConvert and OnBrowse calls. The logic reads and writes the path fields and
 * shows messages through the IConversionDialogWindow overrides, with texts from the module's
 * string table.
 */
#include "frontend/TrivaneDlg.h"

#include "frontend/ConversionDialog.h"
#include "frontend/DialogTexts.h"
#include "platform/win/Windows.h"

#include <commctrl.h>
#include <shobjidl.h>

#include <string>

namespace {

const wchar_t* Wide(const char16_t* text)
{
    // On Windows, char16_t and wchar_t are both 16-bit UTF-16 units, so the cast reuses the same
    // buffer without converting it.
    return reinterpret_cast<const wchar_t*>(text);
}

// A string of the string table, in the language the system picks.
std::wstring LoadResourceString(HINSTANCE instance, UINT id)
{
    const wchar_t* text = nullptr;
    // A length of 0 asks for a pointer into the resource itself.
    const int length = ::LoadStringW(instance, id, reinterpret_cast<LPWSTR>(&text), 0);
    // The resource text is copied using its returned length, because it need not end in a null; a
    // missing id gives an empty string.
    return length > 0 ? std::wstring(text, static_cast<std::size_t>(length)) : std::wstring();
}

// Releases a COM interface when it goes out of scope.
template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ~ComPtr()
    {
        if (m_p) {
            m_p->Release();
        }
    }
    T* operator->() const { return m_p; }
    // Use it only on an empty ComPtr: a pointer it already holds would be overwritten and never
    // released.
    T** operator&() { return &m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};

// The model the user picks in the system's open-file dialog; empty when the
// user cancels or the dialog cannot be shown.
std::wstring ChooseModel(HINSTANCE instance)
{
    // Both texts stay alive while the file dialog is shown.
    const std::wstring filter = LoadResourceString(instance, IDS_FILE_FILTER);
    const std::wstring title = LoadResourceString(instance, IDS_FILE_TITLE);
    // The text is copied unit by unit into char16_t for the shared splitter and then back, so that
    // description and pattern become null-terminated strings for COMDLG_FILTERSPEC.
    const std::u16string filter16(filter.begin(), filter.end());
    const FileFilter parts = SplitFileFilter(filter16);
    const std::wstring description(parts.description.begin(), parts.description.end());
    const std::wstring pattern(parts.pattern.begin(), parts.pattern.end());

    ComPtr<IFileOpenDialog> dialog;
    if (FAILED(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                  reinterpret_cast<void**>(&dialog)))) {
        return {};
    }
    // The spec only points into description and pattern, which live until this function returns,
    // past Show.
    const COMDLG_FILTERSPEC fileType{description.c_str(), pattern.c_str()};
    dialog->SetFileTypes(1, &fileType);
    dialog->SetTitle(title.c_str());
    dialog->SetDefaultExtension(L"skp");
    // No read-only check box (this dialog has none); a name that does not
    // exist is asked about, not refused.
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    // The defaults from GetOptions are kept, FOS_FILEMUSTEXIST is removed and three flags are
    // added; FOS_FORCEFILESYSTEM limits results to items that have a file-system path, which
    // SIGDN_FILESYSPATH below needs.
    options = (options & ~FOS_FILEMUSTEXIST) | FOS_CREATEPROMPT | FOS_PATHMUSTEXIST | FOS_FORCEFILESYSTEM;
    dialog->SetOptions(options);
    // A cancelled dialog also makes Show fail, and it returns empty just like an error.
    if (FAILED(dialog->Show(nullptr))) {
        return {};
    }
    ComPtr<IShellItem> item;
    if (FAILED(dialog->GetResult(&item))) {
        return {};
    }
    PWSTR path = nullptr;
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
        return {};
    }
    // The path is copied before CoTaskMemFree frees the shell's buffer.
    std::wstring chosen(path);
    ::CoTaskMemFree(path);
    return chosen;
}

// The dialog window: the controls and message boxes for the shared logic.
class TrivaneDlg : public IConversionDialogWindow {
public:
    TrivaneDlg(HINSTANCE instance, CK2XLoader& loader)
        : m_instance(instance),
          m_hIcon(::LoadIconW(instance, MAKEINTRESOURCEW(IDI_TRIVANE))),
          m_logic(*this, &loader)
    {
    }

    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // Messages that come before WM_INITDIALOG find no pointer stored yet and get FALSE; from
        // then on, the stored value is the TrivaneDlg address passed to DialogBoxParamW.
        if (message == WM_INITDIALOG) {
            ::SetWindowLongPtrW(window, DWLP_USER, lParam);
        }
        auto* self = reinterpret_cast<TrivaneDlg*>(::GetWindowLongPtrW(window, DWLP_USER));
        return self ? self->Handle(window, message, wParam) : FALSE;
    }

    std::u16string FieldText(DialogField field) const override
    {
        const HWND control = ::GetDlgItem(m_window, static_cast<int>(field));
        // GetWindowTextW needs room for the terminator, hence the +1; the string is then cut to
        // the length it returns.
        std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(control)) + 1, L'\0');
        text.resize(static_cast<std::size_t>(::GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
        return std::u16string(text.begin(), text.end());
    }

    void SetFieldText(DialogField field, std::u16string_view text) override
    {
        // A string_view need not end in a null, so the text is copied into a string that does.
        const std::u16string terminated(text);
        ::SetDlgItemTextW(m_window, static_cast<int>(field), Wide(terminated.c_str()));
    }

    void ShowMessage(DialogMessage message) override
    {
        // The message value is used as the string-table id, so each DialogMessage value must equal
        // an IDS_ resource id.
        const std::wstring text = LoadResourceString(m_instance, static_cast<UINT>(message));
        ::MessageBoxW(m_window, text.c_str(), Wide(kApplicationTitle), MB_OK);
    }

private:
    INT_PTR Handle(HWND window, UINT message, WPARAM wParam)
    {
        switch (message) {
        case WM_INITDIALOG:
            // Set before OnInitDialog, because any field call made by the logic goes through
            // m_window.
            m_window = window;
            ::SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
            ::SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
            m_logic.OnInitDialog();
            return TRUE; // the focus goes to the first tab stop, Convert
        case WM_COMMAND:
            if (HIWORD(wParam) != BN_CLICKED) {
                return FALSE;
            }
            switch (LOWORD(wParam)) {
            case IDOK: // also Enter
                m_logic.OnConvert();
                return TRUE;
            case IDCANCEL: // also Escape
                ::EndDialog(window, IDCANCEL);
                return TRUE;
            case IDC_BROWSE: {
                const std::wstring chosen = ChooseModel(m_instance);
                if (!chosen.empty()) {
                    m_logic.OnBrowse(std::u16string(chosen.begin(), chosen.end()));
                }
                return TRUE;
            }
            default:
                return FALSE;
            }
        // Only a minimised window is painted here; FALSE leaves every other paint to the default
        // dialog procedure.
        case WM_PAINT:
            if (!::IsIconic(window)) {
                return FALSE;
            }
            PaintIcon(window);
            return TRUE;
        case WM_QUERYDRAGICON:
            return reinterpret_cast<INT_PTR>(m_hIcon);
        default:
            return FALSE;
        }
    }

    // A minimised window shows the icon centred in its client area.
    void PaintIcon(HWND window) const
    {
        PAINTSTRUCT paint;
        const HDC context = ::BeginPaint(window, &paint);
        ::SendMessageW(window, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(context), 0);
        RECT client;
        ::GetClientRect(window, &client);
        // Example: a client 37 pixels wide and a 32-pixel icon give (37 - 32 + 1) / 2 = 3, so an
        // odd margin is rounded up.
        const int x = (client.right - client.left - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
        const int y = (client.bottom - client.top - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
        ::DrawIcon(context, x, y, m_hIcon);
        ::EndPaint(window, &paint);
    }

    HINSTANCE m_instance;
    HICON m_hIcon;
    HWND m_window = nullptr;
    CConversionDialog m_logic;
};

} // namespace

void RunConversionDialog(CK2XLoader& loader)
{
    INITCOMMONCONTROLSEX controls{sizeof(controls), 0xFF};
    ::InitCommonControlsEx(&controls);
    // The file dialog is a COM object on this thread.
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    // The dialog object stays on this stack for the whole modal loop, because DialogProc reaches
    // it through the pointer kept in the window.
    TrivaneDlg dialog(instance, loader);
    ::DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_TRIVANE_DIALOG), nullptr, TrivaneDlg::DialogProc,
                      reinterpret_cast<LPARAM>(&dialog));
    // Each successful CoInitializeEx, S_FALSE included, needs a matching CoUninitialize; a failed
    // one must not get one.
    if (SUCCEEDED(com)) {
        ::CoUninitialize();
    }
}
