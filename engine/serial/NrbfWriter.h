#pragma once
// Writing the binary object stream [MS-NRBF] the way the platform's own
// serializer writes a tree of plain records:
// - the root gets object id 1 and each library its id when first needed,
//   from the same counter as the objects;
// - objects are written breadth first: a member or element that holds an
//   object is a reference, and the object follows later in the stream;
// - a string is written inline where it first occurs and referred to after
//   (equal texts are written once);
// - the first object of a class carries the class's member names and types,
//   later ones refer to it (ClassWithId);
// - a library record stands just before the first record that needs it;
// - runs of null elements are ObjectNull (1), ObjectNullMultiple256 (2 to
//   255) or ObjectNullMultiple (256 and more).
//
// The caller describes its records as a Graph of nodes, then writes it.
// Texts are held by view: they must outlive the call to write().
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/serial/Nrbf.h"

namespace eng::nrbf {

struct LayoutMember {
    std::string name;
    BinaryType type = BinaryType::Object;
    PrimitiveType primitive = PrimitiveType::None;  // Primitive, PrimitiveArray
    std::string className;                          // SystemClass, Class
    std::string library;                            // Class: the full library name
};

// How instances of one class are written. Layouts are compared by address:
// keep one per class for the whole write.
struct ClassLayout {
    std::string name;
    std::string library;  // the full library name; empty for the system library
    std::vector<LayoutMember> members;
};

class Graph {
public:
    using NodeId = uint32_t;
    static constexpr NodeId kNone = UINT32_MAX;

    // A class instance; every member starts null.
    NodeId addClass(const ClassLayout& layout);
    // A string[] of `length` entries, all null.
    NodeId addStringArray(size_t length);
    // An array of `length` class references, all null, of element type
    // `elementClass` from the library `library` (full name).
    NodeId addClassArray(std::string elementClass, std::string library, size_t length);

    void setInt32(NodeId node, size_t slot, int32_t v);
    void setSingle(NodeId node, size_t slot, float v);
    void setString(NodeId node, size_t slot, std::optional<std::string_view> v);
    void setNode(NodeId node, size_t slot, NodeId target);  // kNone: null

    std::vector<uint8_t> write(NodeId root) const;

    void reserve(size_t nodes, size_t slots) {
        nodes_.reserve(nodes);
        slots_.reserve(slots);
    }

private:
    enum class SlotKind : uint8_t { Null, Int32, Single, String, Node };
    struct Slot {
        SlotKind kind = SlotKind::Null;
        uint32_t bits = 0;  // Int32, Single (raw bits), Node
        std::string_view text;
    };
    enum class NodeKind : uint8_t { Class, StringArray, ClassArray };
    struct Node {
        NodeKind kind;
        const ClassLayout* layout = nullptr;
        uint32_t first = 0;
        uint32_t count = 0;
        std::string elementClass;
        std::string library;
    };

    Slot& slot(NodeId node, size_t i);

    std::vector<Node> nodes_;
    std::vector<Slot> slots_;

    friend class StreamWriter;
};

}  // namespace eng::nrbf
