/*
 * Checks the reader that turns a serialized binary stream into a tree of objects, using streams
 * assembled by hand. One large stream covers the accepted record kinds and is checked object by
 * object through ids, and a table of small faulty streams checks the error messages. Further tests
 * cover the byte offset in an error, bytes after the end record, and compact storage of null runs.
 * Objects refer to each other by id, so the numbers in a stream and those passed to find must
 * agree.
 */
#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "engine/serial/Nrbf.h"
#include "tests/engine/serial/StreamBytes.h"

using namespace eng::nrbf;
using nrbftest::Bytes;

namespace {

// A value keeps its raw bits in an integer, so a float is recovered by reinterpreting the low 32
// bits, not by converting the number.
float single(const Value& v) { return std::bit_cast<float>(uint32_t(v.bits)); }

// One stream with every record kind a tree may hold, in an order the format
// allows but the platform's writer would not choose: inline objects,
// references forward and backward, metadata reused, a library declared late,
// arrays of every kind, and bytes after the end record.
std::vector<uint8_t> everyRecordKind() {
    Bytes s;
    s.header(1).library(2, "Lib, Version=1.0.0.0");
    // ClassWithMembersAndTypes: id 1 "Root"
    s.u8(5).i32(1).lps("Root").i32(6);
    for (const char* m : {"name", "count", "child", "list", "grid", "bytes"}) s.lps(m);
    // One type byte per member comes first, then the extra details in member order: the primitive
    // type of count, the class and library of child, and the element type of bytes. The last
    // number is the library of Root itself.
    s.raw({1, 0, 4, 2, 2, 7}).u8(8).lps("Child").i32(2).u8(2).i32(2);
    // The values follow in member order. The string is stored inline as object 3, while 4 to 7 are
    // forward references to objects that come later in the stream.
    s.string(3, "hello").i32(42).ref(4).ref(5).ref(6).ref(7);
    // ClassWithMembers: id 4 "Child", values as records
    s.u8(3).i32(4).lps("Child").i32(2).lps("a").lps("b").i32(2);
    // This class record declares no member types, so each value must be a record of its own, here
    // a primitive that carries its type.
    s.u8(8).u8(11).f32(1.5f).ref(3);
    // ArraySingleObject id 5: a later Child by its metadata, nulls, a typed
    // primitive and an inline system class
    s.u8(16).i32(5).i32(6);
    // Object 8 takes its names from the metadata of object 4. As that metadata has no types,
    // member a can be a Double here although it is a Single in object 4. The closing null is the
    // value of b, not an array slot.
    s.u8(1).i32(8).i32(4).u8(8).u8(6).raw({0, 0, 0, 0, 0, 0, 4, 64}).null();
    s.null().u8(13).u8(2).u8(8).u8(9).raw({7, 0, 0, 0, 0, 0, 0, 0});
    // A system class names no library; the reader is expected to report mscorlib for it.
    s.u8(2).i32(9).lps("System.Version").i32(1).lps("_Major").u8(8).u8(8).i32(1);
    // BinaryArray id 6: 2 x 3 rectangular with bounds, of strings
    s.u8(7).i32(6).u8(5).i32(2).i32(2).i32(3).i32(1).i32(0).u8(1);
    // One string, a reference to it, three nulls and one more string fill the 2 x 3 = 6 slots. The
    // last text is a single character of two bytes, so the length prefix must count bytes.
    s.string(10, "x").ref(10).u8(14).i32(3).string(11, "\xC3\xA9");
    // ArraySinglePrimitive id 7
    s.u8(15).i32(7).i32(3).u8(2).raw({1, 2, 3});
    // A system class with types whose member is an inline string array, and
    // a library declared just before the class that needs it
    s.u8(4).i32(12).lps("Sys").i32(1).lps("_items").u8(6);
    // The array is the value of _items and stands inside its owner's record, yet it has its own id
    // and can be found by it.
    s.u8(17).i32(13).i32(2).string(14, "s").null();
    // Library 20 must be declared before the class that names it, but need not stand at the start
    // of the stream. The class has no members, so no values follow.
    s.library(20, "Late").u8(5).i32(15).lps("Late.Thing").i32(0).i32(20);
    s.end().raw({0xFF, 0xFF});
    return s.b;
}

}  // namespace

TEST(NrbfReader, ReadsEveryRecordKind) {
    auto bytes = everyRecordKind();
    Tree t = readTree(bytes);
    EXPECT_EQ(t.trailingBytes, 2u);
    EXPECT_EQ(t.rootId, 1);

    const Object& root = t.root();
    ASSERT_EQ(root.kind, Object::Kind::Class);
    EXPECT_EQ(t.metaOf(root).name, "Root");
    EXPECT_EQ(t.libraryOf(t.metaOf(root)), "Lib, Version=1.0.0.0");
    // Asserted rather than expected, because the lines below index into the values.
    ASSERT_EQ(root.values.size(), 6u);
    // Even a string written inline is held as a reference to an object of its own.
    EXPECT_EQ(t.find(root.values[0].ref)->string, "hello");
    EXPECT_EQ(root.values[1].primitive, PrimitiveType::Int32);
    EXPECT_EQ(root.values[1].bits, 42u);
    EXPECT_EQ(t.metaOf(root).memberTypes[2].className, "Child");

    const Object* child = t.find(4);
    ASSERT_TRUE(child && child->kind == Object::Kind::Class);
    EXPECT_FALSE(t.metaOf(*child).hasTypes);
    EXPECT_EQ(single(child->values[0]), 1.5f);
    EXPECT_EQ(child->values[1].ref, 3);  // backward to the string

    const Object* list = t.find(5);
    ASSERT_TRUE(list && list->kind == Object::Kind::Array);
    EXPECT_EQ(list->record, RecordType::ArraySingleObject);
    EXPECT_EQ(list->length, 6u);
    ASSERT_EQ(list->values.size(), 5u);  // the run of two nulls is one value
    const Object* later = t.find(8);
    ASSERT_TRUE(later);
    EXPECT_EQ(t.metaOf(*later).name, "Child");
    EXPECT_EQ(later->values[0].primitive, PrimitiveType::Double);
    EXPECT_TRUE(later->values[1].isNull());
    EXPECT_EQ(list->values[2].kind, Value::Kind::NullRun);
    // For a run of nulls, bits holds the number of slots it covers, so indexes into values do not
    // match array slots from here on.
    EXPECT_EQ(list->values[2].bits, 2u);
    EXPECT_EQ(list->values[3].primitive, PrimitiveType::Int64);
    EXPECT_EQ(t.metaOf(*t.find(list->values[4].ref)).name, "System.Version");
    EXPECT_EQ(t.libraryOf(t.metaOf(*t.find(9))), "mscorlib");

    const Object* grid = t.find(6);
    ASSERT_TRUE(grid);
    EXPECT_EQ(t.arrayOf(*grid).shape, ArrayShape::RectangularOffset);
    EXPECT_EQ(t.arrayOf(*grid).lengths, (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(t.arrayOf(*grid).lowerBounds, (std::vector<int32_t>{1, 0}));
    // The length of a rectangular array is the product of its dimensions, 2 x 3, whatever the
    // lower bounds are.
    EXPECT_EQ(grid->length, 6u);
    EXPECT_EQ(t.find(11)->string, "\xC3\xA9");

    // Elements of a primitive array stay as raw bytes and are not split into values.
    EXPECT_EQ(t.arrayOf(*t.find(7)).raw, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(t.arrayOf(*t.find(13)).element.type, BinaryType::String);
    EXPECT_EQ(t.libraryOf(t.metaOf(*t.find(15))), "Late");
}

TEST(NrbfReader, BytesAfterTheEndRecordAreIgnored) {
    // The root here is a plain string, which shows that the root need not be a class.
    auto bytes = Bytes().header(3).string(3, "only").end().raw({0x42, 0x00, 0x13}).b;
    Tree t = readTree(bytes);
    EXPECT_EQ(t.root().string, "only");
    EXPECT_EQ(t.trailingBytes, 3u);
}

TEST(NrbfReader, RejectsFaultyStreamsWithAClearMessage) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    // Adds no end record itself, so a case can stop in the middle of a record or end the stream in
    // its own way.
    auto withRoot = [](auto fill) {
        Bytes s;
        s.header(1).library(2, "L");
        fill(s);
        return s.b;
    };
    // A class "C" (id 1) with one member of type Object whose value the case gives.
    auto oneMember = [&](auto value) {
        // The value is written straight after the class record because the member's type is
        // Object, which accepts a record of any kind. Writing nothing puts the end record where
        // the value should be, as "end inside an object" does.
        return withRoot([&](Bytes& s) {
            s.u8(5).i32(1).lps("C").i32(1).lps("m").u8(2).i32(2);
            value(s);
            s.end();
        });
    };
    std::string deep;
    Bytes nested;
    nested.header(1);
    // Each class has one member and the next class record stands as its value, so every turn goes
    // one level deeper. Forty levels pass the limit of 32; the null closes the innermost one.
    for (int i = 1; i <= 40; ++i) nested.u8(2).i32(i).lps("N").i32(1).lps("m");
    nested.null();
    nested.end();

    // A case should hold just one fault, since reading stops at the first error it throws. In
    // "null run overruns", for example, an array of 3 slots meets a run of 4 nulls. Cases about
    // cut streams leave out the end record on purpose.
    const std::vector<Case> cases = {
        {"empty", {}, "empty"},
        {"no header", Bytes().end().b, "does not begin with a header"},
        {"cut header", Bytes().u8(0).i32(1).b, "truncated"},
        {"version", Bytes().u8(0).i32(1).i32(-1).i32(2).i32(0).end().b, "unsupported stream version 2.0"},
        {"no end record", Bytes().header(3).string(3, "x").b, "ends before its end record"},
        {"unknown kind", Bytes().header(3).u8(0x15).b, "unknown record kind 0x15"},
        {"garbage before end", Bytes().header(3).string(3, "x").u8(0xEE).end().b, "unknown record kind 0xee"},
        {"null between objects", Bytes().header(3).null().end().b, "may not stand between objects"},
        {"root missing", Bytes().header(5).string(3, "x").end().b, "root object 5"},
        {"dangling reference", oneMember([](Bytes& s) { s.ref(99); }), "refers to object 99"},
        {"duplicate id", Bytes().header(3).string(3, "x").string(3, "y").end().b, "object id 3 appears twice"},
        {"zero id", Bytes().header(3).string(0, "x").end().b, "names no object"},
        {"unknown metadata", withRoot([](Bytes& s) { s.u8(1).i32(1).i32(7).end(); }), "metadata of object 7"},
        {"string past end", Bytes().header(3).u8(6).i32(3).u8(100).raw({'a', 'b'}).b, "runs past the end"},
        {"length out of range", Bytes().header(3).u8(6).i32(3).raw({0xFF, 0xFF, 0xFF, 0xFF, 0x7F}).b,
         "out of range"},
        {"invalid UTF-8", Bytes().header(3).u8(6).i32(3).u8(2).raw({0xC0, 0xAF}).end().b, "not valid UTF-8"},
        {"surrogate in UTF-8", Bytes().header(3).u8(6).i32(3).u8(3).raw({0xED, 0xA0, 0x80}).end().b,
         "not valid UTF-8"},
        {"huge member count", withRoot([](Bytes& s) { s.u8(5).i32(1).lps("C").i32(0x7FFFFFFF); }),
         "more than the stream can hold"},
        {"member named twice", withRoot([](Bytes& s) { s.u8(3).i32(1).lps("C").i32(2).lps("m").lps("m"); }),
         "names its member m twice"},
        {"negative length", Bytes().header(3).u8(17).i32(3).i32(-1).b, "negative"},
        {"primitive array past end", Bytes().header(3).u8(15).i32(3).i32(1000).u8(9).raw({1, 2, 3}).b,
         "runs past the end"},
        {"null run overruns", Bytes().header(3).u8(17).i32(3).i32(3).u8(13).u8(4).end().b, "overruns"},
        {"zero nulls", Bytes().header(3).u8(17).i32(3).i32(3).u8(13).u8(0).end().b, "zero nulls"},
        {"null run outside array", oneMember([](Bytes& s) { s.u8(13).u8(2); }), "outside an array"},
        {"class in string array", Bytes().header(3).u8(17).i32(3).i32(1).u8(2).i32(4).lps("X").i32(0).end().b,
         "in an array of strings"},
        {"undeclared library", Bytes().header(1).u8(5).i32(1).lps("C").i32(0).i32(9).end().b,
         "names library 9, which no earlier record declares"},
        {"member type library never declared",
         withRoot([](Bytes& s) { s.u8(5).i32(1).lps("C").i32(1).lps("m").u8(4).lps("D").i32(8).i32(2).null().end(); }),
         "never declares"},
        {"library declared twice", Bytes().header(3).library(2, "a").library(2, "b").b, "declared twice"},
        {"not a primitive type", oneMember([](Bytes& s) { s.u8(8).u8(18); }), "not a primitive type"},
        {"rank does not fit shape", Bytes().header(3).u8(7).i32(3).u8(0).i32(2).b, "does not fit its shape"},
        {"unknown member type", withRoot([](Bytes& s) { s.u8(5).i32(1).lps("C").i32(1).lps("m").u8(9); }),
         "unknown member type"},
        {"end inside an object", oneMember([](Bytes&) {}), "inside an object"},
        {"too deep", nested.b, "nest deeper than 32"},
    };
    // A failure is reported with the case's name and the loop goes on, so one run shows all the
    // cases that fail.
    for (const Case& c : cases) {
        try {
            readTree(c.bytes);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const FormatError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.name << ": the message was \"" << e.what() << "\"";
        }
    }
}

TEST(NrbfReader, NamesTheByteWhereTheFaultIs) {
    auto bytes = Bytes().header(3).string(3, "x").u8(0xEE).end().b;
    try {
        readTree(bytes);
        FAIL();
    } catch (const FormatError& e) {
        // Offsets count from zero: the header takes 17 bytes and the string record 7 (kind, four
        // bytes of id, length, one character), so the bad byte is at 24, or 0x18. The whole
        // message is compared here, to pin the offset.
        EXPECT_EQ(std::string(e.what()), "at byte 0x18: unknown record kind 0xee");
    }
}

// Runs of nulls are kept as runs: a few bytes may declare an array of two
// thousand million nulls without the tree growing.
TEST(NrbfReader, LongNullRunsStayCompact) {
    auto bytes = Bytes().header(3).u8(16).i32(3).i32(0x7FFFFFFF).u8(14).i32(0x7FFFFFFF).end().b;
    Tree t = readTree(bytes);
    // The declared length of 2147483647 is kept in full, while the run that fills it is one stored
    // value.
    EXPECT_EQ(t.root().length, 0x7FFFFFFFu);
    EXPECT_EQ(t.root().values.size(), 1u);
}
