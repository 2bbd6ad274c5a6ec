#pragma once
// Multicast events. A handler may be tied to an owner object: once the owner is
// destroyed the handler is skipped and dropped. A handler removed during a
// dispatch is not called later in that dispatch; one added during a dispatch is
// first called at the next dispatch.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Object.h"

namespace eng {

using EventToken = uint64_t;

template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    EventToken add(Handler fn, const Object* owner = nullptr) {
        auto e = std::make_unique<Entry>();
        e->token = ++nextToken_;
        e->fn = std::move(fn);
        if (owner) {
            e->owner = owner->id();
            e->hasOwner = true;
        }
        EventToken t = e->token;
        entries_.push_back(std::move(e));
        return t;
    }

    // Removes the handler with this token; true when there was one.
    bool remove(EventToken token) {
        for (auto& e : entries_)
            if (e->token == token && !e->removed) {
                markRemoved(*e);
                maybeCompact();
                return true;
            }
        return false;
    }

    // Removes every handler owned by `owner`.
    void removeOwner(const Object* owner) {
        if (!owner) return;
        for (auto& e : entries_)
            if (e->hasOwner && e->owner == owner->id() && !e->removed) markRemoved(*e);
        maybeCompact();
    }

    void clear() {
        for (auto& e : entries_)
            if (!e->removed) markRemoved(*e);
        maybeCompact();
    }

    bool empty() const { return count() == 0; }
    size_t count() const {
        size_t n = 0;
        for (auto& e : entries_)
            if (!e->removed && (!e->hasOwner || Object::resolve(e->owner))) ++n;
        return n;
    }

    void invoke(Args... args) {
        ++depth_;
        const size_t n = entries_.size();
        for (size_t i = 0; i < n; ++i) {
            Entry& e = *entries_[i];
            if (e.removed) continue;
            if (e.hasOwner && !Object::resolve(e.owner)) {
                markRemoved(e);
                continue;
            }
            e.fn(args...);
        }
        --depth_;
        maybeCompact();
    }
    void operator()(Args... args) { invoke(args...); }

private:
    struct Entry {
        EventToken token = 0;
        Handler fn;
        ObjectId owner;
        bool hasOwner = false;
        bool removed = false;
    };

    void markRemoved(Entry& e) {
        e.removed = true;
        dirty_ = true;
    }

    void maybeCompact() {
        if (depth_ != 0 || !dirty_) return;
        std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return e->removed; });
        dirty_ = false;
    }

    // Entries are boxed so a handler that adds another while it runs is not
    // moved from under its own call.
    std::vector<std::unique_ptr<Entry>> entries_;
    EventToken nextToken_ = 0;
    int depth_ = 0;
    bool dirty_ = false;
};

}  // namespace eng
