#pragma once

#include <QFlags>
#include <QObject>
#include <QString>

namespace krb {

class DbEdit;
class MessageLayer;

// The date rule of an entry field bound to a date column.
//
// Entering the field shows its date as the eight digits yyyymmdd. Leaving it reads what
// was typed (y/m/d, yyyymmdd or yymmdd), writes it to the bound field as yyyy/mm/dd and
// shows it so; accepted() then tells the screen. An entry that is no date is refused
// with unreadableMessage() in an information box, and the field takes the focus back.
// An emptied field is the entry field's own business and is written as it is.
//
// The rule watches the field's focus itself. Focus moves caused by another window or a
// popup neither enter nor leave the field. While a date field is being left no date
// field is entered or left: taking the focus back, or a message box, moves the focus
// through other fields that were never really left. Screens check leaveInProgress() to
// treat their other fields the same way.
//
// Attaches itself to the edit, which owns it.
class DateField : public QObject
{
    Q_OBJECT

public:
    // Where the screens differ in the details of the rule.
    enum class Option {
        // The window getting the focus back counts as entering the field too.
        EnterOnActivation = 0x1,
        // Blanks are an entry like any other and refused as no date; an entry that is no
        // date is dropped from view when the field is entered.
        Strict = 0x2,
        // A refused entry is not written to the field, which keeps its last date.
        KeepLastDate = 0x4,
    };
    Q_DECLARE_FLAGS(Options, Option)

    DateField(DbEdit* edit, MessageLayer& messages, Options options = {});

    // Shows the date as entering the field does, for a field that already had the focus
    // before its window became active.
    void showForEditing();

    // Whether text would pass on leaving: blank, or a date.
    static bool readable(const QString& text);
    static QString unreadableMessage();
    static bool leaveInProgress();

signals:
    void entered();
    // Left with a date, which the field now holds as yyyy/mm/dd; also when it held it
    // before.
    void accepted(const QString& date);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // False when the entry was refused and the field has the focus back.
    bool leave();
    void write(const QString& date);

    DbEdit* m_edit;
    MessageLayer& m_messages;
    Options m_options;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DateField::Options)

}  // namespace krb
