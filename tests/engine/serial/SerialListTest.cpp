/*
 * Pins down the list's capacity steps, its change counter and the order of its items, through
 * adds, removals, a set and a clear.
 */
#include <gtest/gtest.h>

#include "engine/serial/SerialList.h"

using eng::SerialList;

// Capacity 0, then 4, doubling as the list fills; the counter counts every
// change of content.
TEST(SerialList, GrowsAndCountsLikeThePlatformsList) {
    SerialList<int> l;
    EXPECT_EQ(l.capacity(), 0);
    const int capacityAfter[] = {4, 4, 4, 4, 8, 8, 8, 8, 16};
    for (int i = 0; i < 9; ++i) {
        l.add(i);
        EXPECT_EQ(l.capacity(), capacityAfter[i]) << "after " << i + 1 << " adds";
    }
    EXPECT_EQ(l.version(), 9);

    EXPECT_TRUE(l.remove(3));
    EXPECT_FALSE(l.remove(42));  // no change, no count
    l.set(0, 7);
    l.removeAt(0);
    // Nine adds, then remove(3), set and removeAt make 12.
    EXPECT_EQ(l.version(), 12);
    EXPECT_EQ(l.capacity(), 16);
    EXPECT_EQ(l.items(), (std::vector<int>{1, 2, 4, 5, 6, 7, 8}));

    l.clear();
    EXPECT_EQ(l.version(), 13);
    EXPECT_EQ(l.capacity(), 16);
}

TEST(SerialList, AChosenCapacityDoublesWhenFull) {
    SerialList<int> l;
    l.setCapacity(3);
    for (int i = 0; i < 4; ++i) l.add(i);
    // The fourth add finds 3 slots full and doubles them; setCapacity itself is not counted in the
    // version.
    EXPECT_EQ(l.capacity(), 6);
    EXPECT_EQ(l.version(), 4);
}
