#include "pdf_text.h"

#include <QProcess>
#include <QStandardPaths>

namespace krb::test {

bool havePdfToText()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

namespace {

// Radicals of the CJK Radicals Supplement that poppler gives for kanji of the embedded
// fonts and that normalisation leaves alone, with the kanji they stand for.
const QList<QPair<char16_t, char16_t>>& supplementRadicals()
{
    static const QList<QPair<char16_t, char16_t>> table = {
        {u'\u2EC4', u'\u897F'},  // 西
        {u'\u2ED1', u'\u9577'},  // 長
        {u'\u2EDD', u'\u98DF'},  // 食
        {u'\u2ED8', u'\u9752'},  // 青
        {u'\u2EE4', u'\u9B3C'},  // 鬼
        {u'\u2EE8', u'\u9EA6'},  // 麦
        {u'\u2EE9', u'\u9EC4'},  // 黄
        {u'\u2EEB', u'\u6589'},  // 斉
        {u'\u2EED', u'\u6B6F'},  // 歯
        {u'\u2EEF', u'\u7ADC'},  // 竜
        {u'\u2EF2', u'\u4E80'},  // 亀
    };
    return table;
}

}  // namespace

QString pdfText(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return {};
    QString text = QString::fromUtf8(process.readAllStandardOutput())
                       .normalized(QString::NormalizationForm_KC);
    for (const auto& [radical, kanji] : supplementRadicals())
        text.replace(QChar(radical), QChar(kanji));
    return text;
}

}  // namespace krb::test
