/*
 * Pins the size of Move at eight bytes.
 */
#include <gtest/gtest.h>

#include "board/board.h"

TEST(Layout, MoveIsEightBytes) { EXPECT_EQ(sizeof(Move), 8u); }
