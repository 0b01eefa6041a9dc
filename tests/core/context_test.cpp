/*
 * Checks that repeated calls of pdf::ctx() return one non-null context.
 */
#include "pdf/context.h"

#include <gtest/gtest.h>

TEST(PdfContext, IsCreatedOnceAndReused) {
  EXPECT_NE(pdf::ctx(), nullptr);
  EXPECT_EQ(pdf::ctx(), pdf::ctx());
}
