/*
 * Tests the message layer in two ways. One is the scripted fake, ScriptedMessages: it records
 * every message shown to it, matches each one against queued expectations by kind and text
 * fragment, and collects failure texts in order. The other is the real Qt layer: a zero-delay
 * timer reads each modal QMessageBox's title, text, icon and buttons, then dismisses the box. Data
 * rows write calls and scripts as "kind|text|answer" strings, and the helpers in the anonymous
 * namespace turn them into enums and layer calls.
 */
#include "refusal_texts.h"
#include "scripted_messages.h"
#include "shell/messages.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using krb::MessageLayer;
using krb::test::ScriptedMessages;
using Kind = ScriptedMessages::Kind;
using Answer = MessageLayer::Answer;

// Registers Kind with Qt's metatype system so it can be carried in a QVariant.
Q_DECLARE_METATYPE(ScriptedMessages::Kind)

namespace {

// Maps the lower-case kind names used in data rows to Kind. No name maps to Kind::Dialog, so
// dialogs can only be scripted directly through onDialog.
Kind kindOf(const QString& name)
{
    static const QHash<QString, Kind> kinds = {
        {"info", Kind::Info},   {"error", Kind::Error},         {"confirm", Kind::Confirm},
        {"notice", Kind::Notice},
        {"yesno", Kind::YesNo}, {"yesnocancel", Kind::YesNoCancel},
    };
    // Catches a mistyped name in debug builds only. Without asserts, value() gives a
    // default-constructed Kind instead.
    Q_ASSERT(kinds.contains(name));
    return kinds.value(name);
}

// The names are capitalised to match answerText, so scripted answers and observed answers compare
// as the same strings.
Answer answerOf(const QString& name)
{
    static const QHash<QString, Answer> answers = {
        {"Ok", Answer::Ok}, {"Cancel", Answer::Cancel}, {"Yes", Answer::Yes}, {"No", Answer::No}};
    Q_ASSERT(answers.contains(name));
    return answers.value(name);
}

// Inverse of answerOf. The empty string after the switch is reached only for a value outside the
// four enumerators.
QString answerText(Answer a)
{
    switch (a) {
    case Answer::Ok: return QStringLiteral("Ok");
    case Answer::Cancel: return QStringLiteral("Cancel");
    case Answer::Yes: return QStringLiteral("Yes");
    case Answer::No: return QStringLiteral("No");
    }
    return {};
}

// Makes one call on the layer as "kind|text" and gives the answer as text.
QString call(MessageLayer& layer, const QString& line)
{
    // section(…, 0, 0) takes the text before the first '|', and section(…, 1) takes everything
    // after it, so the message may itself contain '|'. For example, "info|a|b" gives kind "info"
    // and text "a|b".
    const Kind kind = kindOf(line.section(QLatin1Char('|'), 0, 0));
    const QString text = line.section(QLatin1Char('|'), 1);
    switch (kind) {
    // The four plain kinds return nothing, so "Ok" stands in as their answer to fit the answers
    // column.
    case Kind::Info: layer.info(text); return QStringLiteral("Ok");
    case Kind::Error: layer.error(text); return QStringLiteral("Ok");
    case Kind::Confirm: layer.confirm(text); return QStringLiteral("Ok");
    case Kind::Notice: layer.notice(text); return QStringLiteral("Ok");
    case Kind::YesNo: return layer.askYesNo(text) ? QStringLiteral("Yes") : QStringLiteral("No");
    case Kind::YesNoCancel: return answerText(layer.askYesNoCancel(text));
    // A dialog is not a text call, so it falls through to the empty string.
    case Kind::Dialog: break;
    }
    return {};
}


}  // namespace

// QTest runs each slot that has a matching _data slot once per data row, and the row's columns are
// read with QFETCH.
class TestMessages : public QObject
{
    Q_OBJECT

private slots:
    void refusals_data();
    void refusals();
    void script_data();
    void script();
    void scriptedDialog();
    void unexpectedDialog();
    void messageBoxes_data();
    void messageBoxes();
    void lineBreaks_data();
    void lineBreaks();
    void secondStartShowsOneBlankLine();
    void longLinesBreakAfterASentence();
};

// Each row says whether the system variant is used, gives the text passed in, and gives the
// expected title. It also gives the full text expected on screen, which is the input followed by
// fixed trailing lines.
void TestMessages::refusals_data()
{
    QTest::addColumn<bool>("system");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");

    const QString inputOpen = QStringLiteral("『主催名入力』 画面を閉じてください。");
    const QString allOpen = QStringLiteral("すべての画面を閉じてください。");
    QTest::newRow("processing") << false << inputOpen << "処理エラー"
                                << inputOpen + krb::test::kProcErrLines;
    QTest::newRow("system") << true << allOpen << "システムエラー"
                            << allOpen + krb::test::kSysErrLines;
}

void TestMessages::refusals()
{
    QFETCH(bool, system);
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(QString, shown);

    ScriptedMessages messages;
    // The expectation holds only the input text. It still matches because scripted expectations
    // match by containment, and the helper appends extra lines after it.
    messages.expect(Kind::Error, text);
    if (system) krb::MesSysErr(messages, text);
    else krb::MesProcErr(messages, text);

    QVERIFY2(messages.verifyDone(), qPrintable(messages.failureText()));
    QCOMPARE(messages.shown().size(), 1);
    QCOMPARE(messages.shown()[0].kind, Kind::Error);
    QCOMPARE(messages.shown()[0].text, shown);
    QCOMPARE(messages.shown()[0].title, title);
}

void TestMessages::script_data()
{
    QTest::addColumn<QStringList>("script");    // "kind|text contained|answer"
    QTest::addColumn<QStringList>("calls");     // "kind|text"
    QTest::addColumn<QStringList>("answers");   // what each call got
    QTest::addColumn<QStringList>("failures");  // a part of each failure, in order

    // The answers in the script are handed back in order, and since every call matches, no failure
    // is reported.
    QTest::newRow("all as scripted")
        << QStringList{"yesno|破棄します|Yes", "info|完了|Ok", "yesnocancel|保存|No"}
        << QStringList{"yesno|編集を破棄します。よろしいですか？", "info|更新が完了しました。",
                       "yesnocancel|変更を保存しますか？"}
        << QStringList{"Yes", "Ok", "No"} << QStringList{};
    QTest::newRow("no answered no")
        << QStringList{"yesno|強制終了|No"} << QStringList{"yesno|強制終了します。"}
        << QStringList{"No"} << QStringList{};
    QTest::newRow("wrong kind")
        << QStringList{"error|会員ＣＤＳ|Ok"} << QStringList{"confirm|会員ＣＤＳ がありません"}
        << QStringList{"Ok"}
        << QStringList{"expected error containing \"会員ＣＤＳ\", got confirm",
                       "never shown: error"};
    // The mismatched question gets No rather than the scripted Yes. The expectation stays pending,
    // so it also yields a second "never shown" failure.
    QTest::newRow("wrong text gets the safe answer")
        << QStringList{"yesno|強制終了|Yes"} << QStringList{"yesno|編集を破棄します。"}
        << QStringList{"No"}
        << QStringList{"got askYesNo \"編集を破棄します。\"", "never shown: askYesNo"};
    // The non-matching info is reported but does not consume the expectation. The next info
    // therefore still matches "完了", and the question after it gets Yes.
    QTest::newRow("stray message leaves the script in step")
        << QStringList{"info|完了|Ok", "yesno|終了|Yes"}
        << QStringList{"info|途中経過", "info|完了しました", "yesno|終了しますか"}
        << QStringList{"Ok", "Ok", "Yes"}
        << QStringList{"expected info containing \"完了\", got info \"途中経過\""};
    QTest::newRow("unexpected question is cancelled")
        << QStringList{} << QStringList{"yesnocancel|保存しますか"} << QStringList{"Cancel"}
        << QStringList{"unexpected askYesNoCancel \"保存しますか\""};
    QTest::newRow("expected message never shown")
        << QStringList{"confirm|会員ＣＤＳ がありません|Ok"} << QStringList{}
        << QStringList{} << QStringList{"never shown: confirm containing \"会員ＣＤＳ"};
    // Cancel cannot be returned from askYesNo, so the fake reports it and answers No.
    QTest::newRow("answer the question cannot give")
        << QStringList{"yesno|削除|Cancel"} << QStringList{"yesno|削除しますか"}
        << QStringList{"No"} << QStringList{"answer Cancel is not possible for askYesNo"};
}

void TestMessages::script()
{
    QFETCH(QStringList, script);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, failures);

    ScriptedMessages messages;
    for (const QString& line : script) {
        // Unlike call(), split is used here, so script text must not contain '|'. A line with
        // fewer than three parts would index past the list.
        const QStringList parts = line.split(QLatin1Char('|'));
        messages.expect(kindOf(parts[0]), parts[1], answerOf(parts[2]));
    }
    QStringList got;
    for (const QString& c : calls) got << call(messages, c);
    QCOMPARE(got, answers);

    const QStringList reported = messages.failures();
    QCOMPARE(reported.size(), failures.size());
    // Failures are matched by substring and by position, so both their order and their count are
    // checked.
    for (qsizetype i = 0; i < failures.size(); ++i)
        QVERIFY2(reported[i].contains(failures[i]), qPrintable(reported[i]));
    // verifyDone is expected to succeed exactly when no failure was reported.
    QCOMPARE(messages.verifyDone(), failures.isEmpty());

    // shown records every call, whether or not it matched, so its length equals the number of
    // calls.
    QCOMPARE(messages.shown().size(), calls.size());
    for (qsizetype i = 0; i < calls.size(); ++i) {
        QCOMPARE(messages.shown()[i].kind, kindOf(calls[i].section(QLatin1Char('|'), 0, 0)));
        QCOMPARE(messages.shown()[i].text, calls[i].section(QLatin1Char('|'), 1));
    }
}

// The handler's return value becomes the result of execDialog. The dialog is visible while the
// handler runs and is hidden once execDialog returns. The expectation matches the window title by
// the fragment "パスワード".
void TestMessages::scriptedDialog()
{
    ScriptedMessages messages;
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("パスワード入力"));
    bool visibleInHandler = false;
    messages.expect(Kind::Info, QStringLiteral("前"));
    messages.onDialog(
        [&](QDialog& d) {
            visibleInHandler = d.isVisible();
            return 7;
        },
        QStringLiteral("パスワード"));

    // This info consumes the first expectation through its "前" fragment, so the dialog expectation
    // is next in line.
    messages.info(QStringLiteral("前の知らせ"));
    QCOMPARE(messages.execDialog(dialog), 7);
    QVERIFY(visibleInHandler);
    QVERIFY(!dialog.isVisible());
    QVERIFY2(messages.verifyDone(), qPrintable(messages.failureText()));
    QCOMPARE(messages.shown().size(), 2);
    QCOMPARE(messages.shown()[1].kind, Kind::Dialog);
    // For a dialog, shown records the window title as its text.
    QCOMPARE(messages.shown()[1].text, QStringLiteral("パスワード入力"));
}

// The title does not contain the expected fragment, so the handler is not used. execDialog gives
// Rejected, and two failures follow: the mismatch and the expectation still pending.
void TestMessages::unexpectedDialog()
{
    ScriptedMessages messages;
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("商品検索"));
    messages.onDialog([](QDialog&) { return int(QDialog::Accepted); },
                      QStringLiteral("会員検索"));
    QCOMPARE(messages.execDialog(dialog), int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(messages.failures().size(), 2);
    QVERIFY(messages.failures()[0].contains(QStringLiteral("got dialog \"商品検索\"")));
    QVERIFY(messages.failures()[1].contains(QStringLiteral("never shown: dialog")));

    // reset clears both the failures and the record of shown messages, so verifyDone succeeds
    // again.
    messages.reset();
    QVERIFY(messages.verifyDone());
    QVERIFY(messages.shown().isEmpty());
}

// defaultYes only affects the yesno rows. The yesnocancel rows are always called without a default
// and expect "はい(&Y)" as the default button.
void TestMessages::messageBoxes_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("defaultYes");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QStringList>("buttons");  // captions in the box
    QTest::addColumn<QString>("defaultButton");
    QTest::addColumn<QString>("press");  // caption to click; empty: press Enter
    QTest::addColumn<QString>("result");

    const QStringList ok{"OK"};
    const QStringList yesNo{"はい(&Y)", "いいえ(&N)"};
    const QStringList yesNoCancel{"はい(&Y)", "いいえ(&N)", "キャンセル"};
    QTest::newRow("info") << "info" << true << int(QMessageBox::Information) << ok << "OK"
                          << "" << "Ok";
    QTest::newRow("error") << "error" << true << int(QMessageBox::Critical) << ok << "OK"
                           << "" << "Ok";
    QTest::newRow("confirm") << "confirm" << true << int(QMessageBox::Warning) << ok << "OK"
                             << "" << "Ok";
    QTest::newRow("notice") << "notice" << true << int(QMessageBox::Question) << ok << "OK"
                            << "" << "Ok";
    QTest::newRow("yes by default") << "yesno" << true << int(QMessageBox::Question) << yesNo
                                    << "はい(&Y)" << "" << "Yes";
    QTest::newRow("no by default") << "yesno" << false << int(QMessageBox::Question) << yesNo
                                   << "いいえ(&N)" << "" << "No";
    QTest::newRow("no clicked") << "yesno" << true << int(QMessageBox::Question) << yesNo
                                << "はい(&Y)" << "いいえ(&N)" << "No";
    QTest::newRow("three answers, yes") << "yesnocancel" << true << int(QMessageBox::Question)
                                        << yesNoCancel << "はい(&Y)" << "" << "Yes";
    QTest::newRow("three answers, no") << "yesnocancel" << true << int(QMessageBox::Question)
                                       << yesNoCancel << "はい(&Y)" << "いいえ(&N)" << "No";
    QTest::newRow("three answers, cancel")
        << "yesnocancel" << true << int(QMessageBox::Question) << yesNoCancel << "はい(&Y)"
        << "キャンセル" << "Cancel";
}

void TestMessages::messageBoxes()
{
    QFETCH(QString, kind);
    QFETCH(bool, defaultYes);
    QFETCH(int, icon);
    QFETCH(QStringList, buttons);
    QFETCH(QString, defaultButton);
    QFETCH(QString, press);
    QFETCH(QString, result);

    krb::QtMessageLayer layer;
    QString title, text, defaultCaption;
    QStringList captions;
    int shownIcon = -1;
    // The single-shot timer is queued before the blocking call, so it fires inside the box's own
    // event loop while the box is the active modal widget. An empty press sends Enter, which
    // triggers the default button; otherwise the button whose caption equals press is clicked.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        title = box->windowTitle();
        text = box->text();
        shownIcon = int(box->icon());
        for (QAbstractButton* b : box->buttons()) captions << b->text();
        if (box->defaultButton()) defaultCaption = box->defaultButton()->text();
        if (press.isEmpty()) {
            QTest::keyClick(box, Qt::Key_Return);
            return;
        }
        for (QAbstractButton* b : box->buttons())
            if (b->text() == press) b->click();
    });

    // Lone carriage returns are used on purpose, and the box is expected to show them as line
    // feeds.
    const QString message = QStringLiteral("一行目\r\r二行目\r");
    QString got;
    if (kind == QLatin1String("yesno"))
        got = layer.askYesNo(message, {}, defaultYes) ? QStringLiteral("Yes")
                                                      : QStringLiteral("No");
    else if (kind == QLatin1String("yesnocancel"))
        got = answerText(layer.askYesNoCancel(message));
    else
        got = call(layer, kind + QLatin1Char('|') + message);

    QCOMPARE(got, result);
    QCOMPARE(title, QStringLiteral("カルネダ"));
    QCOMPARE(text, QStringLiteral("一行目\n\n二行目\n"));
    QCOMPARE(shownIcon, icon);
    // Sorting both lists makes the check ignore the order in which the box lays out its buttons.
    captions.sort();
    buttons.sort();
    QCOMPARE(captions, buttons);
    QCOMPARE(defaultCaption, defaultButton);
}

// The rows show the rules: a CR LF or LF CR pair counts as one break, and a lone CR or LF is one
// break. With "A\r\n\rB", the pair "\r\n" is taken first, then the remaining "\r" gives a second
// break, giving "A\n\nB".
void TestMessages::lineBreaks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    QTest::newRow("line feed, carriage return") << "A\n\r\n\rB" << "A\n\nB";
    QTest::newRow("carriage return, line feed") << "A\r\n\r\nB" << "A\n\nB";
    QTest::newRow("carriage returns alone") << "A\r\rB\r" << "A\n\nB\n";
    QTest::newRow("line feeds alone") << "A\n\nB" << "A\n\nB";
    QTest::newRow("pairs taken left to right") << "A\r\n\rB" << "A\n\nB";
    QTest::newRow("no breaks") << "ABC" << "ABC";
}

void TestMessages::lineBreaks()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(krb::boxText(text), shown);
}

// A long message is broken after a sentence, never inside a word by the box's own wrap.
void TestMessages::longLinesBreakAfterASentence()
{
    krb::QtMessageLayer layer;
    QString text;
    bool wrapped = true;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        text = box->text();
        // If no child label with this object name is found, wrapped stays true and the check after
        // the call fails.
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
            wrapped = label->wordWrap();
        QTest::keyClick(box, Qt::Key_Return);
    });
    const QString original = QStringLiteral("100000 は項目 '数量' に適した値ではありません。"
                                            "-99999.9999 から 99999.9999 の範囲が許されます");
    layer.error(original);

    QVERIFY2(!wrapped, qPrintable(text));
    // Every break comes after "。" or "、", or at a blank (which it takes the place of).
    const QStringList lines = text.split(u'\n');
    // At least two lines show that the long message really was broken.
    QVERIFY2(lines.size() >= 2, qPrintable(text));
    qsizetype at = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // at walks through the original. Each shown line must be the next slice of it, so no text
        // is added, dropped or reordered.
        QCOMPARE(original.mid(at, lines[i].size()), lines[i]);
        at += lines[i].size();
        if (i + 1 == lines.size()) break;
        const bool afterSentence = original.at(at - 1) == u'。' || original.at(at - 1) == u'、';
        const bool atBlank = original.at(at) == u' ';
        QVERIFY2(afterSentence || atBlank, qPrintable(lines[i]));
        // A break at a blank replaces that blank, so the cursor skips the space before matching
        // the next line.
        if (atBlank) ++at;
    }
    // Ending exactly at the original's length proves that the last line runs to the end of the
    // message.
    QCOMPARE(at, original.size());
}

void TestMessages::secondStartShowsOneBlankLine()
{
    krb::QtMessageLayer layer;
    QString text;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        text = box->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    layer.error(krb::secondStartText());
    // The second-start text is expected to show exactly one blank line between its two sentences.
    QCOMPARE(text, QStringLiteral("同一プログラムの複数起動はできません。\n\n強制終了します。"));
}

// QTEST_MAIN creates the QApplication that the message boxes need. The moc include is required
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestMessages)
#include "tst_messages.moc"
