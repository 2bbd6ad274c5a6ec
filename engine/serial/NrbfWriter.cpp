/*
 * Builds an object graph in memory and writes it as a stream of the records that the reader
 * parses. Graph gives each node a run of slots in one shared array: the add methods reserve the
 * run and the set methods fill it. Graph::write hands over to a StreamWriter, which emits the root
 * and then the other nodes in the order they were first referenced, each as a top-level record.
 * Strings are written in place at first use. Objects, strings and libraries draw their ids from
 * one counter.
 */
#include "engine/serial/NrbfWriter.h"

#include <bit>
#include <cassert>
#include <cstring>
#include <unordered_map>

namespace eng::nrbf {

// Keeps the layout's address, so the layout must outlive the writing of the graph. emitClass
// shares metadata by that address: equal layouts at two addresses are each written in full. Slot i
// belongs to member i.
Graph::NodeId Graph::addClass(const ClassLayout& layout) {
    Node n{NodeKind::Class, &layout, uint32_t(slots_.size()), uint32_t(layout.members.size()), {}, {}};
    slots_.resize(slots_.size() + layout.members.size());
    nodes_.push_back(std::move(n));
    return NodeId(nodes_.size() - 1);
}

// The first index is taken before the resize: with 7 slots in use, a length of 3 gives slots 7 to
// 9.
Graph::NodeId Graph::addStringArray(size_t length) {
    Node n{NodeKind::StringArray, nullptr, uint32_t(slots_.size()), uint32_t(length), {}, {}};
    slots_.resize(slots_.size() + length);
    nodes_.push_back(std::move(n));
    return NodeId(nodes_.size() - 1);
}

Graph::NodeId Graph::addClassArray(std::string elementClass, std::string library, size_t length) {
    Node n{NodeKind::ClassArray, nullptr, uint32_t(slots_.size()), uint32_t(length), std::move(elementClass),
           std::move(library)};
    slots_.resize(slots_.size() + length);
    nodes_.push_back(std::move(n));
    return NodeId(nodes_.size() - 1);
}

// Bounds are asserted only, so the caller must keep i below the node's count. The reference lasts
// until the next add, which may move slots_.
Graph::Slot& Graph::slot(NodeId node, size_t i) {
    assert(node < nodes_.size() && i < nodes_[node].count);
    return slots_[nodes_[node].first + i];
}

// The caller must match the member's declared type, as it is not compared here: value writes these
// four bytes with no record byte in front.
void Graph::setInt32(NodeId node, size_t i, int32_t v) {
    Slot& s = slot(node, i);
    s.kind = SlotKind::Int32;
    s.bits = uint32_t(v);
}

void Graph::setSingle(NodeId node, size_t i, float v) {
    Slot& s = slot(node, i);
    s.kind = SlotKind::Single;
    // Stores the bit pattern, not a rounded number: 1.0f becomes 0x3F800000.
    s.bits = std::bit_cast<uint32_t>(v);
}

// No value means null, which differs from an empty string: that is still written as a string
// object.
void Graph::setString(NodeId node, size_t i, std::optional<std::string_view> v) {
    Slot& s = slot(node, i);
    if (v) {
        s.kind = SlotKind::String;
        s.text = *v;
    } else {
        s.kind = SlotKind::Null;
    }
}

// The target must have been added already. It may be the node itself or lead back to it, since
// nodes are written as references by id.
void Graph::setNode(NodeId node, size_t i, NodeId target) {
    Slot& s = slot(node, i);
    if (target == kNone) {
        s.kind = SlotKind::Null;
    } else {
        assert(target < nodes_.size());
        s.kind = SlotKind::Node;
        s.bits = target;
    }
}

class StreamWriter {
public:
    explicit StreamWriter(const Graph& g) : g_(g), ids_(g.nodes_.size(), 0) {
        out_.reserve(256 + g.slots_.size() * 12);
    }

    std::vector<uint8_t> run(Graph::NodeId root) {
        u8(uint8_t(RecordType::SerializedStreamHeader));
        // The root's id is written before it is drawn, so the root must take the first one, which
        // is 1.
        i32(1);
        i32(-1);
        i32(1);
        i32(0);
        ids_[root] = nextId_++;
        queue_.push_back(root);
        // Goes by index because emit appends newly referenced nodes to queue_ and may move it.
        // Nodes the root does not reach are not written.
        for (size_t next = 0; next < queue_.size(); ++next) emit(queue_[next]);
        u8(uint8_t(RecordType::MessageEnd));
        return std::move(out_);
    }

private:
    void u8(uint8_t v) { out_.push_back(v); }
    void i32(int32_t v) {
        uint32_t u = uint32_t(v);
        uint8_t b[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
        out_.insert(out_.end(), b, b + 4);
    }
    void lps(std::string_view s) {
        size_t len = s.size();
        assert(len <= size_t(INT32_MAX));
        // 300 becomes AC 02; a length of 0 still writes one byte.
        do {
            uint8_t b = uint8_t(len & 0x7F);
            len >>= 7;
            if (len) b |= 0x80;
            out_.push_back(b);
        } while (len);
        out_.insert(out_.end(), s.begin(), s.end());
    }

    // Writes a library record the first time a name is seen, so it must be called before the
    // record that uses the id is begun, or the two would interleave.
    int32_t library(const std::string& name) {
        auto it = libraries_.find(name);
        if (it != libraries_.end()) return it->second;
        int32_t id = nextId_++;
        libraries_.emplace(name, id);
        u8(uint8_t(RecordType::BinaryLibrary));
        i32(id);
        lps(name);
        return id;
    }

    // Picks the shortest form: a single null takes 1 byte, 2 to 255 take 2 bytes and longer runs
    // take 5.
    void nullRun(uint32_t n) {
        if (n == 1) {
            u8(uint8_t(RecordType::ObjectNull));
        } else if (n < 256) {
            u8(uint8_t(RecordType::ObjectNullMultiple256));
            u8(uint8_t(n));
        } else {
            u8(uint8_t(RecordType::ObjectNullMultiple));
            i32(int32_t(n));
        }
    }

    void string(std::string_view s) {
        // The 0 holds the place until an id is drawn. Equal texts share one string object.
        auto [it, fresh] = strings_.try_emplace(s, 0);
        if (!fresh) {
            u8(uint8_t(RecordType::MemberReference));
            i32(it->second);
            return;
        }
        it->second = nextId_++;
        u8(uint8_t(RecordType::BinaryObjectString));
        i32(it->second);
        lps(s);
    }

    // Writes only the id and queues the node at its first mention, so node records do not nest
    // however deep the graph is.
    void reference(Graph::NodeId node) {
        if (ids_[node] == 0) {
            ids_[node] = nextId_++;
            queue_.push_back(node);
        }
        u8(uint8_t(RecordType::MemberReference));
        i32(ids_[node]);
    }

    void value(const Graph::Slot& s) {
        switch (s.kind) {
            case Graph::SlotKind::Null: u8(uint8_t(RecordType::ObjectNull)); break;
            case Graph::SlotKind::Int32:
            case Graph::SlotKind::Single: i32(int32_t(s.bits)); break;
            case Graph::SlotKind::String: string(s.text); break;
            case Graph::SlotKind::Node: reference(s.bits); break;
        }
    }

    // Elements of an array, nulls gathered into runs.
    void elements(const Graph::Node& n) {
        uint32_t nulls = 0;
        for (uint32_t i = 0; i < n.count; ++i) {
            const Graph::Slot& s = g_.slots_[n.first + i];
            if (s.kind == Graph::SlotKind::Null) {
                ++nulls;
                continue;
            }
            // Pending nulls go out first to keep the order: null, null, "a", null becomes a run of
            // 2, the string, then one null from the flush after the loop.
            if (nulls) nullRun(nulls);
            nulls = 0;
            value(s);
        }
        if (nulls) nullRun(nulls);
    }

    void emit(Graph::NodeId id) {
        const Graph::Node& n = g_.nodes_[id];
        switch (n.kind) {
            case Graph::NodeKind::Class: emitClass(id, n); break;
            case Graph::NodeKind::StringArray:
                u8(uint8_t(RecordType::ArraySingleString));
                i32(ids_[id]);
                i32(int32_t(n.count));
                elements(n);
                break;
            case Graph::NodeKind::ClassArray: {
                int32_t lib = library(n.library);
                u8(uint8_t(RecordType::BinaryArray));
                i32(ids_[id]);
                u8(uint8_t(ArrayShape::Single));
                i32(1);
                i32(int32_t(n.count));
                u8(uint8_t(BinaryType::Class));
                lps(n.elementClass);
                i32(lib);
                elements(n);
                break;
            }
        }
    }

    void emitClass(Graph::NodeId id, const Graph::Node& n) {
        const ClassLayout& L = *n.layout;
        auto seen = metadata_.find(&L);
        if (seen != metadata_.end()) {
            u8(uint8_t(RecordType::ClassWithId));
            i32(ids_[id]);
            i32(seen->second);
        } else {
            // The first node written with a layout lends its id to the metadata; later ones take
            // the short form, which may only name an earlier class record.
            metadata_.emplace(&L, ids_[id]);
            // Libraries first: the class's own, then those its member types name.
            int32_t ownLib = L.library.empty() ? kSystemLibrary : library(L.library);
            std::vector<int32_t> memberLibs(L.members.size(), 0);
            for (size_t i = 0; i < L.members.size(); ++i)
                if (L.members[i].type == BinaryType::Class) memberLibs[i] = library(L.members[i].library);
            const bool system = L.library.empty();
            u8(uint8_t(system ? RecordType::SystemClassWithMembersAndTypes : RecordType::ClassWithMembersAndTypes));
            i32(ids_[id]);
            lps(L.name);
            i32(int32_t(L.members.size()));
            // Names, type codes and extra data are three separate runs in the record, so these
            // loops cannot be merged.
            for (const LayoutMember& m : L.members) lps(m.name);
            for (const LayoutMember& m : L.members) u8(uint8_t(m.type));
            for (size_t i = 0; i < L.members.size(); ++i) {
                const LayoutMember& m = L.members[i];
                switch (m.type) {
                    case BinaryType::Primitive:
                    case BinaryType::PrimitiveArray: u8(uint8_t(m.primitive)); break;
                    case BinaryType::SystemClass: lps(m.className); break;
                    case BinaryType::Class:
                        lps(m.className);
                        i32(memberLibs[i]);
                        break;
                    default: break;
                }
            }
            if (!system) i32(ownLib);
        }
        // Nulls are written singly here, since runs are accepted only inside arrays.
        for (uint32_t i = 0; i < n.count; ++i) value(g_.slots_[n.first + i]);
    }

    const Graph& g_;
    std::vector<uint8_t> out_;
    std::vector<int32_t> ids_;
    std::vector<Graph::NodeId> queue_;
    // Starts at 1 because 0 in ids_ marks a node that has no id yet.
    int32_t nextId_ = 1;
    std::unordered_map<std::string_view, int32_t> strings_;
    std::unordered_map<std::string, int32_t> libraries_;
    std::unordered_map<const ClassLayout*, int32_t> metadata_;
};

std::vector<uint8_t> Graph::write(NodeId root) const {
    assert(root < nodes_.size());
    return StreamWriter(*this).run(root);
}

}  // namespace eng::nrbf
