#pragma once
// The binary object stream [MS-NRBF]: the record kinds and their codes, the
// tree of records that the reader builds, and the reader itself.
//
// The reader is meant for files from outside. It never creates a type from a
// name in the file; it only collects records into a Tree, which the caller
// then binds to its own types by class and member names (see NrbfBind.h).
// Every length, count and array size is checked against the bytes that remain
// before anything is allocated, nesting is capped, every reference must name
// an object of the stream, and any fault is a FormatError whose message says
// what was wrong and at which byte.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace eng::nrbf {

enum class RecordType : uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
};

enum class BinaryType : uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

enum class PrimitiveType : uint8_t {
    None = 0,
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
    Null = 17,
    String = 18,
};

enum class ArrayShape : uint8_t {
    Single = 0,
    Jagged = 1,
    Rectangular = 2,
    SingleOffset = 3,
    JaggedOffset = 4,
    RectangularOffset = 5,
};

const char* recordTypeName(RecordType t);
const char* primitiveTypeName(PrimitiveType t);

// The libraryId of classes of the system library, which has no record.
constexpr int32_t kSystemLibrary = -1;

class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The declared type of a class member or of an array's elements.
struct MemberType {
    BinaryType type = BinaryType::Object;
    PrimitiveType primitive = PrimitiveType::None;  // Primitive, PrimitiveArray
    std::string className;                          // SystemClass, Class
    int32_t libraryId = kSystemLibrary;             // Class
};

// One member value or array element: nothing, a primitive held by value, or
// an object (string, class instance or array) by its id. Inline records are
// stored in the tree under their own id and referred to like any other.
struct Value {
    enum class Kind : uint8_t { Null, NullRun, Primitive, Reference };
    Kind kind = Kind::Null;
    PrimitiveType primitive = PrimitiveType::None;
    int32_t ref = 0;  // Reference
    // Primitive: the raw bits, little-endian order as read, except for Char
    // and Decimal, whose text (UTF-8) is Tree::texts[bits]; NullRun: the
    // number of nulls (array elements only).
    uint64_t bits = 0;

    bool isNull() const { return kind == Kind::Null; }
};

struct ClassMeta {
    std::string name;
    int32_t libraryId = kSystemLibrary;
    std::vector<std::string> memberNames;
    bool hasTypes = false;
    std::vector<MemberType> memberTypes;  // when hasTypes
};

// What an array declares besides its elements.
struct ArrayInfo {
    ArrayShape shape = ArrayShape::Single;
    std::vector<int32_t> lengths;
    std::vector<int32_t> lowerBounds;
    MemberType element;
    // Arrays of primitives keep their elements as raw bytes, as read.
    std::vector<uint8_t> raw;
};

struct Object {
    enum class Kind : uint8_t { String, Class, Array };
    Kind kind = Kind::String;
    RecordType record = RecordType::BinaryObjectString;
    int32_t id = 0;

    std::string_view string;  // String: a view into the tree's copy of the stream

    uint32_t meta = 0;   // Class: index into Tree::metas
    uint32_t array = 0;  // Array: index into Tree::arrays

    // Class: one value per member, in the metadata's order. Array: the
    // elements in order, with runs of nulls kept as single NullRun values so
    // that a short stream cannot make the tree large. A view into the tree.
    std::span<const Value> values;

    uint64_t length = 0;  // Array: the number of elements (product of the lengths)
};

struct ReadLimits {
    // Records nested inside member values or array elements.
    int maxDepth = 32;
};

class Tree {
public:
    Tree() = default;
    // Objects view their values in the tree: it moves, but is not copied.
    Tree(Tree&&) = default;
    Tree& operator=(Tree&&) = default;
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    int32_t rootId = 0;
    std::vector<Object> objects;
    std::vector<ClassMeta> metas;
    std::vector<ArrayInfo> arrays;
    std::unordered_map<int32_t, std::string> libraries;
    std::vector<std::string> texts;  // of Char and Decimal values
    // Bytes that followed the end record (ignored, as the platform's reader does).
    size_t trailingBytes = 0;
    // Size of the stream the tree came from.
    size_t streamBytes = 0;

    const Object* find(int32_t id) const {
        // Ids are mostly small and dense: a table for those, a map for the rest.
        if (id > 0 && size_t(id) < dense_.size()) {
            uint32_t i = dense_[size_t(id)];
            return i ? &objects[i - 1] : nullptr;
        }
        auto it = sparse_.find(id);
        return it == sparse_.end() ? nullptr : &objects[it->second];
    }
    const Object& root() const { return *find(rootId); }
    const ClassMeta& metaOf(const Object& o) const { return metas[o.meta]; }
    const ArrayInfo& arrayOf(const Object& o) const { return arrays[o.array]; }
    // The library name of a class, "mscorlib" for the system library.
    std::string_view libraryOf(const ClassMeta& m) const;

private:
    friend class Reader;
    std::vector<uint8_t> stream_;  // a copy of the stream, which strings view
    std::vector<Value> pool_;
    std::vector<uint32_t> dense_;  // id -> index + 1
    std::unordered_map<int32_t, size_t> sparse_;
};

// Reads a whole stream into a tree. Throws FormatError.
Tree readTree(std::span<const uint8_t> bytes, const ReadLimits& limits = {});

}  // namespace eng::nrbf
