#include <gtest/gtest.h>
TEST(ReportTest, Placeholder) {}
