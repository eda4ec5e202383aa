#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace krb {

// How a profile file's bytes are encoded. A file that holds only ASCII counts as CP932,
// the code page such files are native to, so text added later is written in CP932 too.
enum class ProfileEncoding { Cp932, Utf8, Utf8WithBom };

// A Windows-style profile file: "[section]" headers, "key=value" lines, ";" comments,
// CRLF or LF line ends. Section and key names match without regard to case and values
// lose their surrounding blanks. When a key appears more than once, or a section is
// repeated, the first occurrence in file order wins.
//
// Lines that are not changed are kept byte for byte, comments and unknown lines included;
// save() writes back in the encoding and line-end style the file was read in.
class ProfileFile
{
public:
    // Reads the file. Returns false when it cannot be read; the object is then empty,
    // as for a file that does not exist yet (CP932, CRLF).
    bool load(const QString& path);

    QString value(const QString& section, const QString& key,
                  const QString& defaultValue = QString()) const;
    bool contains(const QString& section, const QString& key) const;

    // Replaces the value of an existing key in place, or adds the key at the end of its
    // section, or adds the section at the end of the file. Refuses (returns false and
    // changes nothing) names or values that the file could not read back as given:
    // an empty key, line breaks, "=" or a leading ";" or "[" in the key, "]" in the
    // section, blanks around the value, or characters the file's encoding cannot hold.
    bool setValue(const QString& section, const QString& key, const QString& value);

    // Takes out the line of key in section; false when there was none.
    bool removeValue(const QString& section, const QString& key);

    // Writes the whole file through a temporary file, so a failed write leaves the old
    // file as it was.
    bool save(const QString& path) const;

    ProfileEncoding encoding() const { return m_encoding; }

private:
    enum class Kind { Other, Section, Entry };
    struct Line
    {
        QByteArray raw;  // the line's bytes without its line end
        QByteArray eol;  // "\r\n", "\n", or empty for a last line without one
        Kind kind = Kind::Other;
        QString name;    // section name or key, trimmed
        QString value;   // entry value, trimmed
        qsizetype valueStart = 0;  // where the value may be rewritten in the decoded text
    };

    QString decode(const QByteArray& bytes) const;
    QByteArray encode(const QString& text) const;
    bool encodable(const QString& text) const;
    static void parse(Line& line, const QString& text);
    qsizetype findEntry(const QString& section, const QString& key) const;
    qsizetype insertionPoint(const QString& section) const;
    void insertLine(qsizetype at, const QString& text);
    QByteArray defaultEol() const;

    QList<Line> m_lines;
    ProfileEncoding m_encoding = ProfileEncoding::Cp932;
};

// The value of key in section of the profile file at path, or defaultText when the file,
// the section or the key is missing. Never throws.
QString readProfileString(const QString& path, const QString& section, const QString& key,
                          const QString& defaultText);

}  // namespace krb
