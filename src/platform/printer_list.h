#pragma once

#include <QString>
#include <QStringList>

namespace krb {

// The printers reports can go to, in the order reports number them: the system's
// printers followed by the built-in PDF printer, which writes a PDF file instead of paper
// so that a machine without printers can still produce every report.
class PrinterList
{
public:
    // The most names the printer drop-downs take.
    static constexpr int kMaxNames = 100;

    static QString pdfPrinterName();  // "Acrobat PDFWriter"

    PrinterList() : PrinterList(QStringList{}) {}
    // systemNames: the installed printers; the PDF printer is appended unless present.
    explicit PrinterList(const QStringList& systemNames);

    const QStringList& names() const { return m_names; }
    int count() const { return int(m_names.size()); }
    // The position of name, exactly as listed; -1 when it is not installed.
    int indexOf(const QString& name) const;
    // Empty for a position outside the list.
    QString nameAt(int index) const;
    bool isPdfPrinter(int index) const { return nameAt(index) == pdfPrinterName(); }

    // The list as one text, every name ended by CR LF.
    QString toText() const;
    // Reads such a text as the printer drop-downs do: character by character, and at each
    // line feed the line collected so far (its CR LF included) less its last two
    // characters becomes a name. Text after the last line feed is not a name. Stops at
    // maxNames names.
    static QStringList namesFromText(const QString& text, int maxNames = kMaxNames);

private:
    QStringList m_names;
};

}  // namespace krb
