#pragma once

#include "masters/product_lookup_dialog.h"
#include "screen_test_env.h"
#include "slips/slip_entry_screen.h"
#include "statement_lines.h"

#include <memory>

class QLineEdit;

namespace krb::test {

// The slip entry screen with everything around it: three members, six products, the
// current organizer and staff, a 5 % rate, a stand-in for the member lookup whose answers
// the tests script, and the real product search.
struct SlipEntryFixture
{
    static const QString kOrganizer;  // あおば交換会
    static const QString kDate;       // 2024/04/05, the date stored slips are on

    SlipEntryFixture();
    ~SlipEntryFixture();

    // Creates and shows the screen, and unless told otherwise waits until it is active.
    TfrmGTN1000& open(bool waitActive = true);
    TfrmGTN1000& screen() { return *m_screen; }
    void closeScreen() { m_screen.reset(); }

    // A stored line of 山田's slip slipNo on kDate under the current organizer and staff,
    // its amount and commission as the screen would calculate them.
    void storeLine(const QString& slipNo, const QString& lineNo, const QString& product,
                   const QString& quantity, const QString& price, const QString& buyer);

    // Types seller and date into the header by keys, leaving the focus on the slip-number
    // field; the list is then built.
    void keyHeader(const QString& seller, const QString& date);
    // Keys the header and opens the slip with F08 (the list entry given, or the first).
    void openSlip(const QString& seller, const QString& date, const QString& slipNo = {});
    // Keys one line into row r of the shown page by Enter from its product name to its
    // buyer; empty values are skipped with Enter.
    void keyLine(int r, const QString& product, const QString& quantity, const QString& price,
                 const QString& amount, const QString& buyer);
    // Replaces the text of the focused field by keys.
    static void retype(const QString& text) { krb::test::retype(focused(), text); }

    DbEdit* cell(int r, int column) const;
    QString rowValue(int r, const QString& column);
    QStringList slipNumbers();
    // The statement table's value of column on the line with lineNo (and, when given,
    // slipNo); "<none>" when no such line is stored.
    QString stored(const QString& lineNo, const QString& column, const QString& slipNo = {});
    // Expects the member lookup and answers it with one of the three members (by code), or
    // with no choice for an empty code.
    void expectMemberLookup(const QString& code);
    // Expects the product search and chooses the product with code (none when empty);
    // *listed receives the codes it offered.
    void expectProductSearch(const QString& code, QStringList* listed = nullptr);
    bool activate();

    ScreenTestEnv env;
    std::unique_ptr<TfrmGTN1310> productSearch;

private:
    std::unique_ptr<TfrmGTN1000> m_screen;
};

}  // namespace krb::test
