#pragma once

#include <QValidator>

namespace krb {

// Keeps a line edit's text within a number of CP932 bytes. What does not fit is cut
// from the text just typed or pasted (the characters before the cursor), so typing
// past the limit changes nothing and a long paste or input-method commit is shortened.
class SjisLengthValidator : public QValidator
{
    Q_OBJECT

public:
    explicit SjisLengthValidator(int maxBytes, QObject* parent = nullptr);

    int maxBytes() const { return m_maxBytes; }

    State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

private:
    int m_maxBytes;
};

}  // namespace krb
