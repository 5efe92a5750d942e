#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/scratch.h"

/// An empty folder of the running test's own, named after it; empty when it
/// cannot be made.
inline std::string TestFolder()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return FreshFolder(std::string(test->test_suite_name()) + "." + test->name());
}
