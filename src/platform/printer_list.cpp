/*
 * Keeps the ordered printer names with the PDF printer always present, and turns them into CR LF
 * separated text and back.
 */
#include "platform/printer_list.h"

namespace krb {

QString PrinterList::pdfPrinterName()
{
    return QStringLiteral("Acrobat PDFWriter");
}

PrinterList::PrinterList(const QStringList& systemNames) : m_names(systemNames)
{
    if (!m_names.contains(pdfPrinterName())) m_names.append(pdfPrinterName());
}

int PrinterList::indexOf(const QString& name) const
{
    // The match is case-sensitive.
    return int(m_names.indexOf(name));
}

QString PrinterList::nameAt(int index) const
{
    return index >= 0 && index < m_names.size() ? m_names.at(index) : QString();
}

QString PrinterList::toText() const
{
    QString text;
    for (const QString& name : m_names) text += name + QStringLiteral("\r\n");
    return text;
}

QStringList PrinterList::namesFromText(const QString& text, int maxNames)
{
    QStringList names;
    QString line;
    for (const QChar c : text) {
        if (names.size() >= maxNames) break;
        line += c;
        if (c == u'\n') {
            // For "A\r\nB\r\nC" this yields "A" and "B"; the trailing "C" has no line feed and is
            // dropped.
            names.append(line.left(line.size() - 2));
            line.clear();
        }
    }
    return names;
}

}  // namespace krb
