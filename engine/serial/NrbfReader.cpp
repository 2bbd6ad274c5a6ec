/*
 * Turns a byte stream of .NET binary-formatter records into a Tree, or throws FormatError where
 * the format is broken. readTree builds a Reader, whose run checks the header and then loops over
 * top-level records; nested records are reached by recursion through readObject, readMembers or
 * readElements, and recordValue. The read helpers share one cursor over the tree's own copy of the
 * bytes. Objects, metadata, arrays and values go into flat tables linked by index, because those
 * tables grow while records are read. The end record settles what had to wait: value spans,
 * references, the root and late library names.
 */
#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/serial/Nrbf.h"

namespace eng::nrbf {

// A raw byte cast to the enum may match no enumerator; such a value falls out of the switch to the
// last return.
const char* recordTypeName(RecordType t) {
    switch (t) {
        case RecordType::SerializedStreamHeader: return "SerializedStreamHeader";
        case RecordType::ClassWithId: return "ClassWithId";
        case RecordType::SystemClassWithMembers: return "SystemClassWithMembers";
        case RecordType::ClassWithMembers: return "ClassWithMembers";
        case RecordType::SystemClassWithMembersAndTypes: return "SystemClassWithMembersAndTypes";
        case RecordType::ClassWithMembersAndTypes: return "ClassWithMembersAndTypes";
        case RecordType::BinaryObjectString: return "BinaryObjectString";
        case RecordType::BinaryArray: return "BinaryArray";
        case RecordType::MemberPrimitiveTyped: return "MemberPrimitiveTyped";
        case RecordType::MemberReference: return "MemberReference";
        case RecordType::ObjectNull: return "ObjectNull";
        case RecordType::MessageEnd: return "MessageEnd";
        case RecordType::BinaryLibrary: return "BinaryLibrary";
        case RecordType::ObjectNullMultiple256: return "ObjectNullMultiple256";
        case RecordType::ObjectNullMultiple: return "ObjectNullMultiple";
        case RecordType::ArraySinglePrimitive: return "ArraySinglePrimitive";
        case RecordType::ArraySingleObject: return "ArraySingleObject";
        case RecordType::ArraySingleString: return "ArraySingleString";
    }
    return "unknown";
}

// Covers None, Null and String too, although primitiveSize refuses them as types of a value.
const char* primitiveTypeName(PrimitiveType t) {
    switch (t) {
        case PrimitiveType::None: return "none";
        case PrimitiveType::Boolean: return "Boolean";
        case PrimitiveType::Byte: return "Byte";
        case PrimitiveType::Char: return "Char";
        case PrimitiveType::Decimal: return "Decimal";
        case PrimitiveType::Double: return "Double";
        case PrimitiveType::Int16: return "Int16";
        case PrimitiveType::Int32: return "Int32";
        case PrimitiveType::Int64: return "Int64";
        case PrimitiveType::SByte: return "SByte";
        case PrimitiveType::Single: return "Single";
        case PrimitiveType::TimeSpan: return "TimeSpan";
        case PrimitiveType::DateTime: return "DateTime";
        case PrimitiveType::UInt16: return "UInt16";
        case PrimitiveType::UInt32: return "UInt32";
        case PrimitiveType::UInt64: return "UInt64";
        case PrimitiveType::Null: return "Null";
        case PrimitiveType::String: return "String";
    }
    return "unknown";
}

// The view points at a literal or at a string inside the libraries map, so it must not outlive the
// tree. The system id is answered before the lookup because no record has to declare it; an empty
// result means the id is not in the map.
std::string_view Tree::libraryOf(const ClassMeta& m) const {
    if (m.libraryId == kSystemLibrary) return "mscorlib";
    auto it = libraries.find(m.libraryId);
    return it == libraries.end() ? std::string_view{} : std::string_view(it->second);
}

namespace {

// Fixed byte size of a primitive, 0 for the variable ones (Char, Decimal)
// and -1 for codes that are not primitives of a value.
int primitiveSize(PrimitiveType t) {
    switch (t) {
        case PrimitiveType::Boolean:
        case PrimitiveType::Byte:
        case PrimitiveType::SByte: return 1;
        case PrimitiveType::Int16:
        case PrimitiveType::UInt16: return 2;
        case PrimitiveType::Int32:
        case PrimitiveType::UInt32:
        case PrimitiveType::Single: return 4;
        case PrimitiveType::Int64:
        case PrimitiveType::UInt64:
        case PrimitiveType::Double:
        case PrimitiveType::TimeSpan:
        case PrimitiveType::DateTime: return 8;
        case PrimitiveType::Char:
        case PrimitiveType::Decimal: return 0;
        // None, Null and String land here, as does a byte outside the enum, so primitiveType can
        // check a raw byte by the sign of this result alone.
        default: return -1;
    }
}

// Length of the UTF-8 sequence at `s` (at most `n` bytes), 0 when it is not
// a well-formed one (overlong forms, surrogates and code points past
// U+10FFFF are refused).
size_t utf8Sequence(const uint8_t* s, size_t n) {
    if (n == 0) return 0;
    uint8_t c = s[0];
    if (c < 0x80) return 1;
    size_t len;
    uint32_t cp;
    // Leads 0xC0 and 0xC1 could only start overlong two-byte forms, and 0x80 to 0xBF are
    // continuation bytes, so neither range is taken as a lead. The masks keep the payload bits:
    // 0xE2 gives 0x02.
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // Comes before the loop so that a sequence cut off by the end of the buffer is refused without
    // reading past n.
    if (n < len) return 0;
    for (size_t i = 1; i < len; ++i) {
        if ((s[i] & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC gives 0x02, then 0x82, then 0x20AC.
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    // The form must be the shortest for its code point: E0 80 80 decodes to 0, below 0x800, and is
    // refused. The upper bound matters for lead F4, which can encode up to 0x13FFFF.
    if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF) return 0;
    if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
    return len;
}

bool validUtf8(const uint8_t* s, size_t n) {
    size_t i = 0;
    while (i < n) {
        // Plain ASCII is the common case; skip it eight bytes at a time.
        if (n - i >= 8) {
            uint64_t w;
            std::memcpy(&w, s + i, 8);
            // A top bit set in one of the eight bytes makes the masked word nonzero, whatever the
            // machine's byte order. In that case one sequence is decoded and the word test is
            // tried again from the new offset.
            if ((w & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        size_t k = utf8Sequence(s + i, n - i);
        if (k == 0) return false;
        i += k;
    }
    return true;
}

// Takes the lowest digit first and puts each new one in front: 26 yields "a", then "1a", hence
// 0x1a. The do loop gives 0 its one digit, so the result is 0x0 and not a bare prefix.
std::string hex(size_t v) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    do {
        s.insert(s.begin(), digits[v & 15]);
        v >>= 4;
    } while (v);
    return "0x" + s;
}

}  // namespace

// Single use, as run moves the tree out. pos_ never passes n_, because reads check the bytes left
// before they advance; remaining would wrap around otherwise. A failure throws from whatever depth
// the parse has reached, and the half-built tree goes with the Reader.
class Reader {
public:
    Reader(std::span<const uint8_t> bytes, const ReadLimits& limits) : n_(bytes.size()), limits_(limits) {
        // The bytes are copied first and p_ points at the copy, because lps returns views into it.
        // Moving the tree out later hands over the vector's buffer, so such views stay valid with
        // the returned tree.
        tree_.stream_.assign(bytes.begin(), bytes.end());
        p_ = tree_.stream_.data();
        tree_.streamBytes = n_;
        // Ids of real streams are below their size; a table that large is
        // at most a few times the stream.
        denseLimit_ = n_ + 1024;
        // Most records are small: guesses that spare most regrowth.
        tree_.objects.reserve(n_ / 24);
        tree_.pool_.reserve(n_ / 6);
        ranges_.reserve(n_ / 24);
        // readObject admits depths 0 to maxDepth, so this covers each index in use with one to
        // spare. The outer vector must not grow later, because readElements holds a reference to
        // its own level while deeper levels fill theirs.
        scratch_.resize(size_t(limits_.maxDepth) + 2);
    }

    Tree run() {
        if (n_ == 0) fail("the stream is empty");
        uint8_t first = u8();
        if (first != uint8_t(RecordType::SerializedStreamHeader))
            failAt(0, "the stream does not begin with a header record (first byte " + hex(first) + ")");
        // Only stored here: the root's record comes later, so finish checks that it exists.
        tree_.rootId = i32();
        i32();  // header id: only method-call streams give it a meaning
        int32_t major = i32();
        int32_t minor = i32();
        if (major != 1 || minor != 0)
            fail("unsupported stream version " + std::to_string(major) + "." + std::to_string(minor));

        for (;;) {
            if (remaining() == 0) fail("the stream ends before its end record (truncated)");
            size_t at = pos_;
            uint8_t kind = u8();
            switch (RecordType(kind)) {
                // finish must come before the move, since it fills the value spans and checks
                // references across the whole tree. Bytes after the end record are counted there
                // and cause no failure.
                case RecordType::MessageEnd: finish(); return std::move(tree_);
                case RecordType::BinaryLibrary: readLibrary(); break;
                case RecordType::ClassWithId:
                case RecordType::SystemClassWithMembers:
                case RecordType::ClassWithMembers:
                case RecordType::SystemClassWithMembersAndTypes:
                case RecordType::ClassWithMembersAndTypes:
                case RecordType::BinaryObjectString:
                case RecordType::BinaryArray:
                case RecordType::ArraySinglePrimitive:
                case RecordType::ArraySingleObject:
                // Depth 0 marks a top-level object. The returned id is not needed, as addObject
                // has already registered the object under it.
                case RecordType::ArraySingleString: readObject(RecordType(kind), 0); break;
                case RecordType::SerializedStreamHeader:
                case RecordType::MemberPrimitiveTyped:
                case RecordType::MemberReference:
                case RecordType::ObjectNull:
                case RecordType::ObjectNullMultiple256:
                case RecordType::ObjectNullMultiple:
                    failAt(at, std::string("a ") + recordTypeName(RecordType(kind)) +
                                   " record may not stand between objects");
                default: failAt(at, "unknown record kind " + hex(kind));
            }
        }
    }

private:
    // Takes an explicit offset so that the message can name where a bad item starts; callers save
    // pos_ before reading it, since the read moves the cursor past it.
    [[noreturn]] void failAt(size_t at, const std::string& what) {
        throw FormatError("at byte " + hex(at) + ": " + what);
    }
    [[noreturn]] void fail(const std::string& what) { failAt(pos_, what); }

    size_t remaining() const { return n_ - pos_; }
    // Compares k with what is left instead of adding it to pos_, so a huge k cannot wrap the sum.
    void need(size_t k, const char* what) {
        if (k > remaining())
            fail(std::string("the stream ends inside ") + what + " (truncated)");
    }
    uint8_t u8() {
        need(1, "a record");
        return p_[pos_++];
    }
    // Assembles little-endian bytes regardless of the host's order: 2C 01 00 00 gives 0x2C | 0x01
    // << 8 = 300. Shorter values come back zero-extended, so a signed caller has to narrow first,
    // as i32 does.
    uint64_t le(size_t bytes, const char* what) {
        need(bytes, what);
        uint64_t v = 0;
        for (size_t i = 0; i < bytes; ++i) v |= uint64_t(p_[pos_ + i]) << (8 * i);
        pos_ += bytes;
        return v;
    }
    int32_t i32(const char* what = "a record") { return int32_t(uint32_t(le(4, what))); }

    // A count or length: never negative.
    int32_t count(const char* what) {
        size_t at = pos_;
        int32_t v = i32(what);
        if (v < 0) failAt(at, std::string(what) + " is negative (" + std::to_string(v) + ")");
        return v;
    }

    // Negative ids pass, and addObject keeps them in its sparse table; only 0 is refused.
    int32_t objectId(const char* what) {
        size_t at = pos_;
        int32_t id = i32(what);
        if (id == 0) failAt(at, std::string(what) + " is 0, which names no object");
        return id;
    }

    // A length-prefixed string, viewed in the tree's copy of the stream.
    std::string_view lps(const char* what) {
        size_t at = pos_;
        uint32_t len = 0;
        // Seven bits per byte, lowest first, with the top bit meaning that another byte follows:
        // AC 02 gives 0x2C + (2 << 7) = 300.
        for (int i = 0;; ++i) {
            if (remaining() == 0) fail(std::string("the stream ends inside the length of ") + what + " (truncated)");
            uint8_t b = p_[pos_++];
            // Four bytes have supplied 28 bits, so a fifth may add only three, which caps the
            // length at 2^31 - 1. A continuation bit here also exceeds 0x07, so a sixth byte is
            // never read.
            if (i == 4) {
                if (b > 0x07) failAt(at, std::string("the length of ") + what + " is out of range");
                len |= uint32_t(b) << 28;
                break;
            }
            len |= uint32_t(b & 0x7F) << (7 * i);
            if (!(b & 0x80)) break;
        }
        // Must precede the UTF-8 check, which would otherwise read beyond the buffer.
        if (len > remaining())
            failAt(at, std::string("the length of ") + what + " (" + std::to_string(len) +
                           " bytes) runs past the end of the stream (" + std::to_string(remaining()) +
                           " bytes remain)");
        if (!validUtf8(p_ + pos_, len)) failAt(at, std::string(what) + " is not valid UTF-8");
        std::string_view s(reinterpret_cast<const char*>(p_ + pos_), len);
        pos_ += len;
        return s;
    }

    // Lets Char and Decimal through, whose size is 0, and refuses codes of size -1. primitive
    // relies on this: a type without a fixed size that is not Char is taken for Decimal there.
    PrimitiveType primitiveType(const char* what) {
        size_t at = pos_;
        uint8_t b = u8();
        PrimitiveType t = PrimitiveType(b);
        if (primitiveSize(t) < 0) failAt(at, std::string(what) + ": " + hex(b) + " is not a primitive type of a value");
        return t;
    }

    // One primitive value of type t, as stored in a Value; the text of a
    // Char or Decimal is kept only when asked.
    Value primitive(PrimitiveType t, bool keepText = true) {
        Value v;
        v.kind = Value::Kind::Primitive;
        v.primitive = t;
        int size = primitiveSize(t);
        if (size > 0) {
            // Holds the raw pattern, zero-extended: an Int16 of -1 is stored as 0xFFFF, to be
            // interpreted through v.primitive.
            v.bits = le(size_t(size), "a primitive value");
        } else if (t == PrimitiveType::Char) {
            size_t k = utf8Sequence(p_ + pos_, remaining());
            if (k == 0) {
                if (remaining() == 0) fail("the stream ends inside a Char value (truncated)");
                fail("a Char value is not valid UTF-8");
            }
            if (keepText) {
                // For text, bits holds an index into tree_.texts, taken before the append so that
                // it names the new entry.
                v.bits = tree_.texts.size();
                tree_.texts.emplace_back(reinterpret_cast<const char*>(p_ + pos_), k);
            }
            pos_ += k;
        } else {
            // A Decimal is stored as length-prefixed text; it is checked as UTF-8 but not parsed
            // as a number.
            std::string_view text = lps("a Decimal value");
            if (keepText) {
                v.bits = tree_.texts.size();
                tree_.texts.emplace_back(text);
            }
        }
        return v;
    }

    // Raw elements of an array of primitives.
    void primitiveElements(ArrayInfo& o, PrimitiveType t, uint64_t length) {
        int size = primitiveSize(t);
        size_t start = pos_;
        if (size > 0) {
            // Dividing the bytes left avoids a product that could overflow a 32-bit size_t. With
            // 3999 bytes left, 1000 Int32 values are refused, as 3999 / 4 is 999.
            if (length > remaining() / size_t(size))
                fail("an array of " + std::to_string(length) + " " + primitiveTypeName(t) +
                     " values runs past the end of the stream (" + std::to_string(remaining()) + " bytes remain)");
            pos_ += size_t(length) * size_t(size);
        } else {
            // Each variable-size element takes at least one byte.
            if (length > remaining())
                fail("an array of " + std::to_string(length) + " " + primitiveTypeName(t) +
                     " values runs past the end of the stream");
            // Walks the elements to check them and to find where they end. Their text is not added
            // to tree_.texts, since the raw bytes are kept below.
            for (uint64_t i = 0; i < length; ++i) primitive(t, false);
        }
        // The bytes stay as the stream has them: fixed-size elements are little-endian, and
        // reaching a given Char or Decimal means walking those before it.
        o.raw.assign(p_ + start, p_ + pos_);
    }

    // Both callers have consumed the kind byte, so the record starts at pos_ - 1. Library ids have
    // a table of their own, so one may equal an object id without a clash.
    void readLibrary() {
        size_t at = pos_ - 1;
        int32_t id = i32("a library record");
        std::string name(lps("a library name"));
        if (!tree_.libraries.emplace(id, std::move(name)).second)
            failAt(at, "library id " + std::to_string(id) + " is declared twice");
    }

    // Stricter than for a member type's library: a class record must name one already declared,
    // while additionalInfo merely queues its ids for finish.
    int32_t libraryRef(const char* what) {
        size_t at = pos_;
        int32_t id = i32(what);
        if (!tree_.libraries.count(id))
            failAt(at, std::string(what) + " names library " + std::to_string(id) + ", which no earlier record declares");
        return id;
    }

    // Registers the object and returns its index; ranges_ grows in step, so both tables share
    // indexes. Positive ids below denseLimit_ use a dense table that holds index + 1, leaving 0 to
    // mean free; the rest use a sparse map. An id belongs to exactly one of the two, so one test
    // finds duplicates.
    size_t addObject(Object o, size_t at) {
        int32_t id = o.id;
        size_t index = tree_.objects.size();
        bool fresh;
        if (id > 0 && size_t(id) < denseLimit_) {
            auto& dense = tree_.dense_;
            // Growth more than doubles the table unless capped at denseLimit_: id 1 in an empty
            // table gives max(2, 64) = 64 entries, and id 100 then gives max(101, 192) = 192. The
            // cap still leaves room for id, which is below it.
            if (size_t(id) >= dense.size())
                dense.resize(std::min(denseLimit_, std::max(size_t(id) + 1, dense.size() * 2 + 64)), 0);
            fresh = dense[size_t(id)] == 0;
            if (fresh) dense[size_t(id)] = uint32_t(index + 1);
        } else {
            fresh = tree_.sparse_.emplace(id, index).second;
        }
        if (!fresh) failAt(at, "object id " + std::to_string(id) + " appears twice");
        tree_.objects.push_back(std::move(o));
        ranges_.push_back({0, 0});
        return index;
    }

    // Values are gathered per nesting level, then stored together in the
    // tree, so that an object's values stay contiguous when nested records
    // are read in their midst.
    std::vector<Value>& scratch(int depth) {
        // Clearing keeps the capacity for later arrays at the same depth. It also discards what an
        // earlier caller at this depth gathered, so that must have been stored by then.
        std::vector<Value>& v = scratch_[size_t(depth)];
        v.clear();
        return v;
    }
    // Stores an offset and a count, not a pointer, because pool_ may still reallocate; finish
    // turns them into spans.
    void keep(size_t index, const std::vector<Value>& values) {
        ranges_[index] = {uint32_t(tree_.pool_.size()), uint32_t(values.size())};
        tree_.pool_.insert(tree_.pool_.end(), values.begin(), values.end());
    }

    // Consumes the extra data that type t carries, which is none for the kinds in the default
    // branch. A Class may name a library declared later, so its id is queued with its offset for
    // finish.
    MemberType additionalInfo(BinaryType t) {
        MemberType m;
        m.type = t;
        switch (t) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray: {
                m.primitive = primitiveType("a member type");
                break;
            }
            case BinaryType::SystemClass: m.className = std::string(lps("a class name")); break;
            case BinaryType::Class:
                m.className = std::string(lps("a class name"));
                m.libraryId = i32("a library id");
                laterLibraries_.push_back({pos_ - 4, m.libraryId});
                break;
            default: break;
        }
        return m;
    }

    BinaryType binaryType() {
        size_t at = pos_;
        uint8_t b = u8();
        if (b > uint8_t(BinaryType::PrimitiveArray)) failAt(at, "unknown member type " + hex(b));
        return BinaryType(b);
    }

    // A value that is a record: a member of a class without member types or
    // of non-primitive type, or an element of an array of non-primitives.
    // Libraries may stand before the record that first needs them.
    Value recordValue(int depth, bool inArray, bool stringsOnly) {
        // Repeats only after a library record, which yields no value; the other branches return or
        // throw.
        for (;;) {
            size_t at = pos_;
            uint8_t kind = u8();
            Value v;
            switch (RecordType(kind)) {
                case RecordType::BinaryLibrary: readLibrary(); continue;
                case RecordType::ObjectNull: return v;
                case RecordType::MemberReference:
                    v.kind = Value::Kind::Reference;
                    // The target may stand later in the stream, so whether it exists is checked in
                    // finish.
                    v.ref = objectId("a reference");
                    return v;
                case RecordType::ObjectNullMultiple256:
                case RecordType::ObjectNullMultiple: {
                    // A class member takes exactly one value, so a run is accepted only from
                    // readElements, which counts the elements it covers.
                    if (!inArray) failAt(at, "a run of nulls outside an array");
                    uint32_t n = RecordType(kind) == RecordType::ObjectNullMultiple256 ? u8() : uint32_t(count("a null count"));
                    if (n == 0) failAt(at, "a run of zero nulls");
                    v.kind = Value::Kind::NullRun;
                    v.bits = n;
                    return v;
                }
                case RecordType::MemberPrimitiveTyped: {
                    if (stringsOnly) failAt(at, "a primitive value in an array of strings");
                    PrimitiveType t = primitiveType("a typed primitive");
                    return primitive(t);
                }
                case RecordType::BinaryObjectString:
                case RecordType::ClassWithId:
                case RecordType::SystemClassWithMembers:
                case RecordType::ClassWithMembers:
                case RecordType::SystemClassWithMembersAndTypes:
                case RecordType::ClassWithMembersAndTypes:
                case RecordType::BinaryArray:
                case RecordType::ArraySinglePrimitive:
                case RecordType::ArraySingleObject:
                case RecordType::ArraySingleString: {
                    if (stringsOnly && RecordType(kind) != RecordType::BinaryObjectString)
                        failAt(at, std::string("a ") + recordTypeName(RecordType(kind)) + " record in an array of strings");
                    // A nested object is registered in the tree on its own and the parent keeps
                    // just its id, the same form a MemberReference gives. Users of the tree
                    // therefore cannot tell the two apart from the Value.
                    v.kind = Value::Kind::Reference;
                    v.ref = readObject(RecordType(kind), depth + 1);
                    return v;
                }
                case RecordType::MessageEnd:
                case RecordType::SerializedStreamHeader:
                    failAt(at, std::string("a ") + recordTypeName(RecordType(kind)) + " record inside an object (truncated object)");
                default: failAt(at, "unknown record kind " + hex(kind));
            }
        }
    }

    // Reads the body of an object record whose kind byte was just read;
    // returns the object's id.
    int32_t readObject(RecordType kind, int depth) {
        size_t at = pos_ - 1;
        // The recursion through members and elements uses the call stack, so this limit bounds
        // stack use as well as the index into scratch_.
        if (depth > limits_.maxDepth)
            failAt(at, "records nest deeper than " + std::to_string(limits_.maxDepth) + " levels");
        Object o;
        o.record = kind;
        switch (kind) {
            case RecordType::BinaryObjectString: {
                o.kind = Object::Kind::String;
                o.id = objectId("an object id");
                o.string = lps("a string");
                int32_t id = o.id;
                addObject(std::move(o), at);
                return id;
            }
            case RecordType::ClassWithId: {
                o.kind = Object::Kind::Class;
                o.id = objectId("an object id");
                size_t metaAt = pos_;
                int32_t metaId = i32("a metadata id");
                // The pointer is used only before the new object is added, since that may
                // reallocate tree_.objects. An enclosing class counts as earlier: readMembers
                // registers it before its members, so a node nested in a linked list can reuse the
                // metadata of the first one.
                const Object* m = tree_.find(metaId);
                if (!m || m->kind != Object::Kind::Class)
                    failAt(metaAt, "the class record refers to the metadata of object " + std::to_string(metaId) +
                                       ", which is no earlier class record");
                o.meta = m->meta;
                return readMembers(std::move(o), at, depth);
            }
            case RecordType::SystemClassWithMembers:
            case RecordType::ClassWithMembers:
            case RecordType::SystemClassWithMembersAndTypes:
            case RecordType::ClassWithMembersAndTypes: {
                o.kind = Object::Kind::Class;
                o.id = objectId("an object id");
                ClassMeta meta;
                meta.name = std::string(lps("a class name"));
                int32_t members = count("a member count");
                // Each member name takes at least one byte.
                if (size_t(members) > remaining())
                    fail("the class " + meta.name + " declares " + std::to_string(members) +
                         " members, more than the stream can hold");
                meta.memberNames.reserve(size_t(members));
                for (int32_t i = 0; i < members; ++i) {
                    size_t nameAt = pos_;
                    meta.memberNames.emplace_back(lps("a member name"));
                    const std::string& name = meta.memberNames.back();
                    // The last element is the name just added, so the search stops one short of
                    // it.
                    if (std::find(meta.memberNames.begin(), meta.memberNames.end() - 1, name) != meta.memberNames.end() - 1)
                        failAt(nameAt, "the class " + meta.name + " names its member " + name + " twice");
                }
                meta.hasTypes = kind == RecordType::SystemClassWithMembersAndTypes ||
                                kind == RecordType::ClassWithMembersAndTypes;
                if (meta.hasTypes) {
                    need(size_t(members), "the member types");
                    // The stream holds all type codes first and then the extra data for each type,
                    // hence two passes.
                    std::vector<BinaryType> types;
                    types.reserve(size_t(members));
                    for (int32_t i = 0; i < members; ++i) types.push_back(binaryType());
                    meta.memberTypes.reserve(size_t(members));
                    for (BinaryType t : types) meta.memberTypes.push_back(additionalInfo(t));
                }
                // The library id stands at the end of the description, after the member types, and
                // only in the non-system kinds.
                if (kind == RecordType::ClassWithMembers || kind == RecordType::ClassWithMembersAndTypes)
                    meta.libraryId = libraryRef("the class record");
                // Objects refer to metadata by index because tree_.metas may move when nested
                // records append to it. ClassWithId objects share the entry made here.
                o.meta = uint32_t(tree_.metas.size());
                tree_.metas.push_back(std::move(meta));
                return readMembers(std::move(o), at, depth);
            }
            case RecordType::ArraySinglePrimitive:
            case RecordType::ArraySingleObject:
            case RecordType::ArraySingleString: {
                o.kind = Object::Kind::Array;
                o.id = objectId("an object id");
                ArrayInfo a;
                int32_t length = count("an array length");
                a.lengths = {length};
                o.length = uint64_t(length);
                // ArraySinglePrimitive names its element type in the stream; the other two kinds
                // imply theirs.
                if (kind == RecordType::ArraySinglePrimitive) {
                    a.element.type = BinaryType::Primitive;
                    a.element.primitive = primitiveType("an array's element type");
                } else {
                    a.element.type = kind == RecordType::ArraySingleString ? BinaryType::String : BinaryType::Object;
                }
                return readElements(std::move(o), std::move(a), at, depth);
            }
            case RecordType::BinaryArray: {
                o.kind = Object::Kind::Array;
                o.id = objectId("an object id");
                ArrayInfo a;
                size_t shapeAt = pos_;
                uint8_t shape = u8();
                if (shape > uint8_t(ArrayShape::RectangularOffset)) failAt(shapeAt, "unknown array shape " + hex(shape));
                a.shape = ArrayShape(shape);
                size_t rankAt = pos_;
                int32_t rank = count("an array rank");
                bool single = a.shape == ArrayShape::Single || a.shape == ArrayShape::SingleOffset ||
                              a.shape == ArrayShape::Jagged || a.shape == ArrayShape::JaggedOffset;
                if (rank < 1 || rank > 32 || (single && rank != 1))
                    failAt(rankAt, "array rank " + std::to_string(rank) + " does not fit its shape");
                need(size_t(rank) * 4, "the array lengths");
                uint64_t total = 1;
                for (int32_t i = 0; i < rank; ++i) {
                    int32_t len = count("an array length");
                    a.lengths.push_back(len);
                    // Cannot overflow: both factors are at most 2^31 - 1, so the product fits in
                    // 64 bits, and the test below restores that bound for the next pass. Lengths
                    // 65536 and 65536 give 2^32 and are refused; a zero length makes the total 0
                    // for good.
                    total *= uint64_t(len);
                    if (total > uint64_t(std::numeric_limits<int32_t>::max()))
                        fail("the array holds more elements than any array can");
                }
                if (a.shape == ArrayShape::SingleOffset || a.shape == ArrayShape::JaggedOffset ||
                    a.shape == ArrayShape::RectangularOffset) {
                    need(size_t(rank) * 4, "the array bounds");
                    // Lower bounds may be negative, so they are read without the check in count.
                    for (int32_t i = 0; i < rank; ++i) a.lowerBounds.push_back(i32());
                }
                o.length = total;
                a.element = additionalInfo(binaryType());
                return readElements(std::move(o), std::move(a), at, depth);
            }
            default: failAt(at, std::string("a ") + recordTypeName(kind) + " record is not an object");
        }
    }

    int32_t readMembers(Object o, size_t at, int depth) {
        int32_t id = o.id;
        uint32_t metaIndex = o.meta;
        size_t index = addObject(std::move(o), at);
        // The metadata may not move while members are read: nested records
        // append to tree_.metas, so copy what is needed first.
        const size_t members = tree_.metas[metaIndex].memberNames.size();
        const bool hasTypes = tree_.metas[metaIndex].hasTypes;
        // A class knows its count: its values get their places first, and
        // records nested in them go after.
        const size_t first = tree_.pool_.size();
        // pool_ may reallocate during nested reads, so slots are addressed as first + i and not by
        // reference. With first at 10 and 3 members, slots 10 to 12 belong to this object and a
        // nested class starts at 13 or later.
        tree_.pool_.resize(first + members);
        ranges_[index] = {uint32_t(first), uint32_t(members)};
        for (size_t i = 0; i < members; ++i) {
            Value v;
            // The type is looked up again on each pass because a nested record may have moved
            // tree_.metas. A primitive member of a typed class has no record byte before it, while
            // other members are whole records.
            if (hasTypes && tree_.metas[metaIndex].memberTypes[i].type == BinaryType::Primitive)
                v = primitive(tree_.metas[metaIndex].memberTypes[i].primitive);
            else
                v = recordValue(depth, false, false);
            tree_.pool_[first + i] = v;
        }
        return id;
    }

    int32_t readElements(Object o, ArrayInfo a, size_t at, int depth) {
        int32_t id = o.id;
        // This is the index the later push_back will give, as nothing else appends to tree_.arrays
        // before it in either branch.
        o.array = uint32_t(tree_.arrays.size());
        const uint64_t length = o.length;
        if (a.element.type == BinaryType::Primitive) {
            primitiveElements(a, a.element.primitive, length);
            tree_.arrays.push_back(std::move(a));
            addObject(std::move(o), at);
            return id;
        }
        const bool stringsOnly = a.element.type == BinaryType::String;
        // Array and object are stored before the elements are read, because an element may itself
        // be an array and would otherwise take this index. Primitive elements cannot nest, so
        // their branch can store the array once it is filled.
        tree_.arrays.push_back(std::move(a));
        size_t index = addObject(std::move(o), at);
        // Storage grows with the records actually read (each at least one
        // byte), never with the declared length alone.
        std::vector<Value>& values = scratch(depth);
        // Counts elements, not values: a length of 5 read as a string, a run of 3 nulls and a
        // string leaves three values. Code that walks an array's values must expand each NullRun
        // by its bits.
        uint64_t filled = 0;
        while (filled < length) {
            size_t valueAt = pos_;
            Value v = recordValue(depth, true, stringsOnly);
            uint64_t n = v.kind == Value::Kind::NullRun ? v.bits : 1;
            // filled is below length here, so the subtraction cannot wrap, and the loop ends with
            // the two equal.
            if (n > length - filled)
                failAt(valueAt, "a run of " + std::to_string(n) + " nulls overruns the array's " +
                                    std::to_string(length - filled) + " remaining elements");
            filled += n;
            values.push_back(v);
        }
        keep(index, values);
        return id;
    }

    // Runs when nothing more will be appended, so pointers into pool_ hold from here on. Strings
    // and primitive arrays still have the {0, 0} range and get an empty span. The root, the
    // references and the queued library ids are checked now because each may name something
    // declared later than its use.
    void finish() {
        tree_.trailingBytes = remaining();
        for (size_t i = 0; i < tree_.objects.size(); ++i)
            tree_.objects[i].values = std::span<const Value>(tree_.pool_.data() + ranges_[i].first, ranges_[i].second);
        if (!tree_.find(tree_.rootId))
            throw FormatError("the header names root object " + std::to_string(tree_.rootId) +
                              ", which the stream does not hold");
        for (const Object& o : tree_.objects)
            for (const Value& v : o.values)
                if (v.kind == Value::Kind::Reference && !tree_.find(v.ref))
                    throw FormatError("object " + std::to_string(o.id) + " refers to object " + std::to_string(v.ref) +
                                      ", which the stream does not hold");
        for (auto [at, lib] : laterLibraries_)
            if (!tree_.libraries.count(lib))
                failAt(at, "a member type names library " + std::to_string(lib) + ", which the stream never declares");
    }

    const uint8_t* p_ = nullptr;
    size_t n_;
    size_t pos_ = 0;
    ReadLimits limits_;
    Tree tree_;
    size_t denseLimit_ = 0;
    std::vector<std::pair<uint32_t, uint32_t>> ranges_;  // per object: first value, count
    // One reusable buffer per nesting depth, used for array elements; class members go straight
    // into the pool.
    std::vector<std::vector<Value>> scratch_;
    std::vector<std::pair<size_t, int32_t>> laterLibraries_;
};

// The input bytes need to live only until this returns, since the tree carries its own copy.
Tree readTree(std::span<const uint8_t> bytes, const ReadLimits& limits) {
    Reader r(bytes, limits);
    return r.run();
}

}  // namespace eng::nrbf
