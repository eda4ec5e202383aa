/*
 * Limits text to a CP932 byte count by deleting characters just before the cursor until the text
 * fits. If that is not enough, the tail is cut. The result is always reported as Acceptable.
 */
#include "shell/sjis_length_validator.h"

#include "platform/sjis.h"

namespace krb {

SjisLengthValidator::SjisLengthValidator(int maxBytes, QObject* parent)
    : QValidator(parent), m_maxBytes(maxBytes)
{
}

QValidator::State SjisLengthValidator::validate(QString& input, int& pos) const
{
    int bytes = sjisByteLength(input);
    while (bytes > m_maxBytes && pos > 0) {
        // A surrogate pair is one character.
        const int width = pos >= 2 && input.at(pos - 1).isLowSurrogate()
                && input.at(pos - 2).isHighSurrogate() ? 2 : 1;
        bytes -= sjisByteLength(QStringView(input).mid(pos - width, width));
        input.remove(pos - width, width);
        pos -= width;
    }
    // Reached when the cursor hits the start and the text is still too long; then the end of the
    // text is cut instead.
    if (bytes > m_maxBytes) input = cutToSjisBytes(input, m_maxBytes);
    // Clamped because the cut may leave the cursor past the end.
    pos = std::min(pos, int(input.size()));
    return Acceptable;
}

void SjisLengthValidator::fixup(QString& input) const
{
    input = cutToSjisBytes(input, m_maxBytes);
}

}  // namespace krb
