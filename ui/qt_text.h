#pragma once

#include <QString>
#include <string_view>

namespace quillmere {

// UTF-8 text of the engine's tables as the toolkit's text.
inline QString qt_text(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace quillmere
