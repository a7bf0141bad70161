#include "AppTest.h"

#include "platform/Application.h"

#include <gtest/gtest.h>

TRecordedDialogs AppDialogs;

int main(int argc, char** argv)
{
    TApplication app(argc, argv, AppDialogs);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
