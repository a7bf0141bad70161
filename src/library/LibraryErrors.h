#pragma once
// What the library refuses, in one German sentence for the grown-up (a
// picture that cannot be read, a song that cannot be stored, a built-in
// song that cannot be changed). Nothing of the library has changed then.
#include "base/Errors.h"

namespace tirilo {

class ELibraryError : public Exception {
public:
    using Exception::Exception;
};

} // namespace tirilo
