/*
 * Accepts any model and leaves the message string untouched.
 */
#include "sketchup/ModelValidation.h"

namespace sk {

bool ValidateModel(const Model&, std::string&)
{
    return true;
}

} // namespace sk
