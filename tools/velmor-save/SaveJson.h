#pragma once
// The saved game and the settings as JSON, for reading and for making test
// files by hand: one object per record, members in declaration order under
// their names in the stream. A text without a value, a missing list, a null
// list entry and a null record are null. A 32-bit float is a number that
// reads back to the same float, except NaN ("NaN") and the infinities
// ("Infinity", "-Infinity"); -0 keeps its sign. A list holds its entries
// only; a list made from JSON gets the capacity and change counter of a list
// filled by adding them one by one.
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "game/core/GameSettings.h"
#include "game/core/SaveGameData.h"

namespace savejson {

using Json = nlohmann::ordered_json;

// JSON that does not describe a record; the message names where.
class JsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses JSON text keeping each number as the text writes it: a decimal
// becomes the 32-bit float nearest to it (not the float nearest to the
// double nearest to it), and -0 keeps its sign. Throws on invalid JSON.
Json parse(const std::string& text);

Json toJson(const Velmor::SaveGameData& s);
Json toJson(const GameSettings& gs);
Velmor::SaveGameData saveFromJson(const Json& j);
GameSettings settingsFromJson(const Json& j);

}  // namespace savejson
