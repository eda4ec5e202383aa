#pragma once

#include <QStringList>

namespace krb {

// The Japanese faces the program asks for, most wanted first; the first one installed is
// used (Debian's names, then the faces Windows brings).

// The screens' faces.
QStringList screenFontFamilies();

// The faces of printed reports and PDF files. A PDF viewer or pdftotext gives back the
// text of a PDF file through the map from glyphs to characters that the PDF writer
// builds from the face's character map. Faces that share one glyph between a kanji and
// the radical of the same shape (日 and ⽇ U+2F47, 青 and ⻘ U+2ED8 in Noto Sans CJK and
// IPAexGothic) give the radical back; the faces listed before Noto Sans CJK JP have a
// glyph of its own for every character of CP932, so every name comes back as written.
QStringList reportFontFamilies();

}  // namespace krb
