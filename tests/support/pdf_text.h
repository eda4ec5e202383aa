#pragma once

#include <QString>

namespace krb::test {

// Whether poppler's pdftotext can be run here.
bool havePdfToText();

// The text of a PDF file as pdftotext -layout gives it (pages ended by form feeds),
// NFKC-normalised: poppler gives some kanji of embedded CJK fonts as Kangxi radicals
// (⼭ for 山), which normalisation folds back. Empty when the tool fails.
QString pdfText(const QString& path);

}  // namespace krb::test
