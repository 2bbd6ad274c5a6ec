/*
 * Turns the records of a parsed stream into checked strings, numbers, class views and lists. A
 * Binder starts at the root object and gives out ClassViews; each accessor looks a member up by
 * name, checks its kind and hands strings and nested objects back to the Binder. Views made from
 * one Binder draw on its single budget, so copying stops when the total is spent, however the
 * references are arranged. A view points at its Binder and at an object in the Tree, so both must
 * outlive it. Wrong kinds end in a FormatError, while a null string, object or list comes back as
 * an empty optional.
 */
#include "engine/serial/NrbfBind.h"

#include <bit>
#include <cstring>

namespace eng::nrbf {

namespace {

constexpr std::string_view kListPrefix = "System.Collections.Generic.List`1[[";
constexpr std::string_view kListSuffix = "]]";

// Rough cost, in the budget's units (bytes), of the copies binding makes.
constexpr size_t kValueCost = 16;
constexpr size_t kObjectCost = 64;

// Words the "found" half of a fault message. References are followed, so the reader learns the
// kind of the target, and for a class its name and library, instead of a bare id.
std::string describe(const Tree& tree, const Value& v) {
    switch (v.kind) {
        case Value::Kind::Null: return "null";
        case Value::Kind::NullRun: return "a run of nulls";
        case Value::Kind::Primitive: {
            std::string name = primitiveTypeName(v.primitive);
            return (name[0] == 'I' ? "an " : "a ") + name + " value";
        }
        case Value::Kind::Reference: break;
    }
    const Object* o = tree.find(v.ref);
    if (!o) return "a dangling reference";
    switch (o->kind) {
        case Object::Kind::String: return "a string";
        case Object::Kind::Array: return "an array";
        case Object::Kind::Class: {
            const ClassMeta& m = tree.metaOf(*o);
            return "an instance of " + m.name + " (" + std::string(assemblySimpleName(tree.libraryOf(m))) + ")";
        }
    }
    return "an object";
}

}  // namespace

std::string_view assemblySimpleName(std::string_view libraryName) {
    size_t comma = libraryName.find(',');
    std::string_view s = libraryName.substr(0, comma);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return s;
}

// "System.String" and "mscorlib" give System.Collections.Generic.List`1[[System.String,
// mscorlib]]. ClassView::list takes this same form apart, so the two must agree on prefix,
// separator and suffix.
std::string listClassName(std::string_view elementType, std::string_view elementLibrary) {
    std::string s;
    s.reserve(kListPrefix.size() + elementType.size() + 2 + elementLibrary.size() + kListSuffix.size());
    s += kListPrefix;
    s += elementType;
    s += ", ";
    s += elementLibrary;
    s += kListSuffix;
    return s;
}

// A stream of 1000 bytes gets 32 * 1000 + 1048576 = 1080576 units; the fixed part leaves room for
// small streams.
Binder::Binder(const Tree& tree) : tree_(tree), budget_(tree.streamBytes * 32 + (size_t(1) << 20)) {}

// Compares before subtracting, because budget_ is unsigned and would wrap round to a huge
// allowance. Callers spend before they copy, so a refused copy is never made.
void Binder::spend(size_t units) const {
    if (units > budget_)
        throw FormatError("the stream's references expand into far more data than the stream holds");
    budget_ -= units;
}

// Joins the parts as "Owner.member entry"; with no member, as in calls from outside, the owner
// text stands alone.
std::string Binder::Where::str() const {
    std::string s(owner);
    if (!member.empty()) {
        s += '.';
        s += member;
    }
    s += suffix;
    return s;
}

ClassView Binder::root(std::string_view className, std::string_view assembly) const {
    Value v;
    v.kind = Value::Kind::Reference;
    v.ref = tree_.rootId;
    auto view = object(v, className, assembly, "the root object");
    // objectAt returns nothing only for a Null value, and this one is a Reference, so it either
    // yields a view or throws.
    return *view;  // a root always exists: the reader checks it
}

Text Binder::text(const Value& v, std::string_view where) const { return textAt(v, Where{where, {}, {}}); }

std::optional<ClassView> Binder::object(const Value& v, std::string_view className, std::string_view assembly,
                                        std::string_view where) const {
    return objectAt(v, className, assembly, Where{where, {}, {}});
}

Text Binder::textAt(const Value& v, const Where& where) const {
    if (v.isNull()) {
        // Nulls cost something too, since each still becomes an entry in the caller's list.
        spend(kValueCost);
        return std::nullopt;
    }
    if (v.kind == Value::Kind::Reference) {
        const Object* o = tree_.find(v.ref);
        if (o && o->kind == Object::Kind::String) {
            spend(kValueCost + o->string.size());
            return std::string(o->string);
        }
    }
    throw FormatError(where.str() + ": expected a string, found " + describe(tree_, v));
}

std::optional<ClassView> Binder::objectAt(const Value& v, std::string_view className, std::string_view assembly,
                                          const Where& where) const {
    if (v.isNull()) return std::nullopt;
    if (v.kind == Value::Kind::Reference) {
        const Object* o = tree_.find(v.ref);
        if (o && o->kind == Object::Kind::Class) {
            const ClassMeta& m = tree_.metaOf(*o);
            // The class name must match exactly, but the library only by simple name, so a
            // different library version still binds.
            if (m.name == className && assemblySimpleName(tree_.libraryOf(m)) == assembly) {
                spend(kObjectCost);
                return ClassView(*this, *o);
            }
        }
    }
    throw FormatError(where.str() + ": expected an instance of " + std::string(className) + " (" + std::string(assembly) +
                      "), found " + describe(tree_, v));
}

const std::string& ClassView::className() const { return binder_->tree_.metaOf(*object_).name; }

// Never returns, which is what lets member() end on a call to it without a return value.
void ClassView::fail(std::string_view member, const std::string& what) const {
    throw FormatError(className() + "." + std::string(member) + ": " + what);
}

const Value& ClassView::member(std::string_view name) const {
    const ClassMeta& m = binder_->tree_.metaOf(*object_);
    const size_t n = m.memberNames.size();
    // The search starts after the last member found and wraps round, so reading in file order
    // takes one comparison each, and any other order still works. With three members, a hint of 3
    // is past the end and starts again at 0.
    size_t i = hint_ < n ? hint_ : 0;
    for (size_t k = 0; k < n; ++k) {
        const std::string& s = m.memberNames[i];
        if (s.size() == name.size() && std::memcmp(s.data(), name.data(), name.size()) == 0) {
            hint_ = i + 1;
            // Names and values run in parallel, so the index of the name is also that of the
            // value.
            return object_->values[i];
        }
        i = i + 1 == n ? 0 : i + 1;
    }
    fail(name, "the class record has no such member");
}

Text ClassView::text(std::string_view name) const {
    return binder_->textAt(member(name), Binder::Where{className(), name, {}});
}

int32_t ClassView::int32(std::string_view name) const {
    const Value& v = member(name);
    if (v.kind != Value::Kind::Primitive || v.primitive != PrimitiveType::Int32)
        fail(name, "expected an Int32 value, found " + describe(binder_->tree_, v));
    // The value sits in the low 32 bits; going through uint32_t keeps the sign, so 0xFFFFFFFF
    // becomes -1.
    return int32_t(uint32_t(v.bits));
}

float ClassView::single(std::string_view name) const {
    const Value& v = member(name);
    if (v.kind != Value::Kind::Primitive || v.primitive != PrimitiveType::Single)
        fail(name, "expected a Single value, found " + describe(binder_->tree_, v));
    // Reinterprets the bits instead of converting the number: 0x3F800000 is 1.0f.
    return std::bit_cast<float>(uint32_t(v.bits));
}

std::optional<ClassView> ClassView::object(std::string_view name, std::string_view cls,
                                           std::string_view assembly) const {
    return binder_->objectAt(member(name), cls, assembly, Binder::Where{className(), name, {}});
}

std::optional<ClassView::ListShape> ClassView::list(std::string_view name, std::string_view elementType,
                                                    std::string_view elementAssembly,
                                                    const std::function<void(const Value&)>& each) const {
    const Tree& tree = binder_->tree_;
    const Value& v = member(name);
    if (v.isNull()) return std::nullopt;

    // The list itself: the platform's generic list of the expected element
    // type, whatever version of the system library the file names.
    const Object* o = v.kind == Value::Kind::Reference ? tree.find(v.ref) : nullptr;
    bool isList = false;
    if (o && o->kind == Object::Kind::Class) {
        const ClassMeta& m = tree.metaOf(*o);
        std::string_view n = m.name;
        if (assemblySimpleName(tree.libraryOf(m)) == "mscorlib" && n.starts_with(kListPrefix) &&
            n.ends_with(kListSuffix)) {
            std::string_view arg = n.substr(kListPrefix.size(), n.size() - kListPrefix.size() - kListSuffix.size());
            size_t comma = arg.find(',');
            if (comma != std::string_view::npos && arg.find('[') == std::string_view::npos &&
                arg.substr(0, comma) == elementType && assemblySimpleName(arg.substr(comma + 1)) == elementAssembly)
                isList = true;
        }
    }
    if (!isList)
        fail(name, "expected a list of " + std::string(elementType) + ", found " + describe(tree, v));
    binder_->spend(kObjectCost);

    ClassView list(*binder_, *o);
    const std::string where = className() + "." + std::string(name);
    int32_t size = list.int32("_size");
    int32_t version = list.int32("_version");
    const Value& items = list.member("_items");
    const Object* array = items.kind == Value::Kind::Reference ? tree.find(items.ref) : nullptr;
    if (!array || array->kind != Object::Kind::Array)
        throw FormatError(where + "._items: expected an array, found " + describe(tree, items));
    const ArrayInfo& info = tree.arrayOf(*array);
    bool oneDimension = info.lengths.size() == 1 && (info.lowerBounds.empty() || info.lowerBounds[0] == 0) &&
                        (info.shape == ArrayShape::Single || info.shape == ArrayShape::SingleOffset);
    if (!oneDimension) throw FormatError(where + "._items: expected an array of one dimension from 0");
    const MemberType& el = info.element;
    // An array of plain objects fits any element type, as its declaration says nothing about the
    // entries; checking them is left to `each`.
    bool fits = el.type == BinaryType::Object ||
                (elementType == "System.String" && elementAssembly == "mscorlib" ? el.type == BinaryType::String
                                                                                 : el.type == BinaryType::Class &&
                                                                                       el.className == elementType);
    if (!fits) throw FormatError(where + "._items: the array's element type does not match the list's");
    // The sign is tested first, as a negative size would turn into a huge unsigned number.
    // Equality is allowed: a full list has no spare slots.
    if (size < 0 || uint64_t(size) > array->length)
        throw FormatError(where + "._size is " + std::to_string(size) + ", outside the array of " +
                          std::to_string(array->length) + " entries");

    int32_t left = size;
    // Stands in for every null of a run, so `each` never receives a NullRun.
    Value null;
    for (const Value& e : array->values) {
        if (left == 0) break;
        if (e.kind == Value::Kind::NullRun) {
            // A run may reach past _size into unused slots, so it is cut to what is left. With
            // size 3 and values "a" and a run of 7, the run yields 2 nulls and the loop ends. The
            // minimum is taken in 64 bits, before narrowing.
            int32_t n = int32_t(std::min<uint64_t>(e.bits, uint64_t(left)));
            binder_->spend(size_t(n) * kValueCost);
            for (int32_t i = 0; i < n; ++i) each(null);
            left -= n;
        } else {
            binder_->spend(kValueCost);
            each(e);
            --left;
        }
    }
    return ListShape{int32_t(array->length), version, size};
}

std::optional<SerialList<Text>> ClassView::textList(std::string_view name) const {
    std::vector<Text> items;
    const Binder::Where where{className(), name, " entry"};
    // Each entry is charged in list() and again in textAt: a text of 5 bytes costs 16 + 16 + 5 =
    // 37 units. An empty list still gives a SerialList; only a null member gives nothing.
    auto shape = list(name, "System.String", "mscorlib",
                      [&](const Value& e) { items.push_back(binder_->textAt(e, where)); });
    if (!shape) return std::nullopt;
    return SerialList<Text>::restore(std::move(items), shape->capacity, shape->version);
}

// Gives nothing when the root is a string or an array. The names are copied, so the result may
// outlive the tree.
std::optional<RootClass> rootClass(const Tree& tree) {
    const Object& r = tree.root();
    if (r.kind != Object::Kind::Class) return std::nullopt;
    const ClassMeta& m = tree.metaOf(r);
    return RootClass{m.name, std::string(assemblySimpleName(tree.libraryOf(m)))};
}

}  // namespace eng::nrbf
