// Damaged streams: a valid stream cut at every byte, and with every single
// bit flipped, must give an error or a valid tree, never a crash, a hang or
// an allocation out of proportion to the stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/serial/NrbfBind.h"
#include "engine/serial/NrbfWriter.h"
#include "tests/engine/serial/StreamBytes.h"

using namespace eng::nrbf;

// Every allocation of this test program passes here, so that a test can see
// the largest single request that reading made.
namespace {
std::atomic<size_t> largestAllocation{0};
void* allocate(size_t n) {
    size_t seen = largestAllocation.load(std::memory_order_relaxed);
    while (n > seen && !largestAllocation.compare_exchange_weak(seen, n)) {
    }
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(size_t n) { return allocate(n); }
void* operator new[](size_t n) { return allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace {

// A stream shaped like the game's: a root with texts and an Int32, lists of
// texts with null runs, and an array of nested records.
std::vector<uint8_t> sampleStream() {
    static const std::string listName =
        "System.Collections.Generic.List`1[[System.String, mscorlib, Version=2.0.0.0]]";
    static const ClassLayout list{listName,
                                  "",
                                  {{"_items", BinaryType::StringArray, PrimitiveType::None, {}, {}},
                                   {"_size", BinaryType::Primitive, PrimitiveType::Int32, {}, {}},
                                   {"_version", BinaryType::Primitive, PrimitiveType::Int32, {}, {}}}};
    static const ClassLayout item{"Item",
                                  "App",
                                  {{"id", BinaryType::String, PrimitiveType::None, {}, {}},
                                   {"x", BinaryType::Primitive, PrimitiveType::Single, {}, {}}}};
    static const ClassLayout root{"Root",
                                  "App",
                                  {{"name", BinaryType::String, PrimitiveType::None, {}, {}},
                                   {"n", BinaryType::Primitive, PrimitiveType::Int32, {}, {}},
                                   {"words", BinaryType::SystemClass, PrimitiveType::None, listName, {}},
                                   {"items", BinaryType::Class, PrimitiveType::None, "Item[]", "App"}}};
    Graph g;
    auto r = g.addClass(root);
    g.setString(r, 0, "root");
    g.setInt32(r, 1, 3);
    auto l = g.addClass(list);
    auto words = g.addStringArray(8);
    for (size_t i = 0; i < 5; ++i) g.setString(words, i, i == 2 ? std::optional<std::string_view>() : "w");
    g.setNode(l, 0, words);
    g.setInt32(l, 1, 5);
    g.setInt32(l, 2, 5);
    g.setNode(r, 2, l);
    auto items = g.addClassArray("Item", "App", 6);
    for (size_t i = 0; i < 4; ++i) {
        auto it = g.addClass(item);
        g.setString(it, 0, i % 2 ? "odd" : "even");
        g.setSingle(it, 1, float(i) * 0.5f);
        g.setNode(items, i, it);
    }
    g.setNode(r, 3, items);
    return g.write(r);
}

// Binds whatever the tree holds, as a caller would, asking each member for
// what the sample's classes declare.
void bindAll(const Tree& t) {
    Binder b(t);
    for (const Object& o : t.objects) {
        if (o.kind != Object::Kind::Class) continue;
        Value v;
        v.kind = Value::Kind::Reference;
        v.ref = o.id;
        const ClassMeta& m = t.metaOf(o);
        try {
            auto view = b.object(v, m.name, assemblySimpleName(t.libraryOf(m)), "object");
            if (m.name == "Root") {
                view->text("name");
                view->int32("n");
                view->textList("words");
            } else if (m.name == "Item") {
                view->text("id");
                view->single("x");
            }
        } catch (const FormatError&) {
        }
    }
}

// Reads one damaged stream; returns false when it threw anything but a
// FormatError or allocated out of proportion.
void readDamaged(const std::vector<uint8_t>& bytes, const std::string& what) {
    largestAllocation = 0;
    try {
        Tree t = readTree(bytes);
        bindAll(t);
    } catch (const FormatError&) {
    } catch (const std::exception& e) {
        ADD_FAILURE() << what << ": " << e.what();
    }
    const size_t bound = (size_t(1) << 20) + 64 * bytes.size();
    EXPECT_LE(largestAllocation.load(), bound) << what;
}

void damageEverywhere(const std::vector<uint8_t>& good, const char* name) {
    ASSERT_NO_THROW(bindAll(readTree(good)));
    for (size_t cut = 0; cut < good.size(); ++cut) {
        std::vector<uint8_t> part(good.begin(), good.begin() + std::ptrdiff_t(cut));
        try {
            readTree(part);
            // Only a cut past the end record leaves a stream to read.
            EXPECT_EQ(cut, good.size()) << name << " cut at " << cut << " read as whole";
        } catch (const FormatError&) {
        }
    }
    for (size_t i = 0; i < good.size(); ++i)
        for (int bit = 0; bit < 8; ++bit) {
            std::vector<uint8_t> bad = good;
            bad[i] ^= uint8_t(1u << bit);
            readDamaged(bad, std::string(name) + " bit " + std::to_string(bit) + " of byte " + std::to_string(i));
            if (::testing::Test::HasFailure()) return;
        }
}

}  // namespace

TEST(NrbfRobustness, CutsAndFlippedBitsOfAWrittenStream) { damageEverywhere(sampleStream(), "sample"); }

TEST(NrbfRobustness, CutsAndFlippedBitsOfEveryRecordKind) {
    nrbftest::Bytes s;
    s.header(1).library(2, "L");
    s.u8(5).i32(1).lps("C").i32(3).lps("a").lps("b").lps("c").raw({2, 7, 0}).u8(6).u8(11).i32(2);
    s.u8(16).i32(3).i32(4).u8(8).u8(9).raw({1, 0, 0, 0, 0, 0, 0, 0}).u8(13).u8(2).ref(3);
    s.u8(15).i32(4).i32(2).u8(6).raw({0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0x40});
    s.f32(2.5f);
    s.u8(7).i32(5).u8(2).i32(2).i32(2).i32(2).u8(1).string(6, "a").u8(14).i32(2).ref(6);
    s.u8(3).i32(7).lps("D").i32(1).lps("m").i32(2).u8(8).u8(3).u8('z');
    s.u8(1).i32(8).i32(7).u8(8).u8(5).lps("1.5");
    s.u8(17).i32(9).i32(2).string(10, "s").null();
    s.end();
    damageEverywhere(s.b, "every kind");
}
