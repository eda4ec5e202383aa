/*
 * Keeps a profile file as a list of Line records, each holding its original bytes and line end
 * plus what parse read from its decoded text. load picks the encoding and cuts the bytes into
 * lines. value, contains and removeValue locate entries with findEntry. setValue checks its input,
 * then rewrites one line or inserts lines through insertLine. save joins the raw bytes and line
 * ends again; only lines that setValue or insertLine produced are re-encoded, so all others go
 * back exactly as read.
 */
#include "platform/profile_file.h"

#include "platform/sjis.h"

#include <QFile>
#include <QSaveFile>

namespace krb {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// Blanks are spaces, tabs and the other control characters, as profile readers treat them.
bool isBlank(QChar c)
{
    // Every code unit up to 0x20 counts, so a stray NUL or form feed is trimmed like a space.
    return c.unicode() <= 0x20;
}

QString trimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    return text.mid(begin, end - begin);
}

bool sameName(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

bool hasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

bool hasHighByte(const QByteArray& bytes)
{
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    }
    return false;
}

}  // namespace

bool ProfileFile::load(const QString& path)
{
    // State is reset first, so a failed read leaves an empty CP932 object.
    m_lines.clear();
    m_encoding = ProfileEncoding::Cp932;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return false;

    if (bytes.startsWith(kUtf8Bom)) {
        m_encoding = ProfileEncoding::Utf8WithBom;
        bytes.remove(0, kUtf8Bom.size());
    } else if (hasHighByte(bytes) && isValidUtf8(bytes)) {
        m_encoding = ProfileEncoding::Utf8;
    }

    // Neither CP932 nor UTF-8 uses the bytes CR and LF inside a character, so the file can
    // be cut into lines before decoding, which lets unchanged lines be written back as read.
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        Line line;
        const qsizetype nl = bytes.indexOf('\n', pos);
        // A last line without "\n" keeps an empty eol, and a final "\n" adds no empty line:
        // "a=1\r\nb=2" gives "a=1" with "\r\n" and "b=2" with none.
        if (nl < 0) {
            line.raw = bytes.mid(pos);
            pos = bytes.size();
        } else {
            line.raw = bytes.mid(pos, nl - pos);
            line.eol = "\n";
            pos = nl + 1;
            if (line.raw.endsWith('\r')) {
                line.raw.chop(1);
                line.eol = "\r\n";
            }
        }
        parse(line, decode(line.raw));
        m_lines.append(line);
    }
    return true;
}

QString ProfileFile::value(const QString& section, const QString& key,
                           const QString& defaultValue) const
{
    const qsizetype at = findEntry(section, key);
    return at < 0 ? defaultValue : m_lines[at].value;
}

bool ProfileFile::contains(const QString& section, const QString& key) const
{
    return findEntry(section, key) >= 0;
}

bool ProfileFile::setValue(const QString& section, const QString& key, const QString& value)
{
    const QString sectionName = trimBlanks(section);
    const QString keyName = trimBlanks(key);
    if (sectionName.isEmpty() || hasLineBreak(sectionName)
        || sectionName.contains(QLatin1Char(']'))) {
        return false;
    }
    if (keyName.isEmpty() || hasLineBreak(keyName) || keyName.contains(QLatin1Char('='))
        || keyName.startsWith(QLatin1Char(';')) || keyName.startsWith(QLatin1Char('['))) {
        return false;
    }
    if (hasLineBreak(value) || trimBlanks(value) != value) return false;
    if (!encodable(sectionName) || !encodable(keyName) || !encodable(value)) return false;

    const qsizetype existing = findEntry(sectionName, keyName);
    if (existing >= 0) {
        Line& line = m_lines[existing];
        // The decoded text up to valueStart keeps the key, "=" and the blanks after it as written:
        // "  Key = old" has valueStart 8 and becomes "  Key = new"; anything after the old value
        // on that line is replaced.
        const QString text = decode(line.raw).left(line.valueStart) + value;
        line.raw = encode(text);
        parse(line, text);
        return true;
    }

    // insertionPoint gives the section's last entry, or its header when it has none, so blank or
    // comment lines after the last entry stay below the new key.
    const qsizetype after = insertionPoint(sectionName);
    const QString entry = keyName + QLatin1Char('=') + value;
    if (after >= 0) {
        insertLine(after + 1, entry);
        return true;
    }
    // A new section at the end is set off by a blank line unless the file already ends with one.
    if (!m_lines.isEmpty() && !decode(m_lines.last().raw).trimmed().isEmpty()) {
        insertLine(m_lines.size(), QString());
    }
    insertLine(m_lines.size(), QLatin1Char('[') + sectionName + QLatin1Char(']'));
    insertLine(m_lines.size(), entry);
    return true;
}

bool ProfileFile::removeValue(const QString& section, const QString& key)
{
    const qsizetype at = findEntry(section, key);
    if (at < 0) return false;
    // Only the first matching line goes; a later duplicate of the key then becomes the one that
    // reads find.
    m_lines.removeAt(at);
    return true;
}

bool ProfileFile::save(const QString& path) const
{
    QByteArray bytes;
    if (m_encoding == ProfileEncoding::Utf8WithBom) bytes = kUtf8Bom;
    for (const Line& line : m_lines) {
        bytes += line.raw;
        bytes += line.eol;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // A short write discards the temporary file, so the old file stays untouched.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString ProfileFile::decode(const QByteArray& bytes) const
{
    if (m_encoding == ProfileEncoding::Cp932) return fromSjis(bytes);
    return QString::fromUtf8(bytes);
}

QByteArray ProfileFile::encode(const QString& text) const
{
    if (m_encoding == ProfileEncoding::Cp932) return toSjis(text);
    return text.toUtf8();
}

bool ProfileFile::encodable(const QString& text) const
{
    // A character that CP932 lacks would come back as "?", so only text that survives
    // the round trip may be written.
    return decode(encode(text)) == text;
}

void ProfileFile::parse(Line& line, const QString& text)
{
    // Every field is reset because setValue re-parses a Line that already holds values.
    line.kind = Kind::Other;
    line.name.clear();
    line.value.clear();
    line.valueStart = 0;

    const QString trimmed = trimBlanks(text);
    if (trimmed.startsWith(QLatin1Char(';'))) return;
    if (trimmed.startsWith(QLatin1Char('['))) {
        // A header missing its "]" still ends the previous section, so its keys are not
        // taken for that section's.
        const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
        line.kind = Kind::Section;
        // Blanks inside the brackets are dropped, so "[ Acrobat PDFWriter ]" names "Acrobat
        // PDFWriter"; with no "]" the whole rest of the line is the name.
        line.name = trimBlanks(trimmed.mid(1, close < 0 ? -1 : close - 1));
        return;
    }
    // The key ends at the first "=", so a value may itself contain "="; a line with no "=" or with
    // an empty key stays Other.
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq < 0) return;
    const QString key = trimBlanks(text.left(eq));
    if (key.isEmpty()) return;
    line.kind = Kind::Entry;
    line.name = key;
    line.value = trimBlanks(text.mid(eq + 1));
    qsizetype start = eq + 1;
    while (start < text.size() && isBlank(text[start])) ++start;
    line.valueStart = start;
}

qsizetype ProfileFile::findEntry(const QString& section, const QString& key) const
{
    const QString sectionName = trimBlanks(section);
    const QString keyName = trimBlanks(key);
    bool inSection = false;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        if (line.kind == Kind::Section) {
            // Each header switches inSection, so entries before any header belong to no section,
            // and a repeated section is searched again after its first copy.
            inSection = sameName(line.name, sectionName);
        } else if (inSection && line.kind == Kind::Entry && sameName(line.name, keyName)) {
            return i;
        }
    }
    return -1;
}

qsizetype ProfileFile::insertionPoint(const QString& section) const
{
    qsizetype i = 0;
    while (i < m_lines.size()
           && !(m_lines[i].kind == Kind::Section && sameName(m_lines[i].name, section))) {
        ++i;
    }
    if (i == m_lines.size()) return -1;
    qsizetype last = i;
    for (++i; i < m_lines.size() && m_lines[i].kind != Kind::Section; ++i) {
        if (m_lines[i].kind == Kind::Entry) last = i;
    }
    return last;
}

void ProfileFile::insertLine(qsizetype at, const QString& text)
{
    Line line;
    line.raw = encode(text);
    // The first line end found in the file is reused, or CRLF for a file that has none yet.
    line.eol = defaultEol();
    // A file that ended without a line end keeps ending so.
    if (at == m_lines.size() && at > 0 && m_lines[at - 1].eol.isEmpty()) {
        m_lines[at - 1].eol = line.eol;
        line.eol.clear();
    }
    parse(line, text);
    m_lines.insert(at, line);
}

QByteArray ProfileFile::defaultEol() const
{
    for (const Line& line : m_lines) {
        if (!line.eol.isEmpty()) return line.eol;
    }
    return "\r\n";
}

QString readProfileString(const QString& path, const QString& section, const QString& key,
                          const QString& defaultText)
{
    try {
        ProfileFile file;
        if (!file.load(path)) return defaultText;
        return file.value(section, key, defaultText);
    } catch (...) {
        return defaultText;
    }
}

}  // namespace krb
