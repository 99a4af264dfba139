#pragma once
// Text for one-line messages: values that could hold a newline or a NUL are
// escaped, so an error is always one whole line on standard error.
#include <string>
#include <string_view>
#include <typeindex>

namespace engine {

// `s` with control characters and NUL escaped (\n, \t, \0, \xNN); the rest as it is.
std::string EscapeControls(std::string_view s);
// `s` in double quotes, with control characters, backslashes and double quotes escaped.
std::string Quote(std::string_view s);
// A multi-line message as one line: lines trimmed, empty ones dropped, the rest joined with "; ".
std::string FoldLines(std::string_view s);

// Every double-quoted value in a line cut to `most` characters, the last three
// "...", so that a huge value cannot make a huge line.
// Escapes inside quotes (\", \\, \n, \xNN, \uNNNN) are kept whole.
std::string ShortenQuoted(std::string_view line, size_t most = 80);
// A C++ type as its source spells it (`poseway::MatePrefab`), never mangled.
std::string FullTypeName(std::type_index type);
// The same without namespaces (`MatePrefab`, `Ref<Node>`), as content names types.
std::string ShortTypeName(std::type_index type);

}  // namespace engine
