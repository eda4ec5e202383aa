#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace krb {

// One record of a CSV text and the line (from 1) on which it starts; a quoted field
// may run over several lines, so records and lines do not correspond one to one.
struct CsvRecord
{
    int line = 0;
    QStringList fields;
};

// RFC 4180 CSV as krbtool and the reports' CSV read and write it: fields separated by
// ",", a field holding a comma, a quote, CR or LF is quoted with its quotes doubled,
// records end with CRLF (LF is accepted on input). Text is UTF-8; a BOM at the start of
// the input is skipped. Empty lines between records are skipped, so a record of one empty
// field is written as "" to stay readable.
class CsvCodec
{
public:
    struct ReadResult
    {
        QList<CsvRecord> records;  // the first is the header when the text has one
        QString error;             // empty when the text was read whole
        int errorLine = 0;         // line (from 1) the error refers to
        bool ok() const { return error.isEmpty(); }
    };

    // Reads the whole text. Every record must have as many fields as the first; an
    // unterminated quote, a quote inside an unquoted field, text after a closing quote,
    // a CR not followed by LF and bytes that are not UTF-8 are refused with their line.
    static ReadResult read(const QByteArray& utf8);
    static ReadResult read(QStringView text);

    // One field as written: quoted only when it has to be.
    static QString encodeField(QStringView value);
    // One record without its line end.
    static QString encodeRecord(const QStringList& fields);
    // One record with its line end, as UTF-8 bytes.
    static QByteArray encodeLine(const QStringList& fields);

    static constexpr QStringView kLineEnd = u"\r\n";
};

}  // namespace krb
