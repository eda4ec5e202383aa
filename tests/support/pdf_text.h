#pragma once

#include <QString>

namespace krb::test {

// Whether poppler's pdftotext can be run here.
bool havePdfToText();

// The text of a PDF file as pdftotext -layout gives it (pages ended by form feeds), each
// character as the file's font maps it back: a kanji that comes back as a radical of the
// same shape (⼭ for 山) stays one. Empty when the tool fails.
QString pdfText(const QString& path);

}  // namespace krb::test
