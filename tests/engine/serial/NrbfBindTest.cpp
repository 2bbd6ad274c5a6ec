/*
 * Checks that a tree read from a serialized stream can be bound to named, typed members, and that
 * a mismatch gives an error naming the place. Streams are built byte by byte, read with readTree,
 * and then queried through a Binder and the ClassView of its root. Reading and binding are
 * separate steps, and the failure tests expect the error from the second one.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/serial/NrbfBind.h"
#include "tests/engine/serial/StreamBytes.h"

using namespace eng::nrbf;
using nrbftest::Bytes;

namespace {

// The two names differ only in the version of the system library, which must not matter when a
// list is recognised.
const char* kList2 =
    "System.Collections.Generic.List`1[[System.String, mscorlib, Version=2.0.0.0, Culture=neutral, "
    "PublicKeyToken=b77a5c561934e089]]";
const char* kList4 =
    "System.Collections.Generic.List`1[[System.String, mscorlib, Version=4.0.0.0, Culture=neutral, "
    "PublicKeyToken=b77a5c561934e089]]";

// A root "Doc" (library "App, Version=1.0.0.0") with members, in this order:
// a list of texts `words`, an Int32 `n` and a text `title`. The list's class
// name, its _size and its array are the case's.
std::vector<uint8_t> doc(const std::string& listClass, int32_t size, int32_t arrayLength) {
    Bytes s;
    s.header(1).library(2, "App, Version=1.0.0.0");
    s.u8(5).i32(1).lps("Doc").i32(3).lps("words").lps("n").lps("title");
    // The type bytes of all three members come first, then the details of those that need them:
    // the class name for words and the primitive code for n. The text needs none. The library id
    // closes the record.
    s.raw({3, 0, 1}).lps(listClass).u8(8).i32(2);
    // Values follow in member order: words points forward to object 3, n is 7, and title is an
    // inline string with id 4.
    s.ref(3).i32(7).string(4, "T");
    s.u8(4).i32(3).lps(listClass).i32(3).lps("_items").lps("_size").lps("_version");
    s.raw({6, 0, 0}).u8(8).u8(8);
    // The size is written as given, without regard to the array's length, so that a case can make
    // the two disagree.
    s.ref(5).i32(size).i32(9);
    s.u8(17).i32(5).i32(arrayLength);
    // The entries must fill the declared length exactly. For a length of 8 they are "un", one null
    // and a run of 6 nulls; for 1 a single null; for 0 nothing.
    if (arrayLength >= 2) {
        s.string(6, "un").null();
        if (arrayLength > 2) s.u8(14).i32(arrayLength - 2);
    } else if (arrayLength == 1) {
        s.null();
    }
    s.end();
    return s.b;
}

}  // namespace

TEST(NrbfBind, BindsMembersByNameAndListsOfEitherSystemVersion) {
    for (const char* listClass : {kList2, kList4}) {
        Tree t = readTree(doc(listClass, 2, 8));
        Binder b(t);
        ClassView root = b.root("Doc", "App");
        // Asked for in another order than the file's.
        EXPECT_EQ(root.text("title"), Text("T"));
        EXPECT_EQ(root.int32("n"), 7);
        auto words = root.textList("words");
        ASSERT_TRUE(words);
        // The size of 2 decides how many entries are items, and a null among them stays as an
        // empty optional. The array's full length of 8 shows up only as the capacity.
        EXPECT_EQ(words->items(), (std::vector<Text>{"un", std::nullopt}));
        EXPECT_EQ(words->capacity(), 8);
        EXPECT_EQ(words->version(), 9);
    }
}

TEST(NrbfBind, RefusesWhatDoesNotFitTheRecord) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::function<void(const Binder&)> bind;
        const char* message;
    };
    // Shared by the cases whose fault lies in the list itself.
    auto words = [](const Binder& b) { b.root("Doc", "App").textList("words"); };
    const std::string otherElement =
        "System.Collections.Generic.List`1[[System.Int32, mscorlib, Version=4.0.0.0, Culture=neutral]]";
    // Each message is a fragment that the error text must contain. In "size past the array", for
    // example, the list claims 3 items over an array of 2.
    const std::vector<Case> cases = {
        {"root of another class", doc(kList4, 0, 0), [](const Binder& b) { b.root("Other", "App"); },
         "the root object: expected an instance of Other (App), found an instance of Doc (App)"},
        {"root from another library", doc(kList4, 0, 0), [](const Binder& b) { b.root("Doc", "Elsewhere"); },
         "expected an instance of Doc (Elsewhere)"},
        {"missing member", doc(kList4, 0, 0), [](const Binder& b) { b.root("Doc", "App").text("gone"); },
         "Doc.gone: the class record has no such member"},
        {"text where an Int32 is", doc(kList4, 0, 0), [](const Binder& b) { b.root("Doc", "App").text("n"); },
         "Doc.n: expected a string, found an Int32 value"},
        {"Int32 where a text is", doc(kList4, 0, 0), [](const Binder& b) { b.root("Doc", "App").int32("title"); },
         "Doc.title: expected an Int32 value, found a string"},
        {"list of another element type", doc(otherElement, 0, 0), words, "expected a list of System.String"},
        {"size past the array", doc(kList4, 3, 2), words, "Doc.words._size is 3, outside the array of 2 entries"},
        {"negative size", doc(kList4, -1, 2), words, "_size is -1"},
    };
    for (const Case& c : cases) {
        // Reading stands outside the try block because these streams are well formed; only the
        // binding may throw the expected error.
        Tree t = readTree(c.bytes);
        Binder b(t);
        try {
            c.bind(b);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const FormatError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.name << ": the message was \"" << e.what() << "\"";
        }
    }
}

// A short stream that refers to one long text from many places would bind
// into copies many times its size; binding stops instead.
TEST(NrbfBind, StopsWhenReferencesExpandFarBeyondTheStream) {
    // 40000 entries sharing one text of 100000 characters would become 4,000,000,000 characters if
    // each were copied.
    const int32_t entries = 40000;
    Bytes s;
    s.header(1).library(2, "App");
    s.u8(5).i32(1).lps("Doc").i32(1).lps("words").u8(3).lps(kList4).i32(2).ref(3);
    s.u8(4).i32(3).lps(kList4).i32(3).lps("_items").lps("_size").lps("_version").raw({6, 0, 0}).u8(8).u8(8);
    s.ref(4).i32(entries).i32(0);
    s.u8(17).i32(4).i32(entries).string(5, std::string(100000, 'x'));
    // The first entry holds the text itself as object 5, so the loop starts at 1 and adds only
    // references to it.
    for (int i = 1; i < entries; ++i) s.ref(5);
    s.end();
    // Reading must succeed, since the tree keeps references as references; the growth would come
    // only with binding.
    Tree t = readTree(s.b);
    Binder b(t);
    try {
        b.root("Doc", "App").textList("words");
        FAIL() << "bound " << entries << " copies of a long text";
    } catch (const FormatError& e) {
        EXPECT_NE(std::string(e.what()).find("expand"), std::string::npos) << e.what();
    }
}

// The simple name is the part before the first comma, or the whole text when there is none.
TEST(NrbfBind, SimpleNameOfALibrary) {
    EXPECT_EQ(assemblySimpleName("mscorlib, Version=2.0.0.0, Culture=neutral"), "mscorlib");
    EXPECT_EQ(assemblySimpleName("Assembly-CSharp"), "Assembly-CSharp");
}
