#pragma once

#include <QString>

#include <optional>

namespace kestrun {

/// Composite formatting with one argument, as translations write it: "{0}" is the argument and "{{"
/// and "}}" are braces. Nothing for a text that is not a valid format, such as an unclosed brace.
std::optional<QString> FormatComposite(const QString& pattern, const QString& argument);

}  // namespace kestrun
