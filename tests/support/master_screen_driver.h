#pragma once

#include "screen_test.h"
#include "screen_test_env.h"
#include "shell/field_colour.h"
#include "shell/master_screen.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <utility>

class QPushButton;

namespace krb {
class DbEdit;
}

namespace krb::test {

// Drives a master maintenance screen (a MasterScreen, or a window that holds one) with the
// keyboard, the way the clerk does, on a ScreenTestEnv of its own: fields and buttons are
// named by their object names, the list and the edit area are read by field name, and the
// questions F11 and taking a row ask are answered as told. Helpers that check something
// record a test failure the way QCOMPARE does; the test goes on from there.
class MasterScreenDriver
{
public:
    using Answer = MessageLayer::Answer;
    using Kind = ScriptedMessages::Kind;

    // How F11 ends.
    enum class CommitEnd {
        Updated,         // the question answered Yes, then "正常に更新されました。"
        Kept,            // the question answered No: nothing sent
        NoChanges,       // no question, "データに変更がありません。"
        Refused,         // the question answered Yes, then the error dialog
        ConnectionLost,  // the question answered Yes, then the box of the lost session
        RowRefused,      // the edit row fails its checks first: the error dialog, no question
    };

    static inline const QString kDiscardQuestion =
        QStringLiteral("編集を破棄します。よろしいですか？");
    static inline const QString kExitQuestion = QStringLiteral("強制終了します。よろしいですか？");

    // stored: the main table the screen maintains; commitQuestion: what F11 asks.
    MasterScreenDriver(ClientTable MainTables::*stored, QString commitQuestion);
    ~MasterScreenDriver();

    ScreenTestEnv env;

    // ---- the main table behind the screen ----
    ClientTable& stored() { return env.tables.*m_stored; }
    // Appends rows of text values (see fillTable).
    void store(const QList<QStringList>& rows);
    // Empties the table, then appends rows.
    void replaceStored(const QList<QStringList>& rows);
    QStringList storedValues(const QString& field);

    // ---- the window ----
    // Makes the window W from the environment's context and args; a window made before is
    // destroyed first. W is a MasterScreen or holds one.
    template <class W, class... Args>
    W* make(Args&&... args)
    {
        close();
        auto window = std::make_unique<W>(env.context(), std::forward<Args>(args)...);
        W* made = window.get();
        m_window = std::move(window);
        return made;
    }
    // Shows the window made last and waits until it is active; fails the test when it never
    // is. Showing a master screen loads its list.
    void show();
    // make, then show.
    template <class W, class... Args>
    W* open(Args&&... args)
    {
        W* made = make<W>(std::forward<Args>(args)...);
        show();
        return made;
    }
    // Destroys the window.
    void close();
    QWidget* window() const { return m_window.get(); }
    MasterScreen* screen() const;

    // ---- fields, buttons and keys ----
    // The window's widget, edit or button of that object name (it must exist).
    QWidget* widget(const QString& objectName) const;
    DbEdit* edit(const QString& objectName) const;
    QPushButton* button(const QString& objectName) const;
    // The focused widget's object name; empty when nothing has the focus.
    static QString focusedName();
    void focus(const QString& objectName) const;
    // Empties the field with the keyboard and types text; fails unless it has the focus.
    void retype(const QString& objectName, const QString& text) const;
    // retype, then Enter.
    void enter(const QString& objectName, const QString& text) const;
    static void pressEnter(int times = 1);
    // Focuses the button and presses Enter on it.
    void pressButton(const QString& objectName) const;
    // Presses key expecting the yes/no question answered with answer.
    void pressAnswering(Qt::Key key, const QString& question, Answer answer);

    // ---- the edit row and the list ----
    // Enter on "明細ｾｯﾄ", where Enter in the last field took the focus; fails elsewhere.
    static void enterAtSetButton();
    // Types each text over its field (object name, text) and presses Enter, from the
    // focused field on, then Enter on "明細ｾｯﾄ".
    void keyRow(const QList<std::pair<QString, QString>>& fieldTexts) const;
    // "明細ｾｯﾄ", "明細ｸﾘｱ" and "明細削除" (which marks a listed row or takes the mark off).
    void setEditRow() const { pressButton(QStringLiteral("btnMesaiSet")); }
    void clearEditRow() const { pressButton(QStringLiteral("btnMesaiClear")); }
    void deleteRow() const { pressButton(QStringLiteral("btnMesaiSakujyo")); }
    // Moves the list to row (from 1) with the keyboard and takes it into the edit area with
    // Enter. The edit area holds edits (its numbered key counts), so the question whether
    // to discard them comes first; it is answered Yes.
    void takeRow(int row);
    // takeRow where the edit area was emptied without numbering, so no question comes.
    void takeRowUnasked(int row);
    // Presses F11 and answers or expects what the end asks for; the rows of the error
    // dialog when it ends with one, else nothing.
    QStringList commit(CommitEnd end);

    // ---- what the screen shows ----
    int listCount() const;
    QStringList listValues(const QString& field) const;
    // The value in row (from 1); empty past the end.
    QString listValue(int row, const QString& field) const;
    // The list as loaded.
    QStringList loadedValues(const QString& field) const;
    // Each list row's marks: "I" added, "U" changed, "D" marked for deletion, in that
    // order; a mark holding anything but "1" shows with its value ("U=0").
    QStringList rowMarks() const;
    // The edit row's value.
    QString editValue(const QString& field) const;
    // The "PID：" line.
    QString identification() const;
    QStringList columnTitles() const;
    FieldColour colour(const QString& objectName) const { return fieldColour(widget(objectName)); }
    // The object names of the edits painted red by a failed check, sorted.
    QStringList redFields() const;
    // Fails with the scripted messages' failures so far.
    void verifyMessages() const;

private:
    ClientTable MainTables::*m_stored;
    QString m_commitQuestion;
    std::unique_ptr<QWidget> m_window;
};

}  // namespace krb::test
