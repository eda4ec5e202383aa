/*
 * Parses CSV text into records and writes fields and records back in the same dialect. The byte
 * entry strips a UTF-8 BOM, finds the first line holding invalid UTF-8 if the bytes are not valid,
 * and otherwise hands the decoded text to the text reader. That reader walks the characters once,
 * keeping a line counter, and requires every record to have as many fields as the first. Every
 * error is returned through failure() as a ReadResult with its line.
 */
#include "data/csv_codec.h"

#include "platform/sjis.h"

namespace krb {

namespace {

// The characters that end an unquoted field; encodeField quotes any field containing one of these
// or a quote.
bool endsUnquoted(QChar c)
{
    return c == u',' || c == u'\n' || c == u'\r';
}

CsvCodec::ReadResult failure(int line, const QString& what)
{
    CsvCodec::ReadResult r;
    r.errorLine = line;
    r.error = QStringLiteral("%1 行目: %2").arg(line).arg(what);
    return r;
}

}  // namespace

CsvCodec::ReadResult CsvCodec::read(const QByteArray& utf8)
{
    QByteArray bytes = utf8;
    // The BOM is removed before validation so its bytes are neither checked nor decoded.
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    if (!isValidUtf8(bytes)) {
        // No multi-byte sequence contains LF, so checking line by line finds the line.
        const QList<QByteArray> lines = bytes.split('\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (!isValidUtf8(lines[i])) {
                return failure(int(i) + 1,
                               QStringLiteral("UTF-8 ではない文字があります"
                                              "（Shift_JIS の CSV は UTF-8 に変換してください）"));
            }
        }
    }
    return read(QStringView(QString::fromUtf8(bytes)));
}

CsvCodec::ReadResult CsvCodec::read(QStringView text)
{
    ReadResult result;
    const qsizetype n = text.size();
    // A leading U+FEFF in already decoded text is skipped as well.
    qsizetype i = (n > 0 && text[0] == QChar(0xFEFF)) ? 1 : 0;
    int line = 1;
    // Field count of the first record, -1 until one is read; a header row therefore fixes the
    // width for every later row.
    qsizetype width = -1;

    while (i < n) {
        // Blank lines between records carry no record.
        if (text[i] == u'\n') {
            ++i;
            ++line;
            continue;
        }
        // A lone CR is not skipped here; it starts a record whose first field is empty, which then
        // fails the CR-without-LF check.
        if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n') {
            i += 2;
            ++line;
            continue;
        }

        CsvRecord record;
        record.line = line;
        for (;;) {
            QString field;
            if (i < n && text[i] == u'"') {
                // An unterminated quote is reported on the line where it opened, not at the end of
                // the text.
                const int quoteLine = line;
                ++i;
                for (;;) {
                    if (i >= n) return failure(quoteLine, QStringLiteral("引用符が閉じていません"));
                    const QChar c = text[i];
                    if (c == u'"') {
                        // A doubled quote inside quotes is one literal quote: "a""b" yields a"b.
                        if (i + 1 < n && text[i + 1] == u'"') {
                            field += u'"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    // A newline inside quotes stays in the field but still advances line, so later
                    // records report their true starting line.
                    if (c == u'\n') ++line;
                    field += c;
                    ++i;
                }
                // Only a comma, CR, LF or the end may follow a closing quote; "ab"c is refused.
                if (i < n && !endsUnquoted(text[i]))
                    return failure(line, QStringLiteral("閉じた引用符の後に文字があります"));
            } else {
                const qsizetype start = i;
                while (i < n && !endsUnquoted(text[i])) {
                    if (text[i] == u'"')
                        return failure(
                            line, QStringLiteral("引用符で囲まれていない項目に引用符があります"));
                    ++i;
                }
                field = text.mid(start, i - start).toString();
            }
            record.fields << field;

            // The end of the text ends the last record even without a line end; "a," still yields
            // a final empty field, because the comma branch loops once more with i at n.
            if (i >= n) break;
            if (text[i] == u',') {
                ++i;
                continue;
            }
            // CR must be followed by LF; the shared step below then skips the LF, so CRLF and LF
            // end a record alike.
            if (text[i] == u'\r') {
                if (i + 1 >= n || text[i + 1] != u'\n')
                    return failure(line, QStringLiteral("CR の後に LF がありません"));
                ++i;
            }
            ++i;  // the LF
            ++line;
            break;
        }

        if (width < 0) {
            width = record.fields.size();
        } else if (record.fields.size() != width) {
            return failure(record.line, QStringLiteral("項目が %1 個あります（見出しは %2 個）")
                                            .arg(record.fields.size())
                                            .arg(width));
        }
        result.records << std::move(record);
    }
    return result;
}

QString CsvCodec::encodeField(QStringView value)
{
    bool quote = false;
    for (QChar c : value) {
        if (c == u'"' || endsUnquoted(c)) {
            quote = true;
            break;
        }
    }
    if (!quote) return value.toString();
    QString out;
    out.reserve(value.size() + 2);
    out += u'"';
    for (QChar c : value) {
        if (c == u'"') out += u'"';
        out += c;
    }
    out += u'"';
    return out;
}

QString CsvCodec::encodeRecord(const QStringList& fields)
{
    // A lone empty field would be an empty line, which the reader skips.
    if (fields.size() == 1 && fields.front().isEmpty()) return QStringLiteral("\"\"");
    // Fields are joined by commas with no trailing separator; an empty list gives empty text.
    QString out;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0) out += u',';
        out += encodeField(fields[i]);
    }
    return out;
}

QByteArray CsvCodec::encodeLine(const QStringList& fields)
{
    // Lines always end with CRLF, and the whole line is encoded as UTF-8.
    return (encodeRecord(fields) + kLineEnd.toString()).toUtf8();
}

}  // namespace krb
