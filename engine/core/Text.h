#pragma once
// Text for one-line messages: values that could hold a newline or a NUL are
// escaped, so an error is always one whole line on standard error.
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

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
// Of `names`, the one `name` most likely meant: the same but for case, else the
// nearest by edits when it is close enough to be a slip; "" when none is.
std::string NearestName(std::string_view name, const std::vector<std::string>& names);
// " (did you mean \"x\"?)" for the nearest name, or "".
std::string DidYouMean(std::string_view name, const std::vector<std::string>& names);

// A C++ type as its source spells it (`poseway::MatePrefab`), never mangled.
std::string FullTypeName(std::type_index type);
// The same without namespaces (`MatePrefab`, `Ref<Node>`), as content names types.
std::string ShortTypeName(std::type_index type);

}  // namespace engine
