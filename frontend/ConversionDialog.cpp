/*
 * Drives the conversion dialog through the window interface. m_params holds the state between
 * calls: OnInitDialog fills it from the loader, OnBrowse sets both paths from the chosen model,
 * and OnConvert reads the fields back before handing it to the loader. UpdateControls writes the
 * fields and ReadControls reads them.
 */
#include "frontend/ConversionDialog.h"

CConversionDialog::CConversionDialog(IConversionDialogWindow& window, CK2XLoader* loader)
    : m_window(window), m_pLoader(loader)
{
}

void CConversionDialog::OnInitDialog()
{
    if (m_pLoader) {
        m_params = m_pLoader->m_params;
    }
    UpdateControls();
}

void CConversionDialog::OnBrowse(std::u16string_view chosenPath)
{
    m_params.m_strSkpPath = chosenPath;
    m_params.m_strZvsPath = OutputPathFor(chosenPath);
    UpdateControls();
}

void CConversionDialog::OnConvert()
{
    // The fields are read first, so paths the user typed replace the ones OnBrowse set.
    ReadControls();
    if (!m_pLoader) {
        return;
    }
    // The dialog's temporary folder is empty, so the loader takes the
    // system's afresh for every conversion.
    m_pLoader->m_params = m_params;
    // Only a zero result counts as success.
    const bool succeeded = m_pLoader->Convert() == 0;
    m_window.ShowMessage(succeeded ? DialogMessage::Succeeded : DialogMessage::Failed);
}

void CConversionDialog::UpdateControls()
{
    m_window.SetFieldText(DialogField::SkpPath, m_params.m_strSkpPath);
    m_window.SetFieldText(DialogField::ZvsPath, m_params.m_strZvsPath);
}

void CConversionDialog::ReadControls()
{
    m_params.m_strSkpPath = m_window.FieldText(DialogField::SkpPath);
    m_params.m_strZvsPath = m_window.FieldText(DialogField::ZvsPath);
}

std::u16string OutputPathFor(std::u16string_view modelPath)
{
    const std::size_t separator = modelPath.find_last_of(u"\\/");
    const std::size_t nameStart = separator == std::u16string_view::npos ? 0 : separator + 1;
    const std::size_t dot = modelPath.rfind(u'.');
    std::u16string output(modelPath);
    // Examples: "m.skp" gives "m.zvs", while "dir.v/m" gives "dir.v/m.zvs" because the dot lies
    // before nameStart. "x/.hidden" gives "x/.hidden.zvs" because the dot equals nameStart.
    if (dot != std::u16string_view::npos && dot > nameStart) {
        output.resize(dot);
    }
    return output + u".zvs";
}
