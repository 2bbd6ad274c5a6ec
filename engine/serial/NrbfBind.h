#pragma once
// Binding a record tree to the caller's own types, by class and member names.
//
// A Binder hands out views of the tree's class records; each accessor checks
// that the value is of the kind asked for (a string, an Int32, a class of a
// given name from a given library, a generic list of a given element type)
// and throws FormatError naming the class and member otherwise. Members are
// found by name, so their order in the file does not matter; members the
// caller does not ask for are ignored.
//
// Binding copies values out of the tree. A stream may refer to one object
// from many places, so a short stream could expand into a huge copy; the
// binder keeps a budget proportional to the stream's size and stops with an
// error when the copies would exceed it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/serial/Nrbf.h"
#include "engine/serial/SerialList.h"

namespace eng::nrbf {

// A text that may be without a value (a null string in the stream).
using Text = std::optional<std::string>;

// The simple name of an assembly-qualified library name: "mscorlib" for
// "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=…".
std::string_view assemblySimpleName(std::string_view libraryName);

// The type name that the platform's generic list class carries for lists
// of `elementType` from the library `elementLibrary` (a full library name).
std::string listClassName(std::string_view elementType, std::string_view elementLibrary);

class Binder;

class ClassView {
public:
    const std::string& className() const;
    int32_t id() const { return object_->id; }

    // The value of a member; throws when the class has no such member.
    const Value& member(std::string_view name) const;

    Text text(std::string_view name) const;
    int32_t int32(std::string_view name) const;
    float single(std::string_view name) const;
    // A member that holds an instance of `className` from the library whose
    // simple name is `assembly`, or nothing when it is null.
    std::optional<ClassView> object(std::string_view name, std::string_view className, std::string_view assembly) const;

    // A member that holds the platform's generic list of texts: calls
    // `each` for each of its first `_size` entries. Nothing when the member
    // is null; otherwise the list's capacity (its array's length) and change
    // counter are returned.
    struct ListShape {
        int32_t capacity = 0;
        int32_t version = 0;
        int32_t size = 0;
    };
    std::optional<ListShape> list(std::string_view name, std::string_view elementType, std::string_view elementAssembly,
                                  const std::function<void(const Value&)>& each) const;

    std::optional<SerialList<Text>> textList(std::string_view name) const;

private:
    friend class Binder;
    ClassView(const Binder& b, const Object& o) : binder_(&b), object_(&o) {}
    [[noreturn]] void fail(std::string_view member, const std::string& what) const;

    const Binder* binder_;
    const Object* object_;
    // Members are mostly asked for in their order: where to look first.
    mutable size_t hint_ = 0;
};

class Binder {
public:
    explicit Binder(const Tree& tree);

    const Tree& tree() const { return tree_; }

    // The root object, which must be an instance of `className` from the
    // library whose simple name is `assembly`.
    ClassView root(std::string_view className, std::string_view assembly) const;

    // The value as a text: a string object or null. `where` names the
    // value in an error message.
    Text text(const Value& v, std::string_view where) const;
    // The value as an instance of the class (or nothing when null).
    std::optional<ClassView> object(const Value& v, std::string_view className, std::string_view assembly,
                                    std::string_view where) const;

    // Counts `units` against the budget (a unit is about one small value).
    void spend(size_t units) const;

private:
    friend class ClassView;
    // Where a value sits, put into words only when there is an error.
    struct Where {
        std::string_view owner, member, suffix;
        std::string str() const;
    };
    Text textAt(const Value& v, const Where& where) const;
    std::optional<ClassView> objectAt(const Value& v, std::string_view className, std::string_view assembly,
                                      const Where& where) const;

    const Tree& tree_;
    mutable size_t budget_;
};

// The class name of the root object and its library's simple name, for a
// caller that must choose which binding to use.
struct RootClass {
    std::string className;
    std::string assembly;
};
std::optional<RootClass> rootClass(const Tree& tree);

}  // namespace eng::nrbf
