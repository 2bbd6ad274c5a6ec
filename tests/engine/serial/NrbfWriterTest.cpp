/*
 * Checks the graph writer from both sides: two tests compare its output byte for byte with a
 * stream spelled out by hand through Bytes, and one reads the output back with readTree. Each
 * builds a Graph of classes and arrays, fills members by index, then writes from the root. In the
 * expected streams, objects, strings and libraries draw their ids from one shared sequence.
 */
#include <gtest/gtest.h>

#include "engine/serial/Nrbf.h"
#include "engine/serial/NrbfWriter.h"
#include "tests/engine/serial/StreamBytes.h"

using namespace eng::nrbf;
using nrbftest::Bytes;

namespace {

const ClassLayout& layoutA() {
    static const ClassLayout a{"A",
                               "L",
                               {{"s", BinaryType::String, PrimitiveType::None, {}, {}},
                                {"n", BinaryType::Primitive, PrimitiveType::Int32, {}, {}},
                                {"next", BinaryType::Class, PrimitiveType::None, "A", "L"},
                                {"items", BinaryType::StringArray, PrimitiveType::None, {}, {}}}};
    return a;
}

}  // namespace

// The records the platform's serializer would write for the same tree: the
// library before its first class, ids in the order of first mention, the
// second instance by its class's metadata, a text written once and then
// referred to, one shared array written once, and each length of null run
// in its own record kind.
TEST(NrbfWriter, WritesThePlatformsRecords) {
    Graph g;
    auto root = g.addClass(layoutA());
    auto second = g.addClass(layoutA());
    // Setting only elements 0 and 3 leaves null runs of 2 and 261, one on each side of the 255
    // that a one-byte count can hold.
    auto items = g.addStringArray(265);
    g.setString(root, 0, "x");
    g.setInt32(root, 1, 5);
    g.setNode(root, 2, second);
    g.setNode(root, 3, items);
    g.setString(second, 0, std::nullopt);
    g.setInt32(second, 1, -1);
    g.setNode(second, 3, items);
    g.setString(items, 0, "x");
    g.setString(items, 3, "x");

    Bytes want;
    want.header(1).library(2, "L");
    want.u8(5).i32(1).lps("A").i32(4).lps("s").lps("n").lps("next").lps("items");
    // The four type codes follow layoutA's member order. After them come the extras: 8 for the
    // Int32 member, class name and library id for "next", and last the class's own library id.
    want.raw({1, 0, 4, 6}).u8(8).lps("A").i32(2).i32(2);
    want.string(3, "x").i32(5).ref(4).ref(5);
    // "s" was set to null and "next" was never set, yet both are written as the same null record.
    want.u8(1).i32(4).i32(1).null().i32(-1).null().ref(5);
    want.u8(17).i32(5).i32(265).ref(3).u8(13).u8(2).ref(3).u8(14).i32(261);
    want.end();
    EXPECT_EQ(g.write(root), want.b);
}

TEST(NrbfWriter, DeclaresALibraryBeforeTheFirstRecordThatNamesIt) {
    static const ClassLayout sys{"S", "", {{"arr", BinaryType::Class, PrimitiveType::None, "A[]", "L2"}}};
    Graph g;
    auto root = g.addClass(sys);
    auto arr = g.addClassArray("A", "L3", 2);
    g.setNode(root, 0, arr);

    Bytes want;
    want.header(1).library(2, "L2");
    // The array gets id 3 when the root refers to it, before its own record, so "L3" takes 4.
    want.u8(4).i32(1).lps("S").i32(1).lps("arr").u8(4).lps("A[]").i32(2);
    want.ref(3);
    want.library(4, "L3").u8(7).i32(3).u8(0).i32(1).i32(2).u8(4).lps("A").i32(4).u8(13).u8(2);
    want.end();
    EXPECT_EQ(g.write(root), want.b);
}

TEST(NrbfWriter, WhatItWritesReadsBack) {
    Graph g;
    auto root = g.addClass(layoutA());
    auto items = g.addStringArray(3);
    // Three characters in five UTF-8 bytes, so a length counted in characters would cut the text
    // short.
    g.setString(root, 0, "\xC3\xA9t\xC3\xA9");
    g.setInt32(root, 1, 123456);
    g.setNode(root, 3, items);
    g.setString(items, 1, "");
    auto bytes = g.write(root);

    Tree t = readTree(bytes);
    const Object& r = t.root();
    EXPECT_EQ(t.metaOf(r).name, "A");
    EXPECT_EQ(t.libraryOf(t.metaOf(r)), "L");
    EXPECT_EQ(t.find(r.values[0].ref)->string, "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(r.values[1].bits, 123456u);
    EXPECT_TRUE(r.values[2].isNull());
    const Object* a = t.find(r.values[3].ref);
    ASSERT_TRUE(a);
    ASSERT_EQ(a->values.size(), 3u);
    EXPECT_TRUE(a->values[0].isNull());
    EXPECT_EQ(t.find(a->values[1].ref)->string, "");
    EXPECT_TRUE(a->values[2].isNull());
}
