/*
 * Runs one program start: it parses the parameters, binds the loader and gives it the parsed
 * arguments. With no parameters it shows the dialog or the usage text; otherwise it converts once
 * and keeps the result. ExitInstance releases the library and returns that result.
 */
#include "frontend/TrivaneApp.h"

#include "client/ResultMeaning.h"
#include "frontend/K2XCommandLineInfo.h"
#include "platform/Console.h"

const char16_t kUsageText[] =
    u"usage: trivane MODEL.skp [TEMPFOLDER] OUT.zvs [PARTSNAME]\n"
    u"       trivane FILE.ini [TEMPFOLDER] [OUT.zvs] [PARTSNAME]\n"
    u"Converts a SketchUp model into a ZVS scene file. The INI file's section [Trivane]\n"
    u"may set TempPath, skp, zvs and PartsName; later parameters override it.\n"
    u"An empty TEMPFOLDER means the system's; PARTSNAME defaults to SkpParts.\n"
    u"The exit status is the conversion's result (0 on success).\n";

void CTrivaneApp::InitInstance(const std::vector<std::u16string>& parameters, DialogRunner runDialog)
{
    CK2XCommandLineInfo commandLine;
    ParseCommandLine(commandLine, parameters);
    m_loader.Bind();
    m_loader.m_params = commandLine.m_params;
    if (commandLine.m_nParamCount == 0) {
        // Whatever happens in the dialog, the program then ends with 0.
        if (runDialog) {
            runDialog(m_loader);
        } else {
            platform::WriteConsole(kUsageText);
        }
        return;
    }
    // An empty scene is still a success; the one line says why it is empty.
    m_loader.m_pfnNotice = [](void*, const K2XNotice* notice) {
        if (notice != nullptr && notice->kind == K2X_NOTICE_NO_VISIBLE_FACES) {
            platform::WriteErrorLine(u"trivane: no visible faces");
        }
    };
    m_nResult = m_loader.Convert();
    // Only a nonzero result prints a line, with FailureLine turning the code into its text.
    if (m_nResult != 0) {
        platform::WriteErrorLine(FailureLine(m_nResult));
    }
}

std::int32_t CTrivaneApp::ExitInstance()
{
    m_loader.Release();
    return m_nResult;
}
