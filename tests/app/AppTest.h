#pragma once
#include "system/RecordedDialogs.h"

namespace tirilo {

// The boxes of exceptions caught by the test program's application object.
extern TRecordedDialogs AppDialogs;

} // namespace tirilo
