// The application's tests run under the program's own application object, so
// that exceptions leaving handlers take the real path to the (recorded) box.
#include "AppTest.h"

#include "system/Application.h"

#include <gtest/gtest.h>

namespace tirilo {
TRecordedDialogs AppDialogs;
} // namespace tirilo

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    tirilo::TApplication app(argc, argv, tirilo::AppDialogs);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
