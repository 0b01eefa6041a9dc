#include <gtest/gtest.h>

#include "pdf/context.h"

TEST(PdfContext, IsCreatedOnceAndReused) {
  EXPECT_NE(pdf::ctx(), nullptr);
  EXPECT_EQ(pdf::ctx(), pdf::ctx());
}
