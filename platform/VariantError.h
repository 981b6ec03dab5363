#pragma once
// A value read as a kind it does not have, or from a table that is not loaded: one class for the
// engine's variants and the data scheme's tables, whose headers a source may include together.
#include "platform/Exception.h"

namespace cvp {

CVP_DECLARE_EXCEPTION(EVariantError, Exception);

}  // namespace cvp
