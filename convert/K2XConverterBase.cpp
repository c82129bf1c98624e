/*
 * Stores the temporary folder by moving the constructor's argument in; Initialize and Terminate
 * return kUnavailable unless a derived converter such as K2XConverterEx overrides them.
 */
#include "convert/K2XConverterBase.h"

#include "convert/ResultCodes.h"

#include <utility>

namespace k2x {

K2XConverterBase::K2XConverterBase(std::u16string tempFolder) : m_strTempFolder(std::move(tempFolder)) {}

K2XConverterBase::~K2XConverterBase() = default;

std::int32_t K2XConverterBase::Initialize()
{
    return kUnavailable;
}

std::int32_t K2XConverterBase::Terminate()
{
    return kUnavailable;
}

} // namespace k2x
