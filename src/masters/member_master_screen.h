#pragma once

#include "shell/master_screen.h"

namespace krb {

class DbEdit;

// GTN1100 member master maintenance: every member in a list, one edit area, and one
// commit of all marked rows. Member codes are numbered, never typed; names and
// abbreviations lose their surrounding blanks and every full-width space.
class TfrmGTN1100 : public MasterScreen
{
    Q_OBJECT

public:
    explicit TfrmGTN1100(const ScreenContext& context, QWidget* parent = nullptr);

    static QString caption();

    DbEdit* dedSyubetsuCD() const { return m_code; }
    DbEdit* dedSyubetsuNM() const { return m_name; }
    DbEdit* dedKaiinRyakusyo() const { return m_abbr; }

    // Name and abbreviation as they are kept: blanks and control characters trimmed at
    // both ends, full-width spaces removed everywhere.
    static QString normalisedName(const QString& text);

protected:
    // What the registration dialog changes: its own captions and a longer name.
    struct Variant
    {
        QString programId;
        QString caption;
        QString identification;
        int nameBytes;
    };
    TfrmGTN1100(const ScreenContext& context, const Variant& variant, QWidget* parent);

    void entryEnter(int index) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static Definition definition(const Variant& variant);
    // Writes the field's typed text into the edit row, then its normalised form.
    void normalise(DbEdit* edit);

    DbEdit* m_code = nullptr;
    DbEdit* m_name = nullptr;
    DbEdit* m_abbr = nullptr;
};

}  // namespace krb
