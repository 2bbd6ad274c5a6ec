#pragma once
// Base of everything a weak handle can point at (scene objects, components,
// and engine objects that game code holds). Each live Object owns a slot in a
// process-wide table; a handle stores the slot and its generation, so it reads
// empty once the object is gone, even if the slot was reused.
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

struct ObjectId {
    uint32_t slot = 0;  // 0 is never a live slot
    uint32_t generation = 0;
    constexpr bool operator==(const ObjectId&) const = default;
    explicit constexpr operator bool() const { return slot != 0; }
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId id() const { return id_; }
    // A number unique to this object for the whole run, as the game uses for
    // lock keys ("the decimal text of its object's hash code").
    int instanceId() const { return instanceId_; }

    // Live object at `id`, or null.
    static Object* resolve(ObjectId id);

private:
    ObjectId id_;
    int instanceId_;
};

// Weak handle. Reads empty once the target is destroyed.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT
    Ref(T* p) : id_(p ? static_cast<const Object*>(p)->id() : ObjectId{}) {}  // NOLINT
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : Ref(o.get()) {}  // NOLINT

    T* get() const { return static_cast<T*>(Object::resolve(id_)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool alive() const { return get() != nullptr; }
    ObjectId id() const { return id_; }
    void reset() { id_ = {}; }

    // Same target (two empty handles are equal, as the game compares nulls).
    template <typename U>
    bool operator==(const Ref<U>& o) const {
        return static_cast<const Object*>(get()) == static_cast<const Object*>(o.get());
    }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* p) const { return get() == p; }

    // A handle of a derived type when the target is one, else empty.
    template <typename U>
    Ref<U> as() const { return Ref<U>(dynamic_cast<U*>(get())); }

private:
    ObjectId id_;
};

}  // namespace eng
