/*
 * Holds the draw order as one shared list, where a layer's position is its rank and its id is just
 * a stable label. The lookups scan that list from the front. configure() rebuilds it in stages: it
 * resets to the standard layers, checks the declared entries one by one, puts undeclared standard
 * layers in front, then numbers the entries that fixed no id.
 */
#include "engine/render/SortingLayers.h"

#include <algorithm>
#include <set>

#include "engine/core/Log.h"

namespace eng {

namespace {

// The sequence here is the draw order, not the id order: "Background" has id 1 but rank 0, and
// "Default" has id 0 but rank 1.
const std::vector<SortingLayer> kStandard = {
    {"Background", 1}, {"Default", 0}, {"Foreground", 2}, {"Character", 3}};
constexpr int kFirstFreeId = 4;

std::vector<SortingLayer>& layers() {
    static std::vector<SortingLayer> l = kStandard;
    return l;
}

const SortingLayer* standardNamed(std::string_view name) {
    for (auto& s : kStandard)
        if (s.name == name) return &s;
    return nullptr;
}

}  // namespace

const std::vector<SortingLayer>& SortingLayers::all() { return layers(); }

int SortingLayers::idFromName(std::string_view name) {
    for (auto& l : layers())
        if (l.name == name) return l.id;
    return -1;
}

std::string SortingLayers::nameFromId(int id) {
    for (auto& l : layers())
        if (l.id == id) return l.name;
    return {};
}

bool SortingLayers::exists(int id) {
    return std::any_of(layers().begin(), layers().end(), [id](const SortingLayer& l) { return l.id == id; });
}

// The scan notes where "Default" stands in case the id never turns up. With the standard list,
// rank(3) is 3 and rank(99) is 1.
int SortingLayers::rank(int id) {
    const auto& l = layers();
    int fallback = 0;
    for (size_t i = 0; i < l.size(); ++i) {
        if (l[i].id == id) return int(i);
        if (l[i].id == kDefaultId) fallback = int(i);
    }
    return fallback;
}

void SortingLayers::reset() { layers() = kStandard; }

void SortingLayers::configure(const nlohmann::json& settings) {
    // Resetting first means that each early return below leaves the standard layers, not those of
    // an earlier pack.
    reset();
    if (!settings.is_object()) return;
    auto it = settings.find("sortingLayers");
    if (it == settings.end()) return;
    if (!it->is_array()) {
        logError("pack.json: \"sortingLayers\" must be a list of names or {\"name\", \"id\"} objects");
        return;
    }

    struct Entry {
        std::string name;
        int id = -1;  // -1: to be given
    };
    std::vector<Entry> entries;
    std::set<std::string> names;
    std::set<int> ids;
    for (const auto& e : *it) {
        Entry entry;
        if (e.is_string()) {
            entry.name = e.get<std::string>();
        } else if (e.is_object() && e.contains("name") && e["name"].is_string()) {
            entry.name = e["name"].get<std::string>();
            if (e.contains("id")) {
                const auto& id = e["id"];
                // The type test must come first, since get() throws on a string. Reading 64 bits
                // lets the range be checked before narrowing to int.
                if (!id.is_number_integer() || id.get<int64_t>() < 0 || id.get<int64_t>() > 1'000'000'000) {
                    logError("pack.json: sorting layer \"", entry.name, "\" has a bad id ", id.dump(), "; layer skipped");
                    continue;
                }
                entry.id = int(id.get<int64_t>());
            }
        } else {
            logError("pack.json: bad sorting layer entry ", e.dump(), "; skipped");
            continue;
        }
        if (entry.name.empty()) {
            logError("pack.json: a sorting layer needs a name; skipped");
            continue;
        }
        // The name is claimed before the id checks below, so those give it back on failure and a
        // later entry may still use it.
        if (!names.insert(entry.name).second) {
            logError("pack.json: sorting layer \"", entry.name, "\" is declared twice; the second is skipped");
            continue;
        }
        if (const SortingLayer* s = standardNamed(entry.name)) {
            if (entry.id >= 0 && entry.id != s->id)
                logError("pack.json: sorting layer \"", entry.name, "\" keeps its id ", s->id, ", not ", entry.id);
            entry.id = s->id;
        } else if (entry.id >= 0 && entry.id < kFirstFreeId) {
            logError("pack.json: sorting layer id ", entry.id, " of \"", entry.name,
                     "\" belongs to a standard layer; layer skipped");
            names.erase(entry.name);
            continue;
        }
        // Standard ids cannot clash here, because names are unique by now and other layers were
        // refused ids below 4.
        if (entry.id >= 0 && !ids.insert(entry.id).second) {
            logError("pack.json: sorting layer id ", entry.id, " of \"", entry.name, "\" is taken; layer skipped");
            names.erase(entry.name);
            continue;
        }
        entries.push_back(std::move(entry));
    }

    // Standard layers keep their ids (0 to 3, never given to others); the
    // content's new ones fill the gaps from 4 up, in the order declared.
    std::vector<Entry> ordered;
    for (auto& s : kStandard)
        if (!names.count(s.name)) ordered.push_back({s.name, s.id});
    for (auto& e : entries) ordered.push_back(e);
    int next = kFirstFreeId;
    // Numbering waits until the fixed ids are all known. For new layers "A", "B" with id 4, and
    // "C", A gets 5, B keeps 4 and C gets 6.
    for (auto& e : ordered) {
        if (e.id >= 0) continue;
        while (ids.count(next)) ++next;
        e.id = next;
        ids.insert(next);
    }

    auto& out = layers();
    out.clear();
    for (auto& e : ordered) out.push_back({e.name, e.id});
}

}  // namespace eng
