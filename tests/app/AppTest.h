#pragma once
#include "platform/Dialogs.h"

// The boxes of exceptions caught by the test program's application object.
extern TRecordedDialogs AppDialogs;
