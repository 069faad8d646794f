#include "gmqlib/Gmqint.h"

#include <gtest/gtest.h>

TEST(GmqintTest, BitNumbersWrapModulo32) {
    std::int32_t value = 0;
    gmqSetBit(value, 33);
    EXPECT_EQ(value, 2);
    EXPECT_TRUE(gmqBitIsSet(value, 33));
    EXPECT_TRUE(gmqBitIsSet(value, 1));
    EXPECT_FALSE(gmqBitIsSet(value, 32));
    gmqClearBit(value, 65);
    EXPECT_EQ(value, 0);
}

TEST(GmqintTest, Bit31IsTheSign) {
    std::int32_t value = 5;
    gmqSetBit(value, 31);
    EXPECT_LT(value, 0);
    EXPECT_TRUE(gmqBitIsSet(value, 63));
    gmqClearBit(value, 31);
    EXPECT_EQ(value, 5);
}
