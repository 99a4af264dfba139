#pragma once
// Turns the text of a content file into a JSON document, for the loaders'
// own .cpp files. It brings in nlohmann's JSON: keep it out of headers.
#include <nlohmann/json_fwd.hpp>

#include <string>

namespace engine {

// Parses JSON text, reporting a syntax error as file:line:column. Arrays and
// objects nest at most kMaxJsonDepth deep.
constexpr int kMaxJsonDepth = 256;
nlohmann::json ParseJsonText(const std::string& text, const std::string& file);

}  // namespace engine
