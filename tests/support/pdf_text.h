#pragma once

#include <QString>

namespace krb::test {

// Whether poppler's pdftotext can be run here.
bool havePdfToText();

// The text of a PDF file as pdftotext -layout gives it (pages ended by form feeds),
// NFKC-normalised: poppler gives some kanji of embedded CJK fonts as Kangxi radicals
// (⼭ for 山), which normalisation folds back; the few it gives from the CJK Radicals
// Supplement (⻘ for 青) are folded back by a table. Empty when the tool fails.
QString pdfText(const QString& path);

}  // namespace krb::test
