/*
 * Binds the converter library at run time and calls it. Bind opens the library at most once and
 * looks up both exports; Convert needs a bound K2X_Convert and both paths, and uses the extended
 * export only when inherited materials or a notice callback are asked for and the library has it.
 * Release clears the function pointers before closing the library, and the destructor calls it.
 */
#include "client/K2XLoader.h"

#include "platform/TempFolder.h"

CK2XLoader::~CK2XLoader()
{
    Release();
}

void CK2XLoader::Bind()
{
    if (!m_hModule) {
        m_hModule = platform::OpenLibrary(platform::SharedLibraryFileName(kConverterLibraryName));
    }
    m_pfnConvert = reinterpret_cast<K2XConvertFunc>(platform::FindSymbol(m_hModule, "K2X_Convert"));
    m_pfnConvertWithOptions =
        reinterpret_cast<K2XConvertWithOptionsFunc>(platform::FindSymbol(m_hModule, "K2X_ConvertWithOptions"));
}

void CK2XLoader::Release()
{
    m_pfnConvert = nullptr;
    m_pfnConvertWithOptions = nullptr;
    if (m_hModule) {
        platform::CloseLibrary(m_hModule);
        m_hModule = nullptr;
    }
}

bool CK2XLoader::CanConvert()
{
    // Filled even when the answer is no, so later calls see the system's folder.
    if (m_params.m_strTempPath.empty()) {
        m_params.m_strTempPath = platform::TempFolder();
    }
    return !m_params.m_strSkpPath.empty() && !m_params.m_strZvsPath.empty();
}

std::int32_t CK2XLoader::Convert()
{
    if (!m_pfnConvert) {
        return kResultNotBound;
    }
    if (!CanConvert()) {
        return kResultMissingPath;
    }
    // The call order differs from the field order of the parameters.
    if ((m_params.m_bInheritMaterials || m_pfnNotice) && m_pfnConvertWithOptions) {
        const std::uint32_t flags = m_params.m_bInheritMaterials ? K2X_INHERIT_MATERIALS : 0;
        // The structure's size goes first; the other fields are left null.
        const K2XConvertOptions options{sizeof(K2XConvertOptions), flags, nullptr, nullptr, nullptr, m_pfnNotice,
                                        m_noticeUser, nullptr};
        return m_pfnConvertWithOptions(m_params.m_strSkpPath.c_str(), m_params.m_strTempPath.c_str(),
                                       m_params.m_strZvsPath.c_str(), m_params.m_strPartsName.c_str(), &options);
    }
    return m_pfnConvert(m_params.m_strSkpPath.c_str(), m_params.m_strTempPath.c_str(),
                        m_params.m_strZvsPath.c_str(), m_params.m_strPartsName.c_str());
}
