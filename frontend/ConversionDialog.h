// The conversion dialog's behaviour, apart from any window: a window system
// (Win32, GTK) shows the controls and message boxes and forwards the user's
// actions here.
#pragma once

#include "client/K2XLoader.h"
#include "frontend/DialogResource.h"

#include <string>
#include <string_view>

// The two edit controls, by control id.
enum class DialogField { SkpPath = IDC_SKP_PATH, ZvsPath = IDC_ZVS_PATH };

// The message shown after Convert, by string id.
enum class DialogMessage { Succeeded = IDS_CONVERT_SUCCEEDED, Failed = IDS_CONVERT_FAILED };

// The caption of the dialog's message boxes.
inline constexpr char16_t kApplicationTitle[] = u"Trivane";

// What the dialog needs of its window.
class IConversionDialogWindow {
public:
    virtual std::u16string FieldText(DialogField field) const = 0;
    virtual void SetFieldText(DialogField field, std::u16string_view text) = 0;
    // A modal message box owned by the dialog, with an OK button.
    virtual void ShowMessage(DialogMessage message) = 0;

protected:
    ~IConversionDialogWindow() = default;
};

class CConversionDialog {
public:
    // The loader is the program's, not owned; without one Convert does nothing.
    CConversionDialog(IConversionDialogWindow& window, CK2XLoader* loader);

    // Takes the loader's arguments and shows them.
    void OnInitDialog();
    // After the user picked a model in the file dialog: the model and its
    // output name replace whatever the fields hold.
    void OnBrowse(std::u16string_view chosenPath);
    // Converts what the fields hold and tells whether it worked.
    void OnConvert();

    CK2XParams m_params; // the dialog's own arguments; its temporary folder stays empty

private:
    void UpdateControls();
    void ReadControls();

    IConversionDialogWindow& m_window;
    CK2XLoader* m_pLoader;
};

// The output file for a model: the model's path with the extension of its
// file name replaced by ".zvs", or ".zvs" appended when the file name has
// none. A dot in a folder name, or the leading dot of a file name, is no
// extension.
std::u16string OutputPathFor(std::u16string_view modelPath);
